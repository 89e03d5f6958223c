import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Intake
import Mivel.Paperwork

// The documents the user keeps, soonest expiry first, with a drop zone that reads passport, ID
// and permit scans on this computer. `section` is the DocumentsSection.
ColumnLayout {
    id: root

    property var section: null
    readonly property color tint: PaperworkLook.indigo

    objectName: "documentsSection"
    spacing: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        SectionTitle {
            Layout.fillWidth: true
            title: "Documents"
            detail: root.section ? root.section.subtitle : ""
            symbol: "doc.badge.clock"
            tint: root.tint
        }
        GraphiteButton {
            objectName: "addScan"
            text: "Add a scan…"
            symbol: "plus"
            onClicked: if (root.section) root.section.pickFiles(Window.window)
        }
    }

    UndoBar {
        objectName: "documentsUndo"
        Layout.alignment: Qt.AlignHCenter
        model: root.section ? root.section.undo : null
    }

    Text {
        objectName: "documentsMessage"
        Layout.fillWidth: true
        visible: root.section !== null && root.section.message.length > 0
        text: root.section ? root.section.message : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: HealthKit.secondaryText
    }

    DropArea {
        id: drop
        objectName: "documentsDrop"
        Layout.fillWidth: true
        implicitHeight: 132
        keys: ["text/uri-list"]
        onDropped: event => {
            if (event.hasUrls && root.section) {
                root.section.addFiles(event.urls)
                event.acceptProposedAction()
            }
        }
        DropZone {
            anchors.fill: parent
            title: drop.containsDrag ? "Drop it here" : "Drop a passport or ID scan"
            subtitle: "Mivel reads its machine-readable zone on this computer and keeps the date it runs out."
            symbol: "doc.badge.clock"
            tint: root.tint
            dark: true
        }
    }

    Repeater {
        model: root.section ? root.section.documents : []
        delegate: LandingGlow {
            required property var modelData
            Layout.fillWidth: true
            token: root.section ? root.section.landed : 0
            radius: 16
            tint: root.tint
            DocumentCard {
                objectName: "documentCard"
                width: parent ? parent.width : 0
                symbol: modelData.symbol
                title: modelData.title
                line: modelData.line + (modelData.renew ? " · Renew" : "")
                urgent: modelData.renew
                tint: modelData.tint
                IconButton {
                    symbol: "bell.badge"
                    help: "Add to Reminders"
                    onClicked: root.section.remind(modelData.id)
                }
                IconButton {
                    symbol: "xmark"
                    help: "Stop keeping it (the file stays)"
                    onClicked: root.section.stopKeeping(modelData.id)
                }
            }
        }
    }
}
