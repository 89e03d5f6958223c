import QtQuick
import Mivel.Ui

// The click-through window over every screen in which trashed files' icons fly to the Trash.
// `flights` is [{url, x, y, width, height, endX, endY, controlX, controlY, delay, turn}] in
// the window's own coordinates; each icon rises in an arc, shrinks to 0.35, turns and fades.
Window {
    id: window

    property var flights: []

    color: "transparent"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowTransparentForInput
           | Qt.WindowDoesNotAcceptFocus | Qt.NoDropShadowWindowHint

    Repeater {
        model: window.flights
        FileIcon {
            id: icon
            required property var modelData
            url: modelData.url
            size: Math.max(modelData.width, modelData.height)
            width: modelData.width
            height: modelData.height
            x: modelData.x - width / 2
            y: modelData.y - height / 2
            transformOrigin: Item.Center
            opacity: 1

            SequentialAnimation {
                running: true
                PauseAnimation { duration: icon.modelData.delay * 1000 }
                ParallelAnimation {
                    PathAnimation {
                        target: icon
                        duration: 720
                        anchorPoint: Qt.point(icon.width / 2, icon.height / 2)
                        easing.type: Easing.Bezier
                        easing.bezierCurve: [0.45, 0, 0.75, 1, 1, 1]
                        path: Path {
                            startX: icon.modelData.x
                            startY: icon.modelData.y
                            PathQuad {
                                x: icon.modelData.endX
                                y: icon.modelData.endY
                                controlX: icon.modelData.controlX
                                controlY: icon.modelData.controlY
                            }
                        }
                    }
                    NumberAnimation { target: icon; property: "scale"; from: 1; to: 0.35; duration: 720 }
                    NumberAnimation { target: icon; property: "rotation"; from: 0; to: icon.modelData.turn * 180 / Math.PI; duration: 720 }
                    SequentialAnimation {
                        PauseAnimation { duration: 108 }
                        NumberAnimation { target: icon; property: "opacity"; to: 0.9; duration: 504 }
                        NumberAnimation { target: icon; property: "opacity"; to: 0; duration: 108 }
                    }
                }
            }
        }
    }
}
