import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Mivel.Ui

// The jump palette over the dashboard: one search field, the rows that match it, and the ask
// row once something is typed. Return chooses the first row; a click chooses any row. Rows
// that change the user's data ask first here and offer their undo afterwards. Ctrl+K opens
// and closes it (a text field with the focus keeps Ctrl+K for its own editing).
// Inputs: `palette` (JumpPalette), `anchorY` (where its top sits under the section bar), `anchor`
// (the search button it opens under).
Item {
    id: host

    property var palette: null
    property real anchorY: 64
    // The section bar's search button it opens under (null: centred under the bar).
    property Item anchor: null

    // Under the middle of the search button, kept inside the window.
    function placedX() {
        if (!host.anchor || !host.anchor.visible)
            return Math.round((host.width - popup.width) / 2)
        const middle = host.anchor.mapToItem(host, host.anchor.width / 2, 0).x
        return Math.round(Math.max(8, Math.min(middle - popup.width / 2, host.width - popup.width - 8)))
    }

    // A text field has the keyboard: its editing keys stay its own.
    readonly property bool typing: {
        const item = Window.activeFocusItem
        return item !== null && item !== undefined && item.cursorPosition !== undefined
    }

    Shortcut {
        sequence: "Ctrl+K"
        enabled: !!host.palette && !host.typing
        onActivated: host.palette.toggle()
    }

    Popup {
        id: popup

        objectName: "jumpPalette"
        parent: host
        x: Math.round((host.width - width) / 2)
        y: host.anchorY
        onAboutToShow: x = host.placedX()
        width: 340
        padding: 0
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        visible: !!host.palette && host.palette.open
        onOpened: field.forceActiveFocus()
        onClosed: if (host.palette) host.palette.open = false

        background: Rectangle {
            color: Graphite.surface
            radius: 12
            border.width: 1
            border.color: Graphite.edge
        }

        contentItem: Column {
            spacing: 0

            // the search row
            Item {
                width: popup.width
                height: 44
                Symbol {
                    id: glass
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "magnifyingglass"
                    size: 14
                    color: Graphite.textTertiary
                }
                TextField {
                    id: field
                    objectName: "paletteField"
                    anchors.left: glass.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: "Go to, or do…"
                    placeholderTextColor: Graphite.textMuted
                    color: Graphite.text
                    font.pixelSize: 14
                    background: null
                    leftPadding: 0
                    rightPadding: 0
                    text: host.palette ? host.palette.query : ""
                    onTextEdited: if (host.palette) host.palette.query = text
                    Accessible.name: "Go to, or do"
                    Keys.onReturnPressed: (event) => { if (host.palette) host.palette.submit(); event.accepted = true }
                    Keys.onEnterPressed: (event) => { if (host.palette) host.palette.submit(); event.accepted = true }
                    // No selection moves between rows: Return always chooses the first.
                    Keys.onUpPressed: (event) => { event.accepted = true }
                    Keys.onDownPressed: (event) => { event.accepted = true }
                }
            }

            Rectangle { width: popup.width; height: 1; color: Graphite.hairline }

            // a change waiting for the user's word
            Item {
                visible: !!host.palette && host.palette.question.length > 0
                width: popup.width
                height: visible ? 48 : 0
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: buttons.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: host.palette ? host.palette.question : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: Graphite.text
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    GraphiteButton {
                        objectName: "paletteCancel"
                        text: "Cancel"
                        controlSize: Graphite.Small
                        enabled: !host.palette.busy
                        onClicked: host.palette.cancel()
                    }
                    GraphiteButton {
                        objectName: "paletteConfirm"
                        text: "Do it"
                        prominent: true
                        controlSize: Graphite.Small
                        enabled: !host.palette.busy
                        onClicked: host.palette.confirm()
                    }
                }
            }

            // what went wrong with the last command
            Text {
                objectName: "paletteError"
                visible: text.length > 0
                width: popup.width
                leftPadding: 16
                rightPadding: 16
                topPadding: 8
                bottomPadding: 8
                text: host.palette ? host.palette.error : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Graphite.bad
            }

            ListView {
                id: list
                objectName: "paletteRows"
                width: popup.width
                height: host.palette ? host.palette.listHeight : 0
                clip: true
                spacing: 2
                topMargin: 8
                bottomMargin: 8
                leftMargin: 8
                rightMargin: 8
                boundsBehavior: Flickable.StopAtBounds
                model: host.palette ? host.palette.rows : null
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                delegate: PaletteRow {
                    width: list.width - 16
                    marked: index === 0 && !!host.palette && host.palette.typed
                    onChosen: host.palette.choose(index)
                }
            }

            // When the dashboard was last updated, and the update button.
            Rectangle {
                visible: footer.visible
                width: popup.width
                height: 1
                color: Graphite.hairline
            }
            Item {
                id: footer
                objectName: "paletteFooter"
                visible: status.text.length > 0 || updateButton.visible
                width: popup.width
                height: Math.max(status.implicitHeight, updateButton.visible ? updateButton.implicitHeight : 0) + 16
                SizedText {
                    id: status
                    objectName: "paletteStatus"
                    visible: text.length > 0
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.right: updateButton.visible ? updateButton.left : parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: host.palette ? host.palette.status : ""
                    elide: Text.ElideRight
                    size: 11.5
                    color: Graphite.textMuted
                }
                GraphiteButton {
                    id: updateButton
                    objectName: "paletteUpdate"
                    visible: !!host.palette && host.palette.updateShown
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Update  Ctrl+R"
                    controlSize: Graphite.Small
                    enabled: !!host.palette && !host.palette.loading
                    Accessible.description: "Read new mail now, add what was paid, and fetch your latest health (Ctrl+R)"
                    onClicked: host.palette.updateNow()
                }
            }
        }
    }

    // After a change made from the palette: its undo.
    UndoBar {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        model: host.palette ? host.palette.undo : null
    }
}
