import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Food

// The meal card of the chat: the meal a food tool logged or corrected, at a glance — its photo or
// kind symbol, title, kind and time, energy, the protein, carbs and fat chips, the foods with
// their portions, fiber, sugar and salt, and the day's energy and protein against the goals —
// and Remove, after which the card stays dimmed with Undo. Edit turns each food's portion into a
// field: an amount is taken when its editing ends (never per keystroke), its nutrients in
// proportion, and Save writes the meal. A failed save shows its reason and nothing is lost. The
// chat's item view sets `chat` and `value`.
Item {
    id: root

    property QtObject chat // the conversation the card is shown in; only carried
    property var value: null

    readonly property MealCardModel model: MealCardModel {
        value: root.value
        // A save that worked leaves the editor.
        onStateChanged: if (root.editing && !busy && !noteIsProblem && !edited) root.editing = false
    }
    property bool editing: false
    property string amountProblem

    objectName: "mealCard"
    implicitWidth: 320
    implicitHeight: model.valid ? column.implicitHeight + 28 : 0
    visible: model.valid

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Theme.alpha(Theme.primary, 0.06)
    }

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 10
        opacity: root.model.removed ? 0.5 : 1
        Behavior on opacity { enabled: !Design.still && !Appearance.reduceMotion; NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }

        // The header: thumbnail, title and when, energy.
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            MealPhoto {
                objectName: "thumbnail"
                size: 58
                source: root.model.photo
                symbol: root.model.symbol
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Layout.minimumWidth: 8
                Text {
                    objectName: "title"
                    text: root.model.title
                    Accessible.name: text
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.primary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                SizedText {
                    objectName: "subtitle"
                    text: root.model.subtitle
                    Accessible.name: text
                    size: 11.5
                    font.weight: Font.Medium
                    color: Theme.inkSoft
                    Layout.fillWidth: true
                }
            }
            ColumnLayout {
                spacing: 0
                Text {
                    objectName: "calories"
                    text: root.model.calories
                    Accessible.name: text + " kcal"
                    textFormat: Text.PlainText
                    font.pixelSize: 24
                    font.weight: Font.DemiBold
                    color: Theme.primary
                    Layout.alignment: Qt.AlignRight
                }
                SizedText {
                    objectName: "kcalUnit"
                    text: "kcal"
                    Accessible.ignored: true
                    size: 10.5
                    font.weight: Font.DemiBold
                    color: Theme.inkSoft
                    Layout.alignment: Qt.AlignRight
                }
            }
        }

        // Protein, carbs and fat: the grams, and the share of the energy from them as a bar.
        MacroRow {
            macros: root.model.macros
            Layout.fillWidth: true
        }

        // The foods.
        Rectangle {
            objectName: "foods"
            Layout.fillWidth: true
            implicitHeight: foodColumn.implicitHeight + 18
            radius: 9
            color: Theme.softFill
            ColumnLayout {
                id: foodColumn
                x: 9
                y: 9
                width: parent.width - 18
                spacing: 3
                Repeater {
                    model: root.model.foods
                    delegate: RowLayout {
                        id: food
                        required property var modelData
                        required property int index
                        spacing: 6
                        Layout.fillWidth: true
                        Text {
                            text: food.modelData.name
                            Accessible.name: text
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: Theme.primary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Layout.maximumWidth: food.width * 0.6
                        }
                        TextField {
                            objectName: "amount" + food.index
                            visible: root.editing && food.modelData.unit.length > 0
                            text: food.modelData.amount
                            Accessible.name: food.modelData.name + " in " + food.modelData.unit
                            font.pixelSize: 11
                            implicitWidth: 64
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            onEditingFinished: {
                                // A taken amount makes the rows again, this one included: what
                                // comes after reads nothing of it.
                                const card = root
                                const typed = text
                                const unit = food.modelData.unit
                                const amount = food.modelData.amount
                                if (card.model.setAmount(food.index, typed)) {
                                    card.amountProblem = ""
                                } else {
                                    card.amountProblem = "\u201C" + typed + "\u201D isn't an amount in " + unit + "."
                                    text = amount
                                }
                            }
                        }
                        Text {
                            visible: root.editing && food.modelData.unit.length > 0
                            text: food.modelData.unit
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: Theme.alpha(Theme.primary, 0.45)
                        }
                        Text {
                            visible: !root.editing && text.length > 0
                            text: food.modelData.portion
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: Theme.alpha(Theme.primary, 0.45)
                        }
                        Item { Layout.fillWidth: true }
                        SizedText {
                            objectName: "foodCalories"
                            text: food.modelData.calories
                            size: 11.5
                            font.weight: Font.Medium
                            color: Theme.inkSoft
                        }
                    }
                }
                Text {
                    objectName: "extras"
                    visible: text.length > 0
                    text: root.model.extras
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.alpha(Theme.primary, 0.45)
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                }
            }
        }

        // What the meal did to blood glucose, for a sensor's readings around it.
        MealGlucoseView {
            glucose: root.model.glucose
            Layout.fillWidth: true
        }

        // The day: energy and protein against the goals.
        DayProgress {
            day: root.model.day
            Layout.fillWidth: true
        }

        Text {
            objectName: "amountProblem"
            visible: root.editing && text.length > 0
            text: root.amountProblem
            Accessible.name: text
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.red
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            objectName: "note"
            visible: text.length > 0
            text: root.model.note
            Accessible.name: text
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: root.model.noteIsProblem ? Theme.red : Theme.inkSoft
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true
            visible: root.model.canRemove
            Item { Layout.fillWidth: true }
            GraphiteButton {
                objectName: "editButton"
                visible: !root.editing && !root.model.removed
                enabled: !root.model.busy
                controlSize: Graphite.Small
                text: "Edit"
                onClicked: root.editing = true
            }
            GraphiteButton {
                objectName: "cancelButton"
                visible: root.editing
                enabled: !root.model.busy
                controlSize: Graphite.Small
                text: "Cancel"
                onClicked: {
                    root.model.cancel()
                    root.amountProblem = ""
                    root.editing = false
                }
            }
            GraphiteButton {
                objectName: "saveButton"
                visible: root.editing
                enabled: !root.model.busy && root.model.edited
                prominent: true
                controlSize: Graphite.Small
                text: "Save"
                onClicked: root.model.save()
            }
            GraphiteButton {
                objectName: "undoButton"
                visible: root.model.removed
                enabled: !root.model.busy
                controlSize: Graphite.Small
                text: "Undo"
                onClicked: root.model.undo()
            }
            GraphiteButton {
                objectName: "removeButton"
                visible: !root.editing
                enabled: !root.model.removed && !root.model.busy
                controlSize: Graphite.Small
                text: root.model.removed ? "Removed" : "Remove"
                onClicked: root.model.remove()
            }
        }
    }
}
