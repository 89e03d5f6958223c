import QtQuick
import QtQuick.Templates as T
import Mivel.Ui

// The app's tooltip. Its text is drawn as plain text whatever it holds, so a merchant's name,
// an event's title or a file's name that looks like markup shows as typed and loads nothing.
// Declare it inside the item it explains:
//     PlainToolTip { visible: hover.hovered; delay: 800; text: view.evidence }
// Dark text on a white card in the light look, white on graphite in the dark one.
T.ToolTip {
    id: root

    // the widest a line runs before it wraps
    property real maximumWidth: 320

    x: parent ? Math.round((parent.width - implicitWidth) / 2) : 0
    y: -implicitHeight - 4

    // a long text wraps at maximumWidth; a short one keeps its own width
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            Math.ceil(Math.min(implicitContentWidth, maximumWidth)) + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    margins: 6
    horizontalPadding: 8
    verticalPadding: 5
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        objectName: "plainToolTipText"
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.primary
        Accessible.role: Accessible.ToolTip
        Accessible.name: root.text
    }

    background: Rectangle {
        objectName: "plainToolTipBackground"
        radius: 6
        color: Theme.groupFill
        border.width: 1
        border.color: Theme.chipFill
    }
}
