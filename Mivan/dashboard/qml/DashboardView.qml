import QtQuick
import QtQuick.Window
import Mivel.Ui
import Mivel.Dashboard
import Mivel.SideChat

// The dashboard's content: the aura behind everything, the section bar over the pager of the
// pages the areas brought, the side chat over them, the morning curtain over all, and the
// window's keys.
Item {
    id: root

    required property QtObject model
    required property QtObject host
    property QtObject side: null
    property bool active: true
    readonly property alias pager: pager
    readonly property bool reduceMotion: Appearance.reduceMotion
    // The update control the bar's button and Ctrl+R drive; null when the dashboard has none.
    readonly property QtObject update: host && host.update ? host.update : null
    readonly property var pageSections: {
        const names = []
        for (let i = 0; i < model.pages.length; ++i)
            names.push(model.pages[i].section)
        return names
    }
    // The caption menus of the pages made so far, by position ({index: menu}).
    property var pageMenus: ({})
    signal titleChanged(string title)

    function setPageMenu(index, menu) {
        const menus = Object.assign({}, root.pageMenus)
        if (menu)
            menus[index] = menu
        else
            delete menus[index]
        root.pageMenus = menus
    }

    // Text fields keep Ctrl+digits (and take Ctrl+arrows themselves).
    function typing() { return host.typingInField() }

    Aura {
        id: aura
        objectName: "dashboardAura"
        anchors.fill: parent
        pages: root.pageSections
        position: root.model.slide.position
        hour: clock.hour
        lively: root.model.lively && root.model.windowVisible
        active: root.active
        reduceMotion: root.reduceMotion
        flat: root.Design.flat
    }

    // The hour of the today palette, read once a minute.
    QtObject {
        id: clock
        property int hour: new Date().getHours()
    }
    Timer {
        interval: 60000
        repeat: true
        running: true
        onTriggered: clock.hour = new Date().getHours()
    }

    SectionBar {
        id: bar
        objectName: "sectionBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 52
        model: root.model
        update: root.update
        menu: root.pageMenus[shownIndex] || null
        statusLine: root.host && root.host.statusLine !== undefined ? root.host.statusLine : ""
    }

    Item {
        id: pages
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        ListView {
            id: pager
            objectName: "dashboardPager"
            // The side chat lies over the page, dimmed under its scrim: the page keeps its place
            // and its width whether the drawer is open or not.
            width: parent.width
            height: parent.height
            visible: root.model.count > 0
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            interactive: root.model.count > 1
            clip: true
            cacheBuffer: 0
            model: root.model.pages
            currentIndex: -1

            onContentXChanged: root.model.slide.position = (contentX - originX) / Math.max(width, 1)
            // The pages take the new width after this is told: the view is laid out with them
            // first, and the page shown is put back at the start.
            onWidthChanged: Qt.callLater(realign)
            onMovementEnded: root.model.settle(Math.round((contentX - originX) / Math.max(width, 1)))

            function realign() {
                forceLayout()
                scrollTo(false)
            }

            // Where the page at `index` starts: where it lies once made, else where the view
            // would lay it.
            function startOf(index) {
                const made = itemAtIndex(index)
                return made ? made.x : index * width + originX
            }

            function scrollTo(animated) {
                const target = startOf(Math.max(0, root.model.index))
                if (animated && !root.Design.still) {
                    // A jump of more than one page glides only the last one: the page asked for
                    // is in view from the first frame, and the pages between are never made.
                    const from = (contentX - originX) / Math.max(width, 1)
                    const to = Math.max(0, root.model.index)
                    if (Math.abs(to - from) > 1.5) {
                        glide.stop()
                        contentX = target - (to > from ? width : -width)
                    }
                    glide.to = target
                    glide.restart()
                } else {
                    glide.stop()
                    contentX = target
                }
            }

            NumberAnimation {
                id: glide
                target: pager
                property: "contentX"
                duration: 550
                easing.type: Easing.OutCubic
            }

            delegate: Item {
                id: slot
                required property var modelData
                required property int index
                readonly property bool built: index >= root.model.builtLow && index <= root.model.builtHigh
                readonly property bool onScreen: index === root.model.index && root.model.windowVisible
                readonly property real phase: (x - pager.contentX) / Math.max(pager.width, 1)
                readonly property real eased: 1 - Math.pow(1 - Math.min(Math.abs(phase), 1), 2.2)
                width: pager.width
                height: pager.height
                Design.pageOnScreen: onScreen
                scale: root.reduceMotion ? 1 : 1 - 0.085 * eased
                opacity: 1 - 0.5 * eased
                Accessible.role: Accessible.Pane
                Accessible.name: modelData.title

                Loader {
                    id: page
                    objectName: "dashboardPage_" + slot.modelData.section
                    anchors.fill: parent
                    active: slot.built
                    onActiveChanged: if (active) load()
                    Component.onCompleted: if (active) load()
                    function load() {
                        setSource(root.host.pageSource(slot.index), root.host.pageProperties(slot.index, page))
                    }
                    onLoaded: {
                        page.handFocus()
                        // A page with live drawings (the today page's orb) follows the liveliness.
                        if (item.lively !== undefined)
                            item.lively = Qt.binding(function() { return root.model.lively })
                    }
                    // A page that brings a caption menu offers it in the section bar while shown.
                    onItemChanged: root.setPageMenu(slot.index, item && item.captionMenu ? item.captionMenu : null)
                    function handFocus() {
                        if (!item || item.focusKey === undefined || root.host.focusKeys[slot.modelData.section] === undefined)
                            return
                        item.focusKey = root.host.takeFocusKey(slot.modelData.section)
                    }
                    Connections {
                        target: root.host
                        function onFocusKeysChanged() { page.handFocus() }
                    }
                }
            }
        }

        SideChatScrim {
            anchors.fill: parent
            side: root.side
            visible: root.side !== null
        }

        // A link to a page this build doesn't have says so over the page shown.
        Rectangle {
            objectName: "missingPage"
            visible: root.model.missing !== "" && root.model.count > 0
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 12
            z: 5
            radius: 12
            color: Theme.windowFill
            border.color: Theme.outline
            width: missingText.implicitWidth + 32
            height: missingText.implicitHeight + 16
            Accessible.role: Accessible.AlertMessage
            Accessible.name: root.model.missing
            Text {
                id: missingText
                anchors.centerIn: parent
                text: root.model.missing
                textFormat: Text.PlainText
                color: Theme.primary
                font.pixelSize: 13
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.model.clearMissing()
            }
        }

        EmptyCard {
            objectName: "dashboardEmpty"
            visible: root.model.count === 0
            anchors.centerIn: parent
            width: Math.min(560, parent.width - 64)
            symbol: "square.grid.2x2"
            title: qsTr("No pages yet")
            text: qsTr("Each part of Mivel that has a page for the dashboard shows it here. None of them is part of this build yet.")
        }
    }

    SideChatLayer {
        anchors.fill: parent
        anchors.topMargin: 52
        visible: root.side !== null && root.model.count > 0
        section: root.model.section.length > 0 ? root.model.section : "today"
        side: root.side
    }
    SideChatKeys {
        side: root.model.count > 0 ? root.side : null
    }

    // The band of light that crosses the dashboard the first time it opens on a day.
    MorningCurtain {
        objectName: "morningCurtain"
        anchors.fill: parent
    }

    Connections {
        target: root.model
        function onSectionChanged() {
            root.titleChanged(root.model.title)
            pager.scrollTo(root.model.jumpAnimated)
        }
        function onJumpChanged() { pager.scrollTo(root.model.jumpAnimated) }
        function onWindowVisibleChanged() { if (root.model.windowVisible) pager.scrollTo(false) }
    }
    Component.onCompleted: pager.scrollTo(false)

    // Ctrl+1 ... Ctrl+7 keep the sections' numbers; a number without a page does nothing.
    Repeater {
        model: 7
        delegate: Item {
            required property int index
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                        onActivated: if (!root.typing()) root.model.selectKey(index + 1)
            }
        }
    }
    Shortcut {
        sequence: "Ctrl+Left"
        onActivated: if (!root.typing()) root.model.step(-1)
    }
    Shortcut {
        sequence: "Ctrl+Right"
        onActivated: if (!root.typing()) root.model.step(1)
    }
    // The update control's own action; nothing while an update runs.
    Shortcut {
        sequence: "Ctrl+R"
        enabled: root.update !== null
        onActivated: root.update.updateNow()
    }
}
