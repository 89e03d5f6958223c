import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Agent
import Mivel.Ui

// A tool asks for the user's approval. While open: what will happen, the things it touches and
// two buttons; a click answers, and with the card focused Return or Enter approves and Escape
// cancels once the card has been on screen a moment (a key typed for something else as it
// appears does nothing). An open card never takes the focus from a field that takes typing, so
// the composer keeps its draft and its Return; otherwise it takes the focus when it appears and
// gives it back once answered. Once answered, by the buttons or any other way, it shrinks to one
// line recording the answer.
Item {
    id: root

    property QtObject confirmState // the item's ConfirmState
    readonly property ConfirmCardModel model: confirmModel
    readonly property bool isOpen: confirmModel.look === "open"
    readonly property color tint: confirmModel.destructive ? CardStyle.red : CardStyle.orange
    // What had the focus before the card took it.
    property Item focusBefore: null

    implicitWidth: 360
    implicitHeight: isOpen ? openCard.implicitHeight : answeredLine.implicitHeight

    activeFocusOnTab: true
    Accessible.role: Accessible.Dialog
    Accessible.name: confirmModel.title
    Accessible.description: qsTr("Return approves, Escape cancels")

    ConfirmCardModel {
        id: confirmModel
        state: root.confirmState
    }

    Keys.onReturnPressed: (event) => root.answerByKey(event, true)
    Keys.onEnterPressed: (event) => root.answerByKey(event, true)
    Keys.onEscapePressed: (event) => root.answerByKey(event, false)

    function answerByKey(event, approve) {
        // An answered card lets the key through (Escape then hides the panel).
        event.accepted = root.isOpen
        if (!confirmModel.keyMayAnswer(event.isAutoRepeat))
            return
        if (approve)
            confirmModel.approve()
        else
            confirmModel.cancel()
    }

    function takeFocusIfFree() {
        if (!root.isOpen || !root.visible || !root.Window.window || !root.Window.window.visible)
            return
        confirmModel.noteShown()
        const focused = root.Window.activeFocusItem
        if (!confirmModel.mayTakeFocusFrom(focused))
            return
        root.focusBefore = focused
        root.forceActiveFocus()
    }
    Component.onCompleted: Qt.callLater(root.takeFocusIfFree)
    onVisibleChanged: if (visible) Qt.callLater(root.takeFocusIfFree)
    Connections {
        target: root.Window.window
        ignoreUnknownSignals: true
        function onVisibleChanged() { Qt.callLater(root.takeFocusIfFree) }
    }
    onIsOpenChanged: {
        if (root.isOpen || !root.activeFocus)
            return
        if (root.focusBefore)
            root.focusBefore.forceActiveFocus()
        root.focusBefore = null
    }

    Rectangle {
        id: openCard
        objectName: "openCard"
        visible: root.isOpen
        width: parent.width
        implicitHeight: openColumn.implicitHeight + 24
        radius: 14
        color: CardStyle.cardFill
        // A focused card says so with the accent round it: Return and Escape answer it.
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? CardStyle.accent : CardStyle.hairline

        ColumnLayout {
            id: openColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10

            RowLayout {
                spacing: 10
                Layout.fillWidth: true
                Rectangle {
                    objectName: "tile"
                    Layout.preferredWidth: 30
                    Layout.preferredHeight: 30
                    Layout.alignment: Qt.AlignVCenter
                    radius: 8
                    color: CardStyle.tinted(root.tint, 0.15)
                    Symbol {
                        objectName: "tileSymbol"
                        anchors.centerIn: parent
                        name: confirmModel.tileSymbol
                        size: 13
                        font.weight: Font.DemiBold
                        color: root.tint
                    }
                }
                ColumnLayout {
                    spacing: 1
                    Layout.fillWidth: true
                    SizedText {
                        objectName: "title"
                        text: confirmModel.title
                        size: 13.5
                        weight: Font.DemiBold
                        color: CardStyle.primary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    SizedText {
                        objectName: "detail"
                        visible: confirmModel.detail !== ""
                        text: confirmModel.detail
                        size: 11.5
                        weight: Font.Medium
                        color: CardStyle.secondaryText
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            Rectangle {
                objectName: "itemList"
                visible: confirmModel.shownItems.length > 0
                Layout.fillWidth: true
                implicitHeight: itemColumn.implicitHeight + 16
                radius: 8
                color: CardStyle.cardFill
                ColumnLayout {
                    id: itemColumn
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 2
                    Repeater {
                        model: confirmModel.shownItems
                        // Whole and wrapped: what is approved is what is read, never cut.
                        delegate: SizedText {
                            objectName: "item"
                            required property string modelData
                            text: modelData
                            font.family: "monospace"
                            size: 10.5
                            color: CardStyle.primary
                            wrapMode: Text.WrapAnywhere
                            Layout.fillWidth: true
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "moreLine"
                        visible: confirmModel.moreLine !== ""
                        text: confirmModel.moreLine
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: CardStyle.faintText
                    }
                }
            }

            Label {
                objectName: "touchesLine"
                textFormat: Text.PlainText
                visible: confirmModel.touchesLine !== ""
                text: confirmModel.touchesLine
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: root.tint
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                Button {
                    id: cancelButton
                    objectName: "cancelButton"
                    text: qsTr("Cancel")
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    padding: 6
                    leftPadding: 10
                    rightPadding: 10
                    Accessible.name: text
                    onClicked: confirmModel.cancel()
                    // Drawn in the theme's colours: the style's palette stays light on a dark desktop.
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: cancelButton.text
                        font: cancelButton.font
                        color: CardStyle.primary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        implicitHeight: 26
                        radius: 8
                        color: cancelButton.down ? CardStyle.faded(0.16)
                                                 : cancelButton.hovered ? CardStyle.barTrack : CardStyle.cardFill
                        border.width: 1
                        border.color: CardStyle.hairline
                    }
                }
                TintButton {
                    objectName: "confirmButton"
                    text: confirmModel.confirmLabel
                    tint: confirmModel.destructive ? CardStyle.red : CardStyle.accent
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    onClicked: confirmModel.approve()
                }
            }
        }
    }

    RowLayout {
        id: answeredLine
        objectName: "answeredLine"
        visible: !root.isOpen
        width: parent.width
        spacing: 6
        Symbol {
            objectName: "answeredSymbol"
            Layout.leftMargin: 4
            name: confirmModel.answeredSymbol
            size: 10
            font.bold: true
            color: confirmModel.look === "approved" ? CardStyle.green
                 : confirmModel.look === "autopilot" ? CardStyle.accent : CardStyle.secondaryText
        }
        Label {
            textFormat: Text.PlainText
            objectName: "answeredText"
            text: confirmModel.answeredText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: CardStyle.secondaryText
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.fillWidth: confirmModel.look !== "autopilot"
        }
        SizedText {
            objectName: "autopilot"
            visible: confirmModel.look === "autopilot"
            text: qsTr("Autopilot")
            size: 10.5
            weight: Font.DemiBold
            color: CardStyle.accent
            Layout.rightMargin: 4
        }
        Item { Layout.fillWidth: confirmModel.look === "autopilot" }
    }
}
