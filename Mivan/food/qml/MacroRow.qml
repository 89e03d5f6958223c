import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// A meal's protein, carbs and fat as three chips, 6 apart: the grams of each and, as a thin bar,
// its share of the energy from the three (`macros`: the meal card model's [{name, grams, share}]).
RowLayout {
    id: root

    property var macros: []

    objectName: "macros"
    spacing: 6
    Repeater {
        model: root.macros
        delegate: Rectangle {
            id: chip
            required property var modelData
            required property int index
            readonly property color tint: [Theme.violet, Theme.amber, Theme.sky][index]
            objectName: "macro" + index
            Layout.fillWidth: true
            implicitHeight: chipColumn.implicitHeight + 14
            radius: 8
            color: Theme.alpha(tint, 0.08)
            ColumnLayout {
                id: chipColumn
                x: 8
                y: 7
                width: chip.width - 16
                spacing: 4
                RowLayout {
                    spacing: 4
                    SizedText {
                        objectName: "macroName"
                        text: chip.modelData.name
                        size: 10.5
                        font.weight: Font.DemiBold
                        color: chip.tint
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 2 }
                    SizedText {
                        objectName: "macroGrams"
                        text: chip.modelData.grams
                        size: 11.5
                        font.weight: Font.DemiBold
                        color: Theme.primary
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 4
                    radius: 2
                    color: Theme.alpha(chip.tint, 0.18)
                    Rectangle {
                        height: parent.height
                        radius: 2
                        width: Math.max(3, parent.width * Math.min(1, chip.modelData.share))
                        color: chip.tint
                    }
                }
            }
        }
    }
}
