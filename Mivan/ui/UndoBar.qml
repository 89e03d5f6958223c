import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// A short-lived offer to take back a change just made: a check mark, what was done and "Undo",
// on a rounded pill. `model` has `shown`, `title`, `error`, `busy` and `undo()` (the panel's
// ChangeUndoBar); the bar comes in from the top with a spring and leaves the same way. `light`
// is true on light backgrounds.
Item {
    id: root

    property var model
    property bool light: !Appearance.dark
    readonly property bool shown: !!model && model.shown
    readonly property var spring: Motion.spring(0.5, 0.85)

    // The last title stays while the bar leaves.
    property string title
    onShownChanged: if (shown) title = model.title

    objectName: "undoBar"
    visible: shown || opacity > 0.01
    implicitWidth: pill.implicitWidth
    implicitHeight: shown ? pill.implicitHeight : 0
    // The bar's height when shown, whether it shows or not (for a place that keeps it).
    readonly property real fullHeight: pill.implicitHeight
    clip: true
    opacity: shown ? 1 : 0
    Accessible.role: Accessible.Grouping
    Accessible.name: "Undo bar"

    Behavior on opacity {
        NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
    }
    Behavior on implicitHeight {
        NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
    }

    Rectangle {
        id: pill
        width: parent.width
        // Moves in from the top edge while it appears.
        y: root.shown ? 0 : -implicitHeight / 2
        Behavior on y {
            NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
        }
        implicitWidth: row.implicitWidth + 24
        implicitHeight: column.implicitHeight + 14
        radius: 10
        color: root.light ? Theme.alpha(Theme.primary, 0.05) : Theme.glassLightAt(0.06)
        border.width: 1
        border.color: root.light ? Theme.alpha(Theme.primary, 0.08) : Theme.glassLightAt(0.08)

        ColumnLayout {
            id: column
            x: 12
            y: 7
            width: parent.width - 24
            spacing: 2

            RowLayout {
                id: row
                spacing: 10
                Layout.fillWidth: true

                Symbol {
                    objectName: "undoBarCheck"
                    name: "checkmark.circle.fill"
                    size: 13
                    font.weight: Font.DemiBold
                    color: root.light ? Theme.green : Graphite.good
                }
                // 12.5 between whole pixels; cut short, it shows whole in a tooltip.
                SizedText {
                    objectName: "undoBarTitle"
                    text: root.shown ? root.model.title : root.title
                    color: root.light ? Theme.primary : Graphite.text
                    size: 12.5
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.rightMargin: 8
                }
                // A graphite button on dark glass; on light glass a light one with a thin border.
                GraphiteButton {
                    id: undoButton
                    objectName: "undoBarButton"
                    text: "Undo"
                    controlSize: Graphite.Small
                    enabled: root.shown && !root.model.busy
                    contentItem: SizedText {
                        objectName: "buttonLabel"
                        text: undoButton.text
                        size: undoButton.look.fontSize
                        font.weight: Font.Medium
                        color: root.light ? Theme.primary : undoButton.look.foreground
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        Accessible.ignored: true
                    }
                    background: Rectangle {
                        radius: root.light ? 8 : undoButton.look.cornerRadius
                        color: !root.light ? undoButton.look.fill
                             : undoButton.down ? Theme.chipFill
                             : undoButton.hovered ? Theme.hoverFill : Theme.softFill
                        border.width: 1
                        border.color: root.light ? Theme.alpha(Theme.primary, 0.12) : undoButton.look.border
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: "Undo"
                    Accessible.description: "Takes back the change in the undo bar"
                    onClicked: root.model.undo()
                }
            }

            Text {
                objectName: "undoBarError"
                visible: root.shown && root.model.error.length > 0
                text: root.shown ? root.model.error : ""
                color: Theme.red
                font.pixelSize: 12
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }
}
