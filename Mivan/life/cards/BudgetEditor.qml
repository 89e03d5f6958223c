import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// Types a monthly budget for one category, or goes back to the usual.
Item {
    required property LifeBento bento
    property string category
    property string title
    property string currency
    property real budget
    property bool own
    signal done()
}
