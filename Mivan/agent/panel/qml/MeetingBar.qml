import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.Panel

// While meeting notes are taken: a glowing red dot, "Taking notes · " and the title with the
// time since the start, the latest transcribed line, and "Stop & Summarize".
Item {
    id: root

    required property MeetingBarModel model
    property date now: new Date()

    implicitHeight: root.model.active ? box.implicitHeight : keptBox.visible ? keptBox.implicitHeight : 0

    Timer {
        interval: 1000
        repeat: true
        running: root.visible && root.model.hasStarted
        onTriggered: root.now = new Date()
    }

    // After the notes stopped: where their file is kept, "Open" and the cross.
    Rectangle {
        id: keptBox
        objectName: "keptBox"
        visible: !root.model.active && root.model.hasKept
        width: parent.width
        implicitHeight: keptRow.implicitHeight + 20
        radius: 12
        color: Theme.softFill

        RowLayout {
            id: keptRow
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 8
            Symbol {
                name: "doc.text"
                size: 12
                color: Theme.ink
                Layout.alignment: Qt.AlignTop
            }
            Text {
                objectName: "keptLine"
                text: root.model.keptLine
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                wrapMode: Text.WrapAnywhere
                font.pixelSize: 12
                color: Theme.primary
                Layout.fillWidth: true
            }
            GlassButton {
                objectName: "openNotes"
                text: "Open"
                onClicked: root.model.openKept()
            }
            T.AbstractButton {
                objectName: "dismissKept"
                implicitWidth: 14
                implicitHeight: 14
                contentItem: ChipCloseGlyph { glyphSize: 9 }
                onClicked: root.model.dismissKept()
                Accessible.role: Accessible.Button
                Accessible.name: "Put away"
                Layout.alignment: Qt.AlignTop
            }
        }
    }

    Rectangle {
        id: box
        visible: root.model.active
        width: parent.width
        implicitHeight: row.implicitHeight + 20
        radius: 12
        color: Theme.alpha(Theme.red, 0.10)

        RowLayout {
            id: row
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 8

            Rectangle {
                implicitWidth: 8
                implicitHeight: 8
                radius: 4
                color: Theme.red
                Rectangle {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    radius: 7
                    color: Theme.alpha(Theme.red, 0.3)
                    z: -1
                }
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                RowLayout {
                    spacing: 4
                    SizedText {
                        objectName: "title"
                        text: root.model.title
                        size: 12.5
                        font.weight: Font.DemiBold
                        color: Theme.primary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "timer"
                        visible: root.model.hasStarted
                        text: root.model.elapsed(root.now)
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        font.family: "monospace"
                        color: Theme.ink
                    }
                }
                SizedText {
                    objectName: "status"
                    text: root.model.statusLine
                    size: 11.5
                    font.weight: Font.Medium
                    color: Theme.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
            }
            GlassButton {
                objectName: "stopButton"
                text: "Stop & Summarize"
                prominent: true
                tint: Theme.red
                onClicked: root.model.stopAndSummarize()
            }
        }
    }
}
