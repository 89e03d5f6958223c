import QtQuick
import QtQuick.Layouts

// The life page's Documents part: the documents with their drop zone, then "Car & home".
// `parts` holds the two sections' objects: {"documents": DocumentsSection, "upkeep": UpkeepSection}.
ColumnLayout {
    id: root

    property var parts: null

    objectName: "recordsSections"
    spacing: 28

    DocumentsSection {
        Layout.fillWidth: true
        section: root.parts ? root.parts.documents : null
    }
    UpkeepSection {
        Layout.fillWidth: true
        section: root.parts ? root.parts.upkeep : null
    }
}
