import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Promises

// One promise the user made, drawn from its BriefPromiseRowModel (`row`): a quote mark, the
// promise as a task, the other person's reply and where it was said; while folded the "Not
// needed" and "Done" buttons sit at its top trailing corner. A click folds it out to the promise
// card, which takes the buttons' place; in a row narrower than 400 the buttons stand under the lines,
// so the lines keep their width. `light` is false on the dashboard's dark glass. A settled row
// shrinks to 95 % towards its top edge while it fades out, and comes straight back when the verdict
// is undone.
Item {
    id: root

    property var row: null
    readonly property bool open: row !== null && row.open
    readonly property bool gone: row !== null && row.gone
    property bool hover: hoverHandler.hovered
    property bool light: !Appearance.dark
    // What a click on the line does, shown on hover (empty: no help).
    property string help: ""
    // As a row among others that wait on the user: the quote mark in a violet icon well, and the
    // second line says only when it was said ("you said this · yesterday").
    property bool saidOnly: false
    readonly property bool stacked: width < 400
    readonly property color ink: light ? Theme.primary : Graphite.text
    readonly property var spring: Motion.spring(0.46, 0.86)
    readonly property bool moves: !Design.still && !Appearance.reduceMotion

    objectName: "briefPromiseRow"
    implicitWidth: 420
    // Only the leaving moves the row's height: folding out and in already moves its details'
    // height, and a second movement over it would keep the row shorter than what it holds, its
    // clip cutting the card's buttons off from clicks until it caught up.
    property real kept: gone ? 0 : 1
    implicitHeight: (body.implicitHeight + 2 * body.y) * kept
    clip: true
    visible: !gone || leaving.running
    Behavior on kept {
        enabled: root.moves && (root.row === null || root.row.animateGone)
        NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
    }
    opacity: gone ? 0 : 1
    Behavior on opacity {
        enabled: !Design.still && (root.row === null || root.row.animateGone)
        NumberAnimation { id: leaving; duration: root.spring.duration; easing.type: root.spring.easingType }
    }
    transform: Scale {
        origin.x: root.width / 2
        origin.y: 0
        xScale: root.gone && root.moves ? 0.95 : 1
        yScale: xScale
        Behavior on xScale {
            enabled: root.moves && (root.row === null || root.row.animateGone)
            NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
        }
    }

    Component.onCompleted: if (row) { row.refresh(); row.cameIntoView() }

    HoverHandler { id: hoverHandler }

    // The hover background, never while folded out.
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: root.light ? Theme.alpha(Theme.primary, 0.06) : Theme.glassLightAt(0.04)
        opacity: root.hover && !root.open ? 1 : 0
        Behavior on opacity { enabled: !Design.still; NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    ColumnLayout {
        id: body
        // Among the other rows it stands as they do: from the edge, 12 above and below.
        x: root.saidOnly ? 0 : 6
        y: root.saidOnly ? 12 : 6
        width: root.width - 2 * x
        spacing: 8

        // The fold button: the whole line takes clicks.
        Item {
            id: fold
            objectName: "foldButton"
            Layout.fillWidth: true
            // (The well, centred on the lines and the buttons, doesn't add to the lines' height.)
            implicitHeight: (root.saidOnly && root.stacked && !root.open ? Math.max(lines.implicitHeight, promiseWell.implicitHeight) : line.implicitHeight)
                            + (root.stacked && !root.open ? settleRow.implicitHeight + 8 : 0)
            Accessible.role: Accessible.Button
            Accessible.name: root.row ? root.row.mainText : ""
            Accessible.description: root.open ? "Folds the promise away" : "Shows the whole promise"
            TapHandler { onTapped: if (root.row) root.row.toggleOpen() }
            HoverHandler { id: foldHover }
            // What the folded lines cut short, then what a click does.
            PlainToolTip {
                objectName: "foldHelp"
                visible: foldHover.hovered && text.length > 0 && !root.open
                delay: 600
                text: [mainLine.truncated ? mainLine.text : "",
                       replyLine.truncated ? replyLine.text : "",
                       sourceLine.truncated ? sourceLine.text : "",
                       root.help].filter(part => part.length > 0).join("\n")
            }

            RowLayout {
                id: line
                width: parent.width
                spacing: root.saidOnly ? 12 : 10
                Symbol {
                    visible: !root.saidOnly
                    name: "quote.opening"
                    size: 13
                    font.weight: Font.Bold
                    color: Theme.violet
                    Layout.preferredWidth: 18
                    Layout.alignment: Qt.AlignTop
                }
                IconWell {
                    id: promiseWell
                    objectName: "promiseWell"
                    visible: root.saidOnly
                    symbol: "quote.opening"
                    tint: Theme.violet
                    Layout.alignment: Qt.AlignTop
                    // Centred on the lines and the buttons under them, as the other rows' wells.
                    Layout.topMargin: root.stacked && !root.open
                                      ? Math.max(0, (lines.implicitHeight + settleRow.implicitHeight + 8 - implicitHeight) / 2) : 0
                }
                ColumnLayout {
                    id: lines
                    spacing: 2
                    Layout.fillWidth: true
                    Layout.rightMargin: root.open || root.stacked ? 0 : 172
                    Layout.alignment: Qt.AlignTop
                    Text {
                        id: mainLine
                        objectName: "mainText"
                        text: root.row ? root.row.mainText : ""
                        textFormat: Text.PlainText
                        font.pixelSize: root.saidOnly ? 15 : 14
                        font.weight: root.saidOnly ? Font.DemiBold : Font.Medium
                        color: root.ink
                        wrapMode: Text.Wrap
                        maximumLineCount: root.open ? 4 : 2
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        id: replyLine
                        objectName: "replyLine"
                        visible: text.length > 0
                        text: root.row ? root.row.replyLine : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: root.light ? Theme.alpha(Theme.primary, 0.78) : Graphite.textSecondary
                        wrapMode: Text.Wrap
                        maximumLineCount: root.open ? 3 : 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        id: sourceLine
                        objectName: "sourceLine"
                        text: root.row ? (root.saidOnly ? root.row.saidLine : root.row.sourceLine) : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: root.light ? Theme.alpha(Theme.primary, 0.58) : Graphite.textMuted
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    // A verdict that couldn't be saved: the row stays and says why.
                    Text {
                        objectName: "problem"
                        visible: text.length > 0
                        text: root.row && root.row.problem ? root.row.problem : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.orange
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                Symbol {
                    name: "chevron.down"
                    size: 10
                    font.weight: Font.Bold
                    color: root.light ? Theme.alpha(Theme.primary, 0.58) : Graphite.textMuted
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 4
                    Layout.leftMargin: 4
                    rotation: root.open ? 180 : 0
                    Behavior on rotation { enabled: root.moves; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
                }
            }

            // The two verdicts, over the top trailing corner while folded (under the lines in a
            // narrow row).
            Row {
                id: settleRow
                objectName: "settleButtons"
                visible: !root.open
                // Placed by position, not by anchors switched on and off: a row that goes narrow and
                // wide again while it is laid out would keep a stale anchor and sit over the lines.
                // Stacked: under the lines, past the quote mark or the well.
                x: root.stacked ? (root.saidOnly ? promiseWell.implicitWidth + line.spacing : 28) : parent.width - width - 22
                y: root.stacked ? parent.height - height : 0
                spacing: 6
                opacity: root.hover ? 1 : 0.85
                GraphiteButton {
                    objectName: "notNeededButton"
                    text: "Not needed"
                    controlSize: Graphite.Small
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Not something you have to do"
                    Accessible.name: text
                    Accessible.description: "Not something you have to do"
                    onClicked: if (root.row) root.row.settle(true)
                }
                GraphiteButton {
                    objectName: "doneButton"
                    text: "Done"
                    controlSize: Graphite.Small
                    Accessible.name: text
                    onClicked: if (root.row) root.row.settle(false)
                }
            }
        }

        // Folded out: the promise card in the row's place, inset 12 on a rounded shape. The card
        // settles the promise itself and then takes the row away; it is made afresh each time the
        // row folds out, so its parts come in again.
        Item {
            id: detailsHolder
            Layout.fillWidth: true
            implicitHeight: root.open ? details.implicitHeight : 0
            visible: root.open || unfold.running
            clip: true
            Behavior on implicitHeight {
                enabled: root.moves
                NumberAnimation { id: unfold; duration: root.spring.duration; easing.type: root.spring.easingType }
            }
            Rectangle {
                id: details
                objectName: "details"
                width: parent.width
                implicitHeight: cardLoader.item ? cardLoader.item.implicitHeight + 24 : 0
                // Among the rows that wait on the user it lies on the raised graphite of the
                // card's wells, corner 12.
                radius: root.saidOnly ? 12 : 14
                color: root.saidOnly ? Graphite.raised
                       : root.light ? Theme.alpha(Theme.primary, 0.06) : Theme.glassLightAt(0.05)
                opacity: root.open ? 1 : 0
                Behavior on opacity { enabled: !Design.still; NumberAnimation { duration: root.spring.duration } }
                Loader {
                    id: cardLoader
                    x: 12; y: 12
                    width: parent.width - 24
                    // Kept while the row folds in, until its height is gone.
                    active: root.row !== null && (root.open || detailsHolder.height > 0)
                    sourceComponent: PromiseCard {
                        width: cardLoader.width
                        value: root.row ? root.row.promiseValue : null
                        animated: true
                        onSettled: if (root.row) root.row.cardSettled()
                    }
                }
            }
        }
    }
}
