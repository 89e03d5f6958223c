import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// One training insight: the tinted symbol, the title, what it found and what it rests on, and
// when there is one the figure (green good news, amber a warning, else in the tint) with its
// caption. A wash of the tint lies behind it and an accent bar on its leading edge; hovered, it
// lifts and the wash deepens.
Item {
    id: root

    property var insight: ({})
    property real slide: 0 // the entrance's offset to the right
    readonly property color tint: insight.tint || Theme.violet
    readonly property bool hover: hoverHandler.hovered
    readonly property var hoverSpring: Motion.spring(0.32, 0.78)
    readonly property bool hasFigure: (insight.highlight || "").length > 0

    implicitHeight: card.implicitHeight

    HoverHandler { id: hoverHandler }

    Item {
        id: lift
        x: root.slide
        width: root.width
        height: card.implicitHeight
        scale: root.hover ? 1.012 : 1
        Behavior on scale { NumberAnimation { duration: root.hoverSpring.duration; easing.type: root.hoverSpring.easingType } }

        Rectangle {
            id: wash
            objectName: "wash"
            anchors.fill: parent
            radius: 18
            // Dark page: 0.16, stronger while hovered.
            readonly property real strength: 0.16 * (root.hover ? 1.6 : 1)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.alpha(root.tint, wash.strength) }
                GradientStop { position: 1; color: "transparent" }
            }
        }

        HealthCard {
            id: card
            width: parent.width
            radius: 18
            padding: 14
            dark: true
            implicitHeight: row.implicitHeight + 2 * padding

            RowLayout {
                id: row
                width: parent.width
                spacing: 12
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 34
                    implicitHeight: 34
                    radius: 10
                    rotation: root.hover ? -6 : 0
                    Behavior on rotation { NumberAnimation { duration: root.hoverSpring.duration; easing.type: root.hoverSpring.easingType } }
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.lighter(root.tint, 1.2) }
                        GradientStop { position: 1; color: root.tint }
                    }
                    Symbol {
                        anchors.centerIn: parent
                        name: root.insight.symbol || ""
                        size: 14
                        color: Theme.onAccent
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    Text {
                        objectName: "insightTitle"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        text: root.insight.title || ""
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: HealthKit.text
                    }
                    SizedText {
                        objectName: "insightDetail"
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: root.insight.detail || ""
                        size: 12.5
                        font.weight: Font.Medium
                        color: HealthKit.secondaryText
                    }
                    Row {
                        Layout.topMargin: 2
                        spacing: 4
                        Symbol {
                            name: "info.circle"
                            size: 10.5
                            color: PageKit.white(0.45)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        SizedText {
                            objectName: "insightBasis"
                            wrapMode: Text.WordWrap
                            width: Math.min(implicitWidth, row.width - 34 - 12 - 20 - (figure.visible ? figure.width + 18 : 0))
                            text: root.insight.basis || ""
                            size: 10.5
                            font.weight: Font.Medium
                            color: PageKit.white(0.45)
                        }
                    }
                }
                Item { Layout.minimumWidth: 6; Layout.preferredWidth: 6 }
                Column {
                    id: figure
                    objectName: "figure"
                    visible: root.hasFigure
                    Layout.alignment: Qt.AlignTop
                    spacing: 1
                    Text {
                        objectName: "highlight"
                        anchors.right: parent.right
                        textFormat: Text.PlainText
                        text: root.insight.highlight || ""
                        font.pixelSize: 22
                        font.weight: Font.DemiBold
                        color: root.insight.figureColour || root.tint
                        transformOrigin: Item.Right
                        scale: root.hover ? 1.08 : 1
                        Behavior on scale { NumberAnimation { duration: root.hoverSpring.duration; easing.type: root.hoverSpring.easingType } }
                    }
                    Text {
                        objectName: "caption"
                        anchors.right: parent.right
                        visible: text.length > 0
                        textFormat: Text.PlainText
                        text: root.insight.caption || ""
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: HealthKit.secondaryText
                    }
                }
            }
        }

        Rectangle {
            objectName: "accent"
            x: 0
            y: root.hover ? 10 : 14
            width: root.hover ? 4 : 3
            height: Math.max(0, card.height - 2 * y)
            radius: width / 2
            color: root.tint
        }
    }
}
