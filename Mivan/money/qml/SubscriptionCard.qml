import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Money

// One tracked subscription in the life window: brand tile, name and period, amount, how far the
// period has run, the next charge, where it was found and warning badges. While the pointer is
// over it a small button asks whether it isn't a subscription or was cancelled; either answer
// changes the store and then `changed` is called so the owner reloads.
Item {
    id: root

    property var sub: ({})          // the subscription in its stored JSON form
    property var unused: undefined  // whole days unused, for long-unused services only
    property var changed: null      // called after a removal
    property bool dark: false

    readonly property var view: SubscriptionCards.card(sub, unused)
    property bool hovering: hover.hovered
    property bool removing: false
    property string problem: ""     // why the last removal couldn't be saved

    readonly property var pal: SubscriptionCards.palette(dark)
    readonly property color primary: pal.primary
    readonly property color secondary: pal.secondary
    readonly property color tertiary: pal.tertiary

    implicitWidth: 320
    implicitHeight: Math.max(stack.implicitHeight, removing ? dialogColumn.implicitHeight : 0) + 32
    visible: view.valid === true

    // The card's one tooltip: what the card cuts with "…" (its name, its next charge, where it
    // was found), then the note unless the cut origin already says it in the same words.
    PlainToolTip {
        objectName: "cardTip"
        readonly property var lines: {
            const out = []
            if (nameText.truncated)
                out.push(root.view.name)
            if (nextText.truncated)
                out.push(root.view.nextText)
            if (originText.truncated)
                out.push(root.view.origin)
            else if (root.view.note)
                out.push(root.view.note)
            return out
        }
        visible: hover.hovered && lines.length > 0 && !removing
        delay: 800
        text: lines.join("\n")
    }

    HoverHandler { id: hover }

    Rectangle {
        id: background
        anchors.fill: parent
        radius: 20
        color: root.pal.card
        border.width: 1
        border.color: root.pal.cardEdge
    }

    ColumnLayout {
        id: stack
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            BrandMark { name: root.view.name || ""; brandId: root.view.brand || ""; size: 44 }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Text {
                    textFormat: Text.PlainText
                    id: nameText
                    objectName: "name"
                    text: root.view.name || ""
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: root.primary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    maximumLineCount: 1
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "period"
                    text: root.view.periodTitle || ""
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: root.secondary
                }
            }
            Item { Layout.minimumWidth: 6; Layout.fillWidth: false; implicitWidth: 6 }
            ColumnLayout {
                spacing: 0
                Text {
                    textFormat: Text.PlainText
                    objectName: "amount"
                    Layout.alignment: Qt.AlignRight
                    text: root.view.amountText || ""
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: root.primary
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "perWord"
                    Layout.alignment: Qt.AlignRight
                    text: root.view.perWord || ""
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: root.tertiary
                }
            }
        }

        Item {
            id: bar
            objectName: "progress"
            visible: (root.view.progress ?? -1) >= 0
            Layout.fillWidth: true
            implicitHeight: 5
            Rectangle {
                anchors.fill: parent
                radius: 2.5
                color: SubscriptionCards.alpha(root.primary, 0.07)
            }
            Rectangle {
                objectName: "fill"
                height: parent.height
                radius: 2.5
                width: Math.max(6, Math.max(0, root.view.progress ?? 0) * bar.width)
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.lighter(root.view.accent || root.pal.violet, 1.35) }
                    GradientStop { position: 1; color: root.view.accent || root.pal.violet }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Symbol { name: "arrow.triangle.2.circlepath"; size: 10.5; font.bold: true; color: root.secondary }
            Text {
                textFormat: Text.PlainText
                id: nextText
                objectName: "next"
                text: root.view.nextText || ""
                font.pixelSize: 12
                font.weight: Font.Medium
                color: root.secondary
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            ToolButton {
                objectName: "remove"
                visible: root.hovering
                implicitWidth: 22
                implicitHeight: 22
                flat: true
                contentItem: Symbol { name: "xmark"; size: 11; font.weight: Font.DemiBold; color: root.secondary }
                background: Rectangle {
                    radius: 11
                    color: parent.hovered ? SubscriptionCards.alpha(root.primary, 0.08) : "transparent"
                }
                ToolTip.visible: hovered
                ToolTip.text: "Not right, or cancelled — Mivel stops keeping it"
                Accessible.name: "Stop keeping " + (root.view.name || "")
                onClicked: root.removing = true
            }
        }

        RowLayout {
            objectName: "origin"
            visible: (root.view.origin || "") !== ""
            spacing: 5
            Layout.fillWidth: true
            Symbol { name: root.view.originSymbol || "envelope"; size: 11.5; color: root.tertiary }
            SizedText {
                id: originText
                objectName: "originText"
                text: root.view.origin || ""
                size: 11.5
                font.weight: Font.Medium
                color: root.tertiary
                elide: Text.ElideRight
                maximumLineCount: 1
                tipWhenCut: false // the card's own tooltip names it
                Layout.fillWidth: true
            }
        }

        Flow {
            objectName: "badges"
            visible: badgeRepeater.count > 0
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                id: badgeRepeater
                model: root.view.badges || []
                delegate: Rectangle {
                    objectName: "badge"
                    required property var modelData
                    property string text: modelData.text
                    radius: height / 2
                    color: SubscriptionCards.alpha(modelData.colour, 0.13)
                    implicitWidth: badgeRow.implicitWidth + 16
                    implicitHeight: badgeRow.implicitHeight + 8
                    Row {
                        id: badgeRow
                        anchors.centerIn: parent
                        spacing: 4
                        Symbol { name: modelData.symbol; size: 11; color: modelData.colour }
                        Text { textFormat: Text.PlainText; text: modelData.text; font.pixelSize: 11; font.weight: Font.DemiBold; color: modelData.colour }
                    }
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "problem"
            visible: root.problem !== ""
            text: root.problem
            wrapMode: Text.WordWrap
            font.pixelSize: 12
            color: root.pal.red
            Layout.fillWidth: true
        }

        Item { Layout.fillHeight: true }
    }

    // The removal question, over the card.
    Rectangle {
        id: dialog
        objectName: "dialog"
        visible: root.removing
        anchors.fill: parent
        radius: 20
        color: root.pal.dialog
        border.width: 1
        border.color: root.pal.dialogEdge
        Accessible.role: Accessible.Dialog
        Accessible.name: root.view.name || ""
        ColumnLayout {
            id: dialogColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 6
            Text {
                textFormat: Text.PlainText
                text: root.view.name || ""
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: root.primary
                elide: Text.ElideRight
                CutTip {}
                Layout.fillWidth: true
            }
            Text {
                textFormat: Text.PlainText
                text: "Mivel stops keeping it. This doesn't cancel anything with " + (root.view.name || "") + " itself."
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                color: root.secondary
                Layout.fillWidth: true
            }
            Item { Layout.fillHeight: true }
            Flow {
                spacing: 6
                Layout.fillWidth: true
                Button {
                    objectName: "notSubscription"
                    text: "It isn't a subscription"
                    palette.buttonText: root.pal.red
                    onClicked: root.forget(true)
                }
                Button {
                    objectName: "cancelled"
                    text: "I've cancelled it"
                    onClicked: root.forget(false)
                }
                Button {
                    objectName: "keep"
                    text: "Keep it"
                    onClicked: root.removing = false
                }
            }
        }
        Keys.onEscapePressed: root.removing = false
    }

    function forget(notASubscription) {
        removing = false
        problem = SubscriptionCards.forget(sub, notASubscription)
        if (problem === "" && typeof changed === "function")
            changed()
    }
}
