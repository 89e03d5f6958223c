#include "shell/tripsarea.h"

#include "agent/tools/toolcatalogue.h"
#include "app/eventsource.h"
#include "app/settingsstore.h"
#include "mail/understanding/mailreadings.h"
#include "trips/flightprices.h"
#include "trips/passes/boardingpassstore.h"
#include "trips/stays.h"
#include "trips/tripfindings.h"
#include "trips/tripsmail.h"
#include "trips/tripstore.h"
#include "trips/tripviews.h"

#include <QDir>

namespace mivel {

TripsArea::TripsArea(SettingsStore &settings, const QString &folder, bool testRun)
    : m_settings(settings)
    , m_mail(std::make_unique<TripStore>(QDir(folder).filePath(QStringLiteral("mail-trips.json"))))
    , m_stays(std::make_unique<Stays>(QDir(folder).filePath(QStringLiteral("stays.json"))))
    , m_passes(std::make_unique<BoardingPassStore>(folder))
{
    TripGathering::Sources sources;
    // Read on the gathering's worker thread: the calendar and the reading store answer any thread.
    sources.calendar = [this](const QDateTime &now, int days) {
        if (!m_calendar || !m_readings)
            return QList<Trip>{};
        return calendarTrips(*m_calendar, *m_readings, now, days);
    };
    sources.mail = m_mail.get();
    // Trips read from documents: the file intake doesn't make any yet.
    sources.files = nullptr;
    sources.testRun = testRun;
    m_gathering = std::make_unique<TripGathering>(std::move(sources));
    m_source = std::make_shared<GatheredTrips>(*m_gathering, [this] { return m_readingAllowed && m_readingAllowed(); });
}

TripsArea::~TripsArea() = default;

void TripsArea::addTools(ToolCatalogue &catalogue)
{
    const FlightPrices::Hosts hosts = FlightPrices::hostsIn(m_settings);
    catalogue.addTools([hosts] { return QList<ToolPtr>{std::make_shared<FlightPrices>(hosts)}; });
}

QList<AreaCardKind> TripsArea::cardKinds() const
{
    const Stays *stays = m_stays.get();
    SettingsStore *settings = &m_settings;
    const auto prepare = [stays, settings](QQmlEngine &engine) {
        prepareTripViews(engine);
        provideTripLookups(engine, tripLookups(*stays, *settings));
    };
    return {{QStringLiteral("trip"), QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripCard.qml")), prepare, {}}};
}

void TripsArea::useMailReadings(MailReadings &mail)
{
    TripsFromMail into;
    into.trips = m_mail.get();
    into.stays = m_stays.get();
    TripGathering *gathering = m_gathering.get();
    into.emptyCache = [gathering] { gathering->emptyCache(); };
    mail.registerHandler(ReadingFeature::Trips, std::make_shared<TripsMailHandler>(std::move(into)));
    // The queue is handed over once the proactive area exists, after the mail readings.
    mail.registerHandler(ReadingFeature::BoardingPasses,
                         std::make_shared<BoardingPassMailHandler>(*m_passes, [this](const BoardingNotice &n, const QDateTime &now) {
                             return m_passNotices && m_passNotices(n, now);
                         }));
    MailReadings *readings = &mail;
    m_readingAllowed = [readings] { return readings->readingAllowed(); };
}

void TripsArea::useCalendarBookings(std::shared_ptr<const EventSource> calendar, ReadingStore &store)
{
    m_calendar = std::move(calendar);
    m_readings = &store;
}

} // namespace mivel
