// The AI tab: the engine that answers with its keys and models, the other AI apps that may use
// Mivel's memory, then the sections areas bring (the mail's "What your AI reads").
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

SettingsPage {
    id: aiPage

    readonly property var engines: models.engines || null
    readonly property var others: models.aiConnections || null
    // Each {page, properties}.
    property var areaSections: []

    FormSection {
        objectName: "engineSection"
        visible: aiPage.engines !== null
        header: aiPage.engines ? aiPage.engines.header : ""
        footer: aiPage.engines ? aiPage.engines.footer : ""

        RowLayout {
            Layout.fillWidth: true
            Label { text: "Answers with"; color: Theme.primary }
            Item { Layout.fillWidth: true }
            PlainComboBox {
                objectName: "engineChoice"
                implicitWidth: 300
                model: aiPage.engines ? aiPage.engines.kindLabels : []
                currentIndex: aiPage.engines ? aiPage.engines.selectedIndex : 0
                Accessible.name: "Answers with"
                onActivated: index => aiPage.engines.selectIndex(index)
            }
        }

        RowLayout {
            visible: aiPage.engines ? aiPage.engines.healthShown : false
            Layout.fillWidth: true
            spacing: 6
            Symbol {
                name: aiPage.engines && aiPage.engines.healthReady ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                size: 14
                color: aiPage.engines && aiPage.engines.healthReady ? Theme.green : Theme.orange
            }
            Label {
                textFormat: Text.PlainText
                objectName: "healthLine"
                text: aiPage.engines ? aiPage.engines.healthText : ""
                color: aiPage.engines && aiPage.engines.healthReady ? Theme.green : Theme.orange
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }

        SwitchRow {
            visible: aiPage.engines ? aiPage.engines.selectedRaw === "claudeCode" : false
            title: "Also use my Claude Code MCP servers"
            detail: aiPage.engines && aiPage.engines.userMCP ? aiPage.engines.mcpNote : ""
            checked: aiPage.engines ? aiPage.engines.userMCP : false
            onToggled: on => aiPage.engines.setUserMCP(on)
        }

        KeyField {
            section: aiPage.engines
            shown: aiPage.engines ? aiPage.engines.selectedRaw === "anthropic" : false
            account: "anthropic"
            title: "Anthropic API key"
        }
        KeyField {
            section: aiPage.engines
            shown: aiPage.engines ? aiPage.engines.selectedRaw === "openai" : false
            account: "openai"
            title: "OpenAI API key"
        }
        TextRow {
            visible: aiPage.engines ? aiPage.engines.selectedRaw === "openai" : false
            title: "Model"
            value: aiPage.engines ? aiPage.engines.openAIModel : ""
            onEdited: text => aiPage.engines.setOpenAIModel(text)
        }
        KeyField {
            section: aiPage.engines
            shown: aiPage.engines ? aiPage.engines.selectedRaw === "gemini" : false
            account: "gemini"
            title: "Gemini API key"
        }
        TextRow {
            visible: aiPage.engines ? aiPage.engines.selectedRaw === "gemini" : false
            title: "Model"
            value: aiPage.engines ? aiPage.engines.geminiModel : ""
            onEdited: text => aiPage.engines.setGeminiModel(text)
        }
        TextRow {
            visible: aiPage.engines ? aiPage.engines.selectedRaw === "ollama" : false
            objectName: "ollamaAddress"
            title: "Ollama address"
            value: aiPage.engines ? aiPage.engines.ollamaURL : ""
            maximumLength: 2048
            problem: aiPage.engines ? aiPage.engines.ollamaProblem : ""
            onEdited: text => aiPage.engines.setOllamaURL(text)
        }

        RowLayout {
            visible: aiPage.engines ? (aiPage.engines.selectedRaw === "ollama" || aiPage.engines.smartRouting) : false
            Layout.fillWidth: true
            Label { text: "Ollama model"; color: Theme.primary }
            Item { Layout.fillWidth: true }
            PlainComboBox {
                objectName: "ollamaModel"
                implicitWidth: 300
                Accessible.name: "Ollama model"
                readonly property var choices: aiPage.engines ? aiPage.engines.ollamaChoices : []
                model: choices.map(name => name.length > 0 ? name : "None")
                currentIndex: aiPage.engines ? Math.max(0, choices.indexOf(aiPage.engines.ollamaModel)) : 0
                onActivated: index => aiPage.engines.setOllamaModel(choices[index])
            }
        }

        SwitchRow {
            title: "Smart routing: quick lookups go to Ollama"
            checked: aiPage.engines ? aiPage.engines.smartRouting : false
            onToggled: on => aiPage.engines.setSmartRouting(on)
        }

        Label {
            textFormat: Text.PlainText
            visible: text.length > 0
            text: aiPage.engines ? aiPage.engines.keyringNote : ""
            color: Theme.orange
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            Layout.fillWidth: true
        }
    }

    FormSection {
        objectName: "othersSection"
        visible: aiPage.others !== null
        header: "Your other AIs"
        footer: "They can search what you saw and did, your timeline, projects and people \u2014 never change anything. Each lookup appears in \u201cWhat Mivel did\u201d, and saving a fact asks you first. Restart an app after connecting it."

        SwitchRow {
            objectName: "sharingSwitch"
            title: "Let my other AI apps use Mivel's memory"
            checked: aiPage.others ? aiPage.others.enabled : false
            onToggled: on => aiPage.others.setEnabled(on)
        }
        SwitchRow {
            visible: aiPage.others ? aiPage.others.enabled : false
            title: "Include projects and people"
            checked: aiPage.others ? aiPage.others.people : false
            onToggled: on => aiPage.others.setPeople(on)
        }
        SwitchRow {
            visible: aiPage.others ? aiPage.others.enabled : false
            title: "Include clipboard history"
            checked: aiPage.others ? aiPage.others.clipboard : false
            onToggled: on => aiPage.others.setClipboard(on)
        }

        Repeater {
            model: aiPage.others ? aiPage.others.apps : []
            delegate: RowLayout {
                id: appRow
                required property var modelData
                objectName: "app_" + modelData.id
                Layout.fillWidth: true
                spacing: 8
                Symbol { name: appRow.modelData.symbol; size: 16; color: Theme.ink }
                Label { textFormat: Text.PlainText; text: appRow.modelData.name; color: Theme.primary }
                Item { Layout.fillWidth: true }
                Spinner { visible: appRow.modelData.state === "busy" }
                Symbol {
                    visible: appRow.modelData.state === "connected"
                    name: "checkmark.circle.fill"; size: 14; color: Theme.green
                }
                Label {
                    visible: appRow.modelData.state === "connected"
                    text: "Connected"; color: Theme.green
                }
                Button {
                    visible: appRow.modelData.state === "connected"
                    flat: true
                    text: "Disconnect"
                    onClicked: aiPage.others.change(appRow.modelData.id, false)
                }
                Button {
                    visible: appRow.modelData.state === "connect"
                    text: "Connect"
                    highlighted: true
                    palette.button: Theme.violet
                    palette.buttonText: Theme.onAccent
                    onClicked: aiPage.others.change(appRow.modelData.id, true)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Label { text: "Another app"; color: Theme.secondary }
            Item { Layout.fillWidth: true }
            Button { text: "Copy setup"; onClicked: aiPage.others.copySetup() }
        }

        // What the last connect or copy came to; what failed is drawn as an error.
        RowLayout {
            id: othersLine
            readonly property bool failed: aiPage.others !== null && aiPage.others.failed
            visible: othersMessage.text.length > 0
            spacing: 6
            Layout.fillWidth: true
            Symbol {
                objectName: "othersMark"
                visible: othersLine.failed
                name: "exclamationmark.triangle.fill"
                size: 11
                color: Theme.red
                Layout.alignment: Qt.AlignTop
            }
            Label {
                id: othersMessage
                textFormat: Text.PlainText
                objectName: "othersMessage"
                text: aiPage.others ? aiPage.others.message : ""
                font.pixelSize: 11
                color: othersLine.failed ? Theme.red : Theme.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Accessible.name: othersLine.failed ? "Error: " + text : text
            }
        }
    }

    Repeater {
        model: aiPage.areaSections
        delegate: Loader {
            objectName: "areaSection"
            Layout.fillWidth: true
            Component.onCompleted: setSource(modelData.page, modelData.properties || {})
        }
    }

    Item { implicitHeight: 12 }

    Component.onCompleted: {
        if (aiPage.others) aiPage.others.refresh()
    }
    Connections {
        target: aiPage.window
        function onShown() {
            if (aiPage.engines) aiPage.engines.shown()
            if (aiPage.others) aiPage.others.refresh()
        }
    }
}
