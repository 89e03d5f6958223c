import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Mivel.Ui
import Mivel.Health

// The month review in a window of its own, 820 × 720 over the health backdrop: the header with
// Done (Esc too), the figures three to a row, the recovery bars day by day with the hovered day's
// bubble, the best morning and up to three things noticed, or the line saying there is nothing to
// show yet. It only reads `review` (reviewMap).
Window {
    id: win

    property var review: ({})
    readonly property var figures: review.figures || []
    readonly property var bars: review.bars || []
    readonly property var findings: review.findings || []
    readonly property var palette: review.palette || ({})

    title: "Month review"
    width: 820
    height: 720
    minimumWidth: 820
    minimumHeight: 720
    maximumWidth: 820
    maximumHeight: 720
    flags: Qt.Window | Qt.WindowStaysOnTopHint
    color: Theme.windowFill

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: win.close()
    }

    HealthBackdrop {
        anchors.fill: parent
        tint: Graphite.fromHex(win.palette.violet || "")
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            x: 28
            y: 28
            width: scroll.availableWidth - 56
            spacing: 22

            // Header.
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 4
                    Text {
                        objectName: "eyebrow"
                        text: win.review.eyebrow || ""
                        textFormat: Text.PlainText
                        Accessible.name: text
                        font.pixelSize: 11
                        font.bold: true
                        font.letterSpacing: 1
                        color: Theme.secondary
                    }
                    Text {
                        objectName: "reviewTitle"
                        text: win.review.title || ""
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        font.pixelSize: 34
                        font.weight: Font.Medium
                        color: Theme.primary
                    }
                    Text {
                        text: win.review.subtitle || ""
                        textFormat: Text.PlainText
                        Accessible.name: text
                        font.pixelSize: 13
                        color: Theme.secondary
                    }
                }
                Item { Layout.fillWidth: true }
                GraphiteButton {
                    objectName: "doneButton"
                    Layout.alignment: Qt.AlignTop
                    text: "Done"
                    onClicked: win.close()
                }
            }

            // A month with nothing to show yet.
            Text {
                objectName: "emptyNote"
                visible: text.length > 0
                Layout.fillWidth: true
                text: win.review.empty || ""
                textFormat: Text.PlainText
                Accessible.name: text
                wrapMode: Text.Wrap
                font.pixelSize: 15
                color: Theme.secondary
            }

            // The figures, three to a row.
            GridLayout {
                objectName: "figureGrid"
                Layout.fillWidth: true
                columns: 3
                columnSpacing: 14
                rowSpacing: 14
                Repeater {
                    model: win.figures
                    delegate: HealthCard {
                        required property var modelData
                        objectName: "figure"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 10
                        Layout.minimumWidth: 10
                        implicitHeight: figureColumn.implicitHeight + 2 * padding
                        radius: 18
                        padding: 16
                        Accessible.role: Accessible.StaticText
                        Accessible.name: [modelData.title, modelData.value, modelData.change].filter(p => !!p).join(", ")
                        ColumnLayout {
                            id: figureColumn
                            width: parent.width
                            spacing: 8
                            TintedIcon {
                                symbol: modelData.symbol
                                text: modelData.title
                                tint: Graphite.fromHex(modelData.tint)
                                color: Theme.secondary
                                size: 12
                            }
                            Text {
                                Layout.fillWidth: true
                                text: modelData.value
                                textFormat: Text.PlainText
                                font.pixelSize: 21
                                font.weight: Font.DemiBold
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 15
                                elide: Text.ElideRight
                                color: Theme.primary
                            }
                            SizedText {
                                objectName: "change"
                                visible: modelData.change.length > 0
                                Layout.fillWidth: true
                                text: modelData.change
                                wrapMode: Text.Wrap
                                size: 11.5
                                font.weight: Font.DemiBold
                                color: modelData.judged === "good" ? Graphite.fromHex(win.palette.green || "")
                                     : modelData.judged === "bad" ? Graphite.fromHex(win.palette.orange || "")
                                     : Theme.secondary
                            }
                        }
                    }
                }
            }

            // Recovery, day by day.
            HealthCard {
                objectName: "recoveryChart"
                visible: win.bars.length > 0
                Layout.fillWidth: true
                implicitHeight: chartColumn.implicitHeight + 2 * padding
                radius: 22
                padding: 18
                ColumnLayout {
                    id: chartColumn
                    width: parent.width
                    spacing: 10
                    Eyebrow {
                        Layout.fillWidth: true
                        text: "Recovery, day by day"
                        symbol: "bolt.heart.fill"
                        tint: Graphite.fromHex(win.palette.green || "")
                    }
                    Item {
                        id: plot
                        Layout.fillWidth: true
                        Layout.preferredHeight: 140
                        property int hovered: -1
                        Repeater {
                            model: win.bars
                            delegate: Rectangle {
                                required property var modelData
                                required property int index
                                objectName: "bar"
                                x: modelData.x * plot.width + 1
                                width: Math.max(2, modelData.width * plot.width - 2)
                                height: modelData.height * plot.height
                                y: plot.height - height
                                radius: 3
                                color: Graphite.fromHex(modelData.tint)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: modelData.label + ", Recovery " + modelData.value
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                            onPositionChanged: mouse => {
                                const share = mouse.x / width
                                let found = -1
                                for (let i = 0; i < win.bars.length; ++i)
                                    if (share >= win.bars[i].x && share < win.bars[i].x + win.bars[i].width)
                                        found = i
                                plot.hovered = found
                            }
                            onExited: plot.hovered = -1
                        }
                        Rectangle {
                            objectName: "bubble"
                            visible: plot.hovered >= 0
                            readonly property var bar: plot.hovered >= 0 ? win.bars[plot.hovered] : ({})
                            x: Math.min(plot.width - width, Math.max(0, (bar.x || 0) * plot.width))
                            y: 0
                            width: bubbleColumn.implicitWidth + 16
                            height: bubbleColumn.implicitHeight + 12
                            radius: 8
                            color: Theme.windowFill
                            border.width: 1
                            border.color: Theme.outline
                            Column {
                                id: bubbleColumn
                                x: 8
                                y: 6
                                spacing: 2
                                Text {
                                    text: parent.parent.bar.label || ""
                                    textFormat: Text.PlainText
                                    font.pixelSize: 11
                                    font.bold: true
                                    color: Theme.primary
                                }
                                Text {
                                    text: "Recovery " + (parent.parent.bar.value || "")
                                    textFormat: Text.PlainText
                                    font.pixelSize: 11
                                    color: Graphite.fromHex(parent.parent.bar.tint || "")
                                }
                            }
                        }
                    }
                }
            }

            // The best morning.
            HealthCard {
                objectName: "bestMorning"
                visible: !!win.review.bestTitle
                Layout.fillWidth: true
                implicitHeight: bestRow.implicitHeight + 2 * padding
                radius: 22
                padding: 18
                RowLayout {
                    id: bestRow
                    width: parent.width
                    spacing: 14
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        width: 46
                        height: 46
                        radius: 13
                        color: Theme.alpha(Graphite.fromHex(win.palette.yellow || ""), 0.15)
                        Symbol { anchors.centerIn: parent; name: "trophy.fill"; size: 22; color: Graphite.fromHex(win.palette.yellow || "") }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Text {
                            objectName: "bestTitle"
                            Layout.fillWidth: true
                            text: win.review.bestTitle || ""
                            textFormat: Text.PlainText
                            Accessible.name: text
                            wrapMode: Text.Wrap
                            font.pixelSize: 15
                            font.bold: true
                            color: Theme.primary
                        }
                        SizedText {
                            objectName: "bestDetail"
                            Layout.fillWidth: true
                            text: win.review.bestDetail || ""
                            wrapMode: Text.Wrap
                            size: 12.5
                            color: Theme.secondary
                        }
                    }
                }
            }

            // Noticed.
            HealthCard {
                objectName: "noticed"
                visible: win.findings.length > 0
                Layout.fillWidth: true
                implicitHeight: noticedColumn.implicitHeight + 2 * padding
                radius: 22
                padding: 18
                ColumnLayout {
                    id: noticedColumn
                    width: parent.width
                    spacing: 10
                    Eyebrow {
                        Layout.fillWidth: true
                        text: "Noticed"
                        symbol: "lightbulb"
                        tint: Graphite.fromHex(win.palette.violet || "")
                    }
                    Repeater {
                        model: win.findings
                        delegate: TintedIcon {
                            required property var modelData
                            objectName: "finding"
                            symbol: modelData.symbol
                            text: modelData.title
                            size: 13
                            color: Theme.primary
                            tint: Graphite.fromHex(modelData.good ? win.palette.green || "" : win.palette.orange || "")
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.title
                        }
                    }
                }
            }
            Item { Layout.preferredHeight: 6 }
        }
    }
}
