import QtQuick
import QtQuick.Layouts

// The life page's Documents part: the documents, the receipts and warranties vault and the
// year-end pack (while receipts are on), then "Car & home" (while upkeep is on). `parts` holds the sections' objects:
// {"documents": DocumentsSection, "upkeep": UpkeepSection, "vault": VaultSection,
// "yearpack": YearPackSection}. `page` is the life page's actions, which read an added document
// as a dropped one.
ColumnLayout {
    id: root

    property var parts: null
    property var page: null

    objectName: "recordsSections"
    spacing: 28

    DocumentsSection {
        Layout.fillWidth: true
        section: root.parts ? root.parts.documents : null
        page: root.page
    }
    // Shown while the receipts switch ("life.receipts") is on.
    VaultSection {
        Layout.fillWidth: true
        visible: section !== null && section.on
        section: root.parts && root.parts.vault ? root.parts.vault : null
    }
    YearPackSection {
        Layout.fillWidth: true
        visible: section !== null && section.on
        section: root.parts && root.parts.yearpack ? root.parts.yearpack : null
    }
    // Shown while the car and home switch ("life.upkeep") is on.
    UpkeepSection {
        Layout.fillWidth: true
        visible: section !== null && section.on
        section: root.parts ? root.parts.upkeep : null
    }
}
