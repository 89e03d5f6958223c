import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Home

// The pills at the top of the home page: Everything off, the modes, the home shortcuts, Put
// back. `row` is the HomeModesRow; the page hears its allOff, putBack, run and runShortcut and
// feeds it with show(). The page places it under its header, left-aligned. Put back (always the
// last pill) fades in and out rather than jumping into the row. Pills that don't fit the width
// the page gives go on to a second line rather than past the page's edge.
Flow {
    id: root

    property var row: null
    readonly property var pills: row ? row.pills : []
    readonly property int putBackAt: pills.findIndex(p => p.kind === "putBack")
    // Put back's look while it fades out, once the row no longer lists it.
    property var keptPutBack: ({ kind: "putBack", title: "", symbol: "", tooltip: "", lit: false })
    onPutBackAtChanged: if (putBackAt >= 0) keptPutBack = pills[putBackAt]

    objectName: "homeModesRow"
    spacing: 8

    component Pill: Button {
        id: pill
        required property var modelData
        // Where the row's model lists this pill.
        property int at: -1
        objectName: "pill_" + modelData.kind
        height: 36
        leftPadding: 16; rightPadding: 16
        text: modelData.title
        hoverEnabled: true
        PlainToolTip {
            visible: pill.hovered && pill.modelData.tooltip.length > 0
            text: pill.modelData.tooltip
        }
        Accessible.name: modelData.title
        Accessible.checkable: true
        Accessible.checked: modelData.lit
        contentItem: Row {
            spacing: 6
            Symbol { anchors.verticalCenter: parent.verticalCenter; name: pill.modelData.symbol; size: 13; color: Graphite.text }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: pill.modelData.title
                font.pixelSize: 13; font.weight: Font.Medium; color: Graphite.text
            }
        }
        background: Rectangle {
            radius: 10
            color: pill.modelData.lit ? Graphite.withOpacity(Graphite.accent, 0.4) : Graphite.withOpacity(HomeLook.pillFill, 0.72)
            border.width: 1
            border.color: HomeLook.white(pill.modelData.lit ? 0.28 : 0.1)
            // The lit pill glows violet where the renderer draws effects.
            layer.enabled: pill.modelData.lit && Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: DropShadowEffect {
                color: Graphite.withOpacity(Graphite.accent, 0.55)
                radius: 7
                samples: 15
                transparentBorder: true
            }
        }
        onClicked: if (at >= 0) root.row.press(at)
    }

    Repeater {
        model: root.pills.filter(p => p.kind !== "putBack")
        delegate: Pill {
            required property int index
            at: index
        }
    }

    Pill {
        id: putBack
        modelData: root.putBackAt >= 0 ? root.pills[root.putBackAt] : root.keptPutBack
        at: root.putBackAt
        enabled: root.putBackAt >= 0
        opacity: root.putBackAt >= 0 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: !Appearance.reduceMotion
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }
    }
}
