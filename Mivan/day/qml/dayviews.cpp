#include "day/qml/dayviews.h"

#include "brief/qml/briefviews.h"
#include "dashboard/dashboardkit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelDayPlugin)
// The orb's particle cloud is the first-run window's ParticleField.
Q_IMPORT_QML_PLUGIN(Mivel_OnboardingPlugin)

namespace mivel::day {

void prepareTodayPage(QQmlEngine &engine)
{
    prepareDashboardKit(engine);
    prepareBriefViews(engine);
}

} // namespace mivel::day
