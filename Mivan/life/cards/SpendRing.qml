import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// Coloured arcs on a faint track.
Item {
    property var arcs: []   // [{path, colour}] from LifeBento.ringArcs
    property real lineWidth: 15
}
