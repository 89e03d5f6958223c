#include "trips/qml/tripviews.h"

#include "trips/qml/tripautopilotrowmodel.h"
#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelTripsPlugin)

namespace mivel {

void prepareTripViews(QQmlEngine &engine, const TripPreparation &services)
{
    prepareUiKit(engine);
    TripAutopilotRowModel::setServices(&services);
}

} // namespace mivel
