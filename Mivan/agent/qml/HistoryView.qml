import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui as Ui

// The panel's history in place of its conversation: a Back button, a switch between the saved
// chats ("Chats", searchable) and what the assistant did ("What Mivel did"), and the chosen list.
// The panel binds `showsActivity` to its state both ways and turns the history off on
// `closeRequested`: after Back, and after a chat was opened.
ColumnLayout {
    id: root

    property QtObject history // HistoryModel: query, count, emptyText, activity, open(row), remove(row)
    property bool showsActivity: false
    property real maxListHeight: 480

    signal closeRequested()

    spacing: 6

    Connections {
        target: root.history
        function onCloseRequested() { root.closeRequested() }
    }

    // The action list is read afresh and kept current only while it is shown.
    Binding {
        target: root.history ? root.history.activity : null
        property: "active"
        value: root.showsActivity && root.visible
        when: root.history !== null
        restoreMode: Binding.RestoreNone
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        spacing: 8

        AbstractButton {
            objectName: "backButton"
            implicitWidth: 22
            implicitHeight: 22
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Back")
            ToolTip.text: qsTr("Back")
            ToolTip.visible: hovered
            ToolTip.delay: 700
            onClicked: root.closeRequested()
            contentItem: Ui.Symbol {
                name: "chevron.left"
                size: 11
                font.weight: Font.Bold
                color: Ui.Theme.primary
            }
            background: Item {}
        }

        // Two segments drawn in the theme's colours (the style's tab bar keeps its own light
        // palette and reads poorly on the panel's glass in both appearances): the chosen one on
        // a chip in the primary colour, the other in the softer ink.
        Row {
            id: segments
            objectName: "segments"
            readonly property int currentIndex: root.showsActivity ? 1 : 0
            spacing: 2
            Accessible.role: Accessible.PageTabList
            Accessible.name: qsTr("History")
            Repeater {
                model: [{ name: "chatsSegment", title: qsTr("Chats") },
                        { name: "activitySegment", title: qsTr("What Mivel did") }]
                AbstractButton {
                    id: segment
                    required property var modelData
                    required property int index
                    readonly property bool chosen: segments.currentIndex === index
                    objectName: modelData.name
                    text: modelData.title
                    checkable: false
                    hoverEnabled: true
                    implicitWidth: label.implicitWidth + 20
                    implicitHeight: 24
                    Accessible.role: Accessible.PageTab
                    Accessible.name: text
                    Accessible.selected: chosen
                    onClicked: root.showsActivity = index === 1
                    contentItem: Text {
                        textFormat: Text.PlainText
                        id: label
                        objectName: "segmentLabel"
                        text: segment.text
                        font.pixelSize: 12
                        font.weight: segment.chosen ? Font.DemiBold : Font.Medium
                        color: segment.chosen ? Ui.Theme.primary : Ui.Theme.ink
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        objectName: "segmentFill"
                        radius: 7
                        color: segment.chosen ? Ui.Theme.chipFill
                             : segment.hovered ? Ui.Theme.hoverFill : "transparent"
                    }
                }
            }
        }

        Item { Layout.fillWidth: true }

        TextField {
            id: search
            objectName: "searchField"
            visible: !root.showsActivity
            placeholderText: qsTr("Search")
            Accessible.name: qsTr("Search")
            text: root.history ? root.history.query : ""
            onTextEdited: if (root.history) root.history.query = text
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Ui.Theme.primary
            placeholderTextColor: Ui.Theme.inkSoft
            selectionColor: Ui.Theme.alpha(Ui.Theme.violet, 0.35)
            selectedTextColor: Ui.Theme.primary
            leftPadding: 8
            rightPadding: 8
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            Layout.preferredWidth: 130
            Layout.preferredHeight: 24
            background: Rectangle {
                radius: 7
                color: Ui.Theme.chipFill
            }
        }
    }

    ActivityList {
        objectName: "activityList"
        visible: root.showsActivity
        activity: root.history ? root.history.activity : null
        maxListHeight: root.maxListHeight
        Layout.fillWidth: true
    }

    Ui.SizedText {
        objectName: "chatsEmptyText"
        visible: !root.showsActivity && root.history !== null && root.history.emptyText.length > 0
        text: root.history ? root.history.emptyText : ""
        size: 12.5
        font.weight: Font.Medium
        color: Ui.Theme.ink
        padding: 10
        Layout.fillWidth: true
    }

    // After a delete: what went, with Undo while it can still be put back.
    RowLayout {
        objectName: "deletedBar"
        visible: !root.showsActivity && root.history !== null && root.history.deletedText.length > 0
        spacing: 8
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8

        Label {
            objectName: "deletedText"
            text: root.history ? root.history.deletedText : ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Ui.Theme.ink
            elide: Text.ElideRight
            Layout.fillWidth: true
        }

        Ui.GraphiteButton {
            objectName: "undoDeleteButton"
            visible: root.history !== null && root.history.canUndoDelete
            text: qsTr("Undo")
            controlSize: Ui.Graphite.Small
            onClicked: root.history.undoDelete()
        }
    }

    ListView {
        id: chats
        objectName: "chats"
        visible: !root.showsActivity
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(root.maxListHeight, 46 * count + 10)
        clip: true
        spacing: 2
        model: root.history
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: HistoryRow {
            required property int index
            width: ListView.view.width
            canDelete: root.history.canDelete
            onOpen: root.history.open(index)
            onRemove: root.history.remove(index)
        }
    }
}
