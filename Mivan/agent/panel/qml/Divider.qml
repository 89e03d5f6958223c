import QtQuick
import Mivel.Ui

// A hairline between the panel's parts, at half strength.
Rectangle {
    implicitHeight: 1
    color: Theme.alpha(Theme.primary, 0.12)
    opacity: 0.5
    Accessible.ignored: true
}
