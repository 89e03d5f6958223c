import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard

// The ellipsis at the end of a work item's buttons, with its secondary choices: "Done" (promises
// and people), "Later today" (three hours), "Tomorrow" (09:00), always put it first or no
// longer, "Prepare with your AI" (a meeting with its event) and "Hand to an agent in…" a
// project's folder (not for an agent). Each entry acts at once, except the hand-off: starting
// an agent runs code, so it asks first through the page's confirmation (`asking`). `row` is the
// item's row of the page model.
IconButton {
    id: more

    property var work: null
    property var row: ({})
    signal asking(var plan)

    readonly property bool canHandOff: work !== null && row.kind !== "agent" && work.handOff.length > 0

    objectName: "workItemMenuButton"
    width: 28; height: 28
    symbol: "ellipsis"
    size: 13
    help: "More: done, later, always first, hand to an agent"
    // the tip would stand over the item's reason line while the menu is open
    quiet: menu.visible
    Accessible.name: "More for " + (row.title || "")
    Accessible.role: Accessible.ButtonMenu
    onClicked: menu.popup(more, 0, more.height + 4)

    // Titles and project names come from outside: plain text.
    component PlainItem: PlainMenuItem {
        height: visible ? implicitHeight : 0
    }

    DarkMenu {
        id: menu
        objectName: "workItemMenu"
        PlainItem {
            objectName: "menuDone"
            visible: more.row.canFinish === true
            text: "Done"
            onTriggered: more.work.done(more.row.id)
        }
        PlainItem { objectName: "menuLater"; text: "Later today"; onTriggered: more.work.later(more.row.id) }
        PlainItem { objectName: "menuTomorrow"; text: "Tomorrow"; onTriggered: more.work.snoozeTomorrow(more.row.id) }
        MenuSeparator {}
        PlainItem {
            objectName: "menuFirst"
            text: more.row.pinned ? "Stop putting this first" : "Always put this first"
            onTriggered: more.work.togglePin(more.row.id)
        }
        PlainItem {
            objectName: "menuPrepare"
            visible: more.row.canPrepare === true
            text: "Prepare with your AI"
            onTriggered: more.work.prepareItem(more.row.id)
        }
        // Only with a project to hand it to: the entry that opens it shows or not as the menu opens.
        DarkMenu {
            id: handOff
            objectName: "menuHandOff"
            title: "Hand to an agent in…"
            Instantiator {
                model: more.work ? more.work.handOff : []
                onObjectAdded: (index, object) => handOff.insertItem(index, object)
                onObjectRemoved: (index, object) => handOff.removeItem(object)
                delegate: PlainItem {
                    required property var modelData
                    objectName: "menuHandOffFolder"
                    text: modelData.name
                    onTriggered: more.asking(more.work.askHandOff(more.row.id, modelData.path))
                }
            }
        }
        onAboutToShow: {
            for (let i = 0; i < menu.count; ++i) {
                const entry = menu.itemAt(i)
                if (entry && entry.subMenu === handOff) {
                    entry.visible = more.canHandOff
                    entry.height = more.canHandOff ? entry.implicitHeight : 0
                }
            }
        }
    }
}
