import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Mivel.Ui
import Mivel.SideChat

// The side chat's drawer: a dark glassy column 420 points wide with the header (orb, "Mivel",
// the section or the working text, New chat, Open in Chats, Close), the conversation or the
// empty state (suggested questions and recent chats) and the composer. Its border turns into a
// moving spectrum while the agent works, and a sheen crosses it when an answer has come in.
// Made when the drawer opens and dropped when it closes, so its view state starts afresh.
Item {
    id: root

    property string section: "today"
    property QtObject side

    readonly property alias model: drawer
    readonly property bool still: Design.still
    // The composer has the keyboard focus.
    readonly property bool typing: field.field.activeFocus
    readonly property var borderSpring: Motion.spring(0.4, 1)

    implicitWidth: 420
    implicitHeight: 640

    SideChatDrawerModel {
        id: drawer
        side: root.side
        section: root.section
        calm: Appearance.reduceMotion || root.still
    }

    // ---- frame ----
    // The shadow (where the renderer draws effects): black at 0.45, 30 points soft, 16 down.
    RectangularGlowEffect {
        anchors.fill: parent
        anchors.topMargin: 16
        anchors.bottomMargin: -16
        visible: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
        glowRadius: 30
        spread: 0
        cornerRadius: 22 + glowRadius
        color: Theme.glassShadow
    }
    // The material, then the drawer's fill. Nothing blurs what lies behind here, so the material
    // is the glass's dark tint made opaque: the page must not show through the drawer's text.
    Rectangle {
        objectName: "drawerMaterial"
        anchors.fill: parent
        radius: 22
        color: Theme.alpha(Theme.glassMaterial, 1)
    }
    Rectangle {
        objectName: "drawerFill"
        anchors.fill: parent
        radius: 22
        color: Theme.glassFill
    }

    // ---- content ----
    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header
        RowLayout {
            objectName: "header"
            spacing: 10
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
            Layout.bottomMargin: 12

            PrismOrb {
                objectName: "orb"
                size: 26
                busy: drawer.running
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Text {
                    text: "Mivel"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Graphite.text
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "subtitle"
                    text: drawer.subtitle
                    font.pixelSize: 12
                    color: drawer.running ? Graphite.textSecondary : Graphite.textMuted
                    elide: Text.ElideRight
                    CutTip {}
                    Layout.fillWidth: true
                }
            }
            GlassKey {
                objectName: "newChatKey"
                visible: drawer.conversationKeysShown
                symbol: "square.and.pencil"
                help: qsTr("New chat")
                onClicked: drawer.newChat()
            }
            GlassKey {
                objectName: "openInChatsKey"
                visible: drawer.conversationKeysShown
                enabled: drawer.openInChatsEnabled
                symbol: "arrow.up.forward.app"
                help: qsTr("Open in Chats")
                onClicked: drawer.openInChats()
            }
            GlassKey {
                objectName: "closeKey"
                symbol: "xmark"
                help: qsTr("Close (Esc)")
                onClicked: drawer.close()
            }
        }

        // Middle: the conversation, or the empty state.
        Loader {
            id: middle
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: drawer.hasTurns ? thread : emptyState

            // A soft edge where the thread scrolls under the header.
            Rectangle {
                objectName: "scrollEdge"
                visible: drawer.hasTurns && middle.item !== null && !middle.item.atYBeginning
                width: parent.width
                height: 14
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.glassEdge }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
        }

        // Composer
        Rectangle {
            id: composer
            objectName: "composer"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            Layout.bottomMargin: 12
            implicitHeight: composerRow.implicitHeight + 12
            radius: 12
            color: Theme.glassLightAt(0.05)
            border.width: 1
            border.color: Theme.glassLightAt(root.typing ? 0.22 : 0.1)
            Behavior on border.color {
                enabled: !root.still
                ColorAnimation { duration: 150; easing.type: Easing.OutQuad }
            }

            RowLayout {
                id: composerRow
                x: 12
                y: 6
                width: parent.width - 12 - 6
                spacing: 6

                // The same request field as the panel's: Return asks, Shift+Return adds a line.
                // Its 13.5 is laid out at 14 and the whole field drawn scaled down, so its lines,
                // caret and selection stay where they are drawn.
                Item {
                    id: fieldBox
                    readonly property real drawnScale: 13.5 / 14
                    implicitHeight: field.implicitHeight * drawnScale
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBottom
                    Layout.preferredHeight: implicitHeight

                    ComposerField {
                        id: field
                        objectName: "composerField"
                        width: fieldBox.width / fieldBox.drawnScale
                        height: implicitHeight
                        scale: fieldBox.drawnScale
                        transformOrigin: Item.TopLeft
                        draft: drawer.chat ? drawer.chat.draft : ""
                        onEdited: (text) => { if (drawer.chat) drawer.chat.draft = text }
                        onSubmitted: drawer.submit()
                        takePaste: () => drawer.takePaste()
                        placeholderText: drawer.placeholder
                        accessibleName: drawer.placeholder
                        placeholderTextColor: Graphite.textFaint
                        textColor: Graphite.text
                        selectionColor: Theme.glassLightAt(0.25)
                        selectedTextColor: Graphite.text
                        fontSize: 14
                        // 7 drawn above and below.
                        verticalPadding: 7 / fieldBox.drawnScale
                        maxLines: 6
                    }
                }

                GlassKey {
                    objectName: "dictationKey"
                    visible: drawer.dictationShown
                    symbol: drawer.dictationSymbol
                    help: drawer.dictationHelp
                    Layout.alignment: Qt.AlignBottom
                    onClicked: drawer.dictate()
                }
                SendKey {
                    objectName: "sendKey"
                    running: drawer.running
                    ready: drawer.ready
                    Layout.alignment: Qt.AlignBottom
                    onClicked: drawer.sendKey()
                }
            }
        }
    }

    // The composer takes the focus when the drawer appears and whenever the side chat asks.
    Connections {
        target: root.side
        function onFocusChanged() { field.takeFocus() }
    }
    Component.onCompleted: field.takeFocus()

    // ---- border ----
    Item {
        id: border
        anchors.fill: parent
        enabled: false

        // The idle spectrum line, gone while the agent works.
        Shape {
            objectName: "idleBorder"
            anchors.fill: parent
            opacity: drawer.running ? 0 : 0.5
            Behavior on opacity {
                enabled: !root.still
                NumberAnimation { duration: root.borderSpring.duration; easing.type: root.borderSpring.easingType }
            }
            ShapePath {
                strokeWidth: -1
                strokeColor: "transparent"
                fillRule: ShapePath.OddEvenFill
                fillGradient: ConicalGradient {
                    centerX: root.width / 2
                    centerY: root.height / 2
                    angle: idle.angle
                    GradientStop { position: idle.stops[0].position; color: idle.stops[0].color }
                    GradientStop { position: idle.stops[1].position; color: idle.stops[1].color }
                    GradientStop { position: idle.stops[2].position; color: idle.stops[2].color }
                    GradientStop { position: idle.stops[3].position; color: idle.stops[3].color }
                    GradientStop { position: idle.stops[4].position; color: idle.stops[4].color }
                    GradientStop { position: idle.stops[5].position; color: idle.stops[5].color }
                }
                PathSvg { path: SideChatLook.innerBorderPath(root.width, root.height, 22, 1) }
            }
            QtObject {
                id: idle
                readonly property var gradient: SideChatLook.conic(210)
                readonly property real angle: gradient.angle
                readonly property var stops: gradient.stops
            }
        }
        // A highlight along the top edge, always.
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                strokeColor: "transparent"
                fillRule: ShapePath.OddEvenFill
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: 0; y2: root.height / 2
                    GradientStop { position: 0; color: Theme.glassLightAt(0.2) }
                    GradientStop { position: 1; color: "transparent" }
                }
                PathSvg { path: SideChatLook.innerBorderPath(root.width, root.height, 22, 1) }
            }
        }
        // While the agent works: the turning rim (a still line with reduced motion).
        Loader {
            id: rim
            objectName: "rimLoader"
            anchors.fill: parent
            active: drawer.running || opacity > 0
            opacity: drawer.running ? 1 : 0
            Behavior on opacity {
                enabled: !root.still
                NumberAnimation { duration: root.borderSpring.duration; easing.type: root.borderSpring.easingType }
            }
            sourceComponent: PrismRim {
                objectName: "rim"
                radius: 22
                still: drawer.stillRim
            }
        }
    }

    // ---- sheen: once per finished answer ----
    Item {
        anchors.fill: parent
        clip: true
        enabled: false
        Repeater {
            model: drawer.sweepShown ? [drawer.answers] : []
            AnswerSweep {
                objectName: "sweep"
                width: root.width
                height: root.height
            }
        }
    }

    // ---- the two middles ----
    Component {
        id: thread
        ListView {
            id: list
            objectName: "thread"
            clip: true
            spacing: 18
            topMargin: 10
            bottomMargin: 10
            boundsBehavior: Flickable.StopAtBounds
            model: drawer.chat ? drawer.chat.turns : null
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            delegate: SideTurn {
                x: 16
                width: list.width - 32
                context: drawer.answerContext
            }
            footer: Item {
                objectName: "end"
                width: list.width
                height: 1
            }

            property real lastEnd: 0
            function scrollToEnd(animated) {
                if (!animated || root.still) {
                    positionViewAtEnd()
                    return
                }
                const from = contentY
                positionViewAtEnd()
                const to = contentY
                contentY = from
                follow.to = to
                follow.restart()
            }
            NumberAnimation {
                id: follow
                target: list
                property: "contentY"
                duration: Motion.spring(0.5, 1).duration
                easing.type: Easing.OutCubic
            }

            Component.onCompleted: Qt.callLater(scrollToEnd, false)
            onCountChanged: Qt.callLater(scrollToEnd, true)
            Connections {
                target: drawer
                function onLastTurnItemsChanged() {
                    if (drawer.running)
                        Qt.callLater(list.scrollToEnd, false)
                }
            }
            // Streamed text grows the last item: stay with it while the answer comes in.
            onContentHeightChanged: {
                if (drawer.running && !follow.running && !moving)
                    positionViewAtEnd()
            }
        }
    }

    Component {
        id: emptyState
        Flickable {
            objectName: "emptyState"
            clip: true
            contentWidth: width
            contentHeight: empty.implicitHeight + 16
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: empty
                x: 16
                y: 8
                width: parent.width - 32
                spacing: 18

                ColumnLayout {
                    spacing: 5
                    Layout.fillWidth: true
                    Text {
                        textFormat: Text.PlainText
                        objectName: "emptyTitle"
                        text: drawer.emptyTitle
                        font.pixelSize: 21
                        font.weight: Font.DemiBold
                        font.letterSpacing: -0.3
                        color: Graphite.text
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                    }
                    SizedText {
                        text: qsTr("Mivel looks up your data when it answers.")
                        size: 13.5
                        color: Graphite.textTertiary
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                    }
                }

                ColumnLayout {
                    objectName: "suggestions"
                    spacing: 6
                    Layout.fillWidth: true
                    Repeater {
                        model: drawer.suggestions
                        SuggestionKey {
                            required property string modelData
                            objectName: "suggestion"
                            text: modelData
                            Layout.fillWidth: true
                            onClicked: drawer.suggest(modelData)
                        }
                    }
                }

                ColumnLayout {
                    objectName: "recent"
                    visible: root.side !== null && root.side.recent.length > 0
                    spacing: 2
                    Layout.fillWidth: true
                    SizedText {
                        text: qsTr("Recent")
                        size: 12.5
                        color: Graphite.textMuted
                        bottomPadding: 4
                    }
                    Repeater {
                        model: root.side ? root.side.recent : []
                        RecentRow {
                            required property var modelData
                            objectName: "recentRow"
                            title: modelData.title
                            when: modelData.when
                            Layout.fillWidth: true
                            onChosen: drawer.openRecent(modelData.id)
                        }
                    }
                }
            }
        }
    }
}
