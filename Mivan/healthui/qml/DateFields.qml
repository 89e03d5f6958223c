import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Mivel.Ui
import Mivel.Health

// A day picked as day, month and year, kept between `earliest` and `latest` (either may be
// absent); `picked(day)` gives the day at noon of the picked date.
RowLayout {
    id: root

    property string label
    property date date: new Date()
    property var earliest: null
    property var latest: null
    signal picked(date day)

    spacing: 6

    function bounded(d) {
        if (earliest && d < earliest) return new Date(earliest.getFullYear(), earliest.getMonth(), earliest.getDate(), 12)
        if (latest && d > latest) return new Date(latest.getFullYear(), latest.getMonth(), latest.getDate(), 12)
        return d
    }
    function pick(year, month, day) {
        const last = new Date(year, month + 1, 0).getDate()
        picked(bounded(new Date(year, month, Math.min(day, last), 12)))
    }

    Text {
        textFormat: Text.PlainText
        text: root.label
        font.pixelSize: 13
        color: HealthKit.text
        Layout.fillWidth: true
    }
    SpinBox {
        objectName: "day"
        from: 1
        to: 31
        value: root.date.getDate()
        editable: true
        Accessible.name: root.label + " day"
        onValueModified: root.pick(root.date.getFullYear(), root.date.getMonth(), value)
    }
    SpinBox {
        objectName: "month"
        from: 0
        to: 11
        value: root.date.getMonth()
        textFromValue: function(v) { return Qt.locale().monthName(v, Locale.ShortFormat) }
        Accessible.name: root.label + " month"
        onValueModified: root.pick(root.date.getFullYear(), value, root.date.getDate())
    }
    SpinBox {
        objectName: "year"
        from: 1900
        to: 9999
        value: root.date.getFullYear()
        editable: true
        textFromValue: function(v) { return String(v) }
        Accessible.name: root.label + " year"
        onValueModified: root.pick(value, root.date.getMonth(), root.date.getDate())
    }
}
