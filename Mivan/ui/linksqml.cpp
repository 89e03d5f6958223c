#include "ui/linksqml.h"

#include "app/log.h"
#include "ui/linkopener.h"
#include "ui/uiservices.h"

namespace mivel {

bool LinksQml::open(const QString &text) const
{
    const auto opened = UiServices::instance().links().open(text);
    if (!opened)
        logLine(opened.error());
    return opened.has_value();
}

} // namespace mivel
