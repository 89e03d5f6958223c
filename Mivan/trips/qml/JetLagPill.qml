import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Trips

// The jet-lag pill of a trip, "Jet lag · Clock +8 h", with its plan in a popover: the nights
// before the departure with their bed and wake times, the light and coffee advice and where the
// bedtime came from. Hidden while `plan` is empty (JetLag::pill).
//
//     JetLagPill { plan: <JetLag::pill's map> }
GraphiteButton {
    id: jetLagButton
    property var plan: ({})
    property bool open: false
    objectName: "jetLagButton"
    visible: (plan.text || "").length > 0
    text: plan.text || ""
    symbol: "globe.europe.africa"
    controlSize: Graphite.Small
    onClicked: open = !open

    Popup {
        objectName: "jetLagPopover"
        y: jetLagButton.height + 4
        padding: 16
        width: 300 + leftPadding + rightPadding
        visible: jetLagButton.open && jetLagButton.visible
        onClosed: jetLagButton.open = false
        background: Rectangle { radius: 10; color: Theme.windowFill; border.color: Theme.outline }
        contentItem: ColumnLayout {
            spacing: 8
            Text {
                objectName: "jetLagTitle"
                text: jetLagButton.plan.title || ""
                textFormat: Text.PlainText
                Accessible.name: text
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.ink
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Repeater {
                model: jetLagButton.plan.nights || []
                RowLayout {
                    objectName: "jetLagNight"
                    spacing: 8
                    Layout.fillWidth: true
                    Text {
                        text: modelData.weekday
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.ink
                        Layout.preferredWidth: 90
                    }
                    Text {
                        text: modelData.times
                        textFormat: Text.PlainText
                        Accessible.name: text
                        font.pixelSize: 12
                        color: Theme.inkSoft
                        Layout.fillWidth: true
                    }
                }
            }
            Repeater {
                model: [{ "symbol": "sun.max.fill", "text": jetLagButton.plan.light || "" },
                        { "symbol": "cup.and.saucer.fill", "text": jetLagButton.plan.coffee || "" }]
                RowLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    Symbol { name: modelData.symbol; size: 11; color: Theme.inkSoft; Layout.alignment: Qt.AlignTop }
                    Text {
                        text: modelData.text
                        textFormat: Text.PlainText
                        Accessible.name: text
                        font.pixelSize: 11
                        color: Theme.ink
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
            }
            Text {
                objectName: "jetLagFootnote"
                text: jetLagButton.plan.footnote || ""
                textFormat: Text.PlainText
                Accessible.name: text
                font.pixelSize: 10
                color: Theme.inkSoft
                opacity: 0.8
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }
}
