// A page another area brings (its own view with its own model), in the window's scrolling form,
// with the sections other areas add to the same tab below it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

SettingsPage {
    id: hostedPage

    property url hosted
    property var hostedProperties: ({})
    // Each {page, properties}.
    property var areaSections: []

    Loader {
        id: hostedLoader
        Layout.fillWidth: true
        Component.onCompleted: setSource(hostedPage.hosted, hostedPage.hostedProperties)
    }

    Repeater {
        model: hostedPage.areaSections
        delegate: Loader {
            objectName: "areaSection"
            Layout.fillWidth: true
            Component.onCompleted: setSource(modelData.page, modelData.properties || {})
        }
    }
}
