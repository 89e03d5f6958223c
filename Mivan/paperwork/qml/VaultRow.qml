import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Mivel.Ui
import Mivel.Health
import Mivel.Paperwork

// One kept paper of the vault section: its kind on a tinted badge, the title with its date and
// tag, the warranty pill while the warranty runs, the amount, and while the pointer is over it
// "Open" (when a copy is kept) and "Remove from the vault". `row` is one of VaultSection.rows.
Item {
    id: root

    property var row: ({})
    property var section: null
    readonly property color tint: PaperworkLook.vault
    readonly property bool hovering: hover.hovered

    objectName: "vaultRow"
    implicitHeight: line.implicitHeight + 20
    Accessible.role: Accessible.ListItem
    Accessible.name: root.row.title || ""

    HoverHandler { id: hover }
    // The row's one tooltip: its title when cut with "…", then where it was found.
    PlainToolTip {
        objectName: "rowTip"
        readonly property var lines: {
            const out = []
            if (title.truncated)
                out.push(root.row.title || "")
            if ((root.row.evidence || "") !== "")
                out.push(root.row.evidence)
            return out
        }
        visible: hover.hovered && lines.length > 0
        delay: 800
        text: lines.join("\n")
    }

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 12

        Rectangle {
            implicitWidth: 30
            implicitHeight: 30
            radius: 8
            color: Theme.alpha(root.tint, 0.13)
            Symbol {
                anchors.centerIn: parent
                name: root.row.symbol || "receipt"
                size: 13
                font.weight: Font.DemiBold
                color: root.tint
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            SizedText {
                id: title
                tipWhenCut: false
                objectName: "vaultTitle"
                Layout.fillWidth: true
                text: root.row.title || ""
                elide: Text.ElideRight
                maximumLineCount: 1
                size: 13.5
                font.weight: Font.DemiBold
                color: HealthKit.text
            }
            SizedText {
                objectName: "vaultDetail"
                Layout.fillWidth: true
                text: root.row.detail || ""
                elide: Text.ElideRight
                size: 11.5
                color: HealthKit.secondaryText
            }
        }
        LifePillView {
            objectName: "warrantyPill"
            visible: (root.row.warranty || "").length > 0
            text: root.row.warranty || ""
            symbol: "checkmark.shield"
            tint: PaperworkLook.emerald
        }
        SizedText {
            objectName: "vaultAmount"
            text: root.row.amount || ""
            size: 13.5
            font.weight: Font.DemiBold
            color: HealthKit.text
        }
        IconButton {
            objectName: "openCopy"
            visible: root.hovering && root.row.file === true
            symbol: "eye"
            help: "Open"
            onClicked: if (root.section) root.section.open(root.row.id)
        }
        IconButton {
            objectName: "removeEntry"
            visible: root.hovering
            symbol: "trash"
            help: "Remove from the vault"
            onClicked: if (root.section) root.section.remove(root.row.id)
        }
    }
}
