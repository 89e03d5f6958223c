import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Food

// One logged meal in full, 440 wide: its photo, kind and time, title, energy and its share of
// the day's goal, the protein, carbs and fat chips, fiber, sugar and salt, the foods with their
// portions and macros, the glucose after it (with a sensor's readings), its note, the day's
// progress against the goals, and Edit and Remove meal. Edit shows the meal editor in its place;
// its Save stores the meal through the meal store (off the main thread) and comes back here with
// an Undo for that edit; a save that fails is said in the editor, which keeps the edits. Remove
// meal takes the meal and its photo out, and the view stays (dimmed) with Undo. `editable` false:
// no Edit. The owner sets `value` (a meal card's payload) and decides when the view goes. Every
// text is plain.
Item {
    id: root

    property var value: null
    property bool editable: true
    property bool editing: false

    readonly property MealCardModel model: MealCardModel {
        value: root.value
        onEditSaved: root.editing = false
    }

    readonly property color softInk: Theme.alpha(Theme.primary, 0.78)
    readonly property color faintInk: Theme.alpha(Theme.primary, 0.58)
    readonly property color cardFill: Theme.alpha(Theme.primary, 0.06)
    readonly property color heading: Theme.ember
    readonly property bool showsEditor: editing && editable && model.canRemove

    objectName: "mealDetailView"
    implicitWidth: 440
    implicitHeight: showsEditor ? editorLoader.implicitHeight : detail.implicitHeight
    visible: model.valid

    Loader {
        id: editorLoader
        active: root.showsEditor
        width: root.width
        sourceComponent: MealEditor {
            width: root.width
            // The meal as shown: after a save that failed, with the edits still in it.
            value: root.model.draft
            busy: root.model.busy
            problem: root.model.noteIsProblem ? root.model.note : ""
            onSaved: v => {
                if (!root.model.saveMeal(v))
                    fieldProblem = "This meal can't be saved as it is: every number must be a finite number."
            }
            onCancelled: {
                root.model.cancel()
                root.editing = false
            }
        }
    }

    ColumnLayout {
        id: detail
        visible: !root.showsEditor
        width: root.width
        spacing: 0
        opacity: root.model.removed ? 0.5 : 1
        Behavior on opacity { enabled: !Design.still && !Appearance.reduceMotion; NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }

        // The photo, when it reads.
        Item {
            objectName: "photoHeader"
            visible: photo.status === Image.Ready
            Layout.preferredWidth: root.width
            Layout.preferredHeight: visible ? 250 : 0
            clip: true
            Image {
                id: photo
                objectName: "photo"
                anchors.fill: parent
                source: root.model.photo
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: false
                sourceSize.width: 880
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.5; color: "transparent" }
                    GradientStop { position: 1.0; color: Theme.shadowAt(0.25) }
                }
            }
        }

        ColumnLayout {
            spacing: 16
            Layout.margins: 20
            Layout.preferredWidth: root.width - 40

            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Text {
                    objectName: "heading"
                    text: root.model.heading
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    font.letterSpacing: 0.8
                    color: root.heading
                }
                Text {
                    objectName: "title"
                    text: root.model.title
                    Accessible.name: text
                    textFormat: Text.PlainText
                    font.pixelSize: 21
                    font.weight: Font.Bold
                    color: Theme.primary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }

            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                Text {
                    objectName: "calories"
                    text: root.model.calories
                    Accessible.name: text + " kcal"
                    textFormat: Text.PlainText
                    font.pixelSize: 44
                    font.weight: Font.Bold
                    color: Theme.primary
                    Layout.alignment: Qt.AlignBaseline
                }
                Text {
                    text: "kcal"
                    Accessible.ignored: true
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: root.softInk
                    Layout.alignment: Qt.AlignBaseline
                }
                Item { Layout.fillWidth: true }
                Rectangle {
                    objectName: "dayShare"
                    visible: root.model.dayShare.length > 0
                    implicitWidth: shareText.implicitWidth + 18
                    implicitHeight: shareText.implicitHeight + 10
                    radius: height / 2
                    color: root.cardFill
                    Text {
                        id: shareText
                        anchors.centerIn: parent
                        text: root.model.dayShare
                        Accessible.name: text
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: root.softInk
                    }
                }
            }

            MacroRow {
                macros: root.model.macros
                Layout.fillWidth: true
            }

            RowLayout {
                objectName: "pills"
                spacing: 6
                Layout.fillWidth: true
                Repeater {
                    model: root.model.pills
                    delegate: Rectangle {
                        id: pill
                        required property var modelData
                        objectName: "pill_" + modelData.label
                        Layout.fillWidth: true
                        implicitHeight: pillRow.implicitHeight + 14
                        radius: 8
                        color: root.cardFill
                        RowLayout {
                            id: pillRow
                            x: 9
                            y: 7
                            width: pill.width - 18
                            spacing: 4
                            Text {
                                text: pill.modelData.label
                                textFormat: Text.PlainText
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: root.softInk
                            }
                            Item { Layout.fillWidth: true }
                            Text {
                                objectName: "value"
                                text: pill.modelData.text
                                Accessible.name: pill.modelData.label + " " + text
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: Theme.primary
                            }
                        }
                    }
                }
            }

            // What's in it.
            Rectangle {
                objectName: "foods"
                Layout.fillWidth: true
                implicitHeight: foodColumn.implicitHeight + 24
                radius: 12
                color: root.cardFill
                ColumnLayout {
                    id: foodColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    SizedText {
                        objectName: "foodsHeading"
                        text: "WHAT'S IN IT"
                        size: 10.5
                        font.weight: Font.Bold
                        font.letterSpacing: 0.8
                        color: root.softInk
                    }
                    Repeater {
                        model: root.model.foods
                        delegate: ColumnLayout {
                            id: food
                            required property var modelData
                            required property int index
                            objectName: "food" + index
                            spacing: 3
                            Layout.fillWidth: true
                            RowLayout {
                                spacing: 6
                                Layout.fillWidth: true
                                Text {
                                    objectName: "name"
                                    text: food.modelData.name
                                    Accessible.name: text
                                    textFormat: Text.PlainText
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    color: Theme.primary
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    Layout.fillWidth: true
                                    // The layout gives whole pixels: a width rounded down would
                                    // cut a name that fits.
                                    Layout.maximumWidth: Math.ceil(implicitWidth)
                                    HoverHandler { id: nameHover }
                                    PlainToolTip {
                                        visible: parent.truncated && nameHover.hovered
                                        delay: 600
                                        text: parent.text
                                    }
                                }
                                SizedText {
                                    objectName: "portion"
                                    visible: text.length > 0
                                    text: food.modelData.portion
                                    size: 11.5
                                    color: root.faintInk
                                }
                                Item { Layout.fillWidth: true }
                                SizedText {
                                    objectName: "kcal"
                                    text: food.modelData.calories
                                    size: 12.5
                                    font.weight: Font.DemiBold
                                    color: Theme.primary
                                }
                            }
                            Row {
                                spacing: 10
                                Repeater {
                                    model: [
                                        { name: "Protein", grams: food.modelData.protein, tint: Theme.violet },
                                        { name: "Carbs", grams: food.modelData.carbs, tint: Theme.amber },
                                        { name: "Fat", grams: food.modelData.fat, tint: Theme.sky }
                                    ]
                                    delegate: Row {
                                        id: macro
                                        required property var modelData
                                        spacing: 4
                                        Rectangle {
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: 6
                                            height: 6
                                            radius: 3
                                            color: macro.modelData.tint
                                        }
                                        Text {
                                            text: macro.modelData.name + " " + macro.modelData.grams + " g"
                                            textFormat: Text.PlainText
                                            font.pixelSize: 11
                                            color: root.softInk
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            MealGlucoseView {
                glucose: root.model.glucose
                Layout.fillWidth: true
            }

            Text {
                objectName: "mealNote"
                visible: text.length > 0
                text: root.model.mealNote
                Accessible.name: text
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: root.softInk
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            DayProgress {
                day: root.model.day
                Layout.fillWidth: true
            }

            // What the last action left to say: a failure in red.
            Text {
                objectName: "status"
                visible: text.length > 0 && !root.showsEditor
                text: root.model.note
                Accessible.name: text
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: root.model.noteIsProblem ? Theme.red : root.softInk
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                GraphiteButton {
                    objectName: "editButton"
                    visible: root.editable && root.model.canRemove && !root.model.removed
                    enabled: !root.model.busy
                    controlSize: Graphite.Small
                    symbol: "slider.horizontal.3"
                    text: "Edit"
                    ToolTip.visible: hovered
                    ToolTip.delay: 700
                    ToolTip.text: "Change a portion \u2014 what's in it follows \u2014 or the numbers themselves"
                    onClicked: root.editing = true
                }
                GraphiteButton {
                    objectName: "undoEditButton"
                    visible: root.model.canUndoEdit
                    enabled: !root.model.busy
                    controlSize: Graphite.Small
                    text: "Undo edit"
                    onClicked: root.model.undoEdit()
                }
                Item { Layout.fillWidth: true }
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
                    visible: root.model.canRemove
                    enabled: !root.model.removed && !root.model.busy
                    controlSize: Graphite.Small
                    text: root.model.removed ? "Removed" : "Remove meal"
                    onClicked: root.model.remove()
                }
            }
        }
    }
}
