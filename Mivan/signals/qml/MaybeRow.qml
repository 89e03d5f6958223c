import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Signals

// One unsure finding put to the user as a question, drawn from its MaybeRowModel (`row`): what
// was found and where it came from; then the answer bar ("Yes, mine" or "Yes, I did" and the
// not-right menu) with the why view under it. An answer is recorded by the model at once; the
// controls give way to a green thank-you line and the owner takes the row away 1.2 s later.
Item {
    id: root

    property var row: null
    property bool whyOpen: false
    // The primary colour and the thank-you line's green: the theme's, which follow the light or
    // dark appearance, unless the owner draws on a ground of its own (the always-dark dashboard).
    property color ink: Theme.primary
    property color tick: Theme.green
    readonly property bool answered: row !== null && row.answer.length > 0
    readonly property var spring: Motion.spring(0.46, 0.86)

    objectName: "maybeRow"
    implicitWidth: 420
    implicitHeight: body.implicitHeight + 12

    ColumnLayout {
        id: body
        x: 6; y: 6
        width: root.width - 12
        spacing: 6

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Symbol {
                objectName: "maybeSymbol"
                name: root.row ? root.row.symbol : "quote.opening"
                size: 12
                font.weight: Font.Bold
                color: Theme.alpha(root.ink, 0.58)
                Layout.preferredWidth: 18
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Text {
                    objectName: "maybeQuestion"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: root.row ? root.row.question : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Theme.alpha(root.ink, 0.58)
                    elide: Text.ElideRight
                    CutTip {}
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "maybeText"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: root.row ? root.row.text : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: root.ink
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    CutTip {}
                    Layout.fillWidth: true
                }
                SizedText {
                    objectName: "maybeSource"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: root.row ? root.row.source : ""
                    size: 11.5
                    font.weight: Font.Medium
                    color: Theme.alpha(root.ink, 0.58)
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            Item { Layout.minimumWidth: 4 }
        }

        RowLayout {
            objectName: "answerBar"
            visible: !root.answered
            spacing: 8
            Layout.leftMargin: 28
            GraphiteButton {
                objectName: "yesButton"
                text: root.row ? root.row.yesTitle : ""
                controlSize: Graphite.Small
                Accessible.name: text
                onClicked: if (root.row) root.row.confirm()
            }
            NotRightMenu {
                kind: root.row ? root.row.kind : "promise"
                label: "Not right"
                onPick: reason => { if (root.row) root.row.markNotRight(reason) }
            }
        }

        WhyView {
            visible: !root.answered
            evidence: root.row ? root.row.evidence : ({})
            open: root.whyOpen
            ink: root.ink
            tick: root.tick
            Layout.leftMargin: 28
            Layout.fillWidth: true
        }

        RowLayout {
            objectName: "thanks"
            visible: opacity > 0
            opacity: root.answered ? 1 : 0
            Behavior on opacity {
                enabled: !Design.still
                NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
            }
            spacing: 6
            Layout.leftMargin: 28
            Symbol {
                name: "checkmark.circle.fill"
                size: 12
                color: root.tick
            }
            Text {
                objectName: "thanksText"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                text: root.row ? root.row.answer : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: root.tick
            }
        }
    }
}
