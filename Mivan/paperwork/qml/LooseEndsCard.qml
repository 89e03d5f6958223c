import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Paperwork

// The mails that wait for the user's answer: one row each with "Done" (closed, with the undo
// bar's way back) and "Reply" (opens the mail). Shown while there is a row or an undo to offer.
Rectangle {
    id: root

    property var model: null     // LooseEndsModel
    property bool dark: false

    readonly property var rows: model ? model.rows : []
    readonly property color primary: PaperworkLook.primary(dark)
    readonly property color secondary: PaperworkLook.secondary(dark)

    objectName: "looseEnds"
    visible: model !== null && (rows.length > 0 || model.undo.shown || model.message !== "")
    implicitHeight: column.implicitHeight + 28
    radius: 18
    color: PaperworkLook.card(dark)
    border.width: 1
    border.color: PaperworkLook.edge(dark)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        Row {
            spacing: 6
            Symbol { name: "person"; size: 12.5; color: root.secondary }
            Text { text: "Waiting for your reply"; font.pixelSize: 12; font.weight: Font.DemiBold; color: root.secondary }
        }

        UndoBar {
            Layout.alignment: Qt.AlignHCenter
            model: root.model ? root.model.undo : null
            light: !root.dark
        }

        MessageLine {
            objectName: "looseEndsMessage"
            text: root.model ? root.model.message : ""
            failed: root.model !== null && root.model.failed
            dark: root.dark
            Layout.fillWidth: true
        }

        Repeater {
            model: root.rows
            delegate: RowLayout {
                id: row
                objectName: "looseEnd"
                required property var modelData
                Layout.fillWidth: true
                spacing: 12
                Symbol { name: "person"; size: 16; color: root.secondary }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Text {
                        textFormat: Text.PlainText
                        objectName: "looseEndTitle"
                        text: row.modelData.title
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: root.primary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "looseEndDetail"
                        visible: text !== ""
                        text: row.modelData.detail
                        font.pixelSize: 11
                        color: root.secondary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    PlainToolTip {
                        visible: row.modelData.question !== "" && questionHover.hovered
                        text: row.modelData.question
                    }
                    HoverHandler { id: questionHover }
                }
                GraphiteButton {
                    objectName: "looseEndDone"
                    text: "Done"
                    controlSize: Graphite.Small
                    ToolTip.visible: hovered
                    ToolTip.text: "Answered, or no answer needed"
                    onClicked: root.model.done(row.modelData.id)
                }
                GraphiteButton {
                    objectName: "looseEndReply"
                    text: "Reply"
                    controlSize: Graphite.Small
                    onClicked: root.model.reply(row.modelData.id)
                }
            }
        }
    }
}
