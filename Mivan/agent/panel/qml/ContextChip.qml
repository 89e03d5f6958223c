import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.Panel

// The app the request is about: its icon, name and document or window, and a switch that
// decides whether the AI is told about it. Dimmed, with "not shared" beside it, while off.
RowLayout {
    id: root

    required property ContextChipModel model
    // The width the whole chip may take; the detail gives up room first (down to nothing), so
    // the attachment chips after it stay in the row.
    property real room: Infinity
    // The chip's width with no detail: the paddings, the icon, the name, the button, "not shared".
    // (The layout gives every item whole pixels.)
    readonly property real leastWidth: 9 + (icon.visible ? 14 + content.spacing : 0) + Math.ceil(name.implicitWidth)
        + (detail.visible ? 2 : 1) * content.spacing + 14 + (notShared.visible ? root.spacing + Math.ceil(notShared.implicitWidth) : 0)
    // The width its whole detail (at most 230) would add.
    readonly property real detailWidth: detail.visible ? Math.min(230, Math.ceil(detail.implicitWidth)) : 0
    readonly property real detailRoom: Math.max(0, Math.min(230, Math.floor(room - leastWidth)))

    spacing: 6

    Rectangle {
        id: chip
        objectName: "chip"
        implicitWidth: content.implicitWidth + 9
        implicitHeight: 22
        radius: 6
        color: Theme.chipFill
        opacity: root.model.on ? 1 : 0.5

        HoverHandler { id: chipHover }
        PlainToolTip {
            text: root.model.help
            // A cut detail shows its whole text instead while the pointer is on it.
            visible: chipHover.hovered && !shareButton.hovered && !(detail.truncated && detailHover.hovered)
            delay: 700
        }

        RowLayout {
            id: content
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5

            Image {
                id: icon
                objectName: "icon"
                visible: root.model.iconSource.length > 0
                source: root.model.iconSource
                sourceSize: Qt.size(28, 28)
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                smooth: true
            }
            SizedText {
                id: name
                objectName: "name"
                text: root.model.name
                size: 11.5
                font.weight: Font.DemiBold
                color: Theme.primary
                Layout.minimumWidth: implicitWidth
            }
            SizedText {
                id: detail
                objectName: "detail"
                visible: root.model.detail.length > 0
                text: "\u00B7 " + root.model.detail
                size: 11.5
                font.weight: Font.Medium
                color: Theme.ink
                elide: Text.ElideMiddle
                maximumLineCount: 1
                Layout.maximumWidth: root.detailRoom
                HoverHandler { id: detailHover }
            }
            T.AbstractButton {
                id: shareButton
                objectName: "shareButton"
                implicitWidth: 14
                implicitHeight: 14
                hoverEnabled: true
                contentItem: Symbol {
                    name: root.model.buttonSymbol
                    size: 8
                    font.bold: true
                    color: Theme.ink
                }
                onClicked: root.model.toggle()
                PlainToolTip {
                    text: root.model.buttonHelp
                    visible: shareButton.hovered
                    delay: 700
                }
                Accessible.role: Accessible.Button
                Accessible.name: root.model.buttonHelp
            }
        }
    }

    SizedText {
        id: notShared
        objectName: "notShared"
        visible: !root.model.on
        text: "not shared"
        size: 11.5
        font.weight: Font.Medium
        color: Theme.inkSoft
    }
}
