// The computer's alerts in Settings › Suggestions: one switch. Draws a MacAlertSettings
// (Mivan/monitor/macalertsettings.h), which writes the setting only when the switch is flipped.
import QtQuick
import QtQuick.Layouts
import Mivel.Ui

FormSection {
    id: alerts

    property var model: null

    objectName: "macAlertSettings"
    header: "Your computer"

    SwitchRow {
        objectName: "macAlerts"
        title: "Warn me when something is wrong with the computer"
        detail: "An app stuck at full CPU for ten minutes, memory that keeps growing, or the computer short of memory. At most three a day; nothing is ever quit without asking."
        checked: alerts.model ? alerts.model.on : true
        onToggled: on => { if (alerts.model) alerts.model.on = on }
    }
}
