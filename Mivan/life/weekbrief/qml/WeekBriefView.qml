// The week window's content: "The week ahead" over the brief's days and a Done button, then a
// scrolling page of one card per non-empty section (its items by date, undated last), and a
// closing card with last week's spending and workouts. `brief` is weekBriefViewData's map; the
// view only shows it. Every text from the stores is plain text.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health

Item {
    id: root

    property var brief: ({})
    // Static drawing without a fixed height (snapshots).
    property bool flat: false
    readonly property color accent: Theme.violet
    signal done()

    implicitWidth: 640
    implicitHeight: root.flat ? column.implicitHeight : 720

    HealthBackdrop {
        anchors.fill: parent
        tint: root.accent
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.topMargin: 34
            Layout.bottomMargin: 16

            ColumnLayout {
                spacing: 4
                SizedText {
                    text: "The week ahead"
                    size: 12.5
                    font.weight: Font.DemiBold
                    color: Theme.secondary
                }
                Label {
                    objectName: "range"
                    text: root.brief.range || ""
                    textFormat: Text.PlainText
                    font.pixelSize: 26
                    font.weight: Font.Medium
                    color: Theme.primary
                }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "done"
                text: "Done"
                highlighted: true
                palette.button: root.accent
                palette.buttonText: "white"
                onClicked: root.done()
            }
        }

        Flickable {
            id: page
            objectName: "page"
            Layout.fillWidth: true
            Layout.fillHeight: !root.flat
            Layout.preferredHeight: root.flat ? content.implicitHeight + 28 : -1
            contentWidth: width
            contentHeight: content.implicitHeight + 28
            clip: true
            interactive: !root.flat
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: root.flat ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded }

            ColumnLayout {
                id: content
                x: 28
                width: page.width - 56
                spacing: 18

                Label {
                    objectName: "quiet"
                    visible: root.brief.quiet === true
                    text: "A quiet week: nothing due, nothing on its way, nobody waiting."
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: Theme.secondary
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }

                Repeater {
                    model: root.brief.sections || []
                    delegate: ColumnLayout {
                        id: section
                        required property var modelData
                        objectName: "section_" + modelData.title
                        spacing: 8
                        Layout.fillWidth: true

                        SizedText {
                            text: section.modelData.title.toUpperCase()
                            size: 11.5
                            font.weight: Font.Medium
                            font.family: "monospace"
                            font.letterSpacing: 0.6
                            color: Theme.secondary
                        }
                        HealthCard {
                            radius: 16
                            padding: 0
                            Layout.fillWidth: true
                            implicitHeight: rows.implicitHeight

                            Column {
                                id: rows
                                width: parent.width
                                Repeater {
                                    model: section.modelData.items
                                    delegate: Column {
                                        id: row
                                        required property var modelData
                                        required property int index
                                        objectName: "item_" + modelData.id
                                        width: rows.width

                                        Rectangle {
                                            objectName: "divider"
                                            visible: row.index > 0
                                            x: 14
                                            width: parent.width - 28
                                            height: 1
                                            color: Theme.outline
                                            opacity: 0.6
                                        }
                                        RowLayout {
                                            x: 14
                                            width: parent.width - 28
                                            height: 42
                                            spacing: 12
                                            Symbol {
                                                name: row.modelData.symbol
                                                size: 13
                                                color: root.accent
                                                Layout.preferredWidth: 22
                                            }
                                            SizedText {
                                                text: row.modelData.title
                                                size: 13.5
                                                font.weight: Font.DemiBold
                                                color: Theme.primary
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                                Layout.fillWidth: true
                                                Layout.minimumWidth: 40
                                            }
                                            SizedText {
                                                text: row.modelData.detail
                                                size: 12.5
                                                color: Theme.secondary
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                                horizontalAlignment: Text.AlignRight
                                                Layout.leftMargin: 8
                                                Layout.maximumWidth: rows.width * 0.5
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                HealthCard {
                    objectName: "summary"
                    visible: (root.brief.spending || "") !== "" || (root.brief.workouts || "") !== ""
                    radius: 16
                    padding: 14
                    Layout.fillWidth: true
                    ColumnLayout {
                        spacing: 6
                        width: parent.width
                        Repeater {
                            model: [
                                { symbol: "creditcard.fill", text: root.brief.spending || "" },
                                { symbol: "figure.run", text: root.brief.workouts || "" }
                            ]
                            delegate: RowLayout {
                                required property var modelData
                                visible: modelData.text !== ""
                                spacing: 8
                                Symbol { name: parent.modelData.symbol; size: 13; color: Theme.secondary }
                                Label {
                                    text: parent.modelData.text
                                    textFormat: Text.PlainText
                                    font.pixelSize: 13
                                    font.weight: Font.Medium
                                    color: Theme.secondary
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
