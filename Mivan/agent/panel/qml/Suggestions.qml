import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// Up to three ready-made requests for the app in front, each a click or Ctrl and its number away.
ColumnLayout {
    id: root

    required property PanelContext context
    // Read again whenever the app in front changes, and when the user's habits come in.
    property var rows: context.suggestions()
    property string header: context.suggestionsHeader()

    Connections {
        target: root.context
        function onFrontChanged() {
            root.rows = root.context.suggestions()
            root.header = root.context.suggestionsHeader()
        }
        function onSuggestionsChanged() {
            root.rows = root.context.suggestions()
        }
    }

    spacing: 2

    Text {
        objectName: "header"
        text: root.header
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Theme.ink
        Layout.leftMargin: 10
        Layout.rightMargin: 10
        Layout.topMargin: 2
        Layout.bottomMargin: 4
    }

    Repeater {
        model: root.rows
        SuggestionRow {
            required property var modelData
            required property int index
            title: modelData.title
            subtitle: modelData.subtitle
            glyph: modelData.glyph
            tint: modelData.tint
            shortcut: index + 1
            onActivated: root.context.sendSuggestion(modelData.prompt)
            Layout.fillWidth: true
        }
    }
}
