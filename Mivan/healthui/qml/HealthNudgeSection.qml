// "Nudges from your health" in Settings › Health: the switches of the recheck reminders, the
// dinner ideas (only where meals are logged) and the break reminders. `model` is a
// HealthNudgeSettings (Mivan/healthui/healthnudgesettings.h), which writes a switch's setting
// only when the user flips it.
import QtQuick
import QtQuick.Layouts
import Mivel.Ui

FormSection {
    id: nudges

    property var model: null

    objectName: "healthNudges"
    visible: model !== null
    header: "Nudges from your health"
    footer: "Together with everything else Mivel notices, never more than two notifications a day."

    SwitchRow {
        objectName: "nudgeRetests"
        title: "Remind me to recheck blood results"
        detail: "When a marker outside its range has had three months to change."
        checked: nudges.model ? nudges.model.retests : true
        onToggled: on => { if (nudges.model) nudges.model.retests = on }
    }
    SwitchRow {
        objectName: "nudgeDinners"
        visible: nudges.model !== null && nudges.model.dinnersOffered
        title: "Dinner ideas when protein is short"
        detail: "Between 6 and 8 pm, on days you log meals."
        checked: nudges.model ? nudges.model.dinners : true
        onToggled: on => { if (nudges.model) nudges.model.dinners = on }
    }
    SwitchRow {
        objectName: "nudgeBreaks"
        title: "Break reminders"
        detail: "After an hour and forty minutes at the computer without a pause, as the screen memory records it."
        checked: nudges.model ? nudges.model.breaks : true
        onToggled: on => { if (nudges.model) nudges.model.breaks = on }
    }
}
