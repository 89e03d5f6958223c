import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// The drawn payment card.
Item {
    property string title
    property string digits  // empty: four middle dots
    property string kind: "debit"
}
