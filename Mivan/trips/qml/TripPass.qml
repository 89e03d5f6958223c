import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Trips

// One trip as a boarding pass, from its TripsPage row (`pass`). The wide pass (`hero`) has the
// title and route on the left and the stub on the right, 300 points wide, behind a tear line
// with a bite in the top and bottom edges; the tall pass has the title and route on top and
// the seat, the next step and its button below the tear. The stub's button asks the page to
// carry out the stub's action (`page.act`). The wide pass lists the trip's details with the
// passport pill, the entry tile when the trip has an entry warning, and the packing button
// with its list beside the stub's button; the tall pass shows the entry tile in place of its
// bottom row.
Item {
    id: root

    property var pass: ({})
    property bool hero: false
    property var page: null

    readonly property real stubWidth: 300
    // The tall pass's notches follow its top part once it has been measured.
    readonly property real topHeight: hero ? 0 : topPart.height
    readonly property string tearEdge: hero ? "trailing" : (topHeight > 0 ? "top" : "")
    readonly property real tearDistance: hero ? stubWidth + 1 : topHeight + 1
    readonly property real radius: hero ? 26 : 24
    readonly property bool hasEntry: pass.entry !== undefined && pass.entry !== null && (pass.entry.title || "").length > 0
    readonly property bool hasPill: (pass.passportText || "").length > 0
    property bool showList: false

    objectName: hero ? "heroPass" : "tallPass"
    implicitWidth: hero ? 900 : 420
    implicitHeight: hero ? Math.max(mainPart.implicitHeight, stubPart.implicitHeight) + 44
                         : topPart.height + 2 + bottomPart.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: (pass.title || "") + ", " + (pass.countdown || "")

    // The glass behind the whole card, cut like it.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: TripLook.glassEdge
            strokeWidth: 1
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: 0; y2: root.height
                GradientStop { position: 0; color: TripLook.glassTop }
                GradientStop { position: 1; color: TripLook.glassBottom }
            }
            PathSvg { path: TripLook.outline(root.width, root.height, root.radius, root.tearEdge, root.tearDistance) }
        }
        // The stub's colour, inside the same outline.
        ShapePath {
            strokeWidth: -1
            fillColor: (root.hero ? root.pass.stubFill : root.pass.bottomFill) || "transparent"
            PathSvg {
                path: root.hero
                      ? TripLook.outlinePart(root.width, root.height, root.radius, root.tearEdge, root.tearDistance,
                                             root.width - root.stubWidth, 0, root.stubWidth, root.height)
                      : TripLook.outlinePart(root.width, root.height, root.radius, root.tearEdge, root.tearDistance,
                                             0, root.topHeight + 2, root.width, Math.max(0, root.height - root.topHeight - 2))
            }
        }
    }

    component Label: Text {
        // false where the line's own tile already tells its whole story on hover
        property bool tipWhenCut: true
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        CutTip {}
    }

    // The route band: both ends on their airports' clocks and, between them, the progress line
    // over the share of the way done while under way, else the travel time.
    component RouteBand: RouteRow {
        objectName: "passRoute"
        value: root.pass.value || null
        middle: root.pass.middle || ""
        progress: root.pass.progress || 0
        spacing: hero ? 20 : 16
    }

    // The title row: the kind's badge, carrier and number, and the countdown chip.
    component TitleRow: Item {
        id: row
        property var pass: ({})
        implicitHeight: 32
        Rectangle {
            id: badge
            width: 32
            height: 32
            radius: 9
            color: row.pass.badgeFill || "transparent"
            border.width: 1
            border.color: row.pass.badgeEdge || "transparent"
            Symbol {
                anchors.centerIn: parent
                name: row.pass.symbol || "airplane"
                size: 14
                font.bold: true
                color: row.pass.kindColour || TripLook.text
            }
        }
        Label {
            textFormat: Text.PlainText
            objectName: "passTitle"
            anchors.left: badge.right
            anchors.leftMargin: 10
            anchors.right: chip.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: row.pass.title || ""
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: TripLook.text
        }
        Rectangle {
            id: chip
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: chipText.implicitWidth + 20
            height: chipText.implicitHeight + 10
            radius: 8
            color: row.pass.chipFill || "transparent"
            Label {
                textFormat: Text.PlainText
                id: chipText
                objectName: "passCountdown"
                anchors.centerIn: parent
                text: row.pass.countdown || ""
                font.pixelSize: 13
                font.bold: true
                color: row.pass.chipText || TripLook.text
            }
        }
    }

    component ActionButton: GraphiteButton {
        id: button
        property bool emphasised: false
        property var pass: ({})
        property var page: null
        objectName: "passAction"
        visible: (pass.actionTitle || "").length > 0
        enabled: pass.actionEnabled !== false
        text: pass.actionTitle || ""
        prominent: emphasised && pass.actionEnabled !== false
        PlainToolTip {
            visible: button.hovered && (pass.actionHelp || "").length > 0
            text: pass.actionHelp || ""
        }
        onClicked: if (button.page) button.page.act(button.pass.id)
    }

    // A label over its value, the value selectable.
    component Fact: Column {
        id: fact
        property string label: ""
        property string value: ""
        spacing: 1
        SizedText { objectName: "factLabel"; text: fact.label; size: 11.5; font.weight: Font.Medium; color: TripLook.muted }
        TextEdit {
            objectName: "factValue"
            text: fact.value
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: TripLook.strong
            Accessible.role: Accessible.StaticText
            Accessible.name: fact.label + " " + fact.value
        }
    }

    component PassportPill: TripPill {
        property var pass: ({})
        objectName: "passPassportPill"
        visible: (pass.passportText || "").length > 0
        text: pass.passportText || ""
        symbol: pass.passportSymbol || ""
        tint: pass.passportTint || TripLook.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // The travel-entry warning: which document, for where, by when, and its official page.
    component EntryTile: Item {
        id: tile
        property var pass: ({})
        property var page: null
        property bool wide: false
        readonly property var entry: pass.entry || ({})
        readonly property string unsaved: entry.unsaved || ""
        // The tile's own tooltip: the note, and why the answer isn't saved.
        readonly property bool hasHelp: (entry.help || "").length > 0 || unsaved.length > 0
        objectName: "entryTile"
        implicitHeight: Math.max(picture.implicitHeight, texts.implicitHeight, apply.visible ? apply.implicitHeight : 0)
        Accessible.role: Accessible.Grouping
        Accessible.name: (entry.title || "") + ", " + (entry.applyBy || "")
        // The wide pass shows the document itself on its orange glow; the tall one its symbol.
        Item {
            id: picture
            objectName: "entryPicture"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: tile.wide ? 24 : tallSymbol.implicitWidth
            height: tile.wide ? 34 : tallSymbol.implicitHeight
            implicitHeight: height
            Accessible.ignored: true
            FlatShadow {
                objectName: "entryPictureShadow"
                visible: tile.wide
                anchors.fill: parent
                cornerRadius: 3
                blur: 4
                dropY: 3
                color: TripLook.faded(TripLook.passportTop, 0.5)
            }
            GlassVisa { objectName: "entryVisa"; visible: tile.wide && tile.entry.visa === true; anchors.fill: parent }
            GlassPassport { objectName: "entryPassport"; visible: tile.wide && tile.entry.visa !== true; anchors.fill: parent }
            Symbol {
                id: tallSymbol
                objectName: "entrySymbol"
                visible: !tile.wide
                anchors.centerIn: parent
                name: "person.text.rectangle"
                size: 17
                color: Graphite.warn
            }
        }
        Column {
            id: texts
            anchors.left: picture.right
            anchors.leftMargin: 12
            anchors.right: apply.visible ? apply.left : parent.right
            anchors.rightMargin: apply.visible ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Label {
                id: entryTitle
                objectName: "entryTitle"
                tipWhenCut: !tile.hasHelp
                width: parent.width
                text: tile.entry.title || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: tile.entry.titleColour || Graphite.warn
            }
            Label {
                id: entryApplyBy
                objectName: "entryApplyBy"
                tipWhenCut: !tile.hasHelp
                width: parent.width
                text: tile.entry.applyBy || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                color: TripLook.text
            }
            Label {
                objectName: "entryUnsaved"
                visible: tile.unsaved.length > 0
                tipWhenCut: false
                width: parent.width
                text: "Not saved yet"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                color: Graphite.warn
            }
            HoverHandler { id: tileHover }
            // The note, after the lines in full when either is cut.
            PlainToolTip {
                objectName: "entryTip"
                readonly property string cut: [entryTitle.truncated ? entryTitle.text : "", entryApplyBy.truncated ? entryApplyBy.text : ""]
                                              .filter(t => t.length > 0).join("\n")
                // Without a note each cut line shows its own tooltip.
                visible: tileHover.hovered && tile.hasHelp
                delay: 500
                text: [cut, tile.entry.help || "", tile.unsaved].filter(t => t.length > 0).join("\n")
            }
        }
        GraphiteButton {
            id: apply
            objectName: "entryApply"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: tile.entry.hasSource === true
            text: "How to apply"
            prominent: false
            ToolTip.visible: hovered
            ToolTip.text: "Opens the official page"
            onClicked: if (tile.page) tile.page.openEntryPage(tile.pass.id)
        }
    }

    // The packing list's button, "Packing · 3 left" or "Packed", with the list in a popup.
    component PackingButton: GraphiteButton {
        id: packingButton
        property var pass: ({})
        property var page: null
        objectName: "passPacking"
        visible: (pass.packingTitle || "").length > 0
        text: pass.packingTitle || ""
        symbol: "suitcase"
        prominent: false
        onClicked: root.showList = !root.showList
        Popup {
            objectName: "passPackingPopover"
            y: packingButton.height + 4
            x: packingButton.width - width
            padding: 16
            width: 300 + leftPadding + rightPadding
            visible: root.showList && packingButton.visible
            onClosed: root.showList = false
            background: Rectangle { radius: 10; color: Theme.windowFill; border.color: Theme.outline }
            contentItem: PackingList {
                title: packingButton.pass.packingHeading || ""
                weather: packingButton.pass.weather || ""
                note: packingButton.pass.packingNote || ""
                items: packingButton.pass.packingItems || []
                doneTint: TripLook.green
                onToggled: (itemId) => { if (packingButton.page) packingButton.page.togglePacked(packingButton.pass.id, itemId) }
            }
        }
    }

    // ---- the wide pass ----
    Column {
        id: mainPart
        visible: root.hero
        x: 26
        y: 22
        width: root.width - root.stubWidth - 2 - 52
        spacing: 18
        TitleRow { width: parent.width; pass: root.pass }
        RouteBand { width: parent.width; hero: true }
        // The details with the passport pill at the trailing end.
        Item {
            objectName: "passDetails"
            visible: (root.pass.facts || []).length > 0 || root.hasPill
            width: parent.width
            height: visible ? Math.max(factRow.implicitHeight, heroPill.implicitHeight) : 0
            Row {
                id: factRow
                anchors.bottom: parent.bottom
                spacing: 28
                Repeater {
                    model: root.pass.facts || []
                    delegate: Fact {
                        required property var modelData
                        objectName: "passFact"
                        label: modelData.label
                        value: modelData.value
                    }
                }
            }
            PassportPill { id: heroPill; pass: root.pass; anchors.right: parent.right; anchors.bottom: parent.bottom }
        }
        EntryTile { visible: root.hasEntry; width: parent.width; pass: root.pass; page: root.page; wide: true }
    }
    TearLine {
        visible: root.hero
        vertical: true
        x: root.width - root.stubWidth - 2
        y: 12
        width: 2
        height: Math.max(0, root.height - 24)
    }
    Column {
        id: stubPart
        objectName: "passStub"
        visible: root.hero
        x: root.width - root.stubWidth + 24
        y: 22
        width: root.stubWidth - 48
        spacing: 0
        Label {
            visible: root.pass.next === true
            text: "Next"
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: root.pass.nextColour || TripLook.text
        }
        Item { visible: root.pass.next === true; width: 1; height: 12 }
        Label {
            textFormat: Text.PlainText
            objectName: "stubLabel"
            width: parent.width
            text: root.pass.label || ""
            font.pixelSize: 15
            color: TripLook.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { width: 1; height: 2 }
        Text {
            objectName: "stubBig"
            width: parent.width
            text: root.pass.big || ""
            textFormat: Text.PlainText
            maximumLineCount: 1
            font.pixelSize: 30
            font.weight: Font.Medium
            font.letterSpacing: -0.5
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 18
            color: TripLook.strong
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { visible: (root.pass.small || "").length > 0; width: 1; height: 4 }
        Text {
            objectName: "stubSmall"
            visible: text.length > 0
            width: parent.width
            text: root.pass.small || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 13
            color: TripLook.muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            CutTip {}
        }
        Item { width: 1; height: 16 }
        // The action row: the action, the packing button and the jet-lag pill, centred on one
        // line; what the stub has no room for beside them goes on to a line under them, so
        // nothing runs past the stub.
        Flow {
            id: stubButtons
            objectName: "stubButtons"
            width: parent.width
            spacing: 8
            readonly property real lineHeight: Math.max(stubAction.implicitHeight, stubPacking.implicitHeight,
                                                        stubJetLag.implicitHeight)
            Item {
                visible: (root.pass.actionTitle || "").length > 0
                width: stubAction.implicitWidth
                height: stubButtons.lineHeight
                ActionButton { id: stubAction; emphasised: true; pass: root.pass; page: root.page; anchors.verticalCenter: parent.verticalCenter }
            }
            Item {
                visible: (root.pass.packingTitle || "").length > 0
                width: stubPacking.implicitWidth
                height: stubButtons.lineHeight
                PackingButton { id: stubPacking; pass: root.pass; page: root.page; anchors.verticalCenter: parent.verticalCenter }
            }
            Item {
                visible: (((root.pass.jetLag || ({})).text) || "").length > 0
                width: stubJetLag.implicitWidth
                height: stubButtons.lineHeight
                JetLagPill { id: stubJetLag; plan: root.pass.jetLag || ({}); anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }

    // ---- the tall pass ----
    Column {
        id: topPart
        visible: !root.hero
        width: root.width
        topPadding: 20
        bottomPadding: 18
        leftPadding: 24
        rightPadding: 24
        spacing: 16
        height: root.hero ? 0 : implicitHeight
        TitleRow { width: topPart.width - 48; pass: root.pass }
        RouteBand { width: topPart.width - 48 }
    }
    TearLine {
        visible: !root.hero
        vertical: false
        x: 12
        y: root.topHeight
        width: Math.max(0, root.width - 24)
        height: 2
    }
    Item {
        id: bottomPart
        visible: !root.hero
        y: root.topHeight + 2
        x: 24
        width: root.width - 48
        // The passport pill stands at the row's end while the next step's text fits beside it
        // whole, and under the row where it doesn't.
        readonly property real valueWidth: Math.max(bottomLabel.implicitWidth, bottomValue.implicitWidth)
        readonly property bool pillBelow: root.hasPill
                                          && (seatColumn.visible ? seatColumn.width + bottomRow.spacing : 0) + valueWidth
                                             + bottomRow.spacing + belowPill.implicitWidth
                                             + (tallAction.visible ? tallAction.width + bottomRow.spacing : 0) > width
        implicitHeight: (root.hasEntry ? tallEntry.implicitHeight
                                       : bottomRow.implicitHeight + (belowPill.visible ? 10 + belowPill.implicitHeight : 0))
                        + 14 + 18
        EntryTile {
            id: tallEntry
            visible: root.hasEntry
            y: 14
            width: parent.width
            pass: root.pass
            page: root.page
        }
        Row {
            id: bottomRow
            visible: !root.hasEntry
            y: 14
            width: parent.width
            spacing: 24
            Column {
                id: seatColumn
                visible: (root.pass.seat || "").length > 0
                spacing: 1
                SizedText { objectName: "seatLabel"; text: "Seat"; size: 11.5; font.weight: Font.Medium; color: TripLook.muted }
                Label { textFormat: Text.PlainText; text: root.pass.seat || ""; font.pixelSize: 15; font.weight: Font.DemiBold; color: TripLook.strong }
            }
            Column {
                spacing: 1
                width: Math.max(0, bottomRow.width - (tallAction.visible ? tallAction.width + 24 : 0)
                                   - (seatColumn.visible ? seatColumn.width + 24 : 0)
                                   - (tallPill.visible ? tallPill.width + 24 : 0))
                SizedText {
                    id: bottomLabel
                    objectName: "bottomLabel"
                    text: root.pass.nowLabel || ""
                    size: 11.5
                    font.weight: Font.Medium
                    color: TripLook.muted
                }
                Label {
                    id: bottomValue
                    textFormat: Text.PlainText
                    objectName: "bottomValue"
                    width: parent.width
                    text: root.pass.nowValue || ""
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: TripLook.strong
                }
            }
            PassportPill {
                id: tallPill
                pass: root.pass
                visible: root.hasPill && !bottomPart.pillBelow
                anchors.verticalCenter: parent.verticalCenter
            }
            ActionButton {
                id: tallAction
                pass: root.pass
                page: root.page
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        PassportPill {
            id: belowPill
            pass: root.pass
            visible: !root.hasEntry && bottomPart.pillBelow
            y: bottomRow.y + bottomRow.height + 10
        }
    }
}
