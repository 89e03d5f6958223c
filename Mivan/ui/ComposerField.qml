import QtQuick
import QtQuick.Controls
import Mivel.Ui

// The request field of every composer (the panel's and the side chat's): plain text that wraps,
// one to `maxLines` lines and then scrolls inside. Return or Enter sends (`submitted`), with
// Shift they start a new line; Tab asks `completeOnTab` (a function returning true when it
// completed something) and otherwise moves the focus on. The text follows `draft`, and every
// edit is reported with `edited` so the owner keeps the draft; a draft changed elsewhere puts
// the cursor at its end. `takePaste` (a function returning true when it took the clipboard's
// text itself, such as a paste too long for the field) is asked first on every paste key.
//
//     ComposerField {
//         draft: chat.draft
//         onEdited: (text) => chat.draft = text
//         onSubmitted: chat.send("")
//     }
Flickable {
    id: root

    property string draft
    property int maxLines: 5
    property var completeOnTab: null
    property var takePaste: null
    property alias placeholderText: field.placeholderText
    property alias placeholderTextColor: field.placeholderTextColor
    property alias textColor: field.color
    property alias selectionColor: field.selectionColor
    property alias selectedTextColor: field.selectedTextColor
    property alias fontSize: field.font.pixelSize
    property alias fontWeight: field.font.weight
    property alias verticalPadding: field.topPadding
    property alias accessibleName: field.accessibleName
    readonly property alias field: field
    readonly property alias text: field.text
    readonly property real lineHeight: Math.ceil(metrics.height)

    signal edited(string text)
    signal submitted()

    function takeFocus() {
        field.forceActiveFocus()
    }

    implicitWidth: 200
    implicitHeight: Math.min(field.implicitHeight, lineHeight * maxLines + field.topPadding + field.bottomPadding)
    contentWidth: width
    contentHeight: field.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height

    onDraftChanged: {
        if (field.text !== draft) {
            field.text = draft
            field.cursorPosition = field.length
        }
    }

    FontMetrics { id: metrics; font: field.font }

    TextArea.flickable: TextArea {
        id: field
        objectName: "field"

        property string accessibleName: "Request"

        Component.onCompleted: text = root.draft
        onTextChanged: if (text !== root.draft) root.edited(text)
        // Keeps the cursor in view while the text scrolls inside.
        onCursorRectangleChanged: {
            if (cursorRectangle.y < root.contentY)
                root.contentY = cursorRectangle.y
            else if (cursorRectangle.y + cursorRectangle.height > root.contentY + root.height)
                root.contentY = cursorRectangle.y + cursorRectangle.height - root.height
        }
        placeholderTextColor: Theme.inkSoft
        color: Theme.primary
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        padding: 0
        leftPadding: 0
        rightPadding: 0
        bottomPadding: topPadding
        background: null
        selectByMouse: true
        focus: true
        Accessible.name: accessibleName

        Keys.onPressed: (event) => {
            if (event.matches(StandardKey.Paste) && root.takePaste && root.takePaste())
                event.accepted = true
        }
        Keys.onReturnPressed: (event) => root.returnPressed(event)
        Keys.onEnterPressed: (event) => root.returnPressed(event)
        Keys.onTabPressed: (event) => {
            event.accepted = true
            if (root.completeOnTab && root.completeOnTab())
                return
            const next = field.nextItemInFocusChain(true)
            if (next)
                next.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    function returnPressed(event) {
        if (event.modifiers & Qt.ShiftModifier) {
            event.accepted = false // the field adds a line
            return
        }
        event.accepted = true
        root.submitted()
    }
}
