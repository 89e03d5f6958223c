import QtQuick
import QtQuick.Templates as T
import Mivel.Ui

// The app's tooltip. Its text is drawn as plain text whatever it holds, so a merchant's name,
// an event's title or a file's name that looks like markup shows as typed and loads nothing.
// Declare it inside the item it explains:
//     PlainToolTip { visible: hover.hovered; delay: 800; text: view.evidence }
// A row's tip that would cover the row above (an Undo bar, a header) names the row's card as
// `beside`.
// Dark text on a white card in the light look, white on graphite in the dark one.
T.ToolTip {
    id: root

    // the widest a line runs before it wraps
    property real maximumWidth: 320
    // The item the tip stands beside instead of above its parent (the card whose rows it
    // explains), so that it covers none of that card's controls: right of it, or left of it where
    // the window has no room on the right. None: above its parent, centred.
    property Item beside: null

    x: {
        if (!parent)
            return 0
        if (!beside)
            return Math.round((parent.width - implicitWidth) / 2)
        void visible // placed again each time it shows
        const right = beside.mapToItem(null, beside.width + 8, 0).x
        const scene = right + implicitWidth + margins <= parent.Window.width
            ? right : beside.mapToItem(null, -8 - implicitWidth, 0).x
        return Math.round(parent.mapFromItem(null, scene, 0).x)
    }
    y: beside ? 0 : -implicitHeight - 4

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
