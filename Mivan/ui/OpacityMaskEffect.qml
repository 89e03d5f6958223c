import QtQuick
import Mivel.Ui

// The source seen through the mask's opaque pixels (Qt's OpacityMask), drawn only where the
// renderer draws shader effects (Appearance.effects); its drawing, effects/DrawnOpacityMask.qml,
// is loaded only then (see DropShadowEffect). As a layer's effect it takes the layer's picture
// as `source`.
Item {
    id: root

    property var source
    property Item maskSource

    Loader {
        anchors.fill: parent
        Component.onCompleted: if (Appearance.effects) setSource(Qt.resolvedUrl("effects/DrawnOpacityMask.qml"), { look: root })
    }
}
