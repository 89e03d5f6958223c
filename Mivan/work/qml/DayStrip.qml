import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Mivel.Ui

// Today from 08:00 to 20:00: the free time, the busy meetings, the planned slots (dashed while
// planned, filled once kept), a marker at the present moment and the hour labels. `strip` is the
// page's `strip`, worked out once a build (positions are fractions of the width); this view only
// scales them. Titles come from outside: plain text.
Item {
    id: strip
    property var strip: ({})
    readonly property var colours: strip.strip.colours || ({})
    implicitHeight: 76
    Accessible.role: Accessible.Graphic
    Accessible.name: "Today from 8 to 8: meetings, free time and Mivel's plan"

    function blockLeft(block) { return strip.width * block.from + 1 }
    function blockWidth(block, minWidth) { return Math.max(strip.width * (block.to - block.from) - 2, minWidth) }

    Rectangle {
        objectName: "stripTrack"
        y: 18; width: strip.width; height: 40; radius: 10
        color: Graphite.fromHex(strip.colours.track || "")
    }
    Repeater {
        model: strip.strip.free || []
        Rectangle {
            required property var modelData
            objectName: "stripFree"
            x: strip.blockLeft(modelData); y: 22; width: strip.blockWidth(modelData, 2); height: 32; radius: 7
            color: Graphite.withOpacity(Graphite.fromHex(modelData.tint), 0.08)
            border.width: 1
            border.color: Graphite.withOpacity(Graphite.fromHex(modelData.tint), 0.18)
        }
    }
    Repeater {
        model: strip.strip.meetings || []
        Rectangle {
            id: meeting
            required property var modelData
            objectName: "stripMeeting"
            // Meetings at the same time share the block's height, 2 apart, rather than lie on
            // one another.
            readonly property int lanes: Math.max(1, modelData.lanes || 1)
            x: strip.blockLeft(modelData); width: strip.blockWidth(modelData, 3)
            height: (32 - 2 * (lanes - 1)) / lanes
            y: 22 + (modelData.lane || 0) * (height + 2)
            radius: Math.min(7, height / 2)
            color: Graphite.withOpacity(Graphite.fromHex(modelData.tint), 0.6)
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.tip
            Text {
                objectName: "stripMeetingTitle"
                visible: meeting.width > 56 && meeting.height >= 14
                x: 8; width: meeting.width - 16
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: meeting.modelData.title
                elide: Text.ElideRight
                CutTip {}
                maximumLineCount: 1
                font.pixelSize: 11; font.weight: Font.DemiBold
                color: Graphite.white
            }
            HoverHandler { id: meetingHover }
            PlainToolTip {
                visible: meetingHover.hovered
                text: modelData.tip
            }
        }
    }
    Repeater {
        model: strip.strip.slots || []
        Item {
            id: slot
            required property var modelData
            objectName: modelData.kept ? "stripSlotKept" : "stripSlotPlanned"
            readonly property color tint: Graphite.fromHex(modelData.tint)
            x: strip.blockLeft(modelData); y: 22; width: strip.blockWidth(modelData, 3); height: 32
            Accessible.role: Accessible.StaticText
            Accessible.name: (modelData.kept ? "Kept: " : "Planned: ") + modelData.tip
            Rectangle {
                anchors.fill: parent; radius: 7
                visible: slot.modelData.kept
                color: Graphite.withOpacity(slot.tint, 0.55)
            }
            // A planned slot: a dashed outline with the kept fill's rounded corners (radius 7 at
            // the stroke's outer edge).
            Shape {
                id: outline
                objectName: "stripSlotOutline"
                readonly property real inset: 0.7
                readonly property real corner: Math.max(0, Math.min(7, slot.width / 2, slot.height / 2) - inset)
                anchors.fill: parent
                visible: !slot.modelData.kept
                ShapePath {
                    strokeColor: Graphite.withOpacity(slot.tint, 0.9)
                    strokeWidth: 1.4
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [4 / 1.4, 3 / 1.4]
                    miterLimit: 10
                    fillColor: "transparent"
                    startX: outline.inset + outline.corner; startY: outline.inset
                    PathLine { x: slot.width - outline.inset - outline.corner; y: outline.inset }
                    PathArc { x: slot.width - outline.inset; y: outline.inset + outline.corner; radiusX: outline.corner; radiusY: outline.corner }
                    PathLine { x: slot.width - outline.inset; y: slot.height - outline.inset - outline.corner }
                    PathArc { x: slot.width - outline.inset - outline.corner; y: slot.height - outline.inset; radiusX: outline.corner; radiusY: outline.corner }
                    PathLine { x: outline.inset + outline.corner; y: slot.height - outline.inset }
                    PathArc { x: outline.inset; y: slot.height - outline.inset - outline.corner; radiusX: outline.corner; radiusY: outline.corner }
                    PathLine { x: outline.inset; y: outline.inset + outline.corner }
                    PathArc { x: outline.inset + outline.corner; y: outline.inset; radiusX: outline.corner; radiusY: outline.corner }
                }
            }
            HoverHandler { id: slotHover }
            PlainToolTip {
                visible: slotHover.hovered
                text: modelData.tip
            }
        }
    }
    Item {
        id: nowMarker
        objectName: "stripNow"
        readonly property real at: strip.strip.now === undefined ? -1 : strip.strip.now
        readonly property real px: strip.width * at
        visible: at >= 0
        anchors.fill: parent
        Rectangle { x: nowMarker.px - 0.75; y: 16; width: 1.5; height: 44; color: Graphite.fromHex(strip.colours.marker || "") }
        Rectangle { x: nowMarker.px - 3.5; y: 12; width: 7; height: 7; radius: 3.5; color: Graphite.fromHex(strip.colours.marker || "") }
        Item {
            objectName: "stripNowLabel"
            x: Math.min(strip.width - 48, Math.max(nowMarker.px - 24, 0)); y: -2
            width: 48; height: nowText.implicitHeight
            SizedText {
                id: nowText
                objectName: "stripNowText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: strip.strip.nowText || ""
                size: 10.5; weight: Font.Medium
                color: Graphite.fromHex(strip.colours.marker || "")
            }
        }
    }
    Repeater {
        model: strip.strip.hours || []
        Item {
            id: hourMark
            required property var modelData
            required property int index
            readonly property bool first: index === 0
            readonly property bool last: index === (strip.strip.hours || []).length - 1
            objectName: "stripHour"
            x: first ? 0 : last ? strip.width - 24 : strip.width * modelData.at - 12
            y: 64; width: 24; height: hourText.implicitHeight
            SizedText {
                id: hourText
                objectName: "stripHourText"
                width: parent.width
                horizontalAlignment: hourMark.first ? Text.AlignLeft : hourMark.last ? Text.AlignRight : Text.AlignHCenter
                text: hourMark.modelData.text
                size: 10.5
                color: Graphite.fromHex(strip.colours.label || "")
            }
        }
    }
}
