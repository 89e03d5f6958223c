import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Agent
import Mivel.Ui

// The files a tool found or handled: a header with "Remove All", the rows (collapsed to
// `collapsedRows` until expanded) and the expand button. Every trash request goes to the
// chat's trashFromCard, which records it for undo; rows leave as their files go and come back
// when the change is put back.
Item {
    id: root

    property QtObject chat         // the Chat that owns the turn: trashFromCard(card, paths)
    property QtObject card         // the item's FileCardState
    property int collapsedRows: 6
    readonly property FileCardModel model: fileModel

    implicitWidth: 360
    implicitHeight: fileModel.look === "hidden" ? 0 : content.implicitHeight
    visible: fileModel.look !== "hidden"

    function trash(paths) {
        if (root.chat && root.card && paths.length > 0)
            root.chat.trashFromCard(root.card, paths)
    }

    FileCardModel {
        id: fileModel
        state: root.card
        collapsedRows: root.collapsedRows
    }

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 8

        // The tool found nothing.
        RowLayout {
            objectName: "nothingRow"
            visible: fileModel.look === "nothing"
            spacing: 10
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            Symbol { name: "magnifyingglass"; size: 13; color: CardStyle.secondaryText }
            ColumnLayout {
                spacing: 1
                Label { textFormat: Text.PlainText; text: fileModel.title; font.pixelSize: 13; font.weight: Font.DemiBold; color: CardStyle.primary }
                SizedText {
                    objectName: "nothingMatched"
                    text: qsTr("Nothing matched.")
                    size: 11.5
                    weight: Font.Medium
                    color: CardStyle.secondaryText
                }
            }
        }

        RowLayout {
            objectName: "header"
            visible: fileModel.look === "list"
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Label {
                    textFormat: Text.PlainText
                    objectName: "title"
                    text: fileModel.title
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: CardStyle.primary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                // Cut with "…" where the card is narrow, and then whole in its tooltip.
                SizedText {
                    objectName: "detailLine"
                    text: fileModel.detailLine
                    size: 11.5
                    weight: Font.Medium
                    color: CardStyle.secondaryText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            TintButton {
                id: removeAllButton
                objectName: "removeAll"
                visible: fileModel.showRemoveAll
                text: qsTr("Remove All")
                symbol: "trash"
                tint: CardStyle.red
                size: 11.5
                font.weight: Font.DemiBold
                readonly property string tooltip: fileModel.removeAllTooltip
                PlainToolTip {
                    text: removeAllButton.tooltip
                    visible: removeAllButton.hovered
                }
                Accessible.name: text
                onClicked: root.trash(fileModel.allPaths())
            }
        }

        ListView {
            id: rows
            objectName: "rows"
            visible: fileModel.look === "list"
            model: fileModel
            interactive: false
            spacing: 2
            Layout.fillWidth: true
            Layout.preferredHeight: contentHeight
            implicitHeight: contentHeight

            delegate: FileRow {
                width: ListView.view.width
                onTrash: root.trash([path])
                onReveal: fileModel.reveal(path)
                onOpen: fileModel.open(path)
            }

            // Rows fade in, and leave by shrinking a little while fading out.
            add: Transition {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
            }
            remove: Transition {
                NumberAnimation { property: "opacity"; to: 0; duration: 300; easing.type: Easing.OutCubic }
                NumberAnimation { property: "scale"; to: 0.96; duration: 300; easing.type: Easing.OutCubic }
            }
            displaced: Transition {
                NumberAnimation { properties: "x,y"; duration: 300; easing.type: Easing.OutCubic }
            }
        }

        Button {
            id: expandButton
            objectName: "expand"
            visible: fileModel.look === "list" && fileModel.expandLabel !== ""
            flat: true
            text: fileModel.expandLabel
            contentItem: SizedText {
                text: expandButton.text
                size: 11.5
                weight: Font.Medium
                color: CardStyle.accent
                horizontalAlignment: Text.AlignHCenter
            }
            Layout.leftMargin: 4
            Accessible.name: text
            onClicked: fileModel.toggleShowAll()
        }
    }
}
