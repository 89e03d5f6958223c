import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.LifeCards

// Where the range's money went: the ring of the five largest categories (the rest folded into
// Other), the total with the range's budget in its middle, and the legend.
LifeCard {
    id: root

    required property LifeBento bento
    readonly property var view: bento.ring
    readonly property var arcs: bento.revision >= 0 ? bento.ringArcs(172, 15) : []

    LifeCardHeader {
        id: header
        width: parent.width
        title: "Where it went"
        note: root.view.note || ""
    }

    Item {
        anchors.top: header.bottom
        anchors.bottom: emptyText.visible ? emptyText.top : parent.bottom
        width: parent.width

        Row {
            anchors.centerIn: parent
            spacing: 18

            Item {
                width: 172
                height: 172
                SpendRing {
                    objectName: "ring"
                    anchors.fill: parent
                    lineWidth: 15
                    arcs: root.arcs
                }
                Column {
                    anchors.centerIn: parent
                    width: 120
                    spacing: 2
                    Text {
                        objectName: "total"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: root.view.total || ""
                        textFormat: Text.PlainText
                        font.pixelSize: 34
                        font.weight: Font.Medium
                        font.family: "DejaVu Sans"
                        font.letterSpacing: -1
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 20
                        color: LifeLook.ink
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "under"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: root.view.under || ""
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: LifeLook.whiteAt(0.5)
                    }
                }
            }

            Column {
                objectName: "legend"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14
                Repeater {
                    model: root.view.legend || []
                    Row {
                        required property var modelData
                        spacing: 9
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: modelData.colour
                        }
                        Text {
                            text: modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            color: LifeLook.whiteAt(0.75)
                        }
                        Item { width: 4; height: 1 }
                        Text {
                            objectName: "percent"
                            text: modelData.percent
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            font.family: "DejaVu Sans"
                            color: LifeLook.ink
                        }
                        HoverHandler { id: legendHover }
                        PlainToolTip {
                            visible: legendHover.hovered
                            text: modelData.tooltip
                        }
                    }
                }
            }
        }
    }

    Text {
        id: emptyText
        objectName: "nothingSpent"
        visible: root.view.empty === true
        anchors.bottom: parent.bottom
        text: "Nothing spent yet this period"
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: LifeLook.whiteAt(0.4)
    }
}
