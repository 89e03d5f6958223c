import QtQuick
import Mivel.Ui

// Shows `content` normally; under Design.flat a clear 16 × 16 point square instead, and the
// content isn't made. Turning flat off makes the content anew.
Item {
    id: root

    property Component content
    readonly property bool flat: Design.flat
    readonly property Item item: loader.item

    implicitWidth: flat ? 16 : loader.implicitWidth
    implicitHeight: flat ? 16 : loader.implicitHeight

    Loader {
        id: loader
        anchors.fill: parent
        active: !root.flat
        sourceComponent: root.content
    }
}
