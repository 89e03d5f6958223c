import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Money

// The password-protected files waiting to be opened: type the password once and Unlock, and
// Mivel remembers it for that sender; or forget a file that isn't the user's. Typed passwords
// live only in this view and go only to the unlocking.
Item {
    id: root

    property var items: []        // [{id, name, from, added}]
    property var changed: null
    property bool dark: false

    property var passwords: ({})
    property var wrong: ({})      // id → why its last unlock failed
    property string opening: ""

    readonly property color green: pal.green
    readonly property var pal: SubscriptionCards.palette(dark)
    readonly property color primary: pal.primary
    readonly property color secondary: pal.secondary

    implicitWidth: 640
    implicitHeight: column.implicitHeight + 28

    function tell() { if (typeof changed === "function") changed() }
    function unlock(id) {
        const password = passwords[id] || ""
        if (password === "") return
        opening = id
        LockedFilesViews.unlock(id, password)
    }

    Connections {
        target: LockedFilesViews
        function onUnlocked(id, opened, problem) {
            root.opening = ""
            if (!opened) {
                const w = Object.assign({}, root.wrong); w[id] = problem; root.wrong = w
                return
            }
            const p = Object.assign({}, root.passwords); delete p[id]; root.passwords = p
            root.tell()
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: root.pal.card
        border.width: 1
        border.color: root.pal.cardEdge
    }

    ColumnLayout {
        id: column
        x: 14; y: 14
        width: parent.width - 28
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Symbol { name: "lock.doc"; size: 12.5; color: root.secondary; Layout.alignment: Qt.AlignTop }
            SizedText {
                objectName: "title"
                text: "Locked files — unlock once, Mivel remembers the password for that sender"
                size: 12.5
                font.weight: Font.DemiBold
                color: root.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }

        Repeater {
            model: root.items
            delegate: RowLayout {
                id: row
                objectName: "lockedRow"
                required property var modelData
                readonly property string rowId: modelData.id
                Layout.fillWidth: true
                spacing: 10
                Rectangle {
                    implicitWidth: 34; implicitHeight: 34; radius: 9
                    color: SubscriptionCards.alpha(root.green, 0.14)
                    Symbol { anchors.centerIn: parent; name: "doc.text.fill"; size: 16; color: root.green }
                }
                ColumnLayout {
                    spacing: 1
                    Layout.fillWidth: true
                    Layout.minimumWidth: 80
                    Text {
                        textFormat: Text.PlainText
                        objectName: "name"
                        text: row.modelData.name
                        font.pixelSize: 13; font.weight: Font.DemiBold; color: root.primary
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                        CutTip {}
                    }
                    SizedText {
                        objectName: "detail"
                        text: root.wrong[row.rowId] ? root.wrong[row.rowId] : "From " + row.modelData.from + " · " + row.modelData.added
                        color: root.wrong[row.rowId] ? root.pal.orange : root.secondary
                        size: 11.5
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Layout.fillWidth: true
                    }
                }
                TextField {
                    objectName: "password"
                    placeholderText: "Password"
                    echoMode: TextInput.Password
                    Layout.preferredWidth: 160
                    text: root.passwords[row.rowId] || ""
                    onTextEdited: { const p = Object.assign({}, root.passwords); p[row.rowId] = text; root.passwords = p }
                    onAccepted: root.unlock(row.rowId)
                    Accessible.name: "Password for " + row.modelData.name
                }
                GraphiteButton {
                    objectName: "unlock"
                    prominent: true
                    controlSize: Graphite.Small
                    text: root.opening === row.rowId ? "Opening…" : "Unlock"
                    enabled: (root.passwords[row.rowId] || "") !== "" && root.opening === ""
                    onClicked: root.unlock(row.rowId)
                }
                ToolButton {
                    objectName: "forget"
                    flat: true
                    implicitWidth: 24; implicitHeight: 24
                    contentItem: Symbol { name: "xmark"; size: 11; color: root.secondary }
                    background: Item {}
                    ToolTip.visible: hovered
                    ToolTip.text: "Not mine — forget it"
                    Accessible.name: "Forget " + row.modelData.name
                    onClicked: { LockedFilesViews.forget(row.rowId); root.tell() }
                }
            }
        }
    }
}
