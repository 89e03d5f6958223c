import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.SideChat

// The tab at the window's leading edge while the side chat is closed: a thin spectrum strip
// that grows under the pointer into a dark tab reading "Ask about <section>" and the key that
// opens the drawer. A click opens the side chat.
T.AbstractButton {
    id: root

    property string section: "today"
    property QtObject side
    // The pointer is over the tab.
    property bool pointer: false

    readonly property var frame: SideChatLook.edgeTab(pointer)
    readonly property var spring: Motion.spring(0.22, 1)
    readonly property alias model: texts
    // The collapsed strip's colours and the expanded tab's border colours (at 0.7).
    readonly property var strip: SideChatLook.linearStops(5, 1)
    readonly property var border: SideChatLook.linearStops(6, 0.7)

    // The drawn tab's size and corners follow the pointer together.
    property real innerWidth: frame.innerWidth
    property real innerHeight: frame.innerHeight
    property real corner: frame.radius
    Behavior on innerWidth { enabled: !root.Design.still; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
    Behavior on innerHeight { enabled: !root.Design.still; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
    Behavior on corner { enabled: !root.Design.still; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
    Behavior on implicitWidth { enabled: !root.Design.still; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
    Behavior on implicitHeight { enabled: !root.Design.still; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }

    implicitWidth: frame.outerWidth
    implicitHeight: frame.outerHeight
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    onHoveredChanged: pointer = hovered
    onClicked: if (side) side.show()

    SideChatDrawerModel {
        id: texts
        side: root.side
        section: root.section
    }

    contentItem: Item {
        Item {
            id: tab
            objectName: "edgeTab"
            width: root.innerWidth
            height: root.innerHeight
            anchors.verticalCenter: parent.verticalCenter

            layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: DropShadowEffect {
                color: Theme.alpha(Theme.pink, 0.55)
                radius: 8
                samples: 17
                horizontalOffset: 0
                verticalOffset: 0
                transparentBorder: true
            }

            // Collapsed: the first five spectrum colours, top to bottom.
            Shape {
                anchors.fill: parent
                visible: !root.pointer
                ShapePath {
                    strokeWidth: -1
                    strokeColor: "transparent"
                    fillGradient: LinearGradient {
                        x1: 0; y1: 0; x2: 0; y2: tab.height
                        GradientStop { position: root.strip[0].position; color: root.strip[0].color }
                        GradientStop { position: root.strip[1].position; color: root.strip[1].color }
                        GradientStop { position: root.strip[2].position; color: root.strip[2].color }
                        GradientStop { position: root.strip[3].position; color: root.strip[3].color }
                        GradientStop { position: root.strip[4].position; color: root.strip[4].color }
                    }
                    PathSvg { path: SideChatLook.edgeTabPath(tab.width, tab.height, root.corner) }
                }
            }
            // Expanded: dark, with a spectrum border inside its edge.
            Shape {
                anchors.fill: parent
                visible: root.pointer
                ShapePath {
                    strokeWidth: -1
                    strokeColor: "transparent"
                    fillColor: Theme.edgeFill
                    PathSvg { path: SideChatLook.edgeTabPath(tab.width, tab.height, root.corner) }
                }
                ShapePath {
                    strokeWidth: -1
                    strokeColor: "transparent"
                    fillRule: ShapePath.OddEvenFill
                    fillGradient: LinearGradient {
                        x1: 0; y1: 0; x2: 0; y2: tab.height
                        GradientStop { position: root.border[0].position; color: root.border[0].color }
                        GradientStop { position: root.border[1].position; color: root.border[1].color }
                        GradientStop { position: root.border[2].position; color: root.border[2].color }
                        GradientStop { position: root.border[3].position; color: root.border[3].color }
                        GradientStop { position: root.border[4].position; color: root.border[4].color }
                        GradientStop { position: root.border[5].position; color: root.border[5].color }
                    }
                    PathSvg { path: SideChatLook.edgeTabBorderPath(tab.width, tab.height, root.corner, 1) }
                }
            }

            // Expanded only: the rotated label and the key.
            Column {
                objectName: "edgeLabel"
                anchors.centerIn: parent
                spacing: 12
                opacity: root.pointer ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { enabled: !root.Design.still; NumberAnimation { duration: root.spring.duration } }

                Item {
                    width: 18
                    height: 130
                    anchors.horizontalCenter: parent.horizontalCenter
                    SizedText {
                        objectName: "edgeTitle"
                        anchors.centerIn: parent
                        rotation: 90
                        text: texts.edgeLabel
                        size: 12.5
                        font.weight: Font.Medium
                        color: Graphite.text
                    }
                }
                SizedText {
                    objectName: "edgeKey"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: texts.toggleKey
                    size: 10.5
                    font.weight: Font.Medium
                    color: Graphite.textMuted
                }
            }
        }
    }

    background: null

    PlainToolTip {
        text: texts.edgeHelp
        visible: root.hovered
        delay: 700
    }

    Accessible.role: Accessible.Button
    Accessible.name: texts.edgeLabel
}
