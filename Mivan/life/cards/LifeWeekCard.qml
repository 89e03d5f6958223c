import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// The last seven days as bars, for all categories or one.
Item {
    required property LifeBento bento
    property string category: ""  // raw value; "" for all
    property int hover: -1
}
