#include "overview/qml/overviewviews.h"

#include "dashboard/dashboardkit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelOverviewPlugin)

namespace mivel::overview {

void prepareOverviewViews(QQmlEngine &engine)
{
    prepareDashboardKit(engine);
}

} // namespace mivel::overview
