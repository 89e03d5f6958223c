#include "ui/popmenuqml.h"

#include "ui/popmenu.h"

namespace mivel {

void PopMenuQml::show(const QJSValue &items) const
{
    PopMenu::Items list;
    const int length = items.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < length; ++i) {
        const QJSValue item = items.property(quint32(i));
        if (item.isNull() || item.isUndefined()) {
            list.append(std::nullopt);
            continue;
        }
        PopMenu::Item entry;
        entry.title = item.property(QStringLiteral("title")).toString();
        entry.checked = item.property(QStringLiteral("checked")).toBool();
        const QJSValue enabled = item.property(QStringLiteral("enabled"));
        entry.enabled = enabled.isUndefined() || enabled.toBool();
        const QJSValue action = item.property(QStringLiteral("action"));
        if (action.isCallable())
            entry.action = [action]() mutable { action.call(); };
        list.append(entry);
    }
    PopMenu::show(list);
}

} // namespace mivel
