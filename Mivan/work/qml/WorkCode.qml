import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard

// The code part: the pull requests waiting for the user's review, the user's own with their
// checks, and the issues assigned to the user, read through GitHub's `gh` (the page model's
// `code`); the set-up card when gh is missing, signed out or didn't answer. Everything from
// GitHub is plain text. Opening a page, asking the assistant to review or to look at failing
// checks are the only actions.
Column {
    id: card
    objectName: "codeCard"

    property var work: null // WorkPage
    readonly property var code: work ? work.code : ({})

    visible: code.shown === true
    spacing: 16

    component Words: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    // A count: the number, then its label on the same baseline.
    component Count: Row {
        property int value
        property string label
        property color tone
        spacing: 8
        Words { objectName: "codeCount"; text: String(parent.value); color: parent.tone; font.pixelSize: 44; font.letterSpacing: -1.4; wrapMode: Text.NoWrap; Accessible.name: parent.value + " " + parent.label }
        Words { anchors.baseline: parent.children[0].baseline; text: parent.label; color: PageKit.white(0.55); font.pixelSize: 15; wrapMode: Text.NoWrap }
    }
    // One pull request: repository and number, title, branch, checks and reviewers, size,
    // decision and age, and its buttons.
    component PullRow: Rectangle {
        id: row
        required property var modelData
        property bool own: false
        property var work: null
        objectName: own ? "ownRow" : "reviewRow"
        width: parent ? parent.width : 0
        height: rowColumn.implicitHeight + 24
        radius: 12
        color: modelData.agent.length > 0 ? Theme.alpha(Theme.violet, 0.07) : "transparent"
        Rectangle { visible: row.modelData.agent.length === 0; width: parent.width; height: 1; color: PageKit.white(0.06) }
        Column {
            id: rowColumn
            x: row.modelData.agent.length > 0 ? 10 : 0
            y: 12
            width: row.width - 2 * x
            spacing: 6
            Item {
                width: parent.width
                height: Math.max(lineText.implicitHeight, aiPill.height)
                Row {
                    spacing: 6
                    anchors.verticalCenter: parent.verticalCenter
                    // Room for the AI pill only when there is one.
                    Words { id: lineText; objectName: "prLine"; text: row.modelData.line; color: PageKit.white(0.4); font.pixelSize: 12; wrapMode: Text.NoWrap; elide: Text.ElideMiddle
                            width: Math.min(implicitWidth, rowColumn.width - (aiPill.visible ? aiPill.width + 12 : 0) - (draftText.visible ? draftText.implicitWidth + 6 : 0)) }
                    Words { id: draftText; visible: row.modelData.draft; text: "Draft"; color: PageKit.white(0.4); font.pixelSize: 11; font.weight: Font.Medium; wrapMode: Text.NoWrap }
                }
                Rectangle {
                    id: aiPill
                    objectName: "aiPill"
                    visible: row.modelData.agent.length > 0
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: aiRow.implicitWidth + 14
                    height: aiRow.implicitHeight + 6
                    radius: height / 2
                    color: Theme.alpha(Theme.violet, 0.16)
                    PlainToolTip {
                        visible: aiHover.hovered
                        text: "Opened by " + row.modelData.agent
                    }
                    HoverHandler { id: aiHover }
                    Row {
                        id: aiRow
                        anchors.centerIn: parent
                        spacing: 5
                        AgentGlyph {
                            objectName: "prAgentGlyph"
                            anchors.verticalCenter: parent.verticalCenter
                            brand: row.modelData.agentBrand
                            size: 12
                            Accessible.ignored: true
                        }
                        Words { objectName: "aiPillText"; text: "made by AI"; color: Graphite.accentPale; font.pixelSize: 11; font.weight: Font.Medium; wrapMode: Text.NoWrap }
                    }
                }
            }
            SizedText { objectName: "prTitle"; width: parent.width; text: row.modelData.title; color: PageKit.white(0.96); size: 14.5; font.weight: Font.Medium; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight }
            // The branch into its base, own rows only.
            BranchPicture {
                objectName: "prBranch"
                visible: row.own && row.modelData.branch.length > 0
                branch: row.modelData.branch
                base: row.modelData.base
                tint: Graphite.blue
                textWidth: rowColumn.width - 78
            }
            Item {
                width: parent.width
                height: Math.max(checksRow.implicitHeight, facesRow.implicitHeight)
                // The check stations, then what they add up to (the failing one by name), else the pill.
                Row {
                    id: checksRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 0
                    width: Math.min(implicitWidth, parent.width - facesRow.width - 8)
                    clip: true
                    // The first nine checks as stations on a line, the first failure named after them.
                    Repeater {
                        model: row.modelData.checks
                        Row {
                            id: station
                            required property var modelData
                            required property int index
                            anchors.verticalCenter: parent.verticalCenter
                            Rectangle { objectName: "checkConnector"; visible: station.index > 0; width: 10; height: 2; color: PageKit.white(0.15); anchors.verticalCenter: parent.verticalCenter }
                            Rectangle {
                                objectName: "checkStation"
                                readonly property real across: station.modelData.state === "failed" ? 11 : 9
                                width: across; height: across; radius: across / 2
                                anchors.verticalCenter: parent.verticalCenter
                                color: station.modelData.state === "passed" ? Graphite.good : station.modelData.state === "failed" ? Graphite.red
                                       : station.modelData.state === "skipped" ? PageKit.white(0.25) : Graphite.blue
                                Accessible.role: Accessible.Graphic
                                Accessible.name: station.modelData.name + ": " + station.modelData.state
                                // A running check glows.
                                Rectangle {
                                    visible: station.modelData.state === "running"
                                    anchors.centerIn: parent
                                    width: parent.width + 6; height: width; radius: width / 2
                                    z: -1
                                    color: Theme.alpha(Graphite.blue, 0.35)
                                }
                                PlainToolTip {
                                    visible: stationHover.hovered
                                    text: station.modelData.name + ": " + station.modelData.state
                                }
                                HoverHandler { id: stationHover }
                            }
                        }
                    }
                    Words {
                        objectName: "checkFailure"
                        visible: (row.modelData.failure || "").length > 0
                        leftPadding: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.failure || ""
                        color: Graphite.red; font.pixelSize: 12; font.weight: Font.Medium; wrapMode: Text.NoWrap
                    }
                    Row {
                        visible: row.modelData.checks.length === 0
                        leftPadding: row.modelData.checks.length > 0 ? 4 : 0
                        spacing: 5
                        Symbol { visible: row.modelData.checks.length === 0; name: row.modelData.pill.symbol; size: 12; color: pillText.color; anchors.verticalCenter: parent.verticalCenter }
                        SizedText { id: pillText; objectName: "checksPill"; anchors.verticalCenter: parent.verticalCenter; text: row.modelData.pill.text; color: row.modelData.pill.colour.length > 0 ? Graphite.fromHex(row.modelData.pill.colour) : PageKit.white(0.4); size: 12.5; font.weight: Font.Medium
                                    elide: Text.ElideRight; width: Math.max(0, Math.min(implicitWidth, rowColumn.width - facesRow.width - 8 - 17)) }
                    }
                }
                // The reviewers' faces, each with the badge of its review.
                Row {
                    id: facesRow
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: -7
                    Repeater {
                        model: row.modelData.reviewers
                        Rectangle {
                            required property var modelData
                            objectName: "reviewerFace"
                            width: 22; height: 22; radius: 11
                            color: Graphite.withOpacity(Graphite.fromHex(modelData.tint), 0.85)
                            border.width: 2
                            border.color: Graphite.canvas
                            Accessible.role: Accessible.Graphic
                            Accessible.name: modelData.tip
                            PlainToolTip {
                                visible: faceHover.hovered
                                text: modelData.tip
                            }
                            HoverHandler { id: faceHover }
                            SizedText { objectName: "reviewerInitial"; anchors.centerIn: parent; text: parent.modelData.initial; color: PageKit.white(1); size: 10.5; weight: Font.Bold; wrapMode: Text.NoWrap; Accessible.ignored: true }
                            // The review's badge over the bottom right corner, 2 past it each way.
                            Rectangle {
                                objectName: "reviewBadge"
                                visible: parent.modelData.badge.length > 0
                                x: parent.width - 10 + 2; y: parent.height - 10 + 2
                                width: 10; height: 10; radius: 5
                                color: parent.modelData.badgeColour.length > 0 ? Graphite.fromHex(parent.modelData.badgeColour) : "transparent"
                                Symbol { anchors.centerIn: parent; name: parent.parent.modelData.badge; size: 6.5; color: PageKit.white(1) }
                            }
                        }
                    }
                }
            }
            // Never 0 high, even with neither diff nor decision: a Column leaves an item of no
            // height where it stands, and the age would then be drawn over the top line.
            Item {
                width: parent.width
                height: Math.max(factsRow.implicitHeight, ageText.implicitHeight)
                Row {
                    id: factsRow
                    spacing: 10
                    DiffBlocks {
                        objectName: "prDiff"
                        visible: row.modelData.additions + row.modelData.deletions > 0
                        additions: row.modelData.additions
                        deletions: row.modelData.deletions
                        green: row.modelData.greenBlocks
                        red: row.modelData.redBlocks
                    }
                    SizedText { objectName: "prDecision"; visible: text.length > 0; text: row.modelData.decision.text || ""; color: row.modelData.decision.colour ? Graphite.fromHex(row.modelData.decision.colour) : PageKit.white(0.55); size: 12.5; font.weight: Font.Medium }
                }
                Words { id: ageText; objectName: "prAge"; anchors.right: parent.right; text: row.modelData.age; color: PageKit.white(0.4); font.pixelSize: 12; wrapMode: Text.NoWrap }
            }
            Row {
                visible: row.modelData.canOpen
                spacing: 8
                GraphiteButton { objectName: "openPrButton"; controlSize: Graphite.Small; text: "Open"; onClicked: row.work.openCode(row.modelData.id) }
                GraphiteButton { objectName: "askReviewButton"; controlSize: Graphite.Small; visible: row.modelData.canAskReview && row.work !== null && row.work.canAsk; text: "Ask AI to review"; onClicked: row.work.askReview(row.modelData.id) }
                GraphiteButton { objectName: "askWhyButton"; controlSize: Graphite.Small; visible: row.modelData.canAskWhy && row.work !== null && row.work.canAsk; text: "Why is it failing?"; onClicked: row.work.askWhyFailing(row.modelData.id) }
            }
        }
    }
    // One column of rows, with its empty text.
    component CodeColumn: PageCard {
        id: column
        property string title
        property string empty
        property var rows: []
        property bool own: false
        property bool issues: false
        property var work: null
        // Its own height, and the height it is stretched to beside the others (0: its own).
        readonly property real natural: columnBody.implicitHeight + 2 * padding
        property real stretched: 0
        radius: 24
        padding: 22
        height: Math.max(natural, stretched)
        Column {
            id: columnBody
            width: parent.width
            spacing: 4
            WorkTitle { text: column.title; bottomPadding: 8 }
            Repeater {
                model: column.issues ? [] : column.rows
                PullRow { own: column.own; work: column.work }
            }
            Repeater {
                model: column.issues ? column.rows : []
                Rectangle {
                    id: issueRow
                    required property var modelData
                    objectName: "issueRow"
                    width: columnBody.width
                    height: issueColumn.implicitHeight + 20
                    color: issueArea.containsMouse && modelData.canOpen ? PageKit.white(0.04) : "transparent"
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.title
                    Rectangle { width: parent.width; height: 1; color: PageKit.white(0.06) }
                    Column {
                        id: issueColumn
                        y: 10
                        width: parent.width
                        spacing: 4
                        Words { text: issueRow.modelData.line; width: parent.width; color: PageKit.white(0.4); font.pixelSize: 12; wrapMode: Text.NoWrap; elide: Text.ElideRight }
                        SizedText { objectName: "issueTitle"; text: issueRow.modelData.title; width: parent.width; color: PageKit.white(0.96); size: 14.5; font.weight: Font.Medium; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight }
                        Words { visible: text.length > 0; text: issueRow.modelData.age; color: PageKit.white(0.4); font.pixelSize: 12 }
                    }
                    MouseArea {
                        id: issueArea
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: issueRow.modelData.canOpen
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: column.work.openCode(issueRow.modelData.id)
                    }
                }
            }
            SizedText { objectName: "columnEmpty"; visible: column.rows.length === 0; text: column.empty; color: PageKit.white(0.4); size: 13.5 }
        }
    }

    WorkLoader {
        objectName: "codeLoading"
        visible: card.code.state === "loading"
        width: parent.width
        kind: "code"
        text: "Reading your pull requests…"
    }

    // gh missing, signed out or silent: what to do, with the command to copy.
    PageCard {
        objectName: "codeSetup"
        visible: card.code.state === "setup"
        width: parent.width
        height: implicitHeight
        padding: 24
        sidePadding: 26
        Column {
            width: parent.width
            spacing: 12
            Column {
                width: parent.width
                spacing: 8
                Row {
                    spacing: 18
                    Rectangle {
                        objectName: "codeSetupTile"
                        width: 72; height: 72; radius: 20
                        border.width: 1
                        border.color: PageKit.white(0.18)
                        gradient: Gradient {
                            GradientStop { position: 0; color: PageKit.white(0.14) }
                            GradientStop { position: 1; color: PageKit.white(0.03) }
                        }
                        Symbol { anchors.centerIn: parent; name: "chevron.left.forwardslash.chevron.right"; size: 28; color: PageKit.white(1) }
                    }
                    WorkTitle { anchors.verticalCenter: parent.verticalCenter; text: card.code.title || "" }
                }
                Words { objectName: "codeMessage"; width: parent.width; text: card.code.message || ""; color: PageKit.white(0.55); font.pixelSize: 14 }
            }
            Row {
                visible: (card.code.command || "").length > 0
                spacing: 10
                Rectangle {
                    width: commandWords.implicitWidth + 24
                    height: commandWords.implicitHeight + 16
                    radius: 9
                    color: PageKit.white(0.06)
                    // 13.5 px: laid out at 14 and drawn scaled down, still selectable under the pointer.
                    Item {
                        id: commandWords
                        readonly property real drawnScale: 13.5 / 14
                        x: 12; y: 8
                        implicitWidth: commandText.implicitWidth * drawnScale
                        implicitHeight: commandText.implicitHeight * drawnScale
                        TextEdit {
                            id: commandText
                            objectName: "codeCommand"
                            scale: commandWords.drawnScale
                            transformOrigin: Item.TopLeft
                            readOnly: true
                            selectByMouse: true
                            textFormat: TextEdit.PlainText
                            text: card.code.command || ""
                            color: PageKit.white(0.96)
                            font.family: "monospace"
                            font.pixelSize: 14
                            Accessible.role: Accessible.EditableText
                            Accessible.name: text
                        }
                    }
                }
                GraphiteButton {
                    objectName: "copyCommandButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Copy"
                    onClicked: if (card.work) card.work.copyCodeCommand()
                }
            }
            SizedText { objectName: "codeFooter"; text: "Read-only. Mivel asks GitHub for your open pull requests and issues, and nothing else."; width: parent.width; color: PageKit.white(0.4); size: 12.5; wrapMode: Text.Wrap }
        }
    }

    // The feed: the header card with the title and counts, then the three column cards.
    PageCard {
        objectName: "codeHeader"
        visible: card.code.state === "feed"
        width: parent.width
        height: implicitHeight
        padding: 24
        sidePadding: 26
        Column {
            width: parent.width
            spacing: 12
            Item {
                width: parent.width
                height: codeTitle.implicitHeight
                WorkTitle { id: codeTitle; objectName: "codeTitle"; text: "Code" }
                SizedText { objectName: "codeAccount"; anchors.right: parent.right; anchors.baseline: codeTitle.baseline; width: Math.min(implicitWidth, parent.width - codeTitle.implicitWidth - 12); elide: Text.ElideRight; text: card.code.account || ""; color: PageKit.white(0.4); size: 13.5 }
            }
            Words { objectName: "codeStale"; visible: text.length > 0; width: parent.width; text: card.code.stale || ""; color: PageKit.statusAmber; font.pixelSize: 13 }
            Flow {
                width: parent.width
                spacing: 28
                readonly property var counts: card.code.counts || ({})
                Count { value: parent.counts.review || 0; label: "to review"; tone: (parent.counts.review || 0) > 0 ? PageKit.statusAmber : PageKit.white(0.96) }
                Count { value: parent.counts.mine || 0; label: "of yours open"; tone: PageKit.white(0.96) }
                Count { value: parent.counts.failing || 0; label: "failing"; tone: (parent.counts.failing || 0) > 0 ? PageKit.statusRed : PageKit.white(0.96) }
                Count { value: parent.counts.issues || 0; label: "issues for you"; tone: PageKit.white(0.96) }
            }
        }
    }
    Flow {
        objectName: "codeColumns"
        visible: card.code.state === "feed"
        width: parent.width
        spacing: 16
        readonly property bool sideBySide: width >= 900
        readonly property real columnWidth: sideBySide ? (width - 32) / 3 : width
        // Side by side, every column is as tall as the tallest.
        readonly property real tallest: sideBySide ? Math.max(reviewColumn.natural, mineColumn.natural, issuesColumn.natural) : 0
        CodeColumn { id: reviewColumn; stretched: parent.tallest; work: card.work; objectName: "reviewColumn"; width: parent.columnWidth; title: "Waiting for your review"; empty: "No one is waiting on your review"; rows: card.code.review || [] }
        CodeColumn { id: mineColumn; stretched: parent.tallest; work: card.work; objectName: "mineColumn"; width: parent.columnWidth; title: "Your pull requests"; empty: "No open pull requests"; rows: card.code.mine || []; own: true }
        CodeColumn { id: issuesColumn; stretched: parent.tallest; work: card.work; objectName: "issuesColumn"; width: parent.columnWidth; title: "Issues for you"; empty: "No issues assigned to you"; rows: card.code.issues || []; issues: true }
    }
}
