import QtQuick
import Mivel.Ui

// The thinking indicator under an answer: a small spinning ring.
Item {
    id: root

    implicitWidth: spinner.implicitWidth
    implicitHeight: spinner.implicitHeight + 16

    Spinner {
        id: spinner
        y: 8
        size: 16
        color: Graphite.textSecondary
        Accessible.name: qsTr("Mivel is thinking")
    }

    Accessible.role: Accessible.Indicator
    Accessible.name: qsTr("Mivel is thinking")
}
