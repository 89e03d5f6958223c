import QtQuick
import Mivel.Ui
import Mivel.Dashboard

// The header row of a page: its subtitle (15 points, white at 60%, one line, kept whole before
// the actions give up their labels), a spacer, then the page's actions (HeaderAction buttons,
// 8 points apart). When the actions don't fit with their labels they show their symbols only.
// eyebrow, title, dim, art, artHeight and actionsCentered are the page's own values; the row
// doesn't draw them.
Item {
    id: root

    property string eyebrow
    property string title
    property string subtitle
    property string dim
    property string art
    property real artHeight: 0
    property bool actionsCentered: false
    default property alias actions: actionRow.data

    // Whether the actions show their symbols only.
    readonly property bool iconOnly: {
        let full = 0
        let count = 0
        for (let i = 0; i < actionRow.children.length; ++i) {
            const child = actionRow.children[i]
            if (!child.visible)
                continue
            full += child.fullWidth !== undefined ? child.fullWidth : child.implicitWidth
            ++count
        }
        full += Math.max(0, count - 1) * actionRow.spacing
        const used = subtitleText.visible ? subtitleText.implicitWidth + 12 : 0
        return used + full > root.width
    }

    implicitHeight: Math.max(34, subtitleText.implicitHeight, actionRow.implicitHeight)
    implicitWidth: (subtitleText.visible ? subtitleText.implicitWidth + 12 : 0) + actionRow.implicitWidth

    Text {
        id: subtitleText
        visible: root.subtitle.length > 0
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.width)
        text: root.subtitle
        textFormat: Text.PlainText
        font.pixelSize: 15
        color: PageKit.white(0.6)
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        CutTip {}
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i)
                if (children[i].iconOnly !== undefined)
                    children[i].iconOnly = Qt.binding(() => root.iconOnly)
        }
    }
}
