#include "shell/statusmenu.h"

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
    QList<MenuEntry> menu;
    menu << item("Open Mivel", MenuAction::OpenPanel);
    for (const QList<AreaMenuItem> &items : itemsByArea) {
        for (const AreaMenuItem &i : items) {
            if (i.group == AreaMenuItem::Group::Top)
                menu << fromArea(i);
        }
    }
    menu << separator();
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
