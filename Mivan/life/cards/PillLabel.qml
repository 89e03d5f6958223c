import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// The small pill label of the bento's compact menus.
Item {
    property string title
}
