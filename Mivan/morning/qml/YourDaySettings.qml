// "Your day" in Settings › Suggestions, after the brief's section: the switch that puts the
// picks into the day (written only when the user flips it), up to three aims, the three profile
// toggles and the kinds turned away with "Not for me", each offered again with one press. Every
// change is saved at once; the section reads everything again each time it is shown.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

FormSection {
    id: section

    property var model: null
    readonly property color ink: Theme.primary

    objectName: "yourDaySettings"
    header: "Your day"
    footer: "Worked out on this computer from your health, calendar, money, trips and mail. Nothing is sent anywhere to make the plan."
    Component.onCompleted: if (model) model.reload()
    onVisibleChanged: if (visible && model) model.reload()

    SwitchRow {
        objectName: "yourDayLive"
        title: "Plan my day from everything Mivel knows"
        detail: !section.model ? ""
              : (section.model.liveSet || section.model.live)
                ? "A few things a day — sleep, training, food, trips, bills, people waiting — each with why, from your own numbers."
                : "Mivel is learning your days first — " + section.model.daysLeft + " days left. Until then its picks are only shown to review."
        checked: section.model ? section.model.live : false
        onToggled: on => { if (section.model) section.model.setLive(on) }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: "Aim at"
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: section.ink
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: section.model ? section.model.aims : []
                // The settings window's own button, so a chip is light in the light look and
                // dark in the dark one; a chosen aim is drawn pressed in, as the chosen period of
                // Settings › Memory is.
                delegate: Button {
                    id: aim
                    required property var modelData
                    objectName: "aim_" + modelData.goal
                    checkable: true
                    checked: modelData.chosen
                    highlighted: checked
                    text: modelData.title
                    opacity: modelData.open ? 1 : 0.45
                    contentItem: Row {
                        spacing: 5
                        Symbol {
                            visible: aim.modelData.symbol.length > 0
                            anchors.verticalCenter: parent.verticalCenter
                            name: aim.modelData.symbol
                            size: 11
                            color: label.color
                        }
                        SizedText {
                            id: label
                            objectName: "aimLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: aim.text
                            font.family: aim.font.family
                            size: 11.5
                            font.weight: Font.DemiBold
                            color: aim.highlighted ? aim.palette.highlightedText : aim.palette.buttonText
                            Accessible.ignored: true
                        }
                    }
                    PlainToolTip {
                        visible: aim.hovered
                        text: aim.modelData.help
                    }
                    onClicked: {
                        section.model.toggleGoal(modelData.goal)
                        checked = Qt.binding(function() { return aim.modelData.chosen })
                    }
                }
            }
        }
    }

    SwitchRow {
        objectName: "hideWeight"
        title: "Don't show my weight"
        checked: section.model ? section.model.hideWeight : false
        onToggled: on => section.model.setProfileFlag("hideWeight", on)
    }
    SwitchRow {
        objectName: "hideCalories"
        title: "Don't show calories"
        checked: section.model ? section.model.hideCalories : false
        onToggled: on => section.model.setProfileFlag("hideCalories", on)
    }
    SwitchRow {
        objectName: "noDiet"
        title: "No suggestions about dieting"
        checked: section.model ? section.model.noDiet : false
        onToggled: on => section.model.setProfileFlag("noDiet", on)
    }

    ColumnLayout {
        objectName: "notForYou"
        visible: section.model && section.model.muted.length > 0
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: "Not for you"
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: section.ink
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: section.model ? section.model.muted : []
                delegate: Button {
                    id: again
                    required property var modelData
                    objectName: "suggestAgain"
                    text: modelData.label
                    contentItem: Row {
                        spacing: 5
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "xmark"
                            size: again.font.pixelSize
                            color: againLabel.color
                        }
                        Text {
                            id: againLabel
                            anchors.verticalCenter: parent.verticalCenter
                            text: again.text
                            textFormat: Text.PlainText
                            font: again.font
                            color: again.palette.buttonText
                        }
                    }
                    PlainToolTip {
                        visible: again.hovered
                        text: "Suggest it again"
                    }
                    onClicked: section.model.suggestAgain(modelData.kind)
                }
            }
        }
    }

    Text {
        Layout.fillWidth: true
        visible: section.model && section.model.problem.length > 0
        text: section.model ? section.model.problem : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.red
    }
}
