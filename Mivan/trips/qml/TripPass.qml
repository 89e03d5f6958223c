import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Trips

// One trip as a boarding pass, from its TripsPage row (`pass`). The wide pass (`hero`) has the
// title and route on the left and the stub on the right, 300 points wide, behind a tear line
// with a bite in the top and bottom edges; the tall pass has the title and route on top and
// the seat, the next step and its button below the tear. The stub's button asks the page to
// carry out the stub's action (`page.act`).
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
            fillColor: root.pass.stubFill || "transparent"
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
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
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
        ToolTip.visible: hovered && (pass.actionHelp || "").length > 0
        ToolTip.text: pass.actionHelp || ""
        onClicked: if (button.page) button.page.act(button.pass.id)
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
        TripRoute { width: parent.width; pass: root.pass; hero: true }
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
        }
        Item { width: 1; height: 16 }
        ActionButton { emphasised: true; pass: root.pass; page: root.page }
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
        TripRoute { width: topPart.width - 48; pass: root.pass }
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
        implicitHeight: bottomRow.implicitHeight + 14 + 18
        Row {
            id: bottomRow
            y: 14
            width: parent.width
            spacing: 24
            Column {
                id: seatColumn
                visible: (root.pass.seat || "").length > 0
                spacing: 1
                Label { text: "Seat"; font.pixelSize: 12; font.weight: Font.Medium; color: TripLook.muted }
                Label { textFormat: Text.PlainText; text: root.pass.seat || ""; font.pixelSize: 15; font.weight: Font.DemiBold; color: TripLook.strong }
            }
            Column {
                spacing: 1
                width: Math.max(0, bottomRow.width - (tallAction.visible ? tallAction.width + 24 : 0)
                                   - (seatColumn.visible ? seatColumn.width + 24 : 0))
                Label {
                    textFormat: Text.PlainText
                    objectName: "bottomLabel"
                    text: root.pass.nowLabel || ""
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: TripLook.muted
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "bottomValue"
                    width: parent.width
                    text: root.pass.nowValue || ""
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: TripLook.strong
                }
            }
            ActionButton {
                id: tallAction
                pass: root.pass
                page: root.page
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
