// One page of the settings window: a scrolling column of grouped sections, centred.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

ScrollView {
    id: scroller

    property var models: ({})
    property var window: null
    default property alias sections: column.data

    clip: true
    contentWidth: availableWidth

    ColumnLayout {
        id: column
        width: Math.min(scroller.availableWidth - 48, 640)
        x: (scroller.availableWidth - width) / 2
        spacing: 18

        Item { implicitHeight: 6 }
    }
}
