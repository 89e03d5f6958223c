import QtQuick
import QtQuick.Controls
import Mivel.Ui

// The clean-desk card of the computer page, drawn from its model (CleanDeskCard): the first
// question, the look in progress, the list with its summary, tiles and the open group's rows,
// or the result of a clean-up with its Undo. File names are plain text.
GlassCard {
    id: card

    property var model: null // CleanDeskCard
    property bool onScreen: true
    readonly property color tint: Theme.sky
    readonly property string state_: model ? model.state : "looking"

    radius: 22
    implicitHeight: column.implicitHeight + 44
    height: implicitHeight

    onOnScreenChanged: if (model) model.onScreen = onScreen
    Component.onCompleted: if (model) model.onScreen = onScreen

    component Words: Text {
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Column {
        id: column
        x: 24
        y: 22
        width: card.width - 48
        spacing: 14

        // Header: the title, when it looked, and "Look again".
        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, again.visible ? again.implicitHeight : 0)
            Words {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                text: "Clean desk"
                color: Graphite.text
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                SizedText {
                    objectName: "lookedText"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text.length > 0
                    text: card.model ? card.model.lookedText : ""
                    color: Graphite.textMuted
                    size: 12.5
                }
                GraphiteButton {
                    id: again
                    objectName: "lookAgain"
                    visible: card.model && card.model.asked
                    enabled: card.model && !card.model.looking && !card.model.busy
                    symbol: "arrow.clockwise"
                    controlSize: Graphite.Small
                    ToolTip.visible: hovered
                    ToolTip.text: "Look again"
                    Accessible.name: "Look again"
                    onClicked: card.model.lookAgain()
                }
            }
        }

        // First question.
        Item {
            visible: card.state_ === "ask"
            width: parent.width
            height: visible ? Math.max(askText.implicitHeight, lookNow.implicitHeight) : 0
            SizedText {
                id: askText
                objectName: "askText"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - lookNow.width - 24
                wrapMode: Text.Wrap
                text: "Finds old installers, copies of the same file and stray screenshots in Downloads and on the Desktop. You see the list first, and one Undo puts it all back."
                color: Graphite.textTertiary
                size: 13.5
            }
            GraphiteButton {
                id: lookNow
                objectName: "lookNow"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                prominent: true
                text: "Look now"
                onClicked: card.model.lookNow()
            }
        }

        // Looking.
        Row {
            visible: card.state_ === "looking"
            spacing: 10
            Spinner { anchors.verticalCenter: parent.verticalCenter; size: 14; color: Graphite.textTertiary }
            SizedText {
                objectName: "lookingText"
                anchors.verticalCenter: parent.verticalCenter
                text: "Looking through Downloads and the Desktop…"
                color: Graphite.textTertiary
                size: 13.5
            }
        }

        // The list: the summary, the tiles, the open group.
        Item {
            id: summary
            visible: card.state_ === "list"
            width: parent.width
            height: visible ? Math.max(figures.implicitHeight, cleanUp.visible ? cleanUp.implicitHeight : 0) : 0
            readonly property var s: card.model ? card.model.summary : ({})
            Column {
                id: figures
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (cleanUp.visible ? cleanUp.width + 24 : 0)
                spacing: 4
                Words {
                    objectName: "figure"
                    text: summary.s.figure || ""
                    color: Graphite.text
                    font.pixelSize: summary.s.tidy ? 40 : 52
                    font.letterSpacing: summary.s.tidy ? -1 : -1.4
                }
                SizedText {
                    objectName: "caption"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: summary.s.caption || ""
                    color: summary.s.tidy ? Graphite.textTertiary : Graphite.textSecondary
                    size: 13.5
                }
            }
            // The clean-up's violet glow, where shader effects are drawn.
            RectangularGlowEffect {
                anchors.fill: cleanUp
                visible: cleanUp.visible
                glowRadius: 8
                cornerRadius: cleanUp.height / 2 + glowRadius
                color: Theme.alpha(Theme.violet, 0.45)
            }
            GraphiteButton {
                id: cleanUp
                objectName: "cleanUp"
                visible: !!summary.s.canClean
                enabled: card.model && !card.model.busy && !card.model.looking
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                prominent: true
                controlSize: Graphite.Large
                text: "Clean up"
                ToolTip.visible: hovered
                ToolTip.text: "Installers and copies go to the Trash, screenshots to Pictures › Screenshots. Undo puts it all back."
                onClicked: card.model.cleanUp()
            }
        }

        Row {
            id: tileRow
            objectName: "tiles"
            visible: card.state_ === "list" && tiles.count > 0
            width: parent.width
            spacing: 10
            // Every tile as tall as the tallest.
            readonly property real tileHeight: {
                let h = 92
                for (let i = 0; i < tiles.count; ++i) {
                    const t = tiles.itemAt(i)
                    if (t) h = Math.max(h, t.faceHeight + 24)
                }
                return h
            }
            Repeater {
                id: tiles
                model: card.model && card.state_ === "list" ? card.model.tiles : []
                Item {
                    required property var modelData
                    objectName: "tile_" + modelData.key
                    width: (tileRow.width - (tiles.count - 1) * tileRow.spacing) / Math.max(1, tiles.count)
                    readonly property real faceHeight: face.implicitHeight
                    height: tileRow.tileHeight
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.accessibleName
                    Rectangle {
                        anchors.fill: parent
                        radius: 14
                        color: modelData.open ? Graphite.withOpacity(card.tint, 0.18) : Graphite.withOpacity(Graphite.text, 0.05)
                        border.width: 1
                        border.color: modelData.open ? Graphite.withOpacity(card.tint, 0.5) : Graphite.withOpacity(Graphite.text, 0.08)
                    }
                    Column {
                        id: face
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 4
                        SizedText {
                            objectName: "tileTitle"
                            width: parent.width
                            text: modelData.title
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: modelData.onlyListed ? Graphite.textTertiary : Graphite.textSecondary
                            size: 12.5
                        }
                        Words {
                            objectName: "count"
                            text: String(modelData.count)
                            color: Graphite.text
                            font.pixelSize: 24
                            font.weight: Font.DemiBold
                        }
                        SizedText {
                            width: parent.width
                            text: modelData.detail
                            elide: Text.ElideRight
                            color: Graphite.textTertiary
                            size: 12
                        }
                    }
                    MouseArea { anchors.fill: parent; onClicked: card.model.toggle(modelData.key) }
                }
            }
        }

        Column {
            objectName: "openGroup"
            visible: card.state_ === "list" && rows.count > 0
            width: parent.width
            opacity: visible ? 1 : 0
            Behavior on opacity { enabled: !card.Design.still; NumberAnimation { duration: 180 } }
            Repeater {
                id: rows
                objectName: "rows"
                model: card.model && card.state_ === "list" ? card.model.rows : []
                Item {
                    required property var modelData
                    width: parent.width
                    height: 34
                    SizedText {
                        objectName: "rowName"
                        anchors.left: parent.left
                        anchors.right: rowEnd.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.name
                        elide: Text.ElideMiddle
                        color: Graphite.textSecondary
                        size: 13
                    }
                    Row {
                        id: rowEnd
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        Words {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.detail
                            color: Graphite.textMuted
                            font.pixelSize: 12
                        }
                        GraphiteButton {
                            text: "Show"
                            controlSize: Graphite.Small
                            onClicked: card.model.show(modelData.path)
                        }
                        GraphiteButton {
                            objectName: "keep"
                            visible: modelData.canKeep
                            text: "Keep"
                            controlSize: Graphite.Small
                            ToolTip.visible: hovered
                            ToolTip.text: "Leave this file alone, now and next time"
                            onClicked: card.model.keep(modelData.path)
                        }
                    }
                }
            }
            SizedText {
                objectName: "moreText"
                visible: text.length > 0
                topPadding: 4
                text: card.model ? card.model.moreText : ""
                color: Graphite.textMuted
                size: 12.5
            }
        }

        // The result of a clean-up.
        Item {
            id: result
            visible: card.state_ === "result"
            width: parent.width
            height: visible ? Math.max(lines.implicitHeight, undoButton.implicitHeight) : 0
            readonly property var r: card.model ? card.model.result : ({})
            Symbol {
                id: check
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark"
                size: 13
                color: Graphite.good
            }
            Column {
                id: lines
                anchors.left: check.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - check.width - 12 - (undoButton.visible ? undoButton.width + 20 : 0)
                spacing: 2
                SizedText { objectName: "headline"; text: result.r.headline || ""; color: Graphite.text; size: 14.5; font.weight: Font.Medium; width: parent.width; wrapMode: Text.Wrap }
                Words { objectName: "secondLine"; text: result.r.second || ""; color: Graphite.textTertiary; font.pixelSize: 13; width: parent.width; wrapMode: Text.Wrap }
                Words { objectName: "thirdLine"; visible: text.length > 0; text: result.r.third || ""; color: Graphite.warn; font.pixelSize: 13; width: parent.width; wrapMode: Text.Wrap }
            }
            GraphiteButton {
                id: undoButton
                objectName: "undo"
                visible: !!result.r.canUndo
                enabled: card.model && !card.model.busy
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Undo"
                onClicked: card.model.undo()
            }
        }
    }
}
