import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui as Ui
import Mivel.Routines

// The panel's automations page in place of its conversation: Back, "New automation" (which
// hands a start of a request to the composer), what the page last did (with Undo after a
// deletion), then the automations (what starts each, when it last ran, Run now, Delete, its
// switch) and the saved modes (Run), up to the thread's height. The panel hands in `chat` and
// `panelState` once the page is made.
ColumnLayout {
    id: root

    property var chat: null
    property var panelState: null
    readonly property real maxListHeight: root.panelState ? root.panelState.maxThreadHeight : 400
    readonly property alias list: automations

    spacing: 6

    AutomationList { id: automations }

    function close() {
        if (root.panelState)
            root.panelState.showAutomations = false
    }

    // The composer takes over with the start of a request.
    function newAutomation() {
        if (root.chat)
            root.chat.draft = qsTr("Make an automation that ")
        if (root.panelState) {
            root.panelState.showAutomations = false
            root.panelState.requestFocus()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        spacing: 8

        AbstractButton {
            objectName: "backButton"
            implicitWidth: 22
            implicitHeight: 22
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Back")
            ToolTip.text: qsTr("Back")
            ToolTip.visible: hovered
            ToolTip.delay: 700
            onClicked: root.close()
            contentItem: Ui.Symbol {
                name: "chevron.left"
                size: 11
                font.weight: Font.Bold
                color: Ui.Theme.primary
            }
            background: Item {}
        }

        Text {
            textFormat: Text.PlainText
            text: qsTr("Automations")
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Ui.Theme.primary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Item { Layout.fillWidth: true }

        AbstractButton {
            id: newButton
            objectName: "newAutomation"
            implicitHeight: 24
            implicitWidth: newRow.implicitWidth + 16
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("New automation")
            onClicked: root.newAutomation()
            contentItem: Row {
                id: newRow
                spacing: 4
                leftPadding: 8
                Ui.Symbol {
                    name: "plus"
                    size: 10
                    color: Ui.Theme.primary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    textFormat: Text.PlainText
                    text: newButton.Accessible.name
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Ui.Theme.primary
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            background: Rectangle {
                radius: 7
                color: newButton.hovered ? Ui.Theme.hoverFill : Ui.Theme.chipFill
            }
        }
    }

    // What the page last did: a deletion (with Undo) or what went wrong.
    RowLayout {
        objectName: "message"
        visible: automations.message.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 10
        Layout.rightMargin: 6
        spacing: 6

        // What failed or was refused is drawn as an error: a warning mark, in red.
        Ui.Symbol {
            objectName: "messageMark"
            visible: automations.failed
            name: "exclamationmark.triangle.fill"
            size: 12
            color: Ui.Theme.red
            Layout.alignment: Qt.AlignTop
        }
        Text {
            objectName: "messageText"
            textFormat: Text.PlainText
            text: automations.message
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: automations.failed ? Ui.Theme.red : Ui.Theme.ink
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: automations.failed ? "Error: " + text : text
        }
        Button {
            objectName: "undoButton"
            visible: automations.canUndo
            text: qsTr("Undo")
            flat: true
            font.pixelSize: 12
            Accessible.name: text
            onClicked: automations.undo()
        }
        Ui.IconButton {
            objectName: "dismissMessage"
            symbol: "xmark"
            size: 9
            help: qsTr("Dismiss")
            onClicked: automations.dismissMessage()
        }
    }

    Flickable {
        id: scroller
        objectName: "automationList"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(content.implicitHeight, root.maxListHeight)
        contentWidth: width
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        ColumnLayout {
            id: content
            width: scroller.width
            spacing: 2

            Text {
                objectName: "emptyText"
                visible: automations.automations.length === 0
                textFormat: Text.PlainText
                text: automations.available
                      ? qsTr("No automations yet. Ask for one in the chat, such as \u201cevery weekday at 7, brief me on my day\u201d, or choose New automation.")
                      : qsTr("Automations aren't part of this build.")
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Ui.Theme.secondary
                Layout.fillWidth: true
                Layout.margins: 10
            }

            Repeater {
                model: automations.automations
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    objectName: "automation"
                    property string name: modelData.name
                    Layout.fillWidth: true
                    implicitHeight: rowLayout.implicitHeight + 12
                    radius: 8
                    color: rowHover.hovered ? Ui.Theme.hoverFill : "transparent"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData.name
                    Accessible.description: row.modelData.when + ". " + ranLine.text

                    HoverHandler { id: rowHover }

                    RowLayout {
                        id: rowLayout
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 6
                        spacing: 8

                        Ui.Symbol {
                            name: row.modelData.symbol
                            size: 13
                            color: row.modelData.enabled ? Ui.Theme.violet : Ui.Theme.secondary
                            Layout.alignment: Qt.AlignVCenter
                        }

                        ColumnLayout {
                            spacing: 1
                            Layout.fillWidth: true
                            Text {
                                objectName: "automationName"
                                textFormat: Text.PlainText
                                text: row.modelData.name
                                elide: Text.ElideRight
                                Ui.CutTip {}
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: row.modelData.enabled ? Ui.Theme.primary : Ui.Theme.secondary
                                Layout.fillWidth: true
                            }
                            Text {
                                objectName: "automationWhen"
                                textFormat: Text.PlainText
                                text: row.modelData.when
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                Ui.CutTip {}
                                font.pixelSize: 11
                                color: Ui.Theme.ink
                                Layout.fillWidth: true
                            }
                            Text {
                                id: ranLine
                                objectName: "automationRan"
                                textFormat: Text.PlainText
                                text: row.modelData.running ? qsTr("Running now\u2026")
                                      : row.modelData.ran + (row.modelData.failed ? qsTr(" \u00B7 didn't finish") : "")
                                           + (row.modelData.builtIn ? qsTr(" \u00B7 Mivel's own") : "")
                                elide: Text.ElideRight
                                Ui.CutTip {}
                                font.pixelSize: 11
                                color: Ui.Theme.secondary
                                Layout.fillWidth: true
                            }
                        }

                        Ui.Spinner {
                            visible: row.modelData.running
                            size: 12
                            Layout.alignment: Qt.AlignVCenter
                        }
                        Ui.IconButton {
                            objectName: "runNow"
                            visible: !row.modelData.running
                            symbol: "play.fill"
                            help: qsTr("Run now")
                            Accessible.name: qsTr("Run %1 now").arg(row.modelData.name)
                            onClicked: automations.runNow(row.modelData.id, root.panelState)
                        }
                        Ui.IconButton {
                            objectName: "deleteAutomation"
                            visible: !row.modelData.builtIn
                            symbol: "trash"
                            help: qsTr("Delete")
                            Accessible.name: qsTr("Delete %1").arg(row.modelData.name)
                            onClicked: automations.remove(row.modelData.id)
                        }
                        Ui.ToggleSwitch {
                            objectName: "automationSwitch"
                            checked: row.modelData.enabled
                            Accessible.name: qsTr("%1 on").arg(row.modelData.name)
                            ToolTip.text: checked ? qsTr("On: it starts by itself") : qsTr("Off: it runs only when you run it")
                            ToolTip.visible: hovered
                            ToolTip.delay: 700
                            onToggled: automations.setEnabled(row.modelData.id, checked)
                        }
                    }
                }
            }

            Text {
                visible: automations.modes.length > 0
                textFormat: Text.PlainText
                text: qsTr("Modes")
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Ui.Theme.secondary
                Layout.topMargin: 8
                Layout.leftMargin: 10
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Repeater {
                model: automations.modes
                delegate: Rectangle {
                    id: modeRow
                    required property var modelData
                    objectName: "mode"
                    Layout.fillWidth: true
                    implicitHeight: modeLayout.implicitHeight + 12
                    radius: 8
                    color: modeHover.hovered ? Ui.Theme.hoverFill : "transparent"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData.name
                    Accessible.description: modelData.steps

                    HoverHandler { id: modeHover }

                    RowLayout {
                        id: modeLayout
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 6
                        spacing: 8
                        Ui.Symbol {
                            name: modeRow.modelData.symbol
                            size: 13
                            color: Ui.Theme.violet
                        }
                        ColumnLayout {
                            spacing: 1
                            Layout.fillWidth: true
                            Text {
                                textFormat: Text.PlainText
                                text: modeRow.modelData.name
                                elide: Text.ElideRight
                                Ui.CutTip {}
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: Ui.Theme.primary
                                Layout.fillWidth: true
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: modeRow.modelData.steps
                                elide: Text.ElideRight
                                Ui.CutTip {}
                                font.pixelSize: 11
                                color: Ui.Theme.ink
                                Layout.fillWidth: true
                            }
                        }
                        Ui.IconButton {
                            objectName: "runMode"
                            symbol: "play.fill"
                            help: qsTr("Run")
                            Accessible.name: qsTr("Run the %1 mode").arg(modeRow.modelData.name)
                            // The run is a turn of the conversation: hand it the panel.
                            onClicked: {
                                automations.runMode(modeRow.modelData.id)
                                root.close()
                            }
                        }
                    }
                }
            }
        }
    }
}
