import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// Spent in the chosen range, with the range and account menus, the comparison and the spend line.
Item {
    required property LifeBento bento
}
