import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// Where it went: the ring of the largest categories with the period budget and the legend.
Item {
    required property LifeBento bento
}
