#include "ui/popmenu.h"

#include "app/log.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>

namespace mivel {

std::unique_ptr<QMenu> PopMenu::build(const Items &items)
{
    auto menu = std::make_unique<QMenu>();
    for (const std::optional<Item> &item : items) {
        if (!item) {
            menu->addSeparator();
            continue;
        }
        QString title = item->title;
        title.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction *action = menu->addAction(title);
        action->setCheckable(item->checked);
        action->setChecked(item->checked);
        action->setEnabled(item->enabled);
        if (item->action) {
            // The action belongs to the menu item: it lives and dies with it.
            QObject::connect(action, &QAction::triggered, action, [run = item->action] { run(); });
        }
    }
    return menu;
}

void PopMenu::show(const Items &items)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        logLine(QStringLiteral("A pop-up menu needs the desktop application; none was shown."));
        return;
    }
    const std::unique_ptr<QMenu> menu = build(items);
    menu->exec(QCursor::pos());
}

} // namespace mivel
