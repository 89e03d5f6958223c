#include "shell/statusmenu.h"

#include <algorithm>

namespace mivel {
namespace {

MenuEntry item(const char *title, MenuAction action)
{
    MenuEntry e;
    e.title = QString::fromUtf8(title);
    e.action = action;
    return e;
}

MenuEntry fromArea(const AreaMenuItem &area)
{
    MenuEntry e;
    e.title = area.title;
    e.action = area.run ? MenuAction::Area : MenuAction::None;
    e.run = area.run;
    e.enabled = bool(area.run);
    e.checkable = area.checkable;
    e.checked = area.checked;
    e.shortcut = area.shortcut;
    return e;
}

MenuEntry separator()
{
    MenuEntry e;
    e.separator = true;
    return e;
}

} // namespace

QList<MenuEntry> statusMenuEntries(const QList<QList<AreaMenuItem>> &itemsByArea, bool accessibilityEnabled)
{
    using Place = AreaMenuItem::Place;
    // The Top items by place; within a place, in the areas' order.
    QList<AreaMenuItem> placed;
    for (const QList<AreaMenuItem> &items : itemsByArea)
        for (const AreaMenuItem &i : items)
            if (i.group == AreaMenuItem::Group::Top)
                placed << i;
    std::stable_sort(placed.begin(), placed.end(),
                     [](const AreaMenuItem &a, const AreaMenuItem &b) { return a.place < b.place; });

    QList<MenuEntry> menu;
    menu << item("Open Mivel", MenuAction::OpenPanel);
    for (const AreaMenuItem &i : placed)
        if (i.place < Place::Memory)
            menu << fromArea(i);
    menu << separator();
    // The memory's block, with "Settings…", only while the memory answers: without its database
    // there is neither the block nor its separator.
    const bool memory = std::any_of(placed.cbegin(), placed.cend(),
                                    [](const AreaMenuItem &i) { return i.place == Place::Memory; });
    if (memory) {
        for (const AreaMenuItem &i : placed)
            if (i.place >= Place::Memory)
                menu << fromArea(i);
        menu << separator();
    }
    for (const QList<AreaMenuItem> &items : itemsByArea) {
        bool any = false;
        for (const AreaMenuItem &i : items) {
            if (i.group == AreaMenuItem::Group::Own) {
                menu << fromArea(i);
                any = true;
            }
        }
        if (any)
            menu << separator();
    }
    if (!accessibilityEnabled)
        menu << item("Let Mivel see windows (Accessibility)…", MenuAction::AskAccessibility);
    MenuEntry quit = item("Quit Mivel", MenuAction::Quit);
    quit.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Q);
    menu << quit;
    return menu;
}

} // namespace mivel
