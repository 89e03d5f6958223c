import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Money
import Mivel.Paperwork

// One order: the shop and what it is with its total, the parcel's steps, the status with the
// arrival and the return window, where the latest news came from, and the actions that fit
// (the carrier's own tracking page, the return menu, and "Not mine — forget it" while the
// pointer is over the card). Everything shown is worked out in C++ (`view` holds the card's
// roles); the actions go to the section's model.
Rectangle {
    id: root

    property var view: null      // the card's roles (OrderCardsModel)
    property var section: null   // OrdersSectionModel
    property bool dark: false

    readonly property color primary: PaperworkLook.primary(dark)
    readonly property color secondary: PaperworkLook.secondary(dark)

    implicitWidth: 300
    implicitHeight: column.implicitHeight + 32
    radius: 20
    color: PaperworkLook.card(dark)
    border.width: 1
    border.color: PaperworkLook.edge(dark)

    PlainToolTip {
        visible: hover.hovered && view && view.evidence !== ""
        delay: 800
        text: view ? view.evidence : ""
    }

    HoverHandler { id: hover }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            BrandMark { name: root.view ? root.view.merchant : ""; size: 42 }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    textFormat: Text.PlainText
                    objectName: "merchant"
                    text: root.view ? root.view.merchant : ""
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: root.primary
                    elide: Text.ElideRight
                    CutTip {}
                    Layout.fillWidth: true
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "subtitle"
                    text: root.view ? root.view.subtitle : ""
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: root.secondary
                    elide: Text.ElideRight
                    CutTip {}
                    Layout.fillWidth: true
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "total"
                visible: text !== ""
                text: root.view ? root.view.total : ""
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: root.primary
            }
        }

        ParcelSteps {
            objectName: "steps"
            visible: root.view !== null && root.view.showSteps
            Layout.fillWidth: true
            step: root.view ? root.view.step : 0
            names: root.view ? root.view.stepNames : []
            spoken: root.view ? root.view.stepsSpoken : ""
            tint: root.view && root.view.stepsTint !== "" ? root.view.stepsTint : PaperworkLook.orange
            dark: root.dark
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            LifePillView {
                objectName: "status"
                text: root.view ? root.view.statusWord : ""
                symbol: root.view ? root.view.statusSymbol : ""
                tint: root.view ? root.view.statusTint : PaperworkLook.orange
            }
            Text {
                textFormat: Text.PlainText
                objectName: "eta"
                visible: text !== ""
                text: root.view ? root.view.eta : ""
                font.pixelSize: 12
                font.weight: Font.Medium
                color: root.secondary
                elide: Text.ElideRight
                CutTip {}
            }
            LifePillView {
                objectName: "returnChip"
                visible: root.view !== null && root.view.returnChip !== ""
                text: root.view ? root.view.returnChip : ""
                symbol: "arrow.uturn.backward"
                tint: root.view && root.view.returnChipTint !== "" ? root.view.returnChipTint : PaperworkLook.slate
            }
            Item { Layout.fillWidth: true }
        }

        Row {
            objectName: "source"
            visible: root.view !== null && root.view.source !== ""
            spacing: 5
            Symbol { name: root.view ? root.view.sourceSymbol : ""; size: 11.5; color: root.secondary; anchors.verticalCenter: parent.verticalCenter }
            SizedText {
                id: sourceLine
                objectName: "sourceLine"
                // The line's one tooltip names it whole when cut.
                tipWhenCut: false
                anchors.verticalCenter: parent.verticalCenter
                text: root.view ? root.view.source : ""
                size: 11.5
                font.weight: Font.Medium
                color: root.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
                width: Math.min(implicitWidth, column.width - 20)
            }
            PlainToolTip {
                visible: sourceHover.hovered
                text: (sourceLine.truncated ? sourceLine.text + "\n" : "") + (root.view ? root.view.sourceHelp : "")
            }
            HoverHandler { id: sourceHover }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            GraphiteButton {
                id: trackButton
                objectName: "track"
                visible: root.view !== null && root.view.trackUrl !== ""
                text: "Track"
                symbol: "location.fill"
                controlSize: Graphite.Small
                PlainToolTip {
                    visible: trackButton.hovered
                    text: root.view ? root.view.trackHelp : ""
                }
                onClicked: root.section.track(root.view.orderId)
            }
            GraphiteButton {
                objectName: "returnMenu"
                visible: root.view !== null && root.view.returnMenu
                text: root.view ? root.view.returnMenuLabel : ""
                symbol: "arrow.uturn.backward"
                controlSize: Graphite.Small
                onClicked: returnMenu.popup()
                Menu {
                    id: returnMenu
                    MenuItem { objectName: "might"; text: "I might return it"; onTriggered: root.section.markReturn(root.view.orderId, "might") }
                    MenuItem { objectName: "keep"; text: "I'm keeping it"; onTriggered: root.section.markReturn(root.view.orderId, "keep") }
                    MenuItem { objectName: "sent"; text: "Sent it back"; onTriggered: root.section.markReturn(root.view.orderId, "sent") }
                }
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "forget"
                visible: hover.hovered
                flat: true
                contentItem: Symbol { name: "xmark"; size: 12; color: root.secondary }
                ToolTip.visible: hovered
                ToolTip.text: "Not mine — forget it"
                onClicked: root.section.forget(root.view.orderId)
            }
        }
    }
}
