#include "trips/tripviews.h"

#include "life/lifefeature.h"
#include "trips/stays.h"
#include "ui/uikit.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The views are a static QML plugin: importing it here registers it with every engine.
Q_IMPORT_QML_PLUGIN(MivelTripsPlugin)

namespace mivel {

void prepareTripViews(QQmlEngine &engine)
{
    prepareUiKit(engine); // the symbols, the glass and the theme
}

TripLookups tripLookups(const Stays &stays, SettingsStore &settings)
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
    lookups.airportMinutes = [store] { return LifeSettings(*store).airportMinutes(); };
    return lookups;
}

} // namespace mivel
