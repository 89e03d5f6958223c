// The Gmail setup guide: making one's own Google OAuth Desktop app client, in numbered steps
// read as Markdown, with a button that opens the Google Cloud console in the browser.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

ColumnLayout {
    id: guide

    property var model: null

    objectName: "gmailGuide"
    Layout.fillWidth: true
    Layout.topMargin: 4
    Layout.bottomMargin: 4
    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        Label { text: "Set up Gmail once"; font.bold: true; color: Theme.primary }
        Item { Layout.fillWidth: true }
        Button {
            contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
            objectName: "openSite"
            flat: true
            text: guide.model ? guide.model.guideButton : ""
            palette.buttonText: Theme.violet
            Accessible.role: Accessible.Link
            onClicked: guide.model.openGuideSite()
        }
    }

    Repeater {
        model: guide.model ? guide.model.guideSteps : []
        delegate: RowLayout {
            required property int index
            required property string modelData
            Layout.fillWidth: true
            spacing: 8

            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 18
                implicitHeight: 18
                radius: 9
                color: Theme.violet
                Label {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: index + 1
                    font.pixelSize: 10
                    font.bold: true
                    color: Theme.onAccent
                }
            }
            Label {
                objectName: "step" + (index + 1)
                text: modelData
                textFormat: Text.MarkdownText
                wrapMode: Text.WordWrap
                color: Theme.primary
                Layout.fillWidth: true
            }
        }
    }
}
