#include "trips/tripviews.h"

#include "dashboard/dashboardkit.h"
#include "trips/qml/tripautopilotrowmodel.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelTripsPlugin)

namespace mivel {

void prepareTripViews(QQmlEngine &engine, const TripPreparation *preparation)
{
    prepareDashboardKit(engine);
    if (preparation)
        TripAutopilotRowModel::setServices(preparation);
}

} // namespace mivel
