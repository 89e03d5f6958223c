import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// What may be spent today to stay inside the month's budgets.
Item {
    required property LifeBento bento
}
