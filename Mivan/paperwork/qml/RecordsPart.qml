import QtQuick

// The life page's Documents part: the documents, the receipts and warranties vault and the
// year-end pack (while receipts are on), then "Car & home" (while upkeep is on). `parts` holds the sections' objects:
// {"documents": DocumentsSection, "upkeep": UpkeepSection, "vault": VaultSection,
// "yearpack": YearPackSection}. `page` is the life page's actions, which read an added document
// as a dropped one. The sections stand in a Column: each lays itself out for the width it is
// given and then tells its height, so that one section's text wrapping to the width never has the
// four laid out again in the same pass.
Column {
    id: root

    property var parts: null
    property var page: null

    objectName: "recordsSections"
    spacing: 28

    DocumentsSection {
        width: parent.width
        section: root.parts ? root.parts.documents : null
        page: root.page
    }
    // Shown while the receipts switch ("life.receipts") is on.
    VaultSection {
        width: parent.width
        visible: section !== null && section.on
        section: root.parts && root.parts.vault ? root.parts.vault : null
    }
    YearPackSection {
        width: parent.width
        visible: section !== null && section.on
        section: root.parts && root.parts.yearpack ? root.parts.yearpack : null
    }
    // Shown while the car and home switch ("life.upkeep") is on.
    UpkeepSection {
        width: parent.width
        visible: section !== null && section.on
        section: root.parts ? root.parts.upkeep : null
    }
}
