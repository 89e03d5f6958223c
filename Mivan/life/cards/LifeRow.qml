import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// A list row: the letter avatar, the title over the detail, the amount on the title's baseline
// and, with a share, a thin bar under the text. Every text is shown verbatim.
Item {
    id: root

    property string letter
    property color tint: LifeLook.ink
    property string title
    property string detail
    property string amount
    property bool positive: false
    property var share: undefined // 0...1; undefined for no bar

    readonly property bool hasShare: share !== undefined && share !== null
    readonly property real fill: LifeLook.shareFill(share)

    implicitHeight: Math.max(32, textBlock.height) + 12

    Rectangle {
        id: avatar
        objectName: "avatar"
        x: 0
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        radius: 16
        color: LifeLook.at(root.tint, 0.12)
        Text {
            objectName: "avatarLetter"
            anchors.centerIn: parent
            text: LifeLook.avatarLetter(root.letter)
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: root.tint
        }
    }

    Column {
        id: textBlock
        x: 44
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, root.width - 44)
        spacing: root.hasShare ? 7 : 0

        Item {
            width: parent.width
            height: lines.height
            Column {
                id: lines
                spacing: 1
                width: Math.max(0, parent.width - amountText.implicitWidth - 6)
                SizedText {
                    id: titleText
                    objectName: "title"
                    width: parent.width
                    text: root.title
                    size: 14.5
                    font.weight: Font.Medium
                    color: LifeLook.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "detail"
                    visible: root.detail.length > 0
                    width: parent.width
                    text: root.detail
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: LifeLook.whiteAt(0.4)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    CutTip {}
                }
            }
            SizedText {
                id: amountText
                objectName: "amount"
                anchors.right: parent.right
                y: titleText.y + titleText.baselineOffset - baselineOffset
                text: root.amount
                size: 14.5
                font.weight: Font.Medium
                font.family: "DejaVu Sans"
                color: root.positive ? LifeLook.green : LifeLook.ink
            }
        }

        Item {
            objectName: "shareBar"
            visible: root.hasShare
            width: parent.width
            height: 3
            Rectangle {
                anchors.fill: parent
                radius: 1.5
                color: LifeLook.whiteAt(0.08)
            }
            Rectangle {
                objectName: "shareFill"
                width: parent.width * root.fill
                height: 3
                radius: 1.5
                color: root.tint
            }
        }
    }
}
