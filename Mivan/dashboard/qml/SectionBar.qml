import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard

// The strip at the top of the dashboard: the mark and name with the shown page's caption (the
// page's own menu when it brings one, as the life page's parts; else the mail reading's status
// line when there is one; else the section's subtitle), the tabs of the pages (with their badges
// and a pill that slides with the pager), the search button that opens the jump palette, the
// update control in its compact form and today's date. Below 1240 points the caption and the
// date go; below 1180 the search button keeps its symbol and key only.
Item {
    id: root

    required property QtObject model
    // The dashboard's update control; null: no update button.
    property QtObject update: null
    // The shown page's caption menu (`items` [{value, title}], `label`, `current`, `help`,
    // `choose(value)`); null: none.
    property QtObject menu: null
    // The mail reading's one-line status; empty: nothing to say.
    property string statusLine: ""
    readonly property QtObject slide: model.slide
    readonly property bool compact: width < 1240
    readonly property bool narrow: width < 1180
    readonly property alias searchButton: search
    // When the palette last closed: a press on the search button that closed it (a press outside
    // the palette) doesn't open it again.
    property double paletteClosed: 0
    readonly property real pad: Math.max((width - 1260) * 0.5, 0) + 32
    // The page the bright tab and the caption name: the slide position rounded, so they change as
    // a swipe passes half-way, before the model settles.
    readonly property int shownIndex: {
        const count = model.count
        if (count === 0)
            return -1
        const p = slide.position
        if (isNaN(p))
            return count - 1
        return Math.round(Math.min(Math.max(p, 0), count - 1))
    }
    readonly property var shownPage: shownIndex >= 0 ? model.pages[shownIndex] : null
    property int hovered: -1
    readonly property alias tabStrip: strip

    Row {
        id: leading
        anchors.left: parent.left
        anchors.leftMargin: Math.max(root.pad, 84)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        MivelMark {
            anchors.verticalCenter: parent.verticalCenter
            size: 26
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Mivel"
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.weight: Font.DemiBold
            font.letterSpacing: -0.2
            color: PageKit.ink
        }
        Row {
            visible: !root.compact && root.shownPage !== null
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 4
            spacing: 10
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 18
                color: PageKit.white(0.12)
            }
            // The page's own menu (the life page's parts).
            Item {
                id: pageMenu
                objectName: "captionMenu"
                visible: root.menu !== null
                anchors.verticalCenter: parent.verticalCenter
                width: menuLabel.implicitWidth
                height: 30
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: root.menu ? root.menu.label : ""
                Accessible.description: root.menu ? root.menu.help : ""
                Accessible.onPressAction: menuPopup.popup(pageMenu, 0, pageMenu.height)
                Row {
                    id: menuLabel
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Text {
                        objectName: "captionMenuLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.menu ? root.menu.label : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        color: menuArea.containsMouse ? PageKit.white(0.75) : PageKit.white(0.55)
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.down"
                        size: 9
                        color: PageKit.white(0.55)
                    }
                }
                MouseArea {
                    id: menuArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: menuPopup.popup(pageMenu, 0, pageMenu.height)
                }
                PlainToolTip {
                    visible: menuArea.containsMouse && !menuPopup.visible
                    delay: 700
                    text: root.menu ? root.menu.help : ""
                }
                // Dark as the page under it, whatever the desktop's light or dark.
                DarkMenu {
                    id: menuPopup
                    objectName: "captionMenuPopup"
                    Repeater {
                        model: root.menu ? root.menu.items : []
                        delegate: PlainMenuItem {
                            required property var modelData
                            objectName: "captionMenu_" + modelData.value
                            text: modelData.title
                            checkable: true
                            checked: root.menu !== null && root.menu.current === modelData.value
                            onTriggered: if (root.menu) root.menu.choose(modelData.value)
                        }
                    }
                }
            }
            // The mail reading's status, on the other pages.
            Text {
                objectName: "sectionStatus"
                visible: root.menu === null && root.statusLine !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 190)
                text: root.statusLine
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: PageKit.white(0.45)
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: root.statusLine
                HoverHandler { id: statusHover }
                PlainToolTip {
                    visible: statusHover.hovered
                    delay: 700
                    text: root.statusLine
                }
            }
            // Cut with "…" where the tabs begin (a tab's count badge widens them), whole in its
            // tooltip; left out when only a few letters would fit.
            Text {
                id: caption
                objectName: "sectionCaption"
                readonly property real room: strip.x - 12 - leading.x - parent.x - x
                visible: root.menu === null && root.statusLine === "" && room >= 60
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, room)
                text: root.shownPage ? root.shownPage.subtitle : ""
                textFormat: Text.PlainText
                font.pixelSize: 15
                color: PageKit.white(0.55)
                elide: Text.ElideRight
                maximumLineCount: 1
                HoverHandler { id: captionHover }
                PlainToolTip {
                    visible: captionHover.hovered && caption.truncated
                    delay: 700
                    text: caption.text
                }
            }
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: root.pad
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        // Opens and closes the jump palette (as Ctrl+K does).
        Item {
            id: search
            objectName: "searchButton"
            visible: root.model.count > 0
            anchors.verticalCenter: parent.verticalCenter
            width: root.narrow ? 74 : 190
            height: 34
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Search")
            Accessible.description: qsTr("Go to any part of the dashboard (Ctrl+K)")
            Accessible.onPressAction: root.model.jumpOpen = !root.model.jumpOpen

            Rectangle {
                anchors.fill: parent
                radius: 11
                color: searchArea.pressed ? PageKit.white(0.12) : searchArea.containsMouse ? PageKit.white(0.09) : PageKit.white(0.06)
                border.width: 1
                border.color: PageKit.white(0.07)
            }
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "magnifyingglass"
                    size: 12.5
                    color: PageKit.white(0.45)
                }
                Text {
                    objectName: "searchLabel"
                    visible: !root.narrow
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Search")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: PageKit.white(0.45)
                }
            }
            Rectangle {
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: keyHint.implicitWidth + 10
                height: keyHint.implicitHeight + 4
                radius: 5
                color: PageKit.white(0.07)
                Text {
                    id: keyHint
                    anchors.centerIn: parent
                    text: "Ctrl K"
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: PageKit.white(0.5)
                }
            }
            MouseArea {
                id: searchArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    if (!root.model.jumpOpen && Date.now() - root.paletteClosed < 300)
                        return
                    root.model.jumpOpen = !root.model.jumpOpen
                }
            }
            ToolTip.visible: searchArea.containsMouse && !root.model.jumpOpen
            ToolTip.delay: 700
            ToolTip.text: qsTr("Go to any part of the dashboard (Ctrl+K)")
            Connections {
                target: root.model
                function onJumpOpenChanged() { if (!root.model.jumpOpen) root.paletteClosed = Date.now() }
            }
        }
        UpdateControl {
            anchors.verticalCenter: parent.verticalCenter
            control: root.update
            compact: true
        }
        Text {
            objectName: "sectionDate"
            visible: !root.compact
            anchors.verticalCenter: parent.verticalCenter
            text: ChartKit.dayMonthLabel(today.date)
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: PageKit.white(0.75)
            QtObject {
                id: today
                property date date: new Date()
            }
            Timer {
                interval: 60000
                repeat: true
                running: parent.visible
                onTriggered: today.date = new Date()
            }
        }
    }

    // The tab strip, centred in the bar.
    Item {
        id: strip
        objectName: "sectionTabs"
        visible: root.model.count > 0
        anchors.centerIn: parent
        width: tabs.implicitWidth + 8
        height: tabs.implicitHeight + 8
        Accessible.role: Accessible.PageTabList
        Accessible.name: qsTr("Dashboard pages")

        readonly property var pillFrame: {
            const count = tabRepeater.count
            if (count === 0)
                return null
            const raw = root.slide.position
            const p = isNaN(raw) ? count - 1 : Math.min(Math.max(raw, 0), count - 1)
            const a = tabRepeater.itemAt(Math.floor(p))
            const b = tabRepeater.itemAt(Math.min(Math.ceil(p), count - 1))
            if (!a || !b || a.width <= 0 || b.width <= 0)
                return null
            // Read so that the pill follows the tabs' layout.
            void tabs.implicitWidth
            return PageKit.pill({ x: a.x, y: a.y, width: a.width, height: a.height },
                                { x: b.x, y: b.y, width: b.width, height: b.height }, p - Math.floor(p))
        }

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: PageKit.white(0.05)
            border.width: 1
            border.color: PageKit.white(0.07)
        }
        Rectangle {
            objectName: "sectionPill"
            visible: strip.pillFrame !== null
            x: 4 + (strip.pillFrame ? strip.pillFrame.x : 0)
            y: 4 + (strip.pillFrame ? strip.pillFrame.y : 0)
            width: strip.pillFrame ? strip.pillFrame.width : 0
            height: strip.pillFrame ? strip.pillFrame.height : 0
            radius: 10
            color: PageKit.white(0.12)
        }
        Row {
            id: tabs
            x: 4
            y: 4
            spacing: 2
            Repeater {
                id: tabRepeater
                model: root.model.pages
                delegate: Item {
                    id: tab
                    required property var modelData
                    required property int index
                    readonly property bool shown: index === root.shownIndex
                    readonly property var badge: root.model.badges[modelData.section]
                    objectName: "sectionTab_" + modelData.section
                    implicitWidth: label.implicitWidth + 26
                    implicitHeight: 30
                    width: implicitWidth
                    height: implicitHeight
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.title
                    Accessible.description: modelData.title + " — " + modelData.subtitle + " (Ctrl+" + modelData.key + ")"
                    Accessible.selected: shown
                    Accessible.onPressAction: root.model.selectIndex(index, true)

                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        visible: root.hovered === tab.index && !tab.shown
                        color: PageKit.white(0.05)
                    }
                    Row {
                        id: label
                        anchors.centerIn: parent
                        spacing: 6
                        SizedText {
                            objectName: "sectionTabLabel"
                            text: tab.modelData.title
                            size: 13.5
                            font.weight: tab.shown ? Font.Medium : Font.Normal
                            color: tab.shown ? PageKit.ink : PageKit.white(0.6)
                        }
                        Text {
                            objectName: "sectionBadge_" + tab.modelData.section
                            visible: tab.badge !== undefined
                            text: tab.badge !== undefined ? String(tab.badge.count) : ""
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: tab.badge !== undefined && tab.badge.alert ? PageKit.alert : PageKit.white(0.4)
                        }
                    }
                    MouseArea {
                        id: tabArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: root.hovered = tab.index
                        onExited: if (root.hovered === tab.index) root.hovered = -1
                        onClicked: root.model.selectIndex(tab.index, true)
                    }
                    // "Today — Your day (Ctrl+1)": the page, what it holds and its key.
                    PlainToolTip {
                        objectName: "sectionTabTip_" + tab.modelData.section
                        visible: tabArea.containsMouse
                        delay: 700
                        text: tab.Accessible.description
                    }
                }
            }
        }
    }
}
