import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// This month against each category's budget; a row opens its editor.
Item {
    required property LifeBento bento
    property string editing: ""  // the category whose editor is open
}
