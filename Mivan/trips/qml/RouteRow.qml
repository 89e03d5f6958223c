import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Trips

// The trip pass's band of departure and arrival: a large place code with its time at each end
// and, between them, the progress line with a short text under it (`middle`: the share of the
// way done or the travel time; empty for none). `hero` is the pass's large layout.
RowLayout {
    id: root

    property var value: null
    property bool hero: false
    property string middle
    property real progress: 0

    readonly property RouteRowModel model: RouteRowModel {
        value: root.value
        hero: root.hero
    }
    readonly property var band: model.view
    readonly property color tint: root.band.flight === false ? TripLook.train : TripLook.flight

    spacing: 0
    visible: model.valid

    RouteEnd {
        objectName: "departure"
        end: root.band.from || ({})
        hero: root.hero
        leading: true
        Layout.alignment: Qt.AlignTop
    }
    ColumnLayout {
        objectName: "middle"
        spacing: root.band.middleSpacing || 6
        Layout.topMargin: root.band.middleTop || 8
        Layout.alignment: Qt.AlignTop
        Layout.fillWidth: true
        Layout.minimumWidth: 60
        TripLine {
            flight: root.band.flight !== false
            progress: root.progress
            tint: root.tint
            Layout.fillWidth: true
        }
        Text {
            objectName: "middleText"
            visible: root.middle !== ""
            text: root.middle
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: TripLook.muted
            Layout.alignment: Qt.AlignHCenter
        }
    }
    RouteEnd {
        objectName: "arrival"
        end: root.band.to || ({})
        hero: root.hero
        leading: false
        Layout.alignment: Qt.AlignTop
    }
}
