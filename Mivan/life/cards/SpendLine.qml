import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// Running totals of the range against the period before, behind the spent card.
Item {
    required property LifeBento bento
    property int hover: -1
}
