import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// A card's title with an optional note on the right.
Item {
    property string title
    property string note
}
