import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// One memory hit: the app's icon, the title and when, the snippet with its matched words in
// bold, and where it was seen; a double click or "Open" opens it again.
Rectangle {
    id: root

    property var hit: ({})
    readonly property bool hovering: hover.hovered
    signal openRequested()

    implicitHeight: content.implicitHeight + 14
    radius: 10
    color: hovering ? Theme.hoverFill : Theme.softFill

    HoverHandler { id: hover }
    // Beneath the contents, so the buttons on top keep their own clicks.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onDoubleClicked: root.openRequested()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 10

        AppIcon {
            Layout.alignment: Qt.AlignTop
            desktopId: root.hit.bundleID || ""
            size: 26
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            RowLayout {
                Layout.fillWidth: true
                spacing: 5
                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: root.hit.title || ""
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.primary
                    CutTip {}
                }
                Text {
                    objectName: "when"
                    Layout.leftMargin: 4
                    text: root.hit.when || ""
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.secondary
                }
            }
            Text {
                objectName: "snippet"
                Layout.fillWidth: true
                text: root.hit.snippet || ""
                textFormat: Text.StyledText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.secondary
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Symbol {
                    name: root.hit.symbol || "doc"
                    size: 9
                    font.weight: Font.DemiBold
                    color: Theme.inkSoft
                }
                Text {
                    objectName: "source"
                    Layout.fillWidth: true
                    text: root.hit.source || ""
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.inkSoft
                    CutTip {}
                }
            }
        }

        Button {
            id: openButton
            objectName: "open"
            Layout.alignment: Qt.AlignTop
            text: "Open"
            font.pixelSize: 11
            font.weight: Font.Medium
            padding: 4
            leftPadding: 10
            rightPadding: 10
            opacity: root.hovering ? 1 : 0.75
            Accessible.name: text
            onClicked: root.openRequested()
            // Drawn in the theme's colours: the style's palette stays light on a dark desktop.
            contentItem: Text {
                textFormat: Text.PlainText
                text: openButton.text
                font: openButton.font
                color: Theme.primary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: 22
                radius: 7
                color: openButton.down || openButton.hovered ? Theme.hoverFill : Theme.chipFill
                border.width: 1
                border.color: Theme.outline
            }
        }
    }
}
