import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Life

// Over the whole page: while a dropped file is read, its reading card (the file, what is being
// done, the payments found, or why it couldn't be read); otherwise, while files are dragged over
// the page, the drop target. Until documents are kept the target speaks of statements and
// receipts only.
Item {
    id: root

    property var reading: null
    property bool dropping: false
    signal dismiss()

    readonly property bool hasReading: reading !== null && reading !== undefined

    Rectangle {
        objectName: "dropZone"
        anchors.centerIn: parent
        width: Math.min(520, parent.width - 64)
        height: 180
        radius: 28
        visible: opacity > 0
        opacity: !root.hasReading && root.dropping ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        color: Theme.alpha(LifePageLook.green, 0.16)
        border.width: 2
        border.color: Theme.alpha(LifePageLook.green, 0.6)
        Column {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 8
            Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: "arrow.down.doc.fill"; size: 30; color: LifePageLook.green }
            Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: "Drop it here"; font.pixelSize: 18; font.weight: Font.DemiBold; color: HealthKit.text }
            Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: "Statements and receipts go to Money"; font.pixelSize: 13; color: HealthKit.secondaryText }
        }
    }

    HealthCard {
        id: card
        objectName: "readingCard"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 90
        width: Math.min(460, parent.width - 64)
        visible: root.hasReading
        dark: true
        radius: 22
        padding: 18
        implicitHeight: column.implicitHeight + 36

        ColumnLayout {
            id: column
            width: card.contentWidth
            spacing: 8
            RowLayout {
                spacing: 10
                Layout.fillWidth: true
                Symbol { name: "doc.text.fill"; size: 16; color: LifePageLook.green }
                Text {
                    objectName: "readingName"
                    text: root.hasReading ? root.reading.name : ""
                    font.pixelSize: 14; font.weight: Font.DemiBold; color: HealthKit.text
                    elide: Text.ElideMiddle; Layout.fillWidth: true
                }
                Spinner { visible: root.hasReading && root.reading.summary === undefined && root.reading.failed === undefined; implicitWidth: 14; implicitHeight: 14 }
            }
            Text {
                objectName: "readingDoing"
                visible: root.hasReading && root.reading.failed === undefined && root.reading.summary === undefined
                text: root.hasReading ? root.reading.doing + "…" : ""
                font.pixelSize: 12; color: HealthKit.secondaryText
            }
            Repeater {
                model: root.hasReading && root.reading.found ? root.reading.found : []
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Text { text: modelData.name; font.pixelSize: 12; color: HealthKit.text; elide: Text.ElideRight; Layout.fillWidth: true }
                    Text { text: modelData.value; font.pixelSize: 12; color: modelData.alert ? Theme.orange : HealthKit.text }
                }
            }
            Text {
                objectName: "readingSummary"
                visible: root.hasReading && root.reading.summary !== undefined
                text: root.hasReading && root.reading.summary !== undefined ? root.reading.summary : ""
                font.pixelSize: 13; font.weight: Font.Medium; color: LifePageLook.green
                wrapMode: Text.Wrap; Layout.fillWidth: true
            }
            Text {
                objectName: "readingFailed"
                visible: root.hasReading && root.reading.failed !== undefined
                text: root.hasReading && root.reading.failed !== undefined ? root.reading.failed : ""
                font.pixelSize: 13; color: Theme.orange
                wrapMode: Text.Wrap; Layout.fillWidth: true
            }
        }
        TapHandler { onTapped: root.dismiss() }
    }
}
