import QtQuick
import QtQuick.Controls
import Mivel.Ui

// Today's coding agents as lanes on one time axis: each agent's face and folder, its working
// (blue) and waiting (amber) spans, each glowing softly in its colour, a green marker where a
// finished agent stopped, a line at now and the hours underneath. `lanes` is the page's `lanes`
// (fractions of the bar's width, worked out once a build). Folders and kinds come from outside:
// plain text.
Column {
    id: lanesView
    property var lanes: ({})
    readonly property real barLeft: 156
    readonly property real barWidth: Math.max(0, width - barLeft)
    spacing: 10

    Repeater {
        model: lanesView.lanes.lanes || []
        Item {
            id: lane
            required property var modelData
            objectName: "agentLane"
            width: lanesView.width
            height: 24
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.kind + " in " + modelData.folder + (modelData.ended >= 0 ? ", finished" : ", running")
            // The agent's face, 22 across, in the first 22 points (its frame reaches 6 beyond).
            AgentIcon {
                objectName: "laneIcon"
                x: -6
                anchors.verticalCenter: parent.verticalCenter
                kind: lane.modelData.kind
                state: "idle"
                size: 22
                Accessible.ignored: true
            }
            Text {
                objectName: "laneFolder"
                x: 34; width: 110
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: lane.modelData.folder
                elide: Text.ElideRight
                CutTip {}
                maximumLineCount: 1
                font.pixelSize: 13; font.weight: Font.Medium
                color: Graphite.text
            }
            Item {
                id: bar
                x: lanesView.barLeft; width: lanesView.barWidth; height: 24
                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: bar.width; height: 12; radius: 6; color: Graphite.withOpacity(Graphite.text, 0.05) }
                Repeater {
                    model: lane.modelData.segments
                    Rectangle {
                        id: segment
                        required property var modelData
                        // [from, to, waiting, fromText, toText]
                        readonly property string tip: (modelData[2] ? "Waited for you " : "Worked ") + modelData[3] + "\u2013" + modelData[4]
                        objectName: modelData[2] ? "laneWaiting" : "laneWorking"
                        x: bar.width * modelData[0]
                        width: Math.max(bar.width * (modelData[1] - modelData[0]), 4)
                        height: 12; radius: 6
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property color base: modelData[2] ? Graphite.amber : Graphite.blue
                        // The glow: the segment's colour, soft around it.
                        readonly property color glow: Theme.alpha(base, 0.55)
                        Rectangle {
                            objectName: "laneGlow"
                            anchors.centerIn: parent
                            width: parent.width + 6; height: parent.height + 6; radius: height / 2
                            z: -1
                            color: Theme.alpha(segment.base, 0.55 * 0.3)
                        }
                        gradient: Gradient {
                            GradientStop { position: 0; color: segment.modelData[2] ? Graphite.yellowPale : Theme.skyPale }
                            GradientStop { position: 1; color: segment.base }
                        }
                        Accessible.role: Accessible.StaticText
                        Accessible.name: tip
                        HoverHandler { id: segmentHover }
                        PlainToolTip {
                            visible: segmentHover.hovered
                            text: segment.tip
                        }
                    }
                }
                Rectangle {
                    objectName: "laneEnded"
                    visible: lane.modelData.ended >= 0
                    x: bar.width * lane.modelData.ended - 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12; height: 12; radius: 6
                    color: Graphite.good
                    border.width: 2; border.color: Graphite.canvas
                    readonly property color glow: Theme.alpha(Graphite.good, 0.7)
                    Rectangle {
                        anchors.centerIn: parent
                        width: 20; height: 20; radius: 10
                        z: -1
                        color: Theme.alpha(Graphite.good, 0.7 * 0.3)
                    }
                }
                Rectangle { x: bar.width * (lanesView.lanes.now || 0); width: 1.5; height: 24; color: Graphite.withOpacity(Graphite.text, 0.35) }
            }
        }
    }
    Item {
        width: lanesView.width
        height: 14
        Repeater {
            model: lanesView.lanes.hours || []
            SizedText {
                required property var modelData
                objectName: "laneHour"
                x: lanesView.barLeft + lanesView.barWidth * modelData.at - implicitWidth / 2
                y: 6 - implicitHeight / 2
                text: modelData.text
                size: 11.5
                wrapMode: Text.NoWrap
                color: Graphite.glassTertiary
            }
        }
    }
}
