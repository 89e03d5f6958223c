import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// One block of a timeline: its start, the app's icon, its title over a bar of its share of the
// longest block, its time, and a reopen button; a double click reopens it too.
Rectangle {
    id: root

    property var block: ({})
    // The bar's width for the space it may take (from the card's model).
    property var barWidthFor: function(available) { return 4 }
    readonly property bool hovering: hover.hovered
    signal openRequested()

    implicitHeight: content.implicitHeight + 10
    radius: 9
    color: hovering ? Theme.hoverFill : Theme.softFill

    PlainToolTip {
        text: root.block.tooltip || ""
        visible: hovering && text.length > 0
        delay: 700
    }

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
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        spacing: 10

        Text {
            objectName: "start"
            Layout.preferredWidth: 54
            horizontalAlignment: Text.AlignRight
            text: root.block.start || ""
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.secondary
        }
        AppIcon {
            desktopId: root.block.bundleID || ""
            size: 22
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                objectName: "title"
                Layout.fillWidth: true
                text: root.block.title || ""
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideMiddle
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.primary
            }
            Item {
                id: track
                Layout.fillWidth: true
                implicitHeight: 3
                Rectangle {
                    objectName: "bar"
                    height: 3
                    radius: 1.5
                    width: root.barWidthFor(track.width)
                    color: Theme.violet
                    opacity: 0.55
                }
            }
        }
        SizedText {
            objectName: "duration"
            text: root.block.duration || ""
            size: 11.5
            font.weight: Font.Medium
            color: Theme.secondary
        }
        IconButton {
            objectName: "reopen"
            symbol: "arrow.up.forward.app"
            help: "Reopen"
            size: 11.5
            opacity: root.hovering ? 1 : 0.4
            onClicked: root.openRequested()
        }
    }
}
