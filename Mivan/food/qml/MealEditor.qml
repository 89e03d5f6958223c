import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Food

// The form that corrects a logged meal: its title, its kind, and its foods, each with a name, an
// amount in g (ml for a drink) and its energy, protein, carbs and fat; a food can be taken out
// and a new one added (100 g, every number 0). A new amount moves the food's numbers in
// proportion. A number is taken when its field's editing ends (never per keystroke); one that
// isn't a number, is negative or is beyond what a food can hold is refused with a line saying
// so, and the field shows what the food still has. The line under the foods totals every row.
// Save (also Return) hands the corrected meal to `saved` — foods without a name are left out —
// and is off while no food has a name; Cancel (`cancelled`) drops the edits. It writes nothing:
// the owner saves. `problem` is the owner's line (a save that failed). Every text is plain.
Item {
    id: root

    property var value: null // the meal to edit, as a meal card's payload
    property string problem  // shown above the buttons in red (the owner's)
    property bool busy: false
    signal saved(var value)
    signal cancelled()

    readonly property MealEditorModel model: MealEditorModel { value: root.value }
    property string fieldProblem

    readonly property color softInk: Theme.alpha(Theme.primary, 0.78)
    readonly property color cardFill: Theme.alpha(Theme.primary, 0.06)
    readonly property color heading: Theme.ember

    function save() {
        // Ends the editing of a field first, so its number is taken.
        root.forceActiveFocus()
        if (busy || !model.canSave)
            return
        root.saved(model.result())
    }

    objectName: "mealEditor"
    implicitWidth: 440
    implicitHeight: form.implicitHeight + 40
    focus: true
    Keys.onReturnPressed: root.save()
    Keys.onEnterPressed: root.save()

    // A number field that takes its text once its editing ends, through `take`.
    component NumberField: TextField {
        id: field
        property string shown
        property var take // function(text) -> bool
        property string what // "an amount in g", ...
        text: shown
        onShownChanged: text = shown
        horizontalAlignment: TextInput.AlignRight
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
        font.pixelSize: 12
        Accessible.name: what
        onEditingFinished: {
            if (text === shown)
                return
            const typed = text
            if (take(typed))
                root.fieldProblem = ""
            else
                root.fieldProblem = "\u201C" + typed + "\u201D isn't " + what + ": a number of 0 or more, within what one food can hold."
            text = shown
        }
    }

    ColumnLayout {
        id: form
        x: 20
        y: 20
        width: root.width - 40
        spacing: 14

        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Text {
                text: "EDIT MEAL"
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 0.8
                color: root.heading
            }
            TextField {
                objectName: "titleField"
                Layout.fillWidth: true
                placeholderText: "Meal"
                text: root.model.title
                maximumLength: 200
                font.pixelSize: 19
                font.weight: Font.Bold
                background: null
                leftPadding: 0
                Accessible.name: "Meal title"
                onTextEdited: root.model.title = text
            }
        }

        // The kind: one segment each, the chosen one lit.
        Row {
            objectName: "kindPicker"
            spacing: 2
            Layout.fillWidth: true
            Repeater {
                model: root.model.kinds
                Rectangle {
                    id: segment
                    required property string modelData
                    required property int index
                    readonly property bool chosen: index === root.model.kind
                    objectName: "kind_" + modelData
                    width: (form.width - 6) / 4
                    height: 24
                    radius: 6
                    color: chosen ? Graphite.controlHigh : press.hovered ? Graphite.control : root.cardFill
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData
                    Accessible.checked: chosen
                    Text {
                        anchors.centerIn: parent
                        text: segment.modelData
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: segment.chosen ? Font.DemiBold : Font.Medium
                        color: segment.chosen ? Graphite.text : Graphite.textSecondary
                    }
                    HoverHandler { id: press }
                    TapHandler { onTapped: root.model.kind = segment.index }
                }
            }
        }

        // The foods: at most 340 high, then they scroll.
        ScrollView {
            id: scroller
            objectName: "foodsScroll"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(rows.implicitHeight, 340)
            contentWidth: availableWidth
            clip: true
            ScrollBar.vertical.policy: rows.implicitHeight > 340 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            ColumnLayout {
                id: rows
                width: scroller.availableWidth
                spacing: 10
                Repeater {
                    model: root.model
                    delegate: Rectangle {
                        id: row
                        required property int index
                        required property string rowId
                        required property string name
                        required property string amount
                        required property string unit
                        required property string calories
                        required property string protein
                        required property string carbs
                        required property string fat
                        objectName: "foodRow" + index
                        Layout.fillWidth: true
                        implicitHeight: rowColumn.implicitHeight + 24
                        radius: 12
                        color: root.cardFill
                        ColumnLayout {
                            id: rowColumn
                            x: 12
                            y: 12
                            width: row.width - 24
                            spacing: 8
                            RowLayout {
                                spacing: 8
                                Layout.fillWidth: true
                                TextField {
                                    objectName: "name"
                                    Layout.fillWidth: true
                                    placeholderText: "Food"
                                    text: row.name
                                    maximumLength: 200
                                    selectByMouse: true
                                    font.pixelSize: 12
                                    Accessible.name: "Food"
                                    onTextEdited: root.model.setName(row.rowId, text)
                                }
                                NumberField {
                                    objectName: "amount"
                                    Layout.preferredWidth: 64
                                    shown: row.amount
                                    what: "an amount in " + row.unit
                                    take: t => root.model.setAmount(row.rowId, t)
                                }
                                Text {
                                    text: row.unit
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12
                                    font.weight: Font.Medium
                                    color: root.softInk
                                    Layout.preferredWidth: 18
                                }
                                IconButton {
                                    objectName: "removeFood"
                                    symbol: "trash"
                                    help: "Take it out"
                                    onClicked: root.model.removeRow(row.rowId)
                                }
                            }
                            RowLayout {
                                spacing: 8
                                Layout.fillWidth: true
                                Repeater {
                                    model: [
                                        { label: "kcal", field: "calories", what: "a number of kcal" },
                                        { label: "Protein", field: "protein", what: "grams of protein" },
                                        { label: "Carbs", field: "carbs", what: "grams of carbs" },
                                        { label: "Fat", field: "fat", what: "grams of fat" }
                                    ]
                                    delegate: ColumnLayout {
                                        id: number
                                        required property var modelData
                                        spacing: 2
                                        Layout.fillWidth: true
                                        Text {
                                            text: number.modelData.label
                                            textFormat: Text.PlainText
                                            font.pixelSize: 10
                                            font.weight: Font.DemiBold
                                            color: root.softInk
                                        }
                                        NumberField {
                                            objectName: number.modelData.field
                                            Layout.fillWidth: true
                                            shown: row[number.modelData.field]
                                            what: number.modelData.what
                                            take: t => root.model.setNumber(row.rowId, number.modelData.field, t)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        AbstractButton {
            id: add
            objectName: "addFood"
            enabled: root.model.canAdd
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: "Add a food"
            contentItem: Row {
                spacing: 5
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "plus"
                    size: 12
                    color: Theme.violet
                }
                SizedText {
                    objectName: "addFoodText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Add a food"
                    size: 12.5
                    font.weight: Font.DemiBold
                    color: Theme.violet
                }
            }
            opacity: enabled ? (hovered ? 0.8 : 1) : 0.4
            onClicked: root.model.addRow()
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.outline
        }

        // The totals of every row.
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            Text {
                objectName: "totalCalories"
                text: root.model.totalCalories
                textFormat: Text.PlainText
                font.pixelSize: 26
                font.weight: Font.Bold
                color: Theme.primary
                Layout.alignment: Qt.AlignBaseline
            }
            Text {
                objectName: "totalDetail"
                text: root.model.totalDetail
                Accessible.name: root.model.totalCalories + " " + text
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: root.softInk
                Layout.alignment: Qt.AlignBaseline
            }
            Item { Layout.fillWidth: true }
        }

        Text {
            objectName: "editorProblem"
            visible: text.length > 0
            text: root.fieldProblem.length > 0 ? root.fieldProblem : root.problem
            Accessible.name: text
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.red
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            GraphiteButton {
                objectName: "cancelEdit"
                enabled: !root.busy
                controlSize: Graphite.Small
                text: "Cancel"
                onClicked: root.cancelled()
            }
            GraphiteButton {
                objectName: "saveEdit"
                enabled: !root.busy && root.model.canSave
                prominent: true
                controlSize: Graphite.Small
                text: "Save"
                onClicked: root.save()
            }
        }
    }
}
