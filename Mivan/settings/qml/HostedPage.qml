// A page another area brings (its own view with its own model), in the window's scrolling form.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

SettingsPage {
    id: hostedPage

    property url hosted
    property var hostedProperties: ({})

    Loader {
        id: hostedLoader
        Layout.fillWidth: true
        Component.onCompleted: setSource(hostedPage.hosted, hostedPage.hostedProperties)
    }
}
