#include "trips/tripviews.h"

#include "app/lifeswitches.h"
#include "brief/qml/briefviews.h"
#include "dashboard/dashboardkit.h"
#include "signals/qml/signalsviews.h"
#include "trips/qml/tripautopilotrowmodel.h"
#include "trips/qml/tripviewmodels.h"
#include "trips/stays.h"

#include <QJsonObject>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelTripsPlugin)

namespace mivel {

void prepareTripViews(QQmlEngine &engine, const TripViewServices &services)
{
    prepareDashboardKit(engine); // the page kit, the symbols, the glass and the theme
    prepareSignalViews(engine);  // the trips page's questions
    prepareBriefViews(engine);   // the trips page's promises
    if (services.preparation)
        TripAutopilotRowModel::setServices(services.preparation);
    provideTripLookups(engine, services.lookups);
}

TripLookups tripLookups(const Stays &stays, SettingsStore &settings, const TripAutopilot::PackingStore &packing)
{
    TripLookups lookups;
    const Stays *kept = &stays;
    lookups.stayName = [kept](const Trip &trip) -> std::optional<QString> {
        const std::optional<MailSense::Stay> stay = kept->stayFor(trip);
        if (!stay || !stay->name || stay->name->isEmpty())
            return std::nullopt;
        return *stay->name;
    };
    SettingsStore *store = &settings;
    lookups.airportMinutes = [store] { return lifeAirportMinutes(*store); };
    const TripAutopilot::PackingStore *lists = &packing;
    lookups.packing = [lists](const Trip &trip) -> QVariantMap {
        const std::optional<TripAutopilot::Packing> stored = lists->read(
            [&trip](const TripAutopilot::PackingLists &all) { return TripAutopilot::storedPacking(all, trip); });
        if (!stored)
            return {};
        return json::toValue(*stored).value_or(QJsonValue()).toObject().toVariantMap();
    };
    return lookups;
}

} // namespace mivel
