import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Money
import Mivel.Paperwork

// One bill: who is to be paid and when, the due-state pill and the amount, the payment hint
// and where the bill came from, "Mark paid", "Open" (its file) and, while the pointer is over
// the card, "Not a bill — forget it". Worked out in C++ (`view`); the actions go to the model.
Rectangle {
    id: root

    property var view: ({})
    property var section: null
    property bool dark: false

    readonly property color primary: PaperworkLook.primary(dark)
    readonly property color secondary: PaperworkLook.secondary(dark)

    implicitWidth: 290
    implicitHeight: column.implicitHeight + 32
    radius: 20
    color: PaperworkLook.card(dark)
    border.width: 1
    border.color: PaperworkLook.edge(dark)

    PlainToolTip {
        visible: hover.hovered && (view.evidence || "") !== ""
        delay: 800
        text: view.evidence || ""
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
            BrandMark { name: root.view.payee || ""; size: 42 }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                CutText { objectName: "payee"; text: root.view.payee || ""; font.pixelSize: 15; font.weight: Font.DemiBold; color: root.primary; Layout.fillWidth: true }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    // A long invoice number is cut with "…" and shows whole under the pointer.
                    CutText { objectName: "billSubtitle"; text: root.view.subtitle || ""; font.pixelSize: 12; font.weight: Font.Medium; color: root.secondary; Layout.fillWidth: true; Layout.maximumWidth: Math.ceil(implicitWidth) }
                    Symbol {
                        visible: root.view.ambiguousDate === true
                        name: "questionmark.circle"; size: 11; color: root.secondary
                        ToolTip.visible: dateHover.hovered
                        ToolTip.text: "This date could be read two ways — check it on the bill."
                        HoverHandler { id: dateHover }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            LifePillView { objectName: "duePill"; text: root.view.pillText || ""; symbol: root.view.pillSymbol || ""; tint: root.view.pillTint || PaperworkLook.slate }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
            Text { textFormat: Text.PlainText; objectName: "billAmount"; text: root.view.amount || ""; font.pixelSize: 20; font.weight: Font.DemiBold; color: root.primary }
        }

        Row {
            visible: (root.view.hint || "") !== ""
            spacing: 5
            Symbol { name: "questionmark.circle"; size: 11; color: root.secondary }
            SizedText { objectName: "billHint"; text: root.view.hint || ""; size: 11.5; font.weight: Font.Medium; color: root.secondary; wrapMode: Text.WordWrap; maximumLineCount: 2; width: column.width - 20 }
        }

        Row {
            visible: (root.view.source || "") !== ""
            spacing: 5
            Symbol { name: root.view.sourceSymbol || "envelope"; size: 11; color: root.secondary; opacity: 0.7 }
            SizedText { objectName: "billSource"; text: root.view.source || ""; size: 11.5; font.weight: Font.Medium; color: root.secondary; opacity: 0.7; elide: Text.ElideRight; width: column.width - 20 }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            GraphiteButton { objectName: "markPaid"; visible: root.view.canMarkPaid === true; text: "Mark paid"; symbol: "checkmark"; controlSize: Graphite.Small; onClicked: root.section.markPaid(root.view.id) }
            GraphiteButton { objectName: "openBill"; visible: root.view.hasFile === true; text: "Open"; symbol: "doc.text"; controlSize: Graphite.Small; onClicked: root.section.openFile(root.view.id) }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "forgetBill"
                visible: hover.hovered
                flat: true
                contentItem: Symbol { name: "xmark"; size: 12; color: root.secondary }
                ToolTip.visible: hovered
                ToolTip.text: "Not a bill — forget it"
                onClicked: root.section.forget(root.view.id)
            }
        }
    }
}
