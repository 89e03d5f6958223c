#include "insightviews/insightviews.h"

#include "dashboard/dashboardkit.h"
#include "health/qml/healthviews.h"
#include "signals/qml/signalsviews.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelInsightsPlugin)

namespace mivel::insights {

void prepareInsightViews(QQmlEngine &engine)
{
    prepareHealthKit(engine);
    prepareSignalViews(engine);
    prepareDashboardKit(engine);
}

} // namespace mivel::insights
