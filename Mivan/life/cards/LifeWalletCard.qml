import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// The card the user pays with, its latest payments and the money-alerts switch.
Item {
    required property LifeBento bento
}
