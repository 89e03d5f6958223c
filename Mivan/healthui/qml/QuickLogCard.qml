import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Mivel.Ui
import Mivel.Health

// The "Today" quick log (BodyHabitsModel's `today`): today's caffeine and water with a tap for
// an espresso, a coffee, a glass or a bottle, the mood faces (today's last one lit), and from
// 14:00 what the insights found about late caffeine. The header says what the last tap noted;
// a changed total rolls upwards into place.
HealthCard {
    id: root

    property var habits: null // BodyHabitsModel
    readonly property var today: habits ? habits.today : ({})

    objectName: "quickLogCard"
    dark: true
    radius: 22
    padding: 20
    implicitHeight: column.implicitHeight + 2 * padding

    // What the header says the last tap noted: it comes in, and goes, with the tap's spring (at
    // once under reduced motion); a later tap's text takes the place of the one on show.
    property string confirmation: ""
    onHabitsChanged: confirmation = habits ? habits.logged : ""
    Component.onCompleted: confirmation = habits ? habits.logged : ""
    readonly property bool moving: !(Design.still || Appearance.reduceMotion)
    readonly property var confirmSpring: Motion.spring(0.5, 1)
    readonly property Item confirmationText: {
        const kids = eyebrow.children
        for (let i = 0; i < kids.length; ++i)
            if (kids[i].objectName === "trailing")
                return kids[i]
        return null
    }
    function showConfirmation(text) {
        if (text !== "") {
            confirmGoes.stop()
            const appearing = confirmation === ""
            confirmation = text
            if (confirmationText && appearing && moving)
                confirmComes.restart()
            else if (confirmationText && !confirmComes.running)
                confirmationText.opacity = 1
        } else if (confirmation !== "" && moving && confirmationText) {
            confirmComes.stop()
            confirmGoes.restart()
        } else {
            confirmation = ""
        }
    }
    Connections {
        target: root.habits
        function onLoggedChanged() { root.showConfirmation(root.habits.logged) }
    }
    NumberAnimation {
        id: confirmComes
        target: root.confirmationText
        property: "opacity"
        from: 0
        to: 1
        duration: root.confirmSpring.duration
        easing.type: root.confirmSpring.easingType
    }
    SequentialAnimation {
        id: confirmGoes
        NumberAnimation {
            target: root.confirmationText
            property: "opacity"
            to: 0
            duration: root.confirmSpring.duration
            easing.type: root.confirmSpring.easingType
        }
        ScriptAction {
            script: {
                root.confirmation = ""
                root.confirmationText.opacity = 1
            }
        }
    }

    ColumnLayout {
        id: column
        width: root.contentWidth
        spacing: 14
        // The shared heading draws no symbol ("hand.tap.fill" is taken, not drawn).
        Eyebrow {
            id: eyebrow
            objectName: "quickLogEyebrow"
            Layout.fillWidth: true
            text: "Today"
            symbol: "hand.tap.fill"
            tint: Theme.teal
            trailing: root.confirmation
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: [
                    { key: "caffeine", tint: Theme.coffee, symbol: "cup.and.saucer.fill", word: "caffeine",
                      buttons: [{ name: "Espresso", value: 63 }, { name: "Coffee", value: 95 }] },
                    { key: "water", tint: Theme.sky, symbol: "drop.fill", word: "water",
                      buttons: [{ name: "Glass", value: 250 }, { name: "Bottle", value: 500 }] }
                ]
                delegate: Rectangle {
                    id: tile
                    required property var modelData
                    objectName: modelData.key + "Tile"
                    Layout.fillWidth: true
                    implicitHeight: tileColumn.implicitHeight + 24
                    radius: 14
                    color: Theme.alpha(modelData.tint, 0.08)
                    ColumnLayout {
                        id: tileColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 10
                        RowLayout {
                            spacing: 8
                            Symbol { name: tile.modelData.symbol; size: 16; color: tile.modelData.tint }
                            ColumnLayout {
                                spacing: 0
                                // A new total rolls in from below as the old one leaves upwards
                                // (nothing moves under reduced motion); `total` holds the new text at once.
                                Item {
                                    id: totalBox
                                    implicitWidth: Math.max(total.implicitWidth, leaving.implicitWidth)
                                    implicitHeight: total.implicitHeight
                                    clip: true
                                    readonly property var spring: Motion.spring(0.5, 1)
                                    property string shown: ""
                                    Text {
                                        id: leaving
                                        objectName: "leavingTotal"
                                        textFormat: Text.PlainText
                                        font: total.font
                                        color: total.color
                                        opacity: 0
                                    }
                                    Text {
                                        id: total
                                        objectName: "total"
                                        textFormat: Text.PlainText
                                        text: root.today[tile.modelData.key] || ""
                                        font.pixelSize: 20
                                        font.weight: Font.DemiBold
                                        color: HealthKit.text
                                        onTextChanged: {
                                            if (totalBox.shown !== "" && totalBox.shown !== total.text
                                                    && !(Design.still || Appearance.reduceMotion)) {
                                                leaving.text = totalBox.shown
                                                roll.restart()
                                            }
                                            totalBox.shown = total.text
                                        }
                                    }
                                    ParallelAnimation {
                                        id: roll
                                        NumberAnimation { target: leaving; property: "y"; from: 0; to: -totalBox.height
                                                          duration: totalBox.spring.duration; easing.type: totalBox.spring.easingType }
                                        NumberAnimation { target: leaving; property: "opacity"; from: 1; to: 0
                                                          duration: totalBox.spring.duration }
                                        NumberAnimation { target: total; property: "y"; from: totalBox.height; to: 0
                                                          duration: totalBox.spring.duration; easing.type: totalBox.spring.easingType }
                                        NumberAnimation { target: total; property: "opacity"; from: 0; to: 1
                                                          duration: totalBox.spring.duration }
                                    }
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    text: tile.modelData.word
                                    font.pixelSize: 11
                                    font.weight: Font.Medium
                                    color: HealthKit.secondaryText
                                }
                            }
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 6
                            Repeater {
                                model: tile.modelData.buttons
                                delegate: GraphiteButton {
                                    required property var modelData
                                    objectName: "log" + modelData.name
                                    text: "+ " + modelData.name
                                    controlSize: Graphite.Small
                                    enabled: root.habits !== null
                                    onClicked: root.habits.noteHabit(tile.modelData.key, modelData.value,
                                                                     "+" + modelData.name.toLowerCase() + " noted")
                                }
                            }
                        }
                    }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            SizedText {
                objectName: "moodHeading"
                text: "HOW DO YOU FEEL?"
                size: 10.5
                font.weight: Font.Bold
                font.letterSpacing: 0.8
                color: HealthKit.secondaryText
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    // Faces the desktop's fonts draw: no installed font has the slightly smiling
                    // face (U+1F642), so "Good" is the white smiling face (U+263A).
                    model: [{ value: 1, face: "\u{1F623}", name: "Awful" }, { value: 2, face: "\u{1F615}", name: "Low" },
                            { value: 3, face: "\u{1F610}", name: "Okay" }, { value: 4, face: "\u263A", name: "Good" },
                            { value: 5, face: "\u{1F604}", name: "Great" }]
                    delegate: AbstractButton {
                        id: face
                        required property var modelData
                        readonly property bool current: root.today.mood === modelData.value
                        objectName: "mood" + modelData.value
                        // Five equal buttons, whatever each face's own width.
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 24 + 16
                        enabled: root.habits !== null
                        Accessible.name: "Mood " + modelData.value + " of 5, " + modelData.name
                        Accessible.checked: current
                        background: Rectangle {
                            objectName: "moodFill"
                            radius: 10
                            color: face.current ? Theme.alpha(Theme.yellow, 0.25) : Theme.alpha(HealthKit.text, face.hovered ? 0.09 : 0.05)
                            // The face noted lights up, and the one before fades, with the tap's spring.
                            Behavior on color {
                                enabled: !(Design.still || Appearance.reduceMotion)
                                ColorAnimation { duration: Motion.spring(0.5, 1).duration; easing.type: Motion.spring(0.5, 1).easingType }
                            }
                        }
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: face.modelData.face
                            font.pixelSize: 24
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        onClicked: root.habits.noteHabit("mood", modelData.value, "Mood noted")
                    }
                }
            }
        }
        RowLayout {
            objectName: "lateCaffeineTip"
            visible: root.today.tip !== undefined
            Layout.fillWidth: true
            spacing: 6
            Symbol { name: "lightbulb.fill"; size: 12; color: Theme.yellow; Layout.alignment: Qt.AlignTop }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: root.today.tip || ""
                font.pixelSize: 12
                font.weight: Font.Medium
                color: HealthKit.secondaryText
            }
        }
    }
}
