import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Mivel.Ui
import Mivel.Health

// The supplements card (BodyHabitsModel's `supplements`): what the user takes now, in the order
// it was noted, each with how its linked marker moved since it was started (green) or since when
// it is taken; each row's menu marks it stopped or removes it; "+ Add a supplement" opens the
// editor. Plain text.
HealthCard {
    id: root

    property var habits: null // BodyHabitsModel
    readonly property var card: habits ? habits.supplements : ({})
    readonly property var rows: card.rows || []

    objectName: "supplementsCard"
    dark: true
    radius: 22
    padding: 20
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: root.contentWidth
        spacing: 12
        Eyebrow {
            objectName: "supplementsEyebrow"
            Layout.fillWidth: true
            text: "Supplements"
            symbol: "pills.fill"
            tint: Theme.teal
            trailing: root.card.trailing || ""
        }
        Text {
            objectName: "supplementsEmpty"
            visible: root.rows.length === 0
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: "Note what you take, and a later blood test shows whether it moved anything: vitamin D, iron, B12, omega-3."
            font.pixelSize: 12
            color: HealthKit.secondaryText
        }
        Repeater {
            model: root.rows
            delegate: RowLayout {
                id: row
                required property var modelData
                objectName: "supplementRow"
                Layout.fillWidth: true
                spacing: 10
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 2
                    Text {
                        objectName: "supplementTitle"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        CutTip {}
                        text: row.modelData.title
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: HealthKit.text
                    }
                    Text {
                        objectName: "supplementNote"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        text: row.modelData.note
                        font.pixelSize: 12
                        color: row.modelData.moved ? Theme.green : HealthKit.secondaryText
                    }
                }
                IconButton {
                    id: more
                    objectName: "supplementMenu"
                    Layout.alignment: Qt.AlignTop
                    symbol: "ellipsis.circle"
                    Accessible.name: "More for " + row.modelData.title
                    onClicked: menu.popup(more, 0, more.height)
                    Menu {
                        id: menu
                        MenuItem {
                            objectName: "supplementStop"
                            text: "Stopped taking it"
                            onTriggered: root.habits.stopSupplement(row.modelData.id)
                        }
                        MenuItem {
                            objectName: "supplementRemove"
                            text: "Remove"
                            onTriggered: root.habits.removeSupplement(row.modelData.id)
                        }
                    }
                }
            }
        }
        AbstractButton {
            id: addButton
            objectName: "addSupplement"
            enabled: root.habits !== null
            implicitWidth: addLabel.implicitWidth
            implicitHeight: addLabel.implicitHeight
            Accessible.name: "Add a supplement"
            contentItem: Text {
                id: addLabel
                textFormat: Text.PlainText
                text: "+ Add a supplement"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                font.underline: addButton.hovered
                color: Theme.violet
            }
            onClicked: editor.openEmpty()
        }
    }

    // The editor: name, dose, since when, medicine or not, how many a day and in a pack; the
    // marker a linked name will watch. Add is the default action.
    Popup {
        id: editor
        objectName: "supplementEditor"
        property date started: new Date()
        readonly property string trimmedName: nameField.text.replace(/^[ \t]+|[ \t]+$/g, "")
        function openEmpty() {
            nameField.text = ""
            doseField.text = ""
            perDayField.text = ""
            packField.text = ""
            medicine.checked = false
            started = new Date()
            open()
            nameField.forceActiveFocus()
        }
        function add() {
            if (trimmedName.length === 0)
                return
            if (root.habits.addSupplement(nameField.text, doseField.text, started, perDayField.text, packField.text,
                                          medicine.checked))
                close()
        }
        parent: addButton
        y: addButton.height + 6
        width: 320
        padding: 18
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle { radius: 14; color: Theme.windowFill; border.width: 1; border.color: Theme.outline }
        contentItem: ColumnLayout {
            spacing: 12
            Keys.onReturnPressed: editor.add()
            Keys.onEnterPressed: editor.add()
            Text { textFormat: Text.PlainText; text: "Add a supplement"; font.pixelSize: 15; font.weight: Font.Bold; color: HealthKit.text }
            TextField { id: nameField; objectName: "supplementName"; Layout.fillWidth: true; placeholderText: "Name, e.g. Vitamin D3"; onAccepted: editor.add() }
            TextField { id: doseField; objectName: "supplementDose"; Layout.fillWidth: true; placeholderText: "Dose, e.g. 2000 IU (optional)"; onAccepted: editor.add() }
            DateFields {
                objectName: "supplementSince"
                Layout.fillWidth: true
                label: "Taking it since"
                date: editor.started
                latest: new Date()
                onPicked: (day) => editor.started = day
            }
            CheckBox { id: medicine; objectName: "supplementMedicine"; text: "It's a medicine" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextField { id: perDayField; objectName: "supplementPerDay"; Layout.fillWidth: true; placeholderText: "A day, e.g. 1"; onAccepted: editor.add() }
                TextField { id: packField; objectName: "supplementPack"; Layout.fillWidth: true; placeholderText: "In a pack, e.g. 30"; onAccepted: editor.add() }
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: "With both, Mivel tells you five days before the pack runs out."
                font.pixelSize: 11
                color: HealthKit.secondaryText
            }
            Text {
                objectName: "supplementWatch"
                readonly property string watch: root.habits ? root.habits.watchText(nameField.text) : ""
                visible: watch.length > 0
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: watch
                font.pixelSize: 12
                color: HealthKit.secondaryText
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                GraphiteButton { objectName: "supplementCancel"; text: "Cancel"; onClicked: editor.close() }
                GraphiteButton {
                    objectName: "supplementAdd"
                    text: "Add"
                    prominent: true
                    enabled: editor.trimmedName.length > 0
                    onClicked: editor.add()
                }
            }
        }
    }
}
