#include "trips/tripprep.h"

#include "app/lifeswitches.h"
#include "app/settingsstore.h"

#include <QLocale>

namespace mivel {

bool TripPreparation::tripsOn() const
{
    return !settings || isLifeFeatureOn(*settings, LifeFeature::Trips);
}

bool TripPreparation::visaCheckOn() const
{
    return !settings || settings->storedBool(QLatin1String(lifekeys::kVisaCheck), true);
}

bool TripPreparation::weatherOn() const
{
    return settings && settings->storedBool(QLatin1String(lifekeys::kWeather), false);
}

QString TripPreparation::passportSetting() const
{
    return settings ? settings->stringValue(QLatin1String(lifekeys::kPassport)) : QString();
}

TripAutopilot::Home TripPreparation::home() const
{
    TripAutopilot::Home home;
    home.region = settings ? settings->stringValue(QLatin1String(lifekeys::kRegion)) : QString();
    if (home.region.isEmpty()) {
        const QLocale locale;
        if (locale.territory() != QLocale::AnyTerritory)
            home.region = QLocale::territoryToCode(locale.territory());
    }
    return home;
}

QList<TravelDocument> TripPreparation::documentList() const
{
    return documents ? documents() : QList<TravelDocument>{};
}

TripAutopilot::PackingSources TripPreparation::packingSources() const
{
    TripAutopilot::PackingSources sources;
    sources.store = packing;
    sources.weatherOn = [this] { return weatherOn(); };
    sources.home = [this] { return home(); };
    sources.fetch = fetch;
    QString host = settings ? settings->stringValue(QLatin1String(kForecastHostKey)) : QString();
    const QUrl hostUrl(host);
    if (hostUrl.scheme() != QLatin1String("https") || hostUrl.host().isEmpty())
        host = QString::fromLatin1(TripAutopilot::kForecastHost);
    sources.forecastHost = host;
    sources.failedFetches = failedForecasts;
    return sources;
}

VisaCheck::Known TripPreparation::known() const
{
    return VisaCheck::Known{passportSetting(), documentList(), visas ? &visas->answers : nullptr,
                            visas ? &visas->unsaved : nullptr};
}

std::optional<TripAutopilot::EntryNeed> TripPreparation::entryNeed(const Trip &trip, const QList<Trip> &all) const
{
    if (!visaCheckOn())
        return std::nullopt;
    const auto pair = VisaCheck::known(trip, all, known());
    if (!pair || (pair->second.need != VisaCheck::Need::Authorisation && pair->second.need != VisaCheck::Need::Visa))
        return std::nullopt;
    TripAutopilot::EntryNeed need;
    need.questionKey = pair->first.key();
    need.title = VisaCheck::headline(pair->second, pair->first);
    need.note = pair->second.note;
    need.passportName = VisaCheck::plainCountryName(pair->first.passport);
    need.countryName = VisaCheck::plainCountryName(pair->first.country);
    need.visa = pair->second.need == VisaCheck::Need::Visa;
    need.source = pair->second.officialSource();
    return need;
}

bool TripPreparation::openPage(const QUrl &url) const
{
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !open)
        return false;
    open(url);
    return true;
}

} // namespace mivel
