import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Dialogs
import Mivel.Ui
import Mivel.Health
import Mivel.Paperwork

// "Year-end pack": this tax year or the last, a tile per category and currency, the items with
// "Claimed back", and Export into a folder the user chooses. `section` is the YearPackSection.
ColumnLayout {
    id: root

    property var section: null
    readonly property color tint: PaperworkLook.teal

    objectName: "yearPackSection"
    spacing: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        SectionTitle {
            Layout.fillWidth: true
            title: "Year-end pack"
            detail: root.section ? root.section.detail : ""
            symbol: "tray.full.fill"
            tint: root.tint
        }
        // This tax year or the last: two segments in a 180 px picker between the title and Export.
        Rectangle {
            id: yearSwitch
            objectName: "yearSwitch"
            Layout.preferredWidth: 180
            Layout.minimumWidth: 180
            Layout.maximumWidth: 180
            implicitWidth: 180
            implicitHeight: 26
            radius: 7
            color: Theme.alpha(HealthKit.secondaryText, 0.1)
            Accessible.role: Accessible.Grouping
            Accessible.name: "Tax year"
            Row {
                anchors.fill: parent
                anchors.margins: 2
                spacing: 2
                Repeater {
                    model: root.section ? [{ label: root.section.currentLabel, last: false },
                                           { label: root.section.previousLabel, last: true }] : []
                    delegate: Rectangle {
                        required property var modelData
                        readonly property bool chosen: root.section.lastYear === modelData.last
                        objectName: modelData.last ? "previousYear" : "currentYear"
                        width: (yearSwitch.width - 6) / 2
                        height: yearSwitch.height - 4
                        radius: 5
                        color: chosen ? Theme.alpha(root.tint, 0.22) : segmentHover.hovered ? Theme.alpha(HealthKit.secondaryText, 0.12) : "transparent"
                        Text {
                            id: yearLabel
                            anchors.centerIn: parent
                            width: parent.width - 8
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            CutTip {}
                            textFormat: Text.PlainText
                            text: modelData.label
                            font.pixelSize: 12
                            font.weight: parent.chosen ? Font.DemiBold : Font.Normal
                            color: parent.chosen ? root.tint : HealthKit.secondaryText
                        }
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: "Tax year " + modelData.label
                        Accessible.checked: chosen
                        Accessible.onPressAction: root.section.lastYear = modelData.last
                        HoverHandler { id: segmentHover; cursorShape: Qt.PointingHandCursor }
                        TapHandler { onTapped: root.section.lastYear = modelData.last }
                    }
                }
            }
        }
        GraphiteButton {
            objectName: "exportPack"
            text: "Export"
            symbol: "square.and.arrow.up"
            enabled: root.section !== null && root.section.canExport
            onClicked: root.section.pickFolder(Window.window)
        }
    }

    // Where no desktop chooser answers.
    Connections {
        target: root.section
        function onChooseFolderHere() { folderDialog.open() }
    }

    FolderDialog {
        id: folderDialog
        objectName: "exportFolder"
        title: "Export here"
        acceptLabel: "Export here"
        onAccepted: root.section.exportTo(selectedFolder)
    }

    SizedText {
        objectName: "exportedMessage"
        Layout.fillWidth: true
        // Read out where the pack went, or why it didn't.
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        visible: root.section !== null && root.section.exported.length > 0
        text: root.section ? root.section.exported : ""
        wrapMode: Text.WordWrap
        size: 12.5
        font.weight: Font.Medium
        color: HealthKit.secondaryText
    }

    // A tile per category in as many columns of at least 200 as the width holds.
    TileGrid {
        id: packTiles
        objectName: "packTiles"
        visible: root.section !== null && root.section.lines.length > 0
        Layout.fillWidth: true
        minimumCell: 200
        spacing: 12
        Repeater {
            model: root.section ? root.section.tiles : []
            delegate: HealthCard {
                id: tile
                required property var modelData
                objectName: "packTile"
                width: packTiles.cell
                radius: 18
                padding: 14
                dark: true
                ColumnLayout {
                    width: tile.contentWidth
                    spacing: 8
                    Row {
                        spacing: 6
                        Symbol { name: modelData.symbol; size: 13; color: root.tint; anchors.verticalCenter: parent.verticalCenter }
                        Text { textFormat: Text.PlainText; text: modelData.title; font.pixelSize: 13; font.weight: Font.DemiBold; color: root.tint }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "tileAmount"
                        text: modelData.amount
                        font.pixelSize: 22
                        font.weight: Font.DemiBold
                        color: HealthKit.text
                    }
                    SizedText {
                        objectName: "tileCaption"
                        Layout.fillWidth: true
                        text: modelData.caption
                        wrapMode: Text.WordWrap
                        size: 11.5
                        color: HealthKit.secondaryText
                    }
                }
            }
        }
    }

    SizedText {
        objectName: "toggleItems"
        visible: root.section !== null && root.section.lines.length > 0
        text: root.section ? root.section.toggleText : ""
        size: 12.5
        font.weight: Font.DemiBold
        color: Theme.violet
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: root.section.showLines = !root.section.showLines
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: root.section.showLines = !root.section.showLines }
    }

    HealthCard {
        id: itemsCard
        objectName: "packItems"
        visible: root.section !== null && root.section.showLines && root.section.lines.length > 0
        Layout.fillWidth: true
        radius: 14
        padding: 0
        dark: true
        Column {
            width: itemsCard.contentWidth
            Repeater {
                model: root.section ? root.section.lines : []
                delegate: Column {
                    required property var modelData
                    required property int index
                    width: parent.width
                    Rectangle {
                        visible: index > 0
                        x: 16
                        width: parent.width - 32
                        height: 1
                        opacity: 0.6
                        color: Theme.alpha(HealthKit.secondaryText, 0.3)
                    }
                    RowLayout {
                        objectName: "packLine"
                        x: 16
                        width: parent.width - 32
                        height: implicitHeight + 16
                        spacing: 10
                        Symbol { Layout.preferredWidth: 18; name: modelData.symbol; size: 12; color: root.tint }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            Text {
                                Layout.fillWidth: true
                                text: modelData.merchant
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                CutTip {}
                                maximumLineCount: 1
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                color: HealthKit.text
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "packLineDetail"
                                Layout.fillWidth: true
                                text: modelData.line
                                elide: Text.ElideRight
                                CutTip {}
                                maximumLineCount: 1
                                font.pixelSize: 11
                                color: HealthKit.secondaryText
                            }
                        }
                        CheckBox {
                            id: claim
                            objectName: "claimedBack"
                            text: "Claimed back"
                            checked: modelData.claimed
                            onToggled: root.section.setClaimed(modelData.id, checked)
                            contentItem: SizedText {
                                objectName: "claimedLabel"
                                leftPadding: claim.indicator.width + claim.spacing
                                verticalAlignment: Text.AlignVCenter
                                text: claim.text
                                size: 11.5
                                color: HealthKit.secondaryText
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.minimumWidth: 70
                            horizontalAlignment: Text.AlignRight
                            text: modelData.amount
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: HealthKit.text
                        }
                    }
                }
            }
        }
    }

    HealthCard {
        id: emptyPack
        objectName: "packEmpty"
        visible: root.section === null || root.section.lines.length === 0
        Layout.fillWidth: true
        radius: 18
        padding: 16
        dark: true
        Text {
            width: emptyPack.contentWidth
            text: "Medical receipts, donations, school and childcare, work and insurance — Mivel gathers them here through the year from your receipts and payments."
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: HealthKit.secondaryText
        }
    }

    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: "Mivel gathers these from your receipts and payments; it doesn't decide what you can claim. Rules differ by country — check with your tax office or an accountant."
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        color: Theme.alpha(HealthKit.secondaryText, 0.7)
    }
}
