// The Food tab of the settings window: the model that reads meal photos. `food` is the
// FoodSettings; the field writes its setting when it is left or Return is pressed, and the
// engine's models are offered below it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

ColumnLayout {
    id: page

    property var food: null

    objectName: "foodSettingsPage"
    spacing: 18

    FormSection {
        header: "Meal photos"
        footer: page.food ? page.food.place : ""

        Label {
            textFormat: Text.PlainText
            text: page.food && page.food.engineName.length > 0
                  ? "A photo you attach to a meal is read by " + page.food.engineName + ". Choose one of its models that can see pictures; left empty, its own model reads them."
                  : "A photo you attach to a meal is read by your AI engine."
            color: Theme.primary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label { textFormat: Text.PlainText; text: "Photo model"; color: Theme.primary; Layout.preferredWidth: 170 }
            TextField {
                id: modelField
                objectName: "photoModel"
                Layout.fillWidth: true
                text: page.food ? page.food.photoModel : ""
                placeholderText: "The engine's own model"
                maximumLength: 200
                Accessible.name: "Photo model"
                onEditingFinished: if (page.food) page.food.setPhotoModel(text)
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            visible: page.food !== null && page.food.models.length > 0
            Repeater {
                model: page.food ? page.food.models : []
                Button {
                    contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                    required property string modelData
                    text: modelData
                    Accessible.name: "Use " + modelData
                    onClicked: {
                        modelField.text = modelData
                        page.food.setPhotoModel(modelData)
                    }
                }
            }
        }
    }
}
