#include "home/homeviews.h"

#include "dashboard/dashboardkit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelHomePlugin)

namespace mivel {

void prepareHomeViews(QQmlEngine &engine)
{
    prepareDashboardKit(engine);
}

} // namespace mivel
