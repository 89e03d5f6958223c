import QtQuick
import Mivel.Ui
import Mivel.Panel

// A stretch of an answer's prose: Markdown already turned into rich text, selectable, links
// opened through the panel (web pages, mail addresses and plain files only). The first stretch
// of a bubble rounds its top (5 at the top left, 16 at the top right), the last its bottom (16).
Item {
    id: root

    property PanelContext context
    // The row of the answer shown (AnswerRows); its text is read from it, not copied here.
    required property AnswerRow row
    readonly property bool first: row.first
    readonly property bool last: row.last

    implicitHeight: text.implicitHeight + (first ? 9 : 0) + (last ? 9 : 0)

    RoundedPanel {
        anchors.fill: parent
        fill: Theme.alpha(Theme.primary, 0.065)
        edge: Theme.alpha(Theme.primary, 0.07)
        topLeft: root.first ? 5 : 0
        topRight: root.first ? 16 : 0
        bottomRight: root.last ? 16 : 0
        bottomLeft: root.last ? 16 : 0
        openTop: !root.first
        openBottom: !root.last
    }

    TextEdit {
        id: text
        objectName: "prose"
        x: 12
        y: root.first ? 9 : 0
        width: root.width - 24
        text: root.row.html
        textFormat: TextEdit.RichText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: 14
        font.weight: Font.Medium
        color: Theme.primary
        selectionColor: Theme.alpha(Theme.violet, 0.35)
        onLinkActivated: (link) => { if (root.context) root.context.openLink(link) }
        Accessible.role: Accessible.StaticText

        HoverHandler {
            cursorShape: text.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }
}
