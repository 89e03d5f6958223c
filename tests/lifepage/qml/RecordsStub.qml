import QtQuick

// The Documents part's view in the life page's tests: it takes the parts the page gives.
Item {
    objectName: "recordsStub"
    property var parts: null
    implicitHeight: 40
}
