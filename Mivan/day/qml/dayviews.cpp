#include "day/qml/dayviews.h"

#include "brief/qml/briefviews.h"
#include "dashboard/dashboardkit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelDayPlugin)

namespace mivel::day {

void prepareTodayPage(QQmlEngine &engine)
{
    prepareDashboardKit(engine);
    prepareBriefViews(engine);
}

} // namespace mivel::day
