#include "dashboard/dashboardlink.h"

#include <QUrlQuery>

namespace mivel {

DashboardLinkTarget dashboardLinkTarget(const QUrl &url)
{
    DashboardLinkTarget target;
    const QUrlQuery query(url);
    std::optional<QString> page;
    std::optional<QString> focus;
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!page && (name == QLatin1String("section") || name == QLatin1String("page")))
            page = value;
        else if (!focus && name == QLatin1String("focus"))
            focus = value;
    }
    if (focus && focus->isEmpty())
        focus.reset();
    const std::optional<DashboardPageWord> word = page && !page->isEmpty() ? dashboardPageForWord(*page) : std::nullopt;
    if (word) {
        target.section = word->section;
        target.focus = word->focus ? word->focus : focus;
    } else {
        target.focus = focus;
        if (page && !page->isEmpty())
            target.unknownWord = page;
    }
    return target;
}

} // namespace mivel
