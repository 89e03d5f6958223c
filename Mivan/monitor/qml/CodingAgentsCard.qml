import QtQuick
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Monitor

// The computer page's coding agents: each agent running now (its folder, working or waiting for
// the user, CPU, what it started and the ports they listen on) and the tokens Claude Code and
// Codex used, from their logs on this computer: today, the open five-hour windows, the last seven
// days, and the week's folders and models, with what the same tokens would cost at API prices.
// Folder, model and command texts come from outside: plain text.
PageCard {
    id: card
    objectName: "codingAgentsCard"

    property var model: null // CodingAgentsCard
    readonly property var tokens: model && model.tokensRead ? model.tokens : null
    readonly property real inner: width - 2 * padding

    component Words: Text {
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Column {
        width: card.inner
        spacing: 10

        Words { text: "Coding agents"; color: PageKit.white(1); font.pixelSize: 16; font.weight: Font.DemiBold }
        Words {
            objectName: "agentsEmpty"
            visible: card.model !== null && card.model.scanned && card.model.agents.length === 0
            text: "No coding agent is running."
            color: PageKit.white(0.6)
            font.pixelSize: 13
        }
        Words {
            visible: !card.model || !card.model.scanned
            text: "Looking for coding agents…"
            color: PageKit.white(0.6)
            font.pixelSize: 13
        }
        Repeater {
            objectName: "agentRows"
            model: card.model ? card.model.agents : []
            Column {
                required property var modelData
                width: card.inner
                spacing: 3
                Row {
                    spacing: 12
                    Rectangle {
                        width: 9; height: 9; radius: 4.5
                        anchors.verticalCenter: parent.verticalCenter
                        color: modelData.working ? PageKit.statusGreen : PageKit.statusAmber
                    }
                    Words { objectName: "agentKind"; text: modelData.kind; color: PageKit.white(1); font.pixelSize: 14; font.weight: Font.Medium }
                    Words { objectName: "agentFolder"; text: modelData.folder; color: PageKit.white(0.8); font.pixelSize: 14 }
                    Words { objectName: "agentState"; text: modelData.state; color: modelData.working ? PageKit.statusGreen : PageKit.statusAmber; font.pixelSize: 13 }
                    Words { text: modelData.cpu; color: MonitorLook.cpu; font.pixelSize: 13 }
                    Words { text: modelData.running; color: PageKit.white(0.5); font.pixelSize: 13 }
                    Words { visible: modelData.ports.length > 0; text: modelData.ports; color: MonitorLook.network; font.pixelSize: 13 }
                }
                Repeater {
                    model: modelData.started
                    Words {
                        required property var modelData
                        width: card.inner
                        leftPadding: 21
                        elide: Text.ElideRight
                        text: modelData.command
                        color: PageKit.white(modelData.server ? 0.45 : 0.7)
                        font.pixelSize: 12
                    }
                }
            }
        }

        Rectangle { width: card.inner; height: 1; color: PageKit.white(0.08) }

        Words { text: "Tokens"; color: PageKit.white(1); font.pixelSize: 16; font.weight: Font.DemiBold }
        Words {
            visible: card.tokens === null
            text: "Reading the Claude Code and Codex logs…"
            color: PageKit.white(0.6)
            font.pixelSize: 13
        }
        Row {
            visible: card.tokens !== null
            spacing: 36
            Column {
                spacing: 2
                Words { text: "Today"; color: PageKit.white(0.55); font.pixelSize: 12 }
                Words { objectName: "tokensToday"; text: card.tokens ? card.tokens.today.total : ""; color: PageKit.white(1); font.pixelSize: 26; font.weight: Font.Medium }
                Words { text: card.tokens && card.tokens.today.dollars.length > 0 ? card.tokens.today.dollars + " at API prices" : ""; color: PageKit.white(0.55); font.pixelSize: 12 }
            }
            Column {
                spacing: 2
                Words { text: "Last 7 days"; color: PageKit.white(0.55); font.pixelSize: 12 }
                Words { objectName: "tokensWeek"; text: card.tokens ? card.tokens.week.total : ""; color: PageKit.white(1); font.pixelSize: 26; font.weight: Font.Medium }
                Words { text: card.tokens && card.tokens.week.dollars.length > 0 ? card.tokens.week.dollars + " at API prices" : ""; color: PageKit.white(0.55); font.pixelSize: 12 }
            }
            Repeater {
                model: card.tokens ? card.tokens.windows : []
                Column {
                    required property var modelData
                    spacing: 2
                    Words { text: modelData.tool + " · this 5-hour window"; color: PageKit.white(0.55); font.pixelSize: 12 }
                    Words { objectName: "windowTokens"; text: modelData.total; color: PageKit.white(1); font.pixelSize: 26; font.weight: Font.Medium }
                    Words { text: modelData.resets; color: PageKit.white(0.55); font.pixelSize: 12 }
                }
            }
        }
        Row {
            objectName: "tokenDays"
            visible: card.tokens !== null
            spacing: 10
            height: 70
            Repeater {
                model: card.tokens ? card.tokens.days : []
                Column {
                    required property var modelData
                    width: 34
                    anchors.bottom: parent ? parent.bottom : undefined
                    spacing: 4
                    Rectangle {
                        width: 22
                        anchors.horizontalCenter: parent.horizontalCenter
                        height: Math.max(2, 46 * modelData.share)
                        radius: 3
                        color: MonitorLook.memory
                    }
                    Words { anchors.horizontalCenter: parent.horizontalCenter; text: modelData.label; color: PageKit.white(0.55); font.pixelSize: 11 }
                }
            }
        }
        Row {
            visible: card.tokens !== null && (card.tokens.projects.length > 0 || card.tokens.models.length > 0)
            spacing: 40
            Column {
                spacing: 3
                Words { text: "By folder, 7 days"; color: PageKit.white(0.55); font.pixelSize: 12 }
                Repeater {
                    model: card.tokens ? card.tokens.projects : []
                    Words {
                        required property var modelData
                        objectName: "projectRow"
                        text: modelData.name + "   " + modelData.total + (modelData.dollars.length > 0 ? "   " + modelData.dollars : "")
                        color: PageKit.white(0.85)
                        font.pixelSize: 13
                    }
                }
            }
            Column {
                spacing: 3
                Words { text: "By model, 7 days"; color: PageKit.white(0.55); font.pixelSize: 12 }
                Repeater {
                    model: card.tokens ? card.tokens.models : []
                    Words {
                        required property var modelData
                        objectName: "modelRow"
                        text: modelData.name + " (" + modelData.tool + ")   " + modelData.total + (modelData.dollars.length > 0 ? "   " + modelData.dollars : "")
                        color: PageKit.white(0.85)
                        font.pixelSize: 13
                    }
                }
            }
        }
        Words {
            visible: card.tokens !== null
            width: card.inner
            wrapMode: Text.Wrap
            text: "Counted from the logs on this computer; the prices are what the same tokens would cost through the API, not your bill."
            color: PageKit.white(0.45)
            font.pixelSize: 11
        }
    }
}
