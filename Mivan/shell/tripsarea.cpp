#include "shell/tripsarea.h"

#include "app/skeletondate.h"

#include "agent/tools/toolcatalogue.h"
#include "app/eventsource.h"
#include "app/settingsstore.h"
#include "mail/understanding/mailreadings.h"
#include "signals/signalmarks.h"
#include "trips/flightprices.h"
#include "trips/passes/boardingpassstore.h"
#include "trips/stays.h"
#include "trips/tripfindings.h"
#include "trips/tripsmail.h"
#include "trips/tripsignalmarks.h"
#include "trips/tripspage.h"
#include "trips/tripstore.h"
#include "trips/tripviews.h"
#include "trips/tripforecast.h"
#include "trips/tripprep.h"
#include "trips/visacheck.h"
#include "trips/visalookup.h"
#include "trips/tripsettings.h"

#include "agent/engines/runhandle.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QThreadPool>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QQmlEngine>

namespace mivel {
namespace {

// A booking read from a file: its legs go into the files' trip store ("file-trips.json"), under
// the source "Mail · <the file's name>" for a mail's attachment, else "Downloads · <name>". The
// outcome is the reading's summary with the number of each leg that has one.
class TripFileRoute final : public FileRoute
{
public:
    explicit TripFileRoute(TripsFromMail into)
        : m_into(std::move(into))
    {
    }

    QCoro::Task<std::optional<FileRouteOutcome>> route(FileReading reading) override
    {
        const QString source = (reading.fromMail ? QStringLiteral("Mail") : QStringLiteral("Downloads"))
                               + QStringLiteral(" · ") + QFileInfo(reading.file).fileName();
        QString unsaved;
        if (!addFromMail(reading.reading, reading.mail, reading.readAt, m_into, source, &unsaved))
            co_return std::nullopt;
        if (!unsaved.isEmpty())
            co_return FileRouteOutcome{FileOutcome::Unsaved{QStringLiteral("Couldn't save your trips: ") + unsaved}};
        QList<MailSense::Leg> legs;
        if (reading.reading.legs)
            legs = *reading.reading.legs;
        else if (reading.reading.trip)
            legs << *reading.reading.trip;
        QStringList parts{reading.reading.summary};
        for (const MailSense::Leg &leg : std::as_const(legs))
            if (leg.number && !leg.number->isEmpty())
                parts << *leg.number;
        std::optional<FileRouteOutcome> outcome = FileRouteOutcome{FileOutcome::Trip{parts.join(QStringLiteral(" · "))}};
        co_return outcome;
    }

private:
    TripsFromMail m_into;
};

const QUrl kTripsPage(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripsPage.qml"));
const QUrl kSettingsSections(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripsSettingsSections.qml"));
// How far ahead the page looks.
constexpr int kPageDays = 60;

} // namespace

TripsArea::TripsArea(SettingsStore &settings, const QString &folder, bool testRun, SignalMarks *marks)
    : m_settings(settings)
    , m_marks(marks)
    , m_mail(std::make_unique<TripStore>(QDir(folder).filePath(QStringLiteral("mail-trips.json"))))
    , m_files(std::make_unique<TripStore>(QDir(folder).filePath(QStringLiteral("file-trips.json"))))
    , m_stays(std::make_unique<Stays>(QDir(folder).filePath(QStringLiteral("stays.json"))))
    , m_passes(std::make_shared<BoardingPassStore>(folder))
    , m_passNotices(std::make_shared<BoardingNoticeQueue>())
    , m_work(std::make_shared<QThreadPool>())
{
    TripGathering::Sources sources;
    // Read on the gathering's worker thread: the calendar and the reading store answer any thread.
    sources.calendar = [this](const QDateTime &now, int days) {
        if (!m_calendar || !m_readings)
            return QList<Trip>{};
        return calendarTrips(*m_calendar, *m_readings, now, days);
    };
    sources.mail = m_mail.get();
    // Trips read from documents (downloads, dropped files) through the file intake.
    sources.files = m_files.get();
    sources.testRun = testRun;
    // A boarding pass's seat shows on the trip of its flight (the store answers any thread).
    sources.passSeats = [passes = m_passes.get()] {
        QList<PassSeat> seats;
        for (const BoardingPass &pass : passes->passes()) {
            const std::optional<QDate> day = pass.flightDay();
            if (pass.seat && day)
                seats << PassSeat{Trip::numberKey(QString(pass.flight).remove(u' ')), *day, *pass.seat};
        }
        return seats;
    };
    if (marks)
        sources.marks = std::make_shared<SignalTripMarks>(*marks);
    m_gathering = std::make_unique<TripGathering>(std::move(sources));
    m_source = std::make_shared<GatheredTrips>(*m_gathering, [this] { return m_readingAllowed && m_readingAllowed(); });

    m_network = std::make_unique<QNetworkAccessManager>();
    QString packingNote;
    m_packing = TripAutopilot::openPackingStore(folder, packingNote);
    m_prep = std::make_unique<TripPreparation>();
    m_prep->packingNote = packingNote;
    m_prep->settings = &m_settings;
    m_prep->upcoming = [gathering = m_gathering.get()](QDateTime now) { return gathering->upcoming(now, 60, false); };
    m_prep->packing = m_packing.get();
    m_prep->visas = std::make_shared<VisaCheck::Stores>(folder);
    m_prep->fetch = networkForecastFetch(m_network.get());
    m_prep->open = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    m_tripSettings = std::make_unique<TripSettings>(settings);
}

TripsArea::~TripsArea() = default;

void TripsArea::useDocuments(TravelDocuments documents)
{
    m_prep->documents = std::move(documents);
}

void TripsArea::shutDown()
{
    if (m_entryStop)
        m_entryStop->cancel();
    m_work->waitForDone();
    m_gathering->waitForWork();
}

QList<AreaRefresh> TripsArea::refreshes()
{
    AreaRefresh prepare;
    prepare.name = QStringLiteral("trip reminders");
    prepare.step = 19;
    prepare.every = std::chrono::minutes(15);
    // a gathering (a cached one mostly) and the notices
    prepare.timeOut = std::chrono::minutes(2);
    prepare.run = [this](QDateTime now) { return postReminders(now); };
    AreaRefresh entry;
    entry.name = QStringLiteral("entry rules");
    entry.step = 20;
    entry.every = std::chrono::minutes(15);
    // Three lookups of two minutes at most a passport; the pass stops itself a minute before.
    entry.timeOut = std::chrono::minutes(10);
    entry.run = [this](QDateTime now) { return refreshEntryRules(now, std::chrono::minutes(9)); };
    return {prepare, entry};
}

QCoro::Task<void> TripsArea::refreshEntryRules(QDateTime now, std::chrono::milliseconds deadline)
{
    if (m_refreshingEntry)
        co_return;
    TripPreparation *prep = m_prep.get();
    if (!prep->tripsOn() || !prep->visaCheckOn())
        co_return;
    m_refreshingEntry = true;
    const std::shared_ptr<RunHandle> stop = RunHandle::make();
    m_entryStop = stop;
    QTimer::singleShot(deadline, [weak = std::weak_ptr<RunHandle>(stop)] {
        if (const auto s = weak.lock())
            s->cancel();
    });
    const QList<Trip> trips = co_await m_gathering->upcoming(now, 60, false);
    const VisaCheck::Ask ask = VisaCheck::defaultAsk(stop);
    for (const QString &passport : VisaCheck::passports(prep->passportSetting(), prep->documentList())) {
        if (stop->isCancelled())
            break;
        (void)co_await VisaCheck::refresh(trips, passport, now, ask, 3, prep->visas);
    }
    if (m_entryStop == stop)
        m_entryStop.reset();
    m_refreshingEntry = false;
}

QCoro::Task<void> TripsArea::postReminders(QDateTime now)
{
    if (m_preparing)
        co_return;
    m_preparing = true;
    TripPreparation *prep = m_prep.get();
    const bool tripsOn = prep->tripsOn();
    QList<Trip> trips;
    if (tripsOn)
        trips = co_await m_gathering->upcoming(now, 60, false);
    TripAutopilot::ReminderSources sources;
    sources.tripsOn = tripsOn;
    sources.documents = prep->documentList();
    sources.entry = [prep](const Trip &trip, const QList<Trip> &all) { return prep->entryNeed(trip, all); };
    // a trip the user asked to be reminded of is told once, by the notifier at check-in's minute
    const QStringList reminded = remindedTrips(m_settings);
    sources.reminded = [reminded](const QString &tripId) { return reminded.contains(tripId); };
    // What was told or queued under a trip's id of the departure's UTC day is the trip's now:
    // moved before the reminders, so none is told a second time under the new id.
    if (m_idMoves)
        for (const Trip &trip : std::as_const(trips))
            if (const std::optional<QString> former = trip.formerId())
                m_idMoves(*former, trip.id(), false);
    if (m_reminders)
        for (const TripAutopilot::Reminder &reminder : TripAutopilot::dueReminders(trips, now, sources))
            m_reminders(reminder, now);
    m_preparing = false;
}

void TripsArea::tripMoved(const QString &from, const Trip &to)
{
    const QString id = to.id();
    if (from == id)
        return;
    if (m_idMoves)
        m_idMoves(from, id, true);
    // The user's own check-in reminder follows the flight to its new check-in time.
    if (!remindedTrips(m_settings).contains(from))
        return;
    if (m_checkInCancel)
        m_checkInCancel(QStringLiteral("checkin|") + from);
    if (m_checkInSchedule)
        if (const std::optional<QDateTime> opens = TripAutopilot::checkInOpens(to); opens && *opens > QDateTime::currentDateTimeUtc())
            scheduleCheckInReminder(m_settings, to, *opens, m_checkInSchedule);
}

void TripsArea::addTools(ToolCatalogue &catalogue)
{
    // the sites' hosts as set when the chat's tools are made
    catalogue.addTools([settings = &m_settings] {
        return QList<ToolPtr>{std::make_shared<FlightPrices>(FlightPrices::hostsIn(*settings))};
    });
}

QList<AreaSettingsTab> TripsArea::settingsTabs() const
{
    AreaSettingsTab tab{QStringLiteral("life"), QStringLiteral("Life"), kSettingsSections, {}, {}};
    QPointer<QObject> life = m_lifeSettings;
    TripSettings *trips = m_tripSettings.get();
    tab.properties = [life, trips](QObject *) -> QVariantMap {
        if (life)
            QQmlEngine::setObjectOwnership(life, QQmlEngine::CppOwnership);
        QQmlEngine::setObjectOwnership(trips, QQmlEngine::CppOwnership);
        return {{QStringLiteral("life"), QVariant::fromValue<QObject *>(life)},
                {QStringLiteral("trips"), QVariant::fromValue<QObject *>(trips)}};
    };
    tab.prepareEngine = [services = viewServices()](QQmlEngine &engine) { prepareTripViews(engine, services); };
    return {tab};
}

TripViewServices TripsArea::viewServices() const
{
    return {m_prep.get(), tripLookups(*m_stays, m_settings, *m_packing)};
}

QList<AreaCardKind> TripsArea::cardKinds() const
{
    const auto prepare = [services = viewServices()](QQmlEngine &engine) { prepareTripViews(engine, services); };
    return {{QStringLiteral("trip"), QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripThreadCard.qml")), prepare, {}}};
}

void TripsArea::useMailReadings(MailReadings &mail)
{
    TripsFromMail into;
    into.trips = m_mail.get();
    into.stays = m_stays.get();
    TripGathering *gathering = m_gathering.get();
    into.emptyCache = [gathering] { gathering->emptyCache(); };
    // told on the reading's thread; the notices live on the main thread
    const auto moved = [this, alive = std::weak_ptr<bool>(m_alive)](const QString &from, const Trip &to) {
        QTimer::singleShot(0, qApp, [this, alive, from, to] {
            if (alive.lock())
                tripMoved(from, to);
        });
    };
    into.moved = moved;
    // A reading that changed the trips shows on the open trips page at once, without an Update.
    mail.registerHandler(ReadingFeature::Trips,
                         std::make_shared<TripsMailHandler>(std::move(into), [this, alive = std::weak_ptr<bool>(m_alive)] {
                             if (alive.lock())
                                 reloadPages();
                         }));
    TripsFromMail fromFiles;
    fromFiles.trips = m_files.get();
    fromFiles.moved = moved;
    fromFiles.emptyCache = [this, gathering, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.lock())
            return;
        gathering->emptyCache();
        reloadPages();
    };
    mail.setFileRoute(FileRouteKind::Booking, std::make_shared<TripFileRoute>(std::move(fromFiles)));
    // The queue is handed over once the proactive area exists, after the mail readings.
    // The handler lives with the mail readings: it shares the store and the worker pool, and
    // reaches the notices only while the area is there.
    auto passes = std::make_shared<BoardingPassMailHandler>(
        m_passes,
        [notices = std::weak_ptr<BoardingNoticeQueue>(m_passNotices)](const BoardingNotice &n, const QDateTime &now) {
            const auto queue = notices.lock();
            return queue && *queue && (*queue)(n, now);
        },
        scanBarcodes, m_work);
    passes->setPhonePaired([paired = std::weak_ptr<PhonePaired>(m_phonePaired)] {
        const auto check = paired.lock();
        return check && *check && (*check)();
    });
    mail.registerHandler(ReadingFeature::BoardingPasses, std::move(passes));
    MailReadings *readings = &mail;
    m_readingAllowed = [readings] { return readings->readingAllowed(); };
}

QList<AreaDashboardPage> TripsArea::dashboardPages() const
{
    auto *self = const_cast<TripsArea *>(this);
    AreaDashboardPage page;
    page.section = QStringLiteral("trips");
    page.page = kTripsPage;
    page.properties = [self](QObject *owner) -> QVariantMap {
        TripsPage::Services services;
        TripGathering *gathering = self->m_gathering.get();
        SignalMarks *marks = self->m_marks;
        // The trips of one confidence, recorded as shown (the confidence bar counts what was shown).
        const auto shownOf = [gathering, marks](Confidence confidence) {
            return [gathering, marks, confidence](QDateTime now) -> QCoro::Task<QList<Trip>> {
                // The frame keeps its own copies: the lambda may be gone when the gathering answers.
                TripGathering *from = gathering;
                SignalMarks *shownTo = marks;
                const Confidence wanted = confidence;
                const QList<Trip> all = co_await from->upcoming(now, kPageDays, false);
                QList<Trip> picked;
                QStringList ids;
                for (const Trip &trip : all)
                    if (trip.confidence == wanted) {
                        picked << trip;
                        ids << trip.id();
                    }
                if (shownTo)
                    shownTo->markShown(SignalKind::Trip, ids, now);
                co_return picked;
            };
        };
        services.trips = shownOf(Confidence::High);
        if (marks) {
            services.unsure = shownOf(Confidence::Medium);
            services.otherUnsure = self->m_otherUnsure;
            services.marks = marks;
            // An answer changes what the gathering shows: gathered afresh on the next load.
            services.answered = [self] {
                self->m_gathering->emptyCache();
                for (const QPointer<TripsPage> &model : std::as_const(self->m_pages))
                    if (model)
                        model->reload();
            };
        }
        Stays *stays = self->m_stays.get();
        services.stayName = [stays](const Trip &trip) -> std::optional<QString> {
            const std::optional<MailSense::Stay> stay = stays->stayFor(trip);
            return stay ? stay->name : std::nullopt;
        };
        services.open = [](const QUrl &link) { QDesktopServices::openUrl(link); };
        services.mailReading = [self] { return self->m_readingAllowed && self->m_readingAllowed(); };
        // the minutes the card and the journey read
        services.airportMinutes = self->viewServices().lookups.airportMinutes;
        // the passes' passport check, packing lists and entry warnings
        services.preparation = self->m_prep.get();
        services.mapsHost = mapsHost(self->m_settings);
        services.leaveTime = self->m_leaveTime;
        services.keptDrive = self->m_keptDrive;
        if (self->m_checkInSchedule) {
            SettingsStore *settings = &self->m_settings;
            services.remind = [settings, schedule = self->m_checkInSchedule](const Trip &trip, const QDateTime &at) {
                scheduleCheckInReminder(*settings, trip, at, schedule);
            };
            services.reminded = [settings](const QString &tripId) { return remindedTrips(*settings).contains(tripId); };
        }
        auto *model = new TripsPage(std::move(services), owner);
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        self->m_pages.removeAll(QPointer<TripsPage>());
        self->m_pages.append(model);
        model->reload();
        QVariantMap properties{{QStringLiteral("trips"), QVariant::fromValue<QObject *>(model)}};
        if (self->m_promises.promises) {
            auto *promises = new brief::PromiseListModel(brief::PromiseArea::Trip, self->m_promises, model);
            QQmlEngine::setObjectOwnership(promises, QQmlEngine::CppOwnership);
            QPointer<TripsPage> page(model);
            const auto count = [page, promises] {
                if (page)
                    page->setPromiseCount(promises->count());
            };
            QObject::connect(promises, &brief::PromiseListModel::rowsChanged, model, count);
            count();
            properties.insert(QStringLiteral("promises"), QVariant::fromValue<QObject *>(promises));
        }
        return properties;
    };
    page.prepareEngine = [services = viewServices()](QQmlEngine &engine) { prepareTripViews(engine, services); };
    // The travel-entry warnings of the pass's trips (the dashboard draws it as an alert).
    page.badge = [self] {
        const TripPreparation *prep = self->m_prep.get();
        if (!self->m_passTrips || !prep || !prep->visas || !prep->tripsOn())
            return 0;
        return int(VisaCheck::entryFlags(self->m_passTrips(), QDateTime::currentDateTime(), prep->known(),
                                         prep->visas->handled, prep->visaCheckOn())
                       .size());
    };
    page.reload = [self] {
        for (const QPointer<TripsPage> &model : std::as_const(self->m_pages))
            if (model)
                model->reload();
    };
    return {page};
}

void TripsArea::reloadPages()
{
    // posted to the main thread, where the pages live; a page gone meanwhile is skipped
    QList<QPointer<TripsPage>> pages = m_pages;
    QTimer::singleShot(0, qApp, [pages] {
        for (const QPointer<TripsPage> &model : pages)
            if (model)
                model->reload();
    });
}

void TripsArea::useCalendarBookings(std::shared_ptr<const EventSource> calendar, ReadingStore &store)
{
    m_calendar = std::move(calendar);
    m_readings = &store;
}

void TripsArea::useUsualSleep(std::function<JetLag::UsualSleep()> usual)
{
    m_prep->usualSleep = std::move(usual);
}

} // namespace mivel
