#pragma once

#include "app/area.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

namespace mivel {

// What a status-menu line does: the shell's own actions, or an area's item.
enum class MenuAction {
    None,
    OpenPanel,
    AskAccessibility,
    Quit,
    Area, // runs the entry's `run`
};

// One line of the status menu.
struct MenuEntry {
    QString title;
    MenuAction action = MenuAction::None;
    bool separator = false;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    QKeySequence shortcut;
    std::function<void()> run; // MenuAction::Area
};

// The status menu, top to bottom: "Open Mivel", the Top items placed before the memory's in
// their places' order ("Your Day", "Chats", "Dashboard", "Health", "Money & Documents", "Pair
// Phone…", "Talk by Voice", "Snap to Talk", the meeting notes, the update item), a separator,
// the memory's items and "Settings…" closed by a separator, each area's Own items as a group
// closed by a separator, the accessibility request while the accessibility layer is off, "Quit
// Mivel". `itemsByArea` holds each area's items in the root's order, which orders items of one
// place. Only what the areas answer is shown: an area that isn't built has no item.
[[nodiscard]] QList<MenuEntry> statusMenuEntries(const QList<QList<AreaMenuItem>> &itemsByArea,
                                                 bool accessibilityEnabled);

} // namespace mivel
