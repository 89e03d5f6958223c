import QtQuick
import Mivel.Ui

// The small vertical scroller inside a tile: content stacked from the top, no scroll bars, the
// bottom 18 points fading out (the fade stays at the edge while the content scrolls). Inside a
// page that sets Design.flat the content doesn't scroll: it is cut at the bottom.
Item {
    id: root

    default property alias content: stack.data
    readonly property bool flat: Design.flat
    readonly property alias contentY: flick.contentY
    readonly property bool scrollable: flick.interactive

    clip: true

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: stack.implicitHeight
        interactive: !root.flat && contentHeight > height
        // Bounce only when there is something to scroll.
        boundsBehavior: interactive ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
        onInteractiveChanged: if (!interactive) contentY = 0

        Column {
            id: stack
            width: flick.width
            spacing: 0
        }
    }

    // The fade needs the scene graph's shaders; the software renderer draws the plain edge.
    layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software && root.width > 0 && root.height > 0
    layer.effect: OpacityMaskEffect {
        maskSource: Rectangle {
            width: root.width
            height: root.height
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.shadowAt(1) }
                GradientStop { position: Math.max(0, 1 - 18 / Math.max(root.height, 1)); color: Theme.shadowAt(1) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }
}
