import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.LifeCards

// Types a monthly budget for one category in the user's way of writing numbers, or goes back to
// the usual. An amount that can't be read says why and changes nothing. The amount field has the
// keyboard when it opens; a screen reader hears it by the editor's title, with the currency, and
// hears a refusal as an alert.
Item {
    id: root

    required property LifeBento bento
    property string category
    property string title // "Monthly budget for eating out"
    property string currency
    property real budget
    property bool own
    property string error
    property alias text: field.text
    // The text to start from in place of the budget: what was typed before the editor was made
    // again; undefined for none.
    property var draft: undefined
    property bool started: false
    signal done()
    signal typed(string text) // every change of the text after the start

    function save() {
        const failed = bento.saveBudget(category, field.text)
        error = failed
        if (failed.length === 0)
            done()
    }
    function useUsual() {
        const failed = bento.useUsual(category)
        error = failed
        if (failed.length === 0)
            done()
    }

    // Implicit, so the popup it sits in takes its width from it.
    implicitWidth: 260
    implicitHeight: column.implicitHeight + 28

    Component.onCompleted: {
        field.text = draft !== undefined ? draft : bento.budgetPrefill(budget)
        started = true
    }

    Column {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 10

        Text {
            objectName: "editorTitle"
            Accessible.ignored: true // the amount field's name
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Graphite.text
            wrapMode: Text.Wrap
        }

        Row {
            spacing: 6
            Text {
                Accessible.ignored: true // in the amount field's description
                anchors.verticalCenter: parent.verticalCenter
                text: root.currency
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Graphite.textTertiary
            }
            TextField {
                id: field
                objectName: "amountField"
                width: 110
                focus: true
                placeholderText: "Amount"
                Accessible.name: root.title.length > 0 ? root.title : "Amount"
                Accessible.description: root.error.length > 0 ? root.error : "In " + root.currency
                color: Graphite.text
                placeholderTextColor: Graphite.textFaint
                selectByMouse: true
                background: Rectangle {
                    radius: 6
                    color: Graphite.control
                    border.width: 1
                    border.color: field.activeFocus ? Graphite.accent : Graphite.edge
                }
                onAccepted: root.save()
                onTextChanged: if (root.started) root.typed(text)
                Keys.onEscapePressed: root.done()
            }
        }

        Text {
            objectName: "editorError"
            Accessible.role: Accessible.AlertMessage
            Accessible.name: root.error
            visible: root.error.length > 0
            width: parent.width
            text: root.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Graphite.warn
        }

        Item {
            width: parent.width
            height: saveButton.height
            GraphiteButton {
                objectName: "useUsual"
                visible: root.own
                text: "Use my usual"
                controlSize: Graphite.Small
                onClicked: root.useUsual()
            }
            GraphiteButton {
                id: saveButton
                objectName: "save"
                anchors.right: parent.right
                prominent: true
                text: "Save"
                controlSize: Graphite.Small
                onClicked: root.save()
            }
        }
    }
}
