#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace mivel {

// A native pop-up menu at the pointer, from a plain list of items; a missing item is a
// separator line at that place (none are merged or trimmed).
class PopMenu
{
public:
    struct Item {
        QString title;    // shown verbatim ("&" is not a mnemonic)
        bool checked = false;
        bool enabled = true;
        std::function<void()> action;
    };
    using Items = QList<std::optional<Item>>;

    // The menu for the items: each enabled item runs its action once when chosen; a disabled
    // item can't be chosen. The menu owns every action.
    [[nodiscard]] static std::unique_ptr<QMenu> build(const Items &items);
    // Pops the menu up with its top-left corner at the pointer and returns when it has closed.
    // Needs a QApplication; without one it logs and does nothing.
    static void show(const Items &items);
};

} // namespace mivel
