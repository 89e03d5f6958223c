import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// The month as a calendar, every day coloured by its spending.
Item {
    required property LifeBento bento
}
