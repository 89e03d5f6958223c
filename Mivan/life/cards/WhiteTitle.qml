import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// A card title.
Text {
}
