import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Trips

// The day of travel of one trip: a glass card headed "The day of your trip" with the departure
// date, the gate, seat and terminal, and the travel-day steps as a timeline marked done, next
// or later; beside it the flight map. Refreshed every minute while shown. `value` is the trip's
// value; `leave` when to leave home (none while unknown).
RowLayout {
    id: root

    property var value: null
    property var leave: undefined
    property bool flat: false

    readonly property TripJourneyModel model: TripJourneyModel {
        value: root.value
        leave: root.leave === undefined || root.leave === null ? new Date(NaN) : root.leave
    }
    readonly property var journey: model.view
    readonly property real containerWidth: parent ? parent.width : width

    spacing: 16
    visible: model.valid

    Timer {
        interval: 60000
        repeat: true
        running: root.visible
        onTriggered: {
            const now = new Date()
            root.model.now = now
            map.now = now
        }
    }

    GlassCard {
        objectName: "journeyCard"
        radius: 24
        Layout.preferredWidth: root.model.cardWidth(root.containerWidth)
        Layout.fillHeight: true
        implicitHeight: content.implicitHeight + 48

        ColumnLayout {
            id: content
            x: 26
            y: 24
            width: parent.width - 52
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: "The day of your trip"
                    textFormat: Text.PlainText
                    font.pixelSize: 17
                    font.weight: Font.Medium
                    color: TripLook.white(0.82)
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    CutTip {}
                }
                SizedText {
                    objectName: "date"
                    text: root.journey.date || ""
                    size: 13.5
                    color: TripLook.white(0.4)
                }
            }

            RowLayout {
                objectName: "pills"
                visible: (root.journey.pills || []).length > 0
                spacing: 8
                Layout.topMargin: 12
                Layout.fillWidth: true
                Repeater {
                    model: root.journey.pills || []
                    delegate: Rectangle {
                        required property var modelData
                        radius: 12
                        color: TripLook.white(0.06)
                        border.width: 1
                        border.color: TripLook.white(0.08)
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: pill.implicitHeight + 16
                        ColumnLayout {
                            id: pill
                            x: 12
                            y: 8
                            spacing: 0
                            SizedText {
                                text: modelData.label
                                size: 11.5
                                color: TripLook.white(0.4)
                            }
                            Text {
                                text: modelData.value
                                textFormat: Text.PlainText
                                font.pixelSize: 22
                                font.weight: Font.Medium
                                color: TripLook.strong
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "steps"
                spacing: 0
                Layout.topMargin: 14
                Layout.fillWidth: true
                Repeater {
                    model: root.journey.rows || []
                    delegate: RowLayout {
                        id: row
                        required property var modelData
                        required property int index
                        readonly property bool last: index === (root.journey.rows || []).length - 1
                        readonly property string mark: modelData.mark
                        objectName: "step"
                        spacing: 12
                        // read as one line: "09:05 Leave home, by car"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: row.modelData.time + " " + row.modelData.title
                                         + (row.modelData.detail !== "" ? ", " + row.modelData.detail : "")
                        Layout.bottomMargin: last ? 0 : 2
                        Layout.alignment: Qt.AlignTop

                        ColumnLayout {
                            spacing: 0
                            Layout.preferredWidth: 52
                            Layout.alignment: Qt.AlignTop
                            Text {
                                text: row.modelData.time
                                textFormat: Text.PlainText
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                color: row.mark === "later" ? TripLook.white(0.55) : TripLook.strong
                                Layout.alignment: Qt.AlignRight
                            }
                            SizedText {
                                visible: row.modelData.weekday !== ""
                                text: row.modelData.weekday
                                size: 11.5
                                color: TripLook.white(0.4)
                                Layout.alignment: Qt.AlignRight
                            }
                        }

                        ColumnLayout {
                            spacing: 0
                            Layout.alignment: Qt.AlignTop
                            Item {
                                objectName: "marker"
                                implicitWidth: 22
                                implicitHeight: 22
                                Symbol {
                                    anchors.centerIn: parent
                                    visible: row.mark === "done"
                                    name: "checkmark.circle.fill"
                                    size: 14
                                    color: TripLook.green
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    visible: row.mark === "next"
                                    radius: 11
                                    color: TripLook.faded(TripLook.amber, 0.25)
                                    // The dot glows amber, radius 5, no offset.
                                    FlatShadow {
                                        objectName: "nextGlow"
                                        anchors.centerIn: parent
                                        width: 11; height: 11
                                        cornerRadius: 5.5
                                        blur: 5
                                        color: TripLook.amber
                                    }
                                    Rectangle {
                                        anchors.centerIn: parent
                                        width: 11; height: 11; radius: 5.5
                                        color: TripLook.amber
                                    }
                                }
                                Rectangle {
                                    anchors.centerIn: parent
                                    visible: row.mark === "later"
                                    width: 11; height: 11; radius: 5.5
                                    color: "transparent"
                                    border.width: 1.5
                                    border.color: TripLook.white(0.3)
                                }
                            }
                            Rectangle {
                                objectName: "connector"
                                visible: !row.last
                                implicitWidth: 2
                                Layout.minimumHeight: 22
                                Layout.fillHeight: true
                                Layout.alignment: Qt.AlignHCenter
                                color: row.mark === "done" ? TripLook.faded(TripLook.green, 0.5) : TripLook.white(0.12)
                            }
                        }

                        // The label takes what the row leaves: a long title or detail is cut
                        // with "…" inside the card and shows whole under the pointer.
                        RowLayout {
                            spacing: 8
                            Layout.topMargin: 1
                            Layout.alignment: Qt.AlignTop
                            Layout.fillWidth: true
                            Symbol {
                                name: row.modelData.symbol
                                size: 12.5
                                font.weight: Font.DemiBold
                                color: row.mark === "next" ? TripLook.amber : TripLook.white(0.55)
                                Layout.preferredWidth: 16
                            }
                            ColumnLayout {
                                spacing: 1
                                Layout.fillWidth: true
                                SizedText {
                                    objectName: "stepTitle"
                                    text: row.modelData.title
                                    size: 14.5
                                    font.weight: row.mark === "next" ? Font.DemiBold : Font.Medium
                                    color: row.mark === "later" ? TripLook.white(0.55) : TripLook.strong
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    Layout.fillWidth: true
                                }
                                SizedText {
                                    objectName: "stepDetail"
                                    visible: row.modelData.detail !== ""
                                    text: row.modelData.detail
                                    size: 12.5
                                    color: row.mark === "next" ? TripLook.amber : TripLook.white(0.4)
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    Layout.fillWidth: true
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    FlightMap {
        id: map
        objectName: "flightMap"
        value: root.value
        flat: root.flat
        Layout.fillWidth: true
        Layout.fillHeight: true
    }
}
