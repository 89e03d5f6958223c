import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.LifeCards

// How much went out in the chosen range: the range and account menus, the big amount, the
// comparison with the same point of the period before, three figures and the spend line behind.
Item {
    id: root

    required property LifeBento bento
    readonly property var view: bento.spent

    // The menus' items (the range menu's titles are the ranges' headings).
    function rangeItems() {
        return bento.ranges.map(r => ({ title: r.title, checked: r.raw === bento.range,
                                        action: () => { root.bento.range = r.raw } }))
    }
    function accountItems() {
        const items = [{ title: "All accounts", checked: bento.account === "", action: () => { root.bento.account = "" } }, null]
        for (const name of bento.accounts)
            items.push({ title: name, checked: bento.account === name, action: () => { root.bento.account = name } })
        return items
    }

    GlassPane {
        anchors.fill: parent
        radius: 24
    }

    // Inside the card's rounded corners, which would cut its two ends.
    SpendLine {
        objectName: "spendLine"
        bento: root.bento
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        height: 128
    }

    Column {
        id: left
        x: 26
        y: 24
        width: Math.max(0, root.width - 52 - 16 - figures.width)

        Row {
            spacing: 12
            Item {
                objectName: "rangeMenu"
                width: rangeRow.implicitWidth
                height: Math.max(rangeRow.implicitHeight, accountPill.height)
                Row {
                    id: rangeRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    WhiteTitle {
                        objectName: "heading"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.view.heading || ""
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.down"
                        size: 10
                        color: LifeLook.whiteAt(0.4)
                    }
                }
                MouseArea {
                    id: rangeArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: PopMenu.show(root.rangeItems())
                }
                ToolTip.visible: rangeArea.containsMouse
                ToolTip.text: "This week, month, quarter or year"
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: root.view.heading || ""
                Accessible.description: "This week, month, quarter or year"
                Accessible.onPressAction: PopMenu.show(root.rangeItems())
            }
            PillLabel {
                id: accountPill
                objectName: "accountMenu"
                title: root.bento.account.length > 0 ? root.bento.account : "All accounts"
                onClicked: PopMenu.show(root.accountItems())
            }
        }

        Item { width: 1; height: 22 }

        // The big amount: the whole part bright, the decimals dim, shrunk to fit down to half size.
        Item {
            width: parent.width
            height: big.height
            TextMetrics {
                id: natural
                font.pixelSize: 92
                font.family: "DejaVu Sans"
                font.letterSpacing: -3.6
                text: (root.view.head || "") + (root.view.tail || "")
            }
            Row {
                id: big
                readonly property real size: 92 * Math.max(0.5, Math.min(1, parent.width / Math.max(1, natural.advanceWidth)))
                Text {
                    objectName: "bigHead"
                    text: root.view.head || ""
                    textFormat: Text.PlainText
                    font.pixelSize: big.size
                    font.family: "DejaVu Sans"
                    font.letterSpacing: -3.6 * big.size / 92
                    color: LifeLook.ink
                }
                Text {
                    objectName: "bigTail"
                    text: root.view.tail || ""
                    textFormat: Text.PlainText
                    font.pixelSize: big.size
                    font.family: "DejaVu Sans"
                    font.letterSpacing: -3.6 * big.size / 92
                    color: LifeLook.whiteAt(0.38)
                }
            }
        }

        Item { width: 1; height: 14; visible: comparison.visible }

        Row {
            id: comparison
            objectName: "comparison"
            visible: root.view.comparison ? root.view.comparison.shown : false
            spacing: 10
            Rectangle {
                id: chipBox
                anchors.verticalCenter: parent.verticalCenter
                width: chip.implicitWidth + 20
                height: chip.implicitHeight + 8
                radius: 9
                color: comparison.visible ? root.view.comparison.fill : "transparent"
                Text {
                    id: chip
                    objectName: "chip"
                    anchors.centerIn: parent
                    text: comparison.visible ? root.view.comparison.chip : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: comparison.visible ? root.view.comparison.ink : LifeLook.ink
                }
            }
            SizedText {
                objectName: "sentence"
                anchors.verticalCenter: parent.verticalCenter
                text: comparison.visible ? root.view.comparison.sentence : ""
                // Beside the chip, within the left column: two lines where one doesn't hold it.
                width: Math.min(implicitWidth, left.width - chipBox.width - comparison.spacing)
                size: 14.5
                color: LifeLook.whiteAt(0.55)
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    Column {
        id: figures
        objectName: "figures"
        x: root.width - 26 - width
        y: 24 + 34
        width: 250
        Repeater {
            model: root.view.figures || []
            Item {
                required property var modelData
                width: figures.width
                height: figure.height + 22
                Column {
                    id: figure
                    y: 10
                    width: parent.width
                    spacing: 3
                    Row {
                        spacing: 7
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 7
                            height: 7
                            radius: 3.5
                            color: modelData.dot
                        }
                        Text {
                            objectName: "figureLabel"
                            text: modelData.label
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: LifeLook.whiteAt(0.5)
                        }
                    }
                    Text {
                        objectName: "figureValue"
                        width: parent.width
                        text: modelData.value
                        textFormat: Text.PlainText
                        font.pixelSize: 26
                        font.weight: Font.Medium
                        font.family: "DejaVu Sans"
                        font.letterSpacing: -0.6
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 18
                        color: LifeLook.ink
                        maximumLineCount: 1
                    }
                }
                Rectangle {
                    objectName: "hairline"
                    visible: modelData.hairline
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: LifeLook.whiteAt(0.08)
                }
            }
        }
    }
}
