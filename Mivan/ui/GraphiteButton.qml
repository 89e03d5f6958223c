import QtQuick
import QtQuick.Templates as T
import Mivel.Ui

// The button of nearly every window: a graphite chip, or the violet prominent one. Its metrics
// follow `controlSize` (Graphite.Mini ... Graphite.ExtraLarge); an optional leading `symbol`.
// A plain `destructive` button (one that deletes) draws its symbol and label in the desktop's red.
// A prominent button given a `tint` is filled with that colour instead of the violet.
T.Button {
    id: control

    property bool prominent: false
    property bool destructive: false
    property color tint: "transparent"
    readonly property bool tinted: prominent && tint.a > 0
    property int controlSize: Graphite.Regular
    property string symbol
    readonly property var look: Graphite.buttonStyle(prominent, controlSize, hovered, pressed, enabled)
    // The border's corner radius; the style's own unless a place asks for another.
    property real cornerRadius: look.cornerRadius
    readonly property color foreground: destructive && !prominent ? Theme.red : look.foreground

    hoverEnabled: true
    implicitHeight: look.height
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: look.horizontalPadding
    rightPadding: look.horizontalPadding
    topPadding: 0
    bottomPadding: 0
    opacity: look.opacity

    contentItem: Row {
        spacing: 5
        Symbol {
            visible: control.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: control.symbol
            size: control.look.fontSize
            color: control.foreground
        }
        // The style's size (12.5 for a regular button), drawn between whole pixels.
        SizedText {
            objectName: "buttonLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            maximumLineCount: 1
            size: control.look.fontSize
            font.weight: control.look.semibold ? Font.DemiBold : Font.Medium
            color: control.foreground
        }
    }

    background: Rectangle {
        radius: control.cornerRadius
        color: control.tinted ? Graphite.withOpacity(control.tint, control.hovered ? 0.88 : 1) : control.look.fill
        border.width: 1
        border.color: control.look.border
        Behavior on color { enabled: !control.Design.still; ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
        Behavior on border.color { enabled: !control.Design.still; ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    Accessible.role: Accessible.Button
    Accessible.name: control.text
}
