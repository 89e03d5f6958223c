import QtQuick

// The Documents part's view in the life page's tests: it takes the parts and the page's actions
// the page gives.
Item {
    objectName: "recordsStub"
    property var parts: null
    property var page: null
    implicitHeight: 40
}
