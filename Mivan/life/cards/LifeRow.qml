import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// A list row: letter avatar, title and detail, amount, optional share bar.
Item {
    property string letter
    property color tint
    property string title
    property string detail
    property string amount
    property bool positive: false
    property var share: undefined  // 0...1, or undefined for no bar
}
