// The consent window: what goes where in five points, a switch per mail account, and the
// answer. Dark, like the app's other graphite windows. Draws a ConsentView.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Mivel.Ui

Window {
    id: window

    // A ConsentView (Mivan/mail/views/consentview.h).
    property var view: null

    title: "Let your AI read everything?"
    width: 620
    // As tall as the text needs (at least 640), never taller than the screen: the rest scrolls.
    height: Math.min(Math.max(640, content.implicitHeight + 68), Screen.desktopAvailableHeight - 60)
    minimumWidth: 620
    maximumWidth: 620
    // Above the panel, which stays on top and opens at the same launch: the question must not
    // sit half hidden behind it.
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint | Qt.WindowStaysOnTopHint
    color: Graphite.canvas
    palette.windowText: Graphite.text
    palette.text: Graphite.text
    palette.window: Graphite.canvas
    palette.base: Graphite.surface
    palette.button: Graphite.control
    palette.buttonText: Graphite.text
    palette.highlight: Graphite.accent
    palette.highlightedText: Graphite.text
    palette.mid: Graphite.control
    palette.dark: Graphite.edge
    palette.light: Graphite.controlHigh

    onVisibleChanged: if (visible && view) view.refresh()

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: window.close()
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 68)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

    ColumnLayout {
        id: content
        x: 34
        y: 34
        width: scroller.width - 68
        height: scroller.contentHeight - 68
        spacing: 18

        MivelMark { size: 40 }

        Label {
            text: "Let your AI read everything?"
            font.pixelSize: 26
            font.weight: Font.Medium
            color: Graphite.text
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
        }

        Label {
            objectName: "intro"
            text: "Mivel understands your life by reading it. Your AI reads your whole mail and your documents, in any language, and decides what each one is: bills, parcels, trips, receipts, appointments, who's waiting for you. Without it, Mivel reads nothing new."
            font.pixelSize: 14
            color: Graphite.textTertiary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        ColumnLayout {
            spacing: 10
            Layout.fillWidth: true
            Repeater {
                model: [
                    { symbol: "envelope.fill", title: "All your mail goes to your AI", detail: "Whole emails with their attachments: personal mail, medical mail, ads and newsletters. People who write to you are included." },
                    { symbol: "doc.text.fill", title: "Your documents go to your AI", detail: "Passports, IDs, lab results and bank statements found in your mail or Downloads. Mivel itself keeps only the dates, never a passport's number." },
                    { symbol: "building.2.fill", title: "Your AI's company sees it", detail: "It goes to the AI you chose in Settings, under your own account and its terms. Mivel has no server and never sees any of it. A local model keeps it all on this computer." },
                    { symbol: "heart.fill", title: "Your wearable numbers stay out", detail: "WHOOP, Fitbit and Apple Health figures never go to the AI in the background." },
                    { symbol: "gauge.with.needle.fill", title: "It uses your AI's allowance", detail: "New mail is read as it arrives. Older mail goes slowly, a little each hour. Readings are kept on this computer and in your encrypted backup." }
                ]
                delegate: RowLayout {
                    required property var modelData
                    required property int index
                    objectName: "point_" + index
                    spacing: 12
                    Layout.fillWidth: true
                    Symbol {
                        name: modelData.symbol
                        size: 14
                        color: Graphite.accent
                        Layout.preferredWidth: 22
                        Layout.alignment: Qt.AlignTop
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        SizedText { objectName: "pointTitle"; text: modelData.title; size: 13.5; font.weight: Font.DemiBold; color: Graphite.text }
                        SizedText {
                            objectName: "pointDetail"
                            text: modelData.detail
                            size: 12.5
                            color: Graphite.textTertiary
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "accountsBlock"
            visible: window.view ? window.view.accountsShown : false
            spacing: 6
            Layout.fillWidth: true
            SizedText {
                text: "Mail accounts to read. Turn off any you shouldn't share, like work mail."
                size: 12.5
                font.weight: Font.Medium
                color: Graphite.textTertiary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Repeater {
                model: window.view ? window.view.accounts : []
                delegate: RowLayout {
                    required property var modelData
                    spacing: 10
                    Layout.fillWidth: true
                    ToggleSwitch {
                        objectName: "account_" + modelData.name
                        darkGround: true
                        checked: modelData.on
                        Accessible.name: modelData.label
                        onToggled: {
                            window.view.setAccountIncluded(modelData.name, checked)
                            checked = Qt.binding(function() { return modelData.on })
                        }
                    }
                    Label {
                        text: modelData.label
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Graphite.text
                        elide: Text.ElideMiddle

                        CutTip {}
                        verticalAlignment: Text.AlignVCenter
                        Layout.fillWidth: true
                    }
                }
            }
            Repeater {
                model: window.view ? window.view.gmail : []
                delegate: RowLayout {
                    required property var modelData
                    spacing: 10
                    Layout.fillWidth: true
                    ToggleSwitch {
                        objectName: "gmail_" + modelData.address
                        darkGround: true
                        checked: modelData.on
                        Accessible.name: modelData.label
                        onToggled: {
                            window.view.setGmailIncluded(modelData.address, checked)
                            checked = Qt.binding(function() { return modelData.on })
                        }
                    }
                    Label {
                        text: modelData.label
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Graphite.text
                        elide: Text.ElideMiddle

                        CutTip {}
                        verticalAlignment: Text.AlignVCenter
                        Layout.fillWidth: true
                    }
                }
            }
        }

        Item { Layout.fillHeight: true; Layout.fillWidth: true }

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            GraphiteButton {
                objectName: "notNow"
                text: "Not now"
                controlSize: Graphite.Large
                onClicked: window.view.notNow()
            }
            Item { Layout.fillWidth: true }
            GraphiteButton {
                objectName: "agree"
                text: "Let my AI read everything"
                prominent: true
                controlSize: Graphite.Large
                onClicked: window.view.agree()
            }
        }

        SizedText {
            objectName: "footnote"
            text: "You can change this, or pause reading, any time in Settings › AI."
            size: 11.5
            color: Graphite.textMuted
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
        }
    }
    }
}
