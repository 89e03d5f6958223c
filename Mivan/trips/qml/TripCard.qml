import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Trips

// One trip as a card that keeps itself current: carrier and number with a status pill, the
// route with times and travel time on its progress line, the practical facts and when to be at
// the airport or station. The chat shows the full card; the morning window the `compact` one.
// `value` is the trip's value (the chat's item view sets `chat` and `value`).
ColumnLayout {
    id: root

    property QtObject chat // the conversation the card is shown in; only carried
    property var value: null
    property bool compact: false

    readonly property TripCardModel model: TripCardModel {
        value: root.value
        compact: root.compact
    }
    readonly property var card: model.view
    readonly property color tint: card.flight === false ? TripLook.trainCard : TripLook.flight

    spacing: compact ? 10 : 14
    visible: model.valid

    // The status and the line move on every 30 seconds while the card is shown.
    Timer {
        interval: 30000
        repeat: true
        running: root.visible
        onTriggered: root.model.now = new Date()
    }

    RowLayout {
        objectName: "header"
        spacing: 8
        Layout.fillWidth: true
        Symbol {
            name: root.card.symbol || "airplane"
            size: 12
            font.bold: true
            color: root.tint
        }
        Text {
            objectName: "name"
            text: root.card.name || ""
            textFormat: Text.PlainText
            Accessible.name: text
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.ink
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            CutTip {}
        }
        Item { Layout.minimumWidth: 6 }
        Rectangle {
            objectName: "status"
            radius: 7
            color: TripLook.faded(root.tint, 0.14)
            implicitWidth: statusText.implicitWidth + 18
            implicitHeight: statusText.implicitHeight + 8
            Text {
                id: statusText
                anchors.centerIn: parent
                text: root.card.status || ""
                textFormat: Text.PlainText
                Accessible.name: text
                font.pixelSize: 12
                font.bold: true
                color: root.tint
            }
        }
    }

    ColumnLayout {
        objectName: "progress"
        spacing: 8
        Layout.fillWidth: true
        TripLine {
            flight: root.card.flight !== false
            progress: root.card.progress || 0
            tint: root.tint
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            TripEnd {
                objectName: "departure"
                end: root.card.from || ({})
                compact: root.compact
                leading: true
                Layout.alignment: Qt.AlignTop
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
            Text {
                objectName: "duration"
                visible: (root.card.duration || "") !== ""
                text: root.card.duration || ""
                textFormat: Text.PlainText
                Accessible.name: text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.inkSoft
                topPadding: root.card.from && root.card.from.codeShown ? 12 : 3
                Layout.alignment: Qt.AlignTop
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
            TripEnd {
                objectName: "arrival"
                end: root.card.to || ({})
                compact: root.compact
                leading: false
                Layout.alignment: Qt.AlignTop
            }
        }
    }

    Rectangle {
        objectName: "facts"
        visible: (root.card.facts || []).length > 0
        radius: 12
        color: Theme.softFill
        Layout.fillWidth: true
        implicitHeight: factsRow.implicitHeight + 16
        RowLayout {
            id: factsRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            spacing: 0
            Repeater {
                model: root.card.facts || []
                delegate: RowLayout {
                    required property var modelData
                    required property int index
                    spacing: 0
                    Rectangle {
                        visible: index > 0
                        width: 1
                        height: 26
                        color: Theme.outline
                        Layout.leftMargin: 10
                        Layout.rightMargin: 10
                    }
                    ColumnLayout {
                        spacing: 1
                        SizedText {
                            objectName: "factLabel"
                            text: modelData.label
                            Accessible.name: text
                            size: 11.5
                            font.weight: Font.Medium
                            color: Theme.inkSoft
                        }
                        TextEdit {
                            objectName: "factValue"
                            text: modelData.value
                            textFormat: TextEdit.PlainText
                            Accessible.name: text
                            readOnly: true
                            selectByMouse: true
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: Theme.primary
                            Layout.maximumWidth: 180
                            clip: true
                        }
                    }
                }
            }
            Item { Layout.fillWidth: true }
        }
    }

    // What is left to do before leaving: entry rules, check-in, passport, weather, packing.
    TripAutopilotRow {
        objectName: "preparation"
        visible: !root.compact
        trip: root.card.stored || ({})
        packing: root.card.packing || ({})
        // The pills never widen the card past the space it is given.
        clip: true
        Layout.fillWidth: true
        Layout.preferredWidth: 0
    }

    RowLayout {
        objectName: "leaveBy"
        spacing: 6
        Layout.fillWidth: true
        Symbol {
            name: "figure.walk.departure"
            size: 11
            font.weight: Font.DemiBold
            color: Theme.inkSoft
        }
        Text {
            objectName: "leaveByText"
            text: root.card.leaveBy || ""
            textFormat: Text.PlainText
            Accessible.name: text
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.ink
        }
        Text {
            objectName: "source"
            // Only a trip read from somewhere says where.
            visible: (root.card.source || "").length > 0
            text: "\u00B7 from " + (root.card.source || "")
            textFormat: Text.PlainText
            Accessible.name: text
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.inkSoft
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            CutTip {}
        }
    }
}
