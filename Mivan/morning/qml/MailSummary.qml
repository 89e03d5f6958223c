import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// "Mail": the unread count in its blue badge, "unread email(s)" and a line per newest message,
// "Sender — Subject" (outside text: plain, one line, cut at its end). The whole card, blank
// parts included, is one button that brings the mail client up when the window can open it.
Item {
    id: root

    property var value: ({})
    property bool clickable: false
    readonly property color ink: Theme.primary

    signal activated()

    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 8
    Accessible.role: root.clickable ? Accessible.Button : Accessible.StaticText
    Accessible.name: (root.value.unread || 0) + " " + (root.value.headline || "")

    RowLayout {
        id: row
        x: 6
        y: 4
        width: root.width - 12
        spacing: 12
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: Math.max(38, count.implicitWidth + 12)
            implicitHeight: 38
            radius: 10
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.lighter(Theme.mailBlue, 1.12) }
                GradientStop { position: 1; color: Theme.mailBlue }
            }
            Text {
                id: count
                objectName: "mailCount"
                anchors.centerIn: parent
                text: String(root.value.unread || 0)
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.bold: true
                color: Theme.onAccent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 3
            Text {
                objectName: "mailHeadline"
                Layout.fillWidth: true
                text: root.value.headline || ""
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: root.ink
            }
            Repeater {
                model: root.value.lines || []
                delegate: Text {
                    required property string modelData
                    objectName: "mailLine"
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    CutTip {}
                    maximumLineCount: 1
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Theme.alpha(root.ink, 0.78)
                }
            }
        }
    }

    MouseArea {
        objectName: "mailButton"
        anchors.fill: parent
        enabled: root.clickable
        cursorShape: root.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.activated()
    }
}
