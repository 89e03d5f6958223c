import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// Tomorrow's likely recovery from the insights' forecast ({value, tips, drivers, basis}), one line
// of advice under it, and "Remind me at 22:30": tonight's wind-down reminder in the task list
// (the model's `windDown`: found when it is there already, never a second one), which Mivel's
// own alarms ring. A reminder that can't be saved says why and which setting to change. Plain
// text only.
HealthCard {
    id: root

    property var health: null // HealthModel
    property var forecast: ({})

    readonly property var tips: forecast.tips || []
    readonly property var drivers: forecast.drivers || []
    readonly property var windDown: health ? health.windDown : ({})

    objectName: "tomorrowCard"
    dark: true
    radius: 22
    padding: 0

    ColumnLayout {
        x: 24
        y: 24
        width: root.width - 48
        height: root.height - 48
        spacing: 8
        Text {
            textFormat: Text.PlainText
            text: "Likely recovery tomorrow"
            font.pixelSize: 14
            color: HealthKit.text
        }
        Text {
            objectName: "tomorrowFigure"
            textFormat: Text.PlainText
            text: "~" + Math.round(root.forecast.value || 0) + "%"
            font.pixelSize: 52
            font.letterSpacing: -1.4
            color: HealthKit.text
            Accessible.name: "Likely recovery tomorrow about " + Math.round(root.forecast.value || 0) + " percent"
        }
        Text {
            objectName: "tomorrowAdvice"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: root.tips.length > 0 ? root.tips[0] : root.drivers.length > 0 ? root.drivers[0] : (root.forecast.basis || "")
            font.pixelSize: 13
            color: HealthKit.secondaryText
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 12 }
        Text {
            objectName: "windDownProblem"
            visible: text.length > 0
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: root.windDown.problem || ""
            font.pixelSize: 12
            color: PageKit.statusAmber
        }
        GraphiteButton {
            objectName: "windDownButton"
            visible: root.windDown.available === true && root.tips.length > 0
            Layout.fillWidth: true
            prominent: true
            controlSize: Graphite.Large
            enabled: root.windDown.set !== true && root.windDown.saving !== true
            text: root.windDown.label || ""
            Accessible.name: text
            ToolTip.visible: hovered
            ToolTip.text: "A reminder in your task list, tonight"
            onClicked: root.health.remindWindDown(root.tips[0])
        }
    }
}
