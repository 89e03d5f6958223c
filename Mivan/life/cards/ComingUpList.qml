import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.LifeCards

// The payments due in the next 30 days: a header with their total, then the three soonest, each
// with its day, what it is, its amount and, for a bill due within three days, "Mark paid"; or a
// line saying nothing is due. Dark glass whatever the desktop's appearance: every colour here is
// for a dark surface. Every text is shown verbatim (payees and references come from mail).
HealthCard {
    id: root

    required property ComingUpModel model

    radius: 22
    padding: 0
    dark: true
    implicitWidth: 420
    implicitHeight: stack.implicitHeight + 40

    Column {
        id: stack
        x: 24
        y: 20
        width: Math.max(0, root.width - 48)

        Item {
            id: header
            width: parent.width
            height: Math.max(title.implicitHeight, note.implicitHeight) + 8
            Text {
                id: title
                objectName: "comingUpTitle"
                text: "Coming up"
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Graphite.text
            }
            SizedText {
                id: note
                objectName: "comingUpNote"
                anchors.right: parent.right
                anchors.baseline: title.baseline
                width: Math.min(implicitWidth, Math.max(0, parent.width - title.implicitWidth - 8))
                horizontalAlignment: Text.AlignRight
                text: root.model.note
                size: 12.5
                font.family: "DejaVu Sans"
                color: Graphite.textMuted
                elide: Text.ElideLeft
                maximumLineCount: 1
            }
        }

        Item {
            objectName: "comingUpEmpty"
            visible: root.model.empty
            width: parent.width
            height: visible ? emptyText.implicitHeight + 24 : 0
            Rectangle {
                objectName: "comingUpHairline"
                width: parent.width
                height: 1
                color: Graphite.hairline
            }
            SizedText {
                id: emptyText
                y: 12
                width: parent.width
                text: "Nothing due in the next 30 days"
                size: 12.5
                font.family: "DejaVu Sans"
                color: Graphite.textMuted
            }
        }

        Repeater {
            model: root.model
            delegate: RowHover {
                id: row
                objectName: "comingUpRow"
                required property string paymentId
                required property string dateText
                required property string name
                required property string detail
                required property bool warning
                required property string amount
                required property bool first
                required property bool canMarkPaid
                width: stack.width
                height: line.implicitHeight + 16

                Rectangle {
                    objectName: "rowHairline"
                    width: parent.width
                    height: 1
                    color: Graphite.hairline
                }

                RowLayout {
                    id: line
                    y: 8
                    width: parent.width
                    spacing: 16

                    Text {
                        objectName: "rowDate"
                        Layout.preferredWidth: 56
                        Layout.alignment: Qt.AlignVCenter
                        text: row.dateText
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        font.family: "DejaVu Sans"
                        color: row.first ? Graphite.text : Graphite.textTertiary
                        elide: Text.ElideRight
                    }
                    Column {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 1
                        Text {
                            objectName: "rowName"
                            width: parent.width
                            text: row.name
                            textFormat: Text.PlainText
                            font.pixelSize: 15
                            font.weight: row.first ? Font.DemiBold : Font.Medium
                            color: Graphite.text
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        SizedText {
                            objectName: "rowDetail"
                            width: parent.width
                            text: row.detail
                            size: 12.5
                            font.family: "DejaVu Sans"
                            color: row.warning ? Graphite.warn : Graphite.textTertiary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    Text {
                        objectName: "rowAmount"
                        visible: row.amount.length > 0
                        Layout.alignment: Qt.AlignVCenter
                        text: row.amount
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        font.family: "DejaVu Sans"
                        color: Graphite.text
                    }
                    GraphiteButton {
                        objectName: "markPaid"
                        visible: row.canMarkPaid
                        enabled: !root.model.marking
                        Layout.alignment: Qt.AlignVCenter
                        prominent: false
                        text: "Mark paid"
                        onClicked: root.model.markPaid(row.paymentId)
                    }
                }
            }
        }

        SizedText {
            objectName: "comingUpError"
            visible: root.model.error.length > 0
            width: parent.width
            topPadding: 8
            text: root.model.error
            wrapMode: Text.Wrap
            size: 12.5
            color: Graphite.warn
        }
    }
}
