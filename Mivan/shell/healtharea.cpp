#include "shell/healtharea.h"

#include "agent/tools/quietcontext.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/environment.h"
#include "app/log.h"
#include "app/undoservices.h"
#include "food/foodtools.h"
#include "food/mealcard.h"
#include "food/mealstore.h"
#include "food/mealvision.h"
#include "food/qml/foodsettings.h"
#include "food/qml/foodviews.h"
#include "food/qml/mealcardmodel.h"
#include "healthcoach/activitytools.h"
#include "healthcoach/insightengines.h"
#include "healthstore/followups.h"
#include "healthstore/followupsmail.h"
#include "healthstore/healthinsights.h"
#include "healthstore/healthnudges.h"
#include "healthstore/healthstore.h"
#include "healthui/bodyhabitsmodel.h"
#include "healthui/followupscard.h"
#include "healthui/healthdrops.h"
#include "healthui/healthlink.h"
#include "healthui/healthmodel.h"
#include "healthui/healthnudgesettings.h"
#include "healthui/healthsettings.h"
#include "healthui/healthuiviews.h"
#include "healthui/trainingsectionplan.h"
#include "healthimport/healthexport.h"
#include "healthimport/healthimporttools.h"
#include "healthtools/healthtools.h"
#include "mail/understanding/mailreadings.h"
#include "platform/filepicker.h"
#include "platform/tesseracttextrecognizer.h"
#include "routines/routinerunner.h"
#include "signin/healthsynclog.h"
#include "signin/wearableauth.h"
#include "signin/wearablesignins.h"
#include "wearables/fitbitauth.h"
#include "wearables/wearablesyncs.h"
#include "wearables/whoopauth.h"

#include <QCoro/QCoroFuture>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QObject>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel {

namespace {

constexpr auto kStoreFile = "health.json";
const QUrl kSettingsPage(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthSettingsPage.qml"));
const QUrl kHealthPage(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml"));

// Blood-test reports and the phone's health export (healthimport/): their four tools and the lab
// reports' file route, which reads a report on this computer before the AI sees it. Reading and
// saving run on workers that the area's shut-down stops and waits for.
class HealthImportPiece final : public HealthPiece
{
public:
    explicit HealthImportPiece(HealthArea &area)
        : m_area(area)
        , m_work(area.importWork())
    {
    }

    void addTools(ToolCatalogue &catalogue) override
    {
        const health::HealthImportEnv made = env();
        catalogue.addTools([made] { return health::healthImportTools(made); });
    }

    void useMailReadings(MailReadings &mail) override
    {
        mail.setFileRoute(FileRouteKind::LabReport, std::make_shared<health::LabFileRoute>(env()));
    }

    void shutDown() override { m_work->shutDown(); }

private:
    [[nodiscard]] health::HealthImportEnv env() const
    {
        HealthArea *area = &m_area;
        health::HealthImportEnv made;
        made.store = [area]() -> health::HealthStore & { return area->store(); };
        made.home = QDir::homePath();
        made.dataFolder = area->folder();
        made.recognizer = m_recognizer;
        made.work = m_work;
        made.holdBusy = [area] { return std::shared_ptr<void>(std::make_shared<HealthArea::BusyHold>(area->holdBusy())); };
        // health_dashboard's opening hops to the area's thread; a call after the area went finds
        // its context gone.
        QPointer<QObject> context(area->context());
        made.openHealthPage = [area, context](std::optional<QString> focus) {
            QMetaObject::invokeMethod(context.data(), [area, focus] { area->showHealthPage(focus); }, Qt::QueuedConnection);
        };
        return made;
    }

    HealthArea &m_area;
    std::shared_ptr<TextRecognizer> m_recognizer = std::make_shared<TesseractTextRecognizer>();
    std::shared_ptr<health::ImportWork> m_work;
};

// The wearables (wearables/): the WHOOP and Fitbit syncs over the area's store, their tools, the
// first sync after a connect, the hourly sync and the pull of the latest health.
class WearablesPiece final : public HealthPiece
{
public:
    explicit WearablesPiece(HealthArea &area)
        : m_area(area)
        , m_syncs(partsOf(area))
    {
        area.useFirstSync([this](QString key) { return m_syncs.firstSync(std::move(key)); });
        area.holdLatestHealth(&m_syncs.latest());
    }
    void addTools(ToolCatalogue &catalogue) override
    {
        catalogue.addTools([this] { return m_syncs.tools(); });
    }
    [[nodiscard]] QList<AreaRefresh> refreshes() override
    {
        AreaRefresh sync;
        sync.name = QStringLiteral("wearables");
        sync.step = 21;
        sync.every = std::chrono::hours(1);
        sync.stampKey = QStringLiteral("health.wearables.lastRefresh");
        sync.timeOut = std::chrono::minutes(10);
        sync.run = [this](QDateTime) { return m_syncs.backgroundSync(); };
        return {sync};
    }
    [[nodiscard]] bool busy() const override { return m_syncs.busy(); }
    void shutDown() override
    {
        m_area.holdLatestHealth(nullptr);
        m_syncs.shutDown();
    }

private:
    static QCoro::Task<signin::AccessTokenResult> noSignIn()
    {
        co_return std::unexpected(QStringLiteral("The sign-in is gone."));
    }
    static wearables::WearableService serviceOf(signin::WearableAuth &auth, const QUrl &api)
    {
        wearables::WearableService service;
        service.api = api;
        service.token = auth.tokenCall();
        QPointer<signin::WearableAuth> held(&auth);
        service.renewedToken = [held](QString rejected) {
            if (!held)
                return noSignIn();
            return held->renewedToken(std::move(rejected));
        };
        service.isOn = [held] { return held && held->connected() && !held->signInRefused(); };
        return service;
    }
    static wearables::WearableParts partsOf(HealthArea &area)
    {
        wearables::WearableParts parts;
        parts.network = &area.network();
        parts.store = [&area]() -> health::HealthStore & { return area.store(); };
        parts.settings = &area.settings();
        const QString folder = area.folder();
        parts.log = [folder](const QString &line) { signin::healthSyncLog(line, folder); };
        parts.whoop = serviceOf(area.whoop(), wearables::whoopHosts(area.settings(), area.parts().testRun).api);
        parts.fitbit = serviceOf(area.fitbit(), wearables::fitbitHosts(area.settings(), area.parts().testRun).api);
        parts.otherSources = [&area] { return area.otherHealthSources(); };
        return parts;
    }

    HealthArea &m_area;
    wearables::WearableSyncs m_syncs;
};

// The agent's health tools over the area's store (healthtools/).
class HealthToolsPiece final : public HealthPiece
{
public:
    explicit HealthToolsPiece(HealthArea &area)
        : m_area(area)
    {
    }

    void addTools(ToolCatalogue &catalogue) override
    {
        HealthArea *area = &m_area;
        catalogue.addTools([area] {
            health::HealthToolServices services;
            // Reached by the tools off the main thread only: the first use loads the store there.
            services.store = [area]() -> health::HealthStore & { return area->store(); };
            services.settings = &area->settings();
            services.openFile = [](const QString &path) -> std::expected<void, QString> {
                if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
                    return std::unexpected(QStringLiteral("no PDF viewer opened it"));
                return {};
            };
            services.ownCalendars = dataFolder() + QStringLiteral("/calendars");
            services.calendarChanged = [area] { area->calendarWritten(); };
            // Read on the insights' own thread (the main one), from whichever thread calls.
            services.insights = [area] { return health::readInsights(area->insights()); };
            return health::healthTools(services);
        });
    }

private:
    HealthArea &m_area;
};

// The movement coach's tools, suggest_activity and schedule_activity (healthcoach/activitytools):
// the day's readiness from the area's store, a free time of today's calendar, a booking with one
// undo. Their store and calendar work runs on the piece's own pool, which the shut-down waits for.
class MoveCoachPiece final : public HealthPiece
{
public:
    explicit MoveCoachPiece(HealthArea &area)
        : m_area(area)
    {
    }

    void addTools(ToolCatalogue &catalogue) override
    {
        MoveCoachPiece *self = this;
        catalogue.addTools([self] {
            health::ActivityToolServices services;
            HealthArea *area = &self->m_area;
            services.store = [area]() -> health::HealthStore & { return area->store(); };
            services.settings = &area->settings();
            services.ownCalendars = dataFolder() + QStringLiteral("/calendars");
            services.clockHours = area->parts().clockHours;
            services.calendarChanged = [area] { area->calendarWritten(); };
            services.pool = &self->m_pool;
            return health::activityTools(services);
        });
    }

    void shutDown() override { m_pool.waitForDone(); }

private:
    HealthArea &m_area;
    QThreadPool m_pool;
};

// The food log: the one meal store ("meals.json" and the meal photos in the area's folder),
// loaded at its first use on a worker, and the agent's food tools over it. Their store work runs
// on the piece's own pool, which the shut-down waits for. Meal photos are read through the
// user's engine ("food.photoModel", Settings › Food), one at a time; the shut-down stops a
// reading under way.
class FoodPiece final : public HealthPiece
{
public:
    explicit FoodPiece(HealthArea &area)
        : m_area(area)
        , m_vision(std::make_unique<food::MealVision>([&area]() -> std::optional<food::PhotoEngine> {
            if (!area.parts().engines)
                return std::nullopt;
            return food::photoEngine(*area.parts().engines, area.settings());
        }))
    {
        area.holdMeals([this]() -> food::MealStore & { return store(); });
        // The health page's and the phone's photos are read into the log without a chat.
        area.holdMealPhotos([this](QString path) { return food::readMealPhoto(services(), std::move(path)); });
        // A meal the tools corrected or removed is put back on undo.
        if (RecordRestorers *records = area.parts().records)
            records->add(QString::fromLatin1(food::kMealUndoStore),
                         [this](const UndoJournal::Record &record) { return food::restoreMeal(store(), record); });
        // The meal card's Remove and day totals reach the same store (its work on the piece's pool).
        food::MealCardServices card;
        card.store = [this]() -> food::MealStore & { return store(); };
        card.settings = &area.settings();
        card.trash = area.parts().trash;
        card.pool = &m_pool;
        // A sensor's glucose readings around a meal, as the phone's health sync keeps them.
        card.glucose = [&area](const QDateTime &from, const QDateTime &to) {
            return area.store().readings(QString::fromLatin1(health::kGlucoseReading), from, to);
        };
        food::MealCardModel::setServices(std::move(card));
    }

    // The meal card the food tools put into the chat.
    [[nodiscard]] QList<AreaCardKind> cardKinds() const override
    {
        return {{QString::fromLatin1(food::kMealCardKind), QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Food/MealCard.qml")),
                 [](QQmlEngine &engine) { food::prepareFoodViews(engine); }, {}}};
    }

    void addTools(ToolCatalogue &catalogue) override
    {
        FoodPiece *self = this;
        catalogue.addTools([self] { return food::foodTools(self->services()); });
    }

    void shutDown() override
    {
        m_area.holdMealPhotos({});
        m_vision->shutDown();
        food::MealCardModel::setServices({});
        m_pool.waitForDone();
    }

    // The food log as the insights' day table reads it; safe off the main thread.
    QList<health::DayMeal> dayMeals()
    {
        QList<health::DayMeal> made;
        for (const food::Meal &meal : store().all()) {
            const food::Nutrients total = food::Nutrients::total(meal.items);
            made.append(health::DayMeal{meal.date, total.calories, total.protein, total.fiber, total.sugar});
        }
        return made;
    }

private:
    [[nodiscard]] food::FoodToolServices services()
    {
        food::FoodToolServices made;
        made.store = [this]() -> food::MealStore & { return store(); };
        made.settings = &m_area.settings();
        made.pool = &m_pool;
        made.trash = m_area.parts().trash;
        made.readPhoto = [vision = QPointer<food::MealVision>(m_vision.get())](QString path, QDateTime at) {
            return food::MealVision::readFrom(vision, std::move(path), std::move(at));
        };
        return made;
    }

    food::MealStore &store()
    {
        std::call_once(m_made, [this] {
            const QDir folder(m_area.folder());
            m_store = std::make_unique<food::MealStore>(folder.filePath(QString::fromLatin1(food::MealStore::kFileName)),
                                                        folder.filePath(QString::fromLatin1(food::MealStore::kPhotoFolder)));
            // The health page's food section follows the log's changes while it shows, and the
            // insights read the meals again.
            HealthArea *area = &m_area;
            m_store->setOnChange([area] {
                area->model().storeChanged();
                area->insightsSourceChanged();
            });
        });
        return *m_store;
    }

    HealthArea &m_area;
    std::once_flag m_made;
    std::unique_ptr<food::MealStore> m_store;
    QThreadPool m_pool;
    std::unique_ptr<food::MealVision> m_vision;
};

// The health insights over the area's store and the health nudges. The insights refresh 8 s
// after a change of the store (else once the last refresh is ten minutes old), 20 s after launch
// and then on the scheduler's three-hourly refresh when older than three hours; the nudges are
// checked on every scheduler check. Their notices go through the area's queue; the shut-down
// stops the timers and waits for a refresh under way.
class HealthInsightsPiece final : public HealthPiece
{
public:
    HealthInsightsPiece(HealthArea &area, FoodPiece &food)
        : m_area(area)
        , m_insights(services(area, food))
    {
        area.holdInsights(&m_insights);
        m_launch.setSingleShot(true);
        QObject::connect(&m_launch, &QTimer::timeout, &m_insights, [this] {
            m_insights.refreshIfStale(QDateTime::currentDateTime(), health::HealthInsights::kStaleSeconds);
        });
    }

    [[nodiscard]] QList<AreaStep> steps() override
    {
        AreaStep step{QStringLiteral("health insights"), AreaStep::When::Services, [this] {
                          // The store's changes schedule a refresh; hooked on a worker, where its
                          // first use (the launch's load) may still be reading the file.
                          QPointer<health::HealthInsights> insights(&m_insights);
                          HealthArea *area = &m_area;
                          // The health page's model reloads too, while the page shows.
                          QPointer<health::HealthModel> model(&area->model());
                          m_hooking = QtConcurrent::run([area, insights, model] {
                              area->store().setOnChange([insights, model] {
                                  QMetaObject::invokeMethod(insights.data(), [insights] {
                                      if (insights)
                                          insights->scheduleRefresh();
                                  }, Qt::QueuedConnection);
                                  if (model)
                                      model->storeChanged();
                              });
                          });
                          m_launch.start(std::chrono::seconds(20));
                      }};
        return {step};
    }

    [[nodiscard]] QList<AreaRefresh> refreshes() override
    {
        AreaRefresh insights;
        insights.name = QStringLiteral("health insights");
        insights.step = 22;
        insights.every = std::chrono::hours(3);
        insights.run = [this](QDateTime now) -> QCoro::Task<void> {
            m_insights.refreshIfStale(now, health::HealthInsights::kStaleSeconds);
            co_return;
        };
        AreaRefresh nudges;
        nudges.name = QStringLiteral("health nudges");
        nudges.step = 23;
        nudges.every = std::chrono::seconds(50); // every minute's check
        nudges.timeOut = std::chrono::minutes(2);
        nudges.run = [this](QDateTime now) { return health::HealthNudges::check(now, nudgeServices()); };
        return {insights, nudges};
    }

    void shutDown() override
    {
        *m_alive = false;
        m_launch.stop();
        if (m_hooking.isValid())
            m_hooking.waitForFinished();
        if (m_hooking.isValid())
            m_area.store().setOnChange({});
        m_insights.shutDown();
    }

private:
    static health::HealthInsights::Services services(HealthArea &area, FoodPiece &food)
    {
        HealthArea *held = &area;
        health::HealthInsights::Services made;
        made.settings = &area.settings();
        made.days = [held, meals = &food](const QDateTime &now) {
            health::DayExtras extras = held->dayReaders();
            extras.meals = [meals] { return meals->dayMeals(); };
            return health::buildDayTable(held->store(), now, health::kInsightDays, extras);
        };
        // The links ask the user's marks of health findings (settled: shown no more; confirmed: sure).
        health::LinkMarks marks;
        marks.settled = [held](const QString &id) {
            const auto &settled = held->findingMarks().settled;
            return settled && settled(id);
        };
        marks.confirmed = [held](const QString &id) {
            const auto &confirmed = held->findingMarks().confirmed;
            return confirmed && confirmed(id);
        };
        made.engines = health::insightEngines(std::move(marks));
        made.confidenceBar = [held](const QDateTime &now) {
            const auto &bar = held->findingMarks().bar;
            return bar ? bar(now) : 0.75;
        };
        made.markShown = [held](const QStringList &ids, const QDateTime &now) {
            if (const auto &mark = held->findingMarks().markShown)
                mark(ids, now);
        };
        made.post = [held](const health::HealthQueueNotice &notice, const QDateTime &now) {
            return held->notify(healthNotice(notice), now);
        };
        made.told = [held](const QString &key) { return held->noticeTold(key); };
        made.answer = [held](const QString &id, const QString &reason) {
            if (const auto &answer = held->findingMarks().answer)
                answer(id, reason);
        };
        made.ask = [held](const QString &request) {
            if (held->ask())
                held->ask()(request);
        };
        return made;
    }

    static HealthNotice healthNotice(const health::HealthQueueNotice &notice)
    {
        HealthNotice made;
        made.key = notice.key;
        made.title = notice.title;
        made.body = notice.body;
        if (notice.validUntil)
            made.validUntil = *notice.validUntil;
        return made;
    }

    [[nodiscard]] health::HealthNudges::Services nudgeServices() const
    {
        HealthArea *area = &m_area;
        std::shared_ptr<bool> alive = m_alive;
        health::HealthNudges::Services made;
        made.settings = &area->settings();
        made.post = [area, alive](const health::HealthQueueNotice &notice, const QDateTime &now) {
            return *alive && area->notify(healthNotice(notice), now);
        };
        made.told = [area, alive](const QString &key) { return *alive && area->noticeTold(key); };
        made.latestMarkers = [area] { return area->store().latestMarkers(); };
        // The dinner idea over the day's logged meals and the goals in force.
        if (area->meals()) {
            made.meals = [area](const QDateTime &now) {
                QList<health::HealthNudges::Meal> day;
                for (const food::Meal &meal : area->meals()->meals(now)) {
                    health::HealthNudges::Meal made{meal.date, {}};
                    for (const food::FoodItem &item : meal.items)
                        made.items.append({item.calories, item.protein});
                    day.append(std::move(made));
                }
                return day;
            };
            made.goals = [area](const QDateTime &now) -> std::optional<std::pair<double, double>> {
                const food::NutritionGoals goals
                    = food::NutritionGoals::load(area->settings(), &area->store(), UserProfile::load(area->settings()), now);
                return std::pair{goals.calories, goals.protein};
            };
        }
        if (area->screenSessions()) {
            made.sessions = [area, alive](QDateTime from, QDateTime to) -> QCoro::Task<std::optional<QList<health::HealthNudges::UseSpan>>> {
                if (!*alive)
                    co_return std::nullopt;
                const auto read = co_await area->screenSessions()(from, to);
                if (!read || !*alive)
                    co_return std::nullopt;
                QList<health::HealthNudges::UseSpan> spans;
                for (const auto &[start, end] : *read)
                    spans.append({start, end});
                co_return spans;
            };
            made.screenLocked = [area] { return area->screenLocked(); };
        }
        return made;
    }

    HealthArea &m_area;
    health::HealthInsights m_insights;
    QTimer m_launch;
    QFuture<void> m_hooking;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Follow-ups (healthstore/followups): the appointments found in mail ("appointments.json"), the
// check-ups ("checkups.json") and the supplements' packs. Appointment readings come through the
// follow-ups mail handler; every 600 s (the life sweep's pace), while "life.followUps" is on, the
// pass marks past appointments as visits and posts the notices due (the day before and on the
// day, check-ups within two weeks, packs within five days) on a worker that the shut-down waits
// for. The health page makes the card (`FollowUpsCardModel`) over `appointments()`, `checkups()`
// and the area's store.
class FollowUpsPiece final : public HealthPiece
{
public:
    explicit FollowUpsPiece(HealthArea &area)
        : m_area(area)
        , m_appointments(QDir(area.folder()).filePath(QString::fromLatin1(health::kAppointmentsFile)))
        , m_checkups(QDir(area.folder()).filePath(QString::fromLatin1(health::kCheckupsFile)))
    {
        area.useFollowUps(&m_appointments, &m_checkups);
    }

    void useMailReadings(MailReadings &mail) override
    {
        mail.registerHandler(ReadingFeature::FollowUps,
                             std::make_shared<health::AppointmentsMailHandler>(
                                 m_appointments, m_area.settings(), [area = &m_area] { area->followUpsChanged(); }));
    }

    [[nodiscard]] QList<AreaRefresh> refreshes() override
    {
        AreaRefresh pass;
        pass.name = QStringLiteral("follow-ups");
        pass.step = 24;
        pass.every = std::chrono::seconds(600);
        pass.stampKey = QStringLiteral("health.followUps.lastRefresh");
        pass.timeOut = std::chrono::minutes(2);
        pass.run = [this](QDateTime now) { return notify(std::move(now)); };
        return {pass};
    }

    void shutDown() override
    {
        *m_alive = false;
        if (m_pass.isValid())
            m_pass.waitForFinished();
    }

private:
    QCoro::Task<void> notify(QDateTime now)
    {
        if (!*m_alive)
            co_return;
        HealthArea *area = &m_area;
        health::Appointments *appointments = &m_appointments;
        health::Checkups *checkups = &m_checkups;
        QFuture<std::vector<health::FollowUpNotice>> work = QtConcurrent::run([area, appointments, checkups, now] {
            std::vector<health::FollowUpNotice> due;
            const auto passed = health::followUpsPass(*appointments, *checkups, area->store(), area->settings(), now,
                                                      [&due](const health::FollowUpNotice &n) { due.push_back(n); });
            if (!passed)
                logLine(QStringLiteral("follow-ups: %1").arg(passed.error()));
            return due;
        });
        m_pass = work;
        const std::shared_ptr<bool> alive = m_alive;
        const std::vector<health::FollowUpNotice> due = co_await work;
        if (!*alive)
            co_return;
        for (const health::FollowUpNotice &n : due) {
            HealthNotice notice;
            notice.key = n.key;
            notice.title = n.title;
            notice.body = n.body;
            notice.urgent = n.urgent;
            notice.validUntil = n.validUntil;
            area->notify(notice, now);
        }
    }

    HealthArea &m_area;
    health::Appointments m_appointments;
    health::Checkups m_checkups;
    QFuture<void> m_pass;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace

std::optional<health::HealthNudges::NoticeText> HealthArea::dinnerIdea(const QDateTime &now) const
{
    SettingsStore &settings = this->settings();
    food::MealStore *mealLog = meals();
    if (!mealLog || !health::HealthNudges::dinnersOn(settings))
        return std::nullopt;
    const UserProfile profile = UserProfile::load(settings);
    if (profile.noDiet.value_or(false))
        return std::nullopt;
    QList<health::HealthNudges::Meal> day;
    for (const food::Meal &meal : mealLog->meals(now)) {
        health::HealthNudges::Meal made{meal.date, {}};
        for (const food::FoodItem &item : meal.items)
            made.items.append({item.calories, item.protein});
        day.append(std::move(made));
    }
    const food::NutritionGoals goals = food::NutritionGoals::load(settings, &store(), profile, now);
    std::optional<health::HealthNudges::NoticeText> idea = health::HealthNudges::dinnerIdea(day, now, goals.calories, goals.protein);
    if (idea && profile.hideCalories.value_or(false))
        idea->body = health::HealthNudges::withoutCalories(idea->body);
    return idea;
}

HealthArea::BusyHold::BusyHold(std::shared_ptr<std::atomic_int> count)
    : m_count(std::move(count))
{
    if (m_count)
        ++*m_count;
}

HealthArea::BusyHold::BusyHold(BusyHold &&other) noexcept
    : m_count(std::exchange(other.m_count, nullptr))
{
}

HealthArea::BusyHold &HealthArea::BusyHold::operator=(BusyHold &&other) noexcept
{
    if (this != &other) {
        if (m_count)
            --*m_count;
        m_count = std::exchange(other.m_count, nullptr);
    }
    return *this;
}

HealthArea::BusyHold::~BusyHold()
{
    if (m_count)
        --*m_count;
}

HealthArea::HealthArea(Parts parts)
    : m_parts(std::move(parts))
    , m_context(std::make_unique<QObject>())
{
    m_importWork = std::make_shared<health::ImportWork>();
    m_signIns = std::make_unique<signin::WearableSignIns>(m_parts.secrets, m_parts.folder, m_parts.folder);
    signin::WearableAuth::Services services;
    services.settings = &m_parts.settings;
    services.signIns = m_signIns.get();
    services.hooks.openBrowser = m_parts.openBrowser;
    services.hooks.frontPage = m_parts.browserPage;
    services.port = m_parts.signInPort;
    // A renewal the service turned down is told once, through the notice queue.
    services.notify = [this](const QString &title, const QString &body) {
        const QDateTime now = QDateTime::currentDateTime();
        HealthNotice notice;
        notice.key = QStringLiteral("health.signin.refused|") + title + u'|' + QString::number(now.toSecsSinceEpoch());
        notice.title = title;
        notice.body = body;
        notify(notice, now);
    };
    services.network = &network();
    m_whoop = wearables::makeWhoopAuth(wearables::whoopHosts(m_parts.settings, m_parts.testRun), services);
    m_fitbit = wearables::makeFitbitAuth(wearables::fitbitHosts(m_parts.settings, m_parts.testRun), services);
    addPiece(std::make_unique<HealthToolsPiece>(*this));
    addPiece(std::make_unique<MoveCoachPiece>(*this));
    auto food = std::make_unique<FoodPiece>(*this);
    FoodPiece &foodPiece = *food;
    addPiece(std::move(food));
    addPiece(std::make_unique<HealthImportPiece>(*this));
    addPiece(std::make_unique<WearablesPiece>(*this));
    addPiece(std::make_unique<FollowUpsPiece>(*this));
    addPiece(std::make_unique<HealthInsightsPiece>(*this, foodPiece));
    health::HealthModel::Services modelServices;
    modelServices.store = [this]() -> health::HealthStore & { return store(); };
    modelServices.settings = &m_parts.settings;
    // The charts' life marks come from the insights' sure findings.
    modelServices.insights = m_insights;
    // The page's Sync: each connected wearable's 30 days, through the wearables' piece.
    modelServices.wearables = [this] {
        QStringList names;
        if (m_whoop->connected() && !m_whoop->signInRefused())
            names << QStringLiteral("WHOOP");
        if (m_fitbit->connected() && !m_fitbit->signInRefused())
            names << QStringLiteral("Fitbit");
        return names;
    };
    modelServices.sync = [this](QString name) -> QCoro::Task<std::expected<int, QString>> {
        if (!m_firstSync)
            co_return std::unexpected(QStringLiteral("this build can't sync it"));
        const BusyHold hold = holdBusy();
        // Named first: g++ 12 destroys a conditional's temporaries inside a co_await operand twice.
        QString key = QString::fromLatin1(name == QLatin1String("WHOOP") ? wearables::kWhoopKey : wearables::kFitbitKey);
        QCoro::Task<std::expected<int, QString>> syncing = m_firstSync(std::move(key));
        co_return co_await std::move(syncing);
    };
    // The food section over the one meal store, the goals in force read on the model's worker.
    modelServices.meals = [this]() -> food::MealStore & { return *meals(); };
    modelServices.goals = [this](const QDateTime &now) {
        return food::NutritionGoals::load(m_parts.settings, &store(), UserProfile::load(m_parts.settings), now);
    };
    modelServices.trash = m_parts.trash;
    // "For my doctor": the desktop's chooser asks where to save it (a PDF, proposed in Documents
    // under "Health summary for my doctor – <date>.pdf"); Cancel writes nothing, a chosen file is
    // written on a worker and opened.
    modelServices.doctorSummary = [this](QString path) -> QCoro::Task<std::expected<QString, QString>> {
        const QDateTime now = QDateTime::currentDateTime();
        const QString name = health::doctorSummaryName(now.date(), QLocale());
        // Documents when the home has one; else the home itself, so no dialog opens on a folder
        // that isn't there (the toolkit's would list another one under its name).
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(documents).isDir())
            documents = QDir::homePath();
        // Without the desktop's chooser the page asks with the toolkit's dialog, as its other choosers do.
        const QString unavailable = QString::fromUtf8(QJsonDocument(QJsonObject{{QString::fromLatin1("unavailable"), true},
                                                                                {QString::fromLatin1("name"), name},
                                                                                {QString::fromLatin1("folder"), documents}})
                                                          .toJson(QJsonDocument::Compact));
        if (path.isEmpty()) {
            const std::shared_ptr<FilePicker> picker = m_picker;
            if (!picker)
                co_return unavailable;
            FilePickRequest request;
            request.title = QString::fromLatin1("Save the summary for your doctor");
            request.save = true;
            request.multiple = false;
            request.filters = {FilePickRequest::Filter{QString::fromLatin1("PDF"), {QString::fromLatin1("application/pdf")},
                                                       {QString::fromLatin1("*.pdf")}}};
            request.currentName = name;
            request.currentFolder = documents;
            const FilePickAnswer answer = co_await picker->pick(std::move(request), QString());
            if (answer.kind == FilePickAnswer::Kind::Cancelled)
                co_return QString::fromLatin1(R"({"cancelled":true})");
            if (answer.kind != FilePickAnswer::Kind::Chosen || answer.paths.isEmpty())
                co_return unavailable;
            path = answer.paths.first();
        }
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QLatin1String(".pdf");
        health::HealthToolServices services;
        services.store = [this]() -> health::HealthStore & { return store(); };
        services.settings = &m_parts.settings;
        services.clock.now = [now] { return now; };
        const BusyHold hold = holdBusy();
        auto result = std::make_shared<std::expected<QStringList, QString>>(std::unexpected(QString()));
        m_summaryWrite = QtConcurrent::run([services, path, now, result] {
            *result = health::writeDoctorSummary(services, path, now);
        });
        // Nothing of the area after the wait: the shut-down waits for the write, not for this.
        const std::function<bool(const QString &)> openFile = m_parts.openFile;
        co_await QFuture<void>(m_summaryWrite);
        const std::expected<QStringList, QString> written = *result;
        if (!written)
            co_return std::unexpected(QString::fromLatin1("The summary wasn't saved: %1.").arg(written.error()));
        QJsonObject reply{{QString::fromLatin1("saved"), path}};
        const bool opened = openFile ? openFile(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        if (!opened)
            reply.insert(QString::fromLatin1("not_opened"), QString::fromLatin1("no PDF viewer opened it"));
        co_return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    };
    // "Connect WHOOP or Fitbit": Settings › Health.
    modelServices.openSettings = [this] {
        if (m_shell && !m_shutDown)
            m_shell->openUrl(QUrl(QStringLiteral("mivel://settings?tab=health")));
    };
    m_model = std::make_unique<health::HealthModel>(std::move(modelServices));
    m_drops = std::make_unique<health::HealthDrops>(*m_model, dropServices());
    // A wearable connected or dropped shows or hides the page's Sync at once.
    for (signin::WearableAuth *auth : {m_whoop.get(), m_fitbit.get()})
        QObject::connect(auth, &signin::WearableAuth::changed, m_model.get(), &health::HealthModel::wearablesChanged);
    m_model->wearablesChanged();
    followHolding();
}

void HealthArea::holdLatestHealth(wearables::LatestHealth *latest)
{
    m_latest = latest;
    followHolding();
}

void HealthArea::followHolding()
{
    QObject::disconnect(m_holding);
    if (!m_model)
        return;
    if (!m_latest) {
        m_model->setHolding(false);
        return;
    }
    wearables::LatestHealth *latest = m_latest;
    health::HealthModel *model = m_model.get();
    m_holding = QObject::connect(latest, &wearables::LatestHealth::holdingChanged, model,
                                 [latest, model] { model->setHolding(latest->holding()); });
    model->setHolding(latest->holding());
}

health::HealthDrops::Services HealthArea::dropServices()
{
    health::HealthDrops::Services drops;
    drops.store = [this]() -> health::HealthStore & { return store(); };
    // A blood test is read by the tool the chat has, run without a chat: its cards go nowhere,
    // what it must ask is declined, what it stores goes into the shared undo journal. (No braced
    // lists across a co_await in these coroutine lambdas: GCC can't carry their arrays over.)
    drops.importLabReport = [this](QString path) -> QCoro::Task<std::expected<QString, QString>> {
        if (!m_registry || !m_parts.journal)
            co_return std::unexpected(QString::fromLatin1("Blood tests can't be read right now."));
        auto context = std::make_shared<QuietContext>(*m_parts.journal, QString::fromLatin1("Health"));
        ToolArguments arguments;
        arguments.insert(QLatin1String("path"), path);
        const QuietRun run = co_await runToolQuietly(QString::fromLatin1("import_lab_report"), std::move(arguments), context,
                                                     *m_registry);
        if (run.failed)
            co_return std::unexpected(run.text);
        co_return run.text;
    };
    drops.readMealPhoto = [this](QString path) { return readMealPhoto(std::move(path)); };
    drops.importExport = [this](QString path) { return importHealthExport(std::move(path)); };
    drops.documentText = health::HealthDrops::onDeviceText(std::make_shared<TesseractTextRecognizer>());
    // The AI's one-item read of a photo's text, only while the user lets Mivel read mail with it;
    // its readings are looked at here and never stored or routed.
    drops.readsAsLabReport = [this](QString path, QString text) -> QCoro::Task<bool> {
        MailReadings *mail = m_mail;
        if (!mail || !mail->readingAllowed())
            co_return false;
        const QDateTime now = QDateTime::currentDateTime();
        MailItem item = fileMailItem(path, text, QString::fromLatin1("a photo they added"), now, now);
        item.subject = QString::fromLatin1("Photo");
        const std::optional<QList<MailSense::Reading>> readings = co_await mail->readAlone()(std::move(item), now);
        co_return readings && std::any_of(readings->cbegin(), readings->cend(), [](const MailSense::Reading &r) {
            return r.kind == QLatin1String("lab_report");
        });
    };
    drops.copies = QDir(m_parts.folder).filePath(QString::fromLatin1("health-drops"));
    return drops;
}

void HealthArea::useDropChat(std::shared_ptr<const HandOverChat> chat)
{
    m_drops->useChat(std::move(chat));
}

void HealthArea::useFilePicker(std::shared_ptr<FilePicker> picker)
{
    m_picker = picker;
    m_drops->useFilePicker(std::move(picker));
}

HealthArea::~HealthArea()
{
    shutDown();
}

QCoro::Task<std::expected<std::variant<food::Meal, food::NotFood>, QString>> HealthArea::readMealPhoto(QString path) const
{
    const MealPhotoRead read = m_mealPhotos;
    if (!read)
        co_return std::unexpected(QStringLiteral("Meal photos can't be read right now."));
    co_return co_await read(std::move(path));
}

health::HealthStore &HealthArea::store() const
{
    std::call_once(m_storeMade, [this] {
        m_store = std::make_unique<health::HealthStore>(QDir(m_parts.folder).filePath(QString::fromLatin1(kStoreFile)),
                                                        &m_parts.settings);
    });
    return *m_store;
}

QNetworkAccessManager &HealthArea::network() const
{
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setCookieJar(nullptr);
        m_network->setCache(nullptr);
    }
    return *m_network;
}

bool HealthArea::notify(const HealthNotice &notice, const QDateTime &now) const
{
    if (!m_post)
        return false;
    return m_post(notice, now);
}

void HealthArea::addTools(ToolCatalogue &catalogue)
{
    for (const auto &piece : m_pieces)
        piece->addTools(catalogue);
}

void HealthArea::useRegistry(const ToolRegistry &registry)
{
    m_registry = std::make_unique<ToolRegistry>(registry);
    for (const auto &piece : m_pieces)
        piece->useRegistry(registry);
}

void HealthArea::useMailReadings(MailReadings &mail)
{
    m_mail = &mail;
    for (const auto &piece : m_pieces)
        piece->useMailReadings(mail);
}

QList<AreaCardKind> HealthArea::cardKinds() const
{
    QList<AreaCardKind> kinds;
    for (const auto &piece : m_pieces)
        kinds << piece->cardKinds();
    return kinds;
}

QList<AreaStep> HealthArea::steps()
{
    QList<AreaStep> steps;
    // The sign-ins come from the keyring, and the store is read on a worker, before anything
    // asks for them.
    steps << AreaStep{QStringLiteral("health sign-ins"), AreaStep::When::Services, [this] {
                          (void)m_signIns->load({QString::fromLatin1(wearables::kWhoopKey),
                                                 QString::fromLatin1(wearables::kFitbitKey)});
                      }};
    steps << AreaStep{QStringLiteral("health store"), AreaStep::When::Services, [this] {
                          if (!m_loading.isValid())
                              m_loading = QtConcurrent::run([this] { (void)store(); });
                      }};
    for (const auto &piece : m_pieces)
        steps << piece->steps();
    return steps;
}

QList<AreaRefresh> HealthArea::refreshes()
{
    QList<AreaRefresh> refreshes;
    for (const auto &piece : m_pieces)
        refreshes << piece->refreshes();
    return refreshes;
}

QList<AreaRoute> HealthArea::routes()
{
    QList<AreaRoute> routes;
    // "mivel://health?focus=<key>": the dashboard at the health page, the focus read as the
    // query item it is.
    routes << AreaRoute{QStringLiteral("health"), [this](const QUrl &url) {
                            if (!m_shell)
                                return;
                            const health::HealthLink link = health::healthLink(url);
                            m_shell->openUrl(link.dashboard);
                            // "sync=1" anywhere in the query: the wearables sync.
                            if (link.sync)
                                m_model->syncWearables();
                        }};
    for (const auto &piece : m_pieces)
        routes << piece->routes();
    return routes;
}

namespace {

// What an import of the phone's export brought, in a line for the user: the days it holds (0 too),
// and why its estimates weren't kept when they weren't.
QString importedText(const health::AppleHealthImport::Result &result)
{
    QString text = result.days == 1 ? QStringLiteral("Imported 1 day from Apple Health.")
                                    : QStringLiteral("Imported %1 days from Apple Health.").arg(result.days);
    if (result.estimatesProblem)
        text += u' ' + *result.estimatesProblem;
    return text;
}

QCoro::Task<std::expected<QString, QString>> runHealthExport(std::shared_ptr<health::ImportWork> work,
                                                              std::function<health::HealthStore &()> store, QString path,
                                                              QString home, std::shared_ptr<health::ExportProgress> progress,
                                                              std::shared_ptr<HealthArea::BusyHold> hold,
                                                              std::function<void()> manyChanged)
{
    (void)hold; // held until the import ends
    using Outcome = std::expected<health::AppleHealthImport::Result, QString>;
    auto outcome = std::make_shared<Outcome>(std::unexpected(QString()));
    const QDateTime since = QDateTime::currentDateTime().addSecs(-health::kExportWindowSeconds);
    QFuture<void> running = QtConcurrent::run([work, store, path, home, progress, outcome, since] {
        health::ExportLimits limits;
        limits.progress = progress.get();
        *outcome = health::AppleHealthImport::run(path, store(), since, home, limits, &work->stopping());
    });
    work->track(running);
    co_await running;
    if (!*outcome)
        co_return std::unexpected(outcome->error());
    if ((*outcome)->days > 0 && manyChanged)
        manyChanged();
    co_return importedText(**outcome);
}

} // namespace

void HealthArea::insightsSourceChanged() const
{
    // Looked at on the main thread, where the insights live; after the area is gone nothing runs.
    QMetaObject::invokeMethod(m_context.get(), [this] {
        if (m_insights)
            m_insights->scheduleRefresh();
    }, Qt::QueuedConnection);
}

void HealthArea::calendarWritten() const
{
    QMetaObject::invokeMethod(m_context.get(), [this] {
        if (m_trainingCalendar.written)
            m_trainingCalendar.written();
    }, Qt::QueuedConnection);
    insightsSourceChanged();
}

void HealthArea::followUpsChanged() const
{
    QMetaObject::invokeMethod(m_context.get(), [this] {
        for (const QPointer<health::FollowUpsCardModel> &card : std::as_const(m_cards))
            if (card)
                card->reload();
    }, Qt::QueuedConnection);
}

health::ExportRun HealthArea::importHealthExport(QString path)
{
    if (m_shutDown)
        return {[]() -> QCoro::Task<std::expected<QString, QString>> {
                    co_return std::unexpected(QStringLiteral("Mivel is closing; import the export after it starts again."));
                }(),
                {}};
    auto progress = std::make_shared<health::ExportProgress>();
    std::function<health::HealthStore &()> storeOf = [this]() -> health::HealthStore & { return store(); };
    health::ExportRun run{runHealthExport(m_importWork, std::move(storeOf), std::move(path), QDir::homePath(), progress,
                                          std::make_shared<BusyHold>(holdBusy()),
                                          [this, alive = QPointer<QObject>(m_context.get())] {
                                              // The days the import brought are in the insights'
                                              // table at once, not after the usual wait.
                                              if (alive && m_insights)
                                                  m_insights->scheduleRefresh(health::HealthInsights::Change::Many);
                                          }),
                          [progress] { return progress->share(); }};
    return run;
}

namespace {

// An import's end told to the page (its busy line let go, its outcome as the message, the
// figures read again) and kept as the area's last outcome (`last`, while `alive` says the area is
// there); the settings' own line still gets the result.
QCoro::Task<std::expected<QString, QString>> reportOnPage(QCoro::Task<std::expected<QString, QString>> done,
                                                          QPointer<health::HealthModel> model, int hold,
                                                          QPointer<QObject> alive,
                                                          std::optional<std::pair<QString, bool>> *last)
{
    const std::expected<QString, QString> result = co_await std::move(done);
    const QString text = result ? *result : result.error();
    if (alive)
        *last = std::pair{text, !result.has_value()};
    if (model) {
        model->releaseBusy(hold);
        model->setMessage(text);
        model->reload();
    }
    co_return result;
}

} // namespace

health::ExportRun HealthArea::importShownOnPage(QString path)
{
    showHealthPage(std::nullopt);
    health::ExportRun inner = importHealthExport(std::move(path));
    const int hold = m_model->holdBusy(QStringLiteral("Importing Apple Health \u2014 big exports take a minute\u2026"));
    return {reportOnPage(std::move(inner.done), QPointer<health::HealthModel>(m_model.get()), hold,
                         QPointer<QObject>(m_context.get()), &m_lastImport),
            inner.share};
}

void HealthArea::showHealthPage(const std::optional<QString> &focus)
{
    if (!m_shell || m_shutDown)
        return;
    QUrl page(QStringLiteral("mivel://health"));
    if (focus && !focus->isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("focus"), QString::fromLatin1(QUrl::toPercentEncoding(*focus)));
        page.setQuery(query);
    }
    m_shell->openUrl(page);
}

QList<AreaNoticeRoute> HealthArea::noticeRoutes()
{
    QList<AreaNoticeRoute> routes;
    for (const auto &piece : m_pieces)
        routes << piece->noticeRoutes();
    return routes;
}

QList<AreaSettingsTab> HealthArea::settingsTabs() const
{
    auto *self = const_cast<HealthArea *>(this);
    AreaSettingsTab tab{QStringLiteral("health"), QStringLiteral("Health"), kSettingsPage, {}, {}};
    tab.properties = [self](QObject *owner) -> QVariantMap {
        health::HealthSettingsSection::Services services;
        services.settings = &self->m_parts.settings;
        services.store = [self]() -> health::HealthStore & { return self->store(); };
        services.wearables = {self->m_whoop.get(), self->m_fitbit.get()};
        if (self->m_firstSync)
            services.firstSync = [self](QString key) -> QCoro::Task<std::expected<void, QString>> {
                const std::expected<int, QString> synced = co_await self->m_firstSync(std::move(key));
                if (!synced)
                    co_return std::unexpected(synced.error());
                co_return {};
            };
        services.holdBusy = [self]() -> std::shared_ptr<void> { return std::make_shared<BusyHold>(self->holdBusy()); };
        services.openSite = [](const QUrl &site) { QDesktopServices::openUrl(site); };
        services.openDashboard = [self] { self->showHealthPage(std::nullopt); };
        services.importExport = [self](QString path) { return self->importShownOnPage(std::move(path)); };
        services.lastImport = [self] { return self->m_lastImport; };
        auto *section = new health::HealthSettingsSection(std::move(services), owner);
        auto *nudges = new health::HealthNudgeSettings(self->m_parts.settings, self->meals() != nullptr, owner);
        return {{QStringLiteral("section"), QVariant::fromValue<QObject *>(section)},
                {QStringLiteral("nudges"), QVariant::fromValue<QObject *>(nudges)}};
    };
    tab.prepareEngine = [](QQmlEngine &engine) { health::prepareHealthAreaViews(engine); };
    // Settings › Food: the model that reads meal photos.
    AreaSettingsTab food{QStringLiteral("food"), QStringLiteral("Food"),
                         QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Food/FoodSettingsPage.qml")), {}, {}};
    food.properties = [self](QObject *owner) -> QVariantMap {
        auto *settings = new food::FoodSettings(self->m_parts.settings, self->m_parts.engines, owner);
        return {{QStringLiteral("food"), QVariant::fromValue<QObject *>(settings)}};
    };
    food.prepareEngine = [](QQmlEngine &engine) { food::prepareFoodViews(engine); };
    return {tab, food};
}

QList<AreaMenuItem> HealthArea::menuItems() const
{
    AreaShell *shell = m_shell;
    AreaMenuItem item{QStringLiteral("Health"), [shell] {
                          if (shell)
                              shell->openUrl(QUrl(QStringLiteral("mivel://dashboard?section=health")));
                      }};
    item.place = AreaMenuItem::Place::Health;
    return {item};
}

QList<AreaDashboardPage> HealthArea::dashboardPages() const
{
    auto *self = const_cast<HealthArea *>(this);
    AreaDashboardPage page;
    page.section = QStringLiteral("health");
    page.page = kHealthPage;
    page.properties = [self](QObject *owner) -> QVariantMap {
        QVariantMap properties{{QStringLiteral("health"), QVariant::fromValue<QObject *>(self->m_model.get())},
                               {QStringLiteral("drops"), QVariant::fromValue<QObject *>(self->m_drops.get())},
                               {QStringLiteral("insights"), QVariant::fromValue<QObject *>(self->m_insights)}};
        // The insights' month button, when the root hands in the month review.
        if (self->m_monthReview)
            if (QObject *month = self->m_monthReview(owner))
                properties.insert(QStringLiteral("monthReview"), QVariant::fromValue<QObject *>(month));
        if (self->m_appointments && self->m_checkups) {
            health::FollowUpsCardModel::Services services;
            services.appointments = self->m_appointments;
            services.checkups = self->m_checkups;
            services.store = [self]() -> health::HealthStore & { return self->store(); };
            services.settings = &self->m_parts.settings;
            auto *card = new health::FollowUpsCardModel(std::move(services), owner);
            card->reload();
            self->m_cards.removeAll(nullptr);
            self->m_cards << card;
            properties.insert(QStringLiteral("followUps"), QVariant::fromValue<QObject *>(card));
        }
        {
            // Body & habits: the quick log, weight, supplements and blood pressure.
            health::BodyHabitsModel::Services services;
            services.store = [self]() -> health::HealthStore & { return self->store(); };
            services.settings = &self->m_parts.settings;
            services.clockHours = self->m_parts.clockHours;
            services.sureFindings = [self] {
                return self->m_insights ? self->m_insights->highConfidenceFindings() : QList<health::LifeFinding>();
            };
            services.healthChanged = [self] { self->m_model->reload(); };
            auto *body = new health::BodyHabitsModel(std::move(services), owner);
            body->reload();
            self->m_bodies.removeAll(nullptr);
            self->m_bodies << body;
            properties.insert(QStringLiteral("bodyHabits"), QVariant::fromValue<QObject *>(body));
        }
        {
            // Training: the coming week's plan beside the strength log, made again when the store's
            // figures or the forecast and the warning change.
            health::TrainingPlanCard::Services services;
            services.store = [self]() -> health::HealthStore & { return self->store(); };
            services.settings = &self->m_parts.settings;
            services.journal = self->m_parts.journal;
            services.undo = self->m_trainingCalendar.undo;
            services.calendarWritten = self->m_trainingCalendar.written;
            services.clockHours = self->m_parts.clockHours;
            services.forecast = [self]() -> std::optional<int> {
                if (self->m_insights && self->m_insights->forecastResult())
                    return self->m_insights->forecastResult()->value;
                return std::nullopt;
            };
            services.strained = [self] { return self->m_insights && self->m_insights->warningResult().has_value(); };
            auto *plan = new health::TrainingPlanCard(std::move(services), owner);
            QObject::connect(self->m_model.get(), &health::HealthModel::changed, plan, &health::TrainingPlanCard::reload);
            if (self->m_insights) {
                QObject::connect(self->m_insights, &health::HealthInsights::forecastChanged, plan,
                                 &health::TrainingPlanCard::reload);
                QObject::connect(self->m_insights, &health::HealthInsights::warningChanged, plan,
                                 &health::TrainingPlanCard::reload);
            }
            plan->reload();
            self->m_plans.removeAll(nullptr);
            self->m_plans << plan;
            properties.insert(QStringLiteral("trainingPlan"), QVariant::fromValue<QObject *>(plan));
        }
        self->m_model->reload();
        return properties;
    };
    page.prepareEngine = [](QQmlEngine &engine) { health::prepareHealthPage(engine); };
    page.reload = [self] {
        self->m_model->reload();
        for (const QPointer<health::FollowUpsCardModel> &card : std::as_const(self->m_cards))
            if (card)
                card->reload();
        for (const QPointer<health::TrainingPlanCard> &plan : std::as_const(self->m_plans))
            if (plan)
                plan->reload();
    };
    page.reloading = [self] { return self->m_model->reloading(); };
    // The palette's places: only the sections the page has.
    page.places = {AreaDashboardPlace{QStringLiteral("Recovery"), QStringLiteral("Readiness, sleep, HRV and resting heart rate"),
                                      QStringLiteral("heart.fill"), QStringLiteral("recovery")},
                   AreaDashboardPlace{QStringLiteral("Sleep and heart"), QStringLiteral("Sleep, heart and activity over time"),
                                      QStringLiteral("waveform.path.ecg"), QStringLiteral("vitals")},
                   // The follow-ups piece is always made: Body & habits is always on the page.
                   AreaDashboardPlace{QStringLiteral("Body and habits"), QStringLiteral("Appointments and check-ups"),
                                      QStringLiteral("figure.stand"), QStringLiteral("body")},
                   // The food part is there with the meal store, which the area always makes.
                   AreaDashboardPlace{QStringLiteral("Food"), QStringLiteral("Today's meals against your goals"),
                                      QStringLiteral("fork.knife"), QStringLiteral("food")},
                   // Training shows once a workout, an insight or a strength session is there; until
                   // then its focus opens the first part the page has.
                   AreaDashboardPlace{QStringLiteral("Training"), QStringLiteral("Workouts, load and strength"),
                                      QStringLiteral("figure.run"), QStringLiteral("training")},
                   AreaDashboardPlace{QStringLiteral("Blood work"), QStringLiteral("Your lab results against their ranges"),
                                      QStringLiteral("drop.fill"), QStringLiteral("blood")}};
    return {page};
}

bool HealthArea::busy() const
{
    if (m_busy->load() > 0)
        return true;
    for (const auto &piece : m_pieces)
        if (piece->busy())
            return true;
    return false;
}

void HealthArea::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_whoop->cancelConnect();
    m_fitbit->cancelConnect();
    m_drops->shutDown();
    m_model->shutDown();
    for (const QPointer<health::FollowUpsCardModel> &card : std::as_const(m_cards))
        if (card)
            card->waitForWork();
    for (const QPointer<health::BodyHabitsModel> &body : std::as_const(m_bodies))
        if (body)
            body->shutDown();
    for (const QPointer<health::TrainingPlanCard> &plan : std::as_const(m_plans))
        if (plan)
            plan->shutDown();
    for (const auto &piece : m_pieces)
        piece->shutDown();
    if (m_loading.isValid())
        m_loading.waitForFinished();
    if (m_summaryWrite.isValid())
        m_summaryWrite.waitForFinished();
    signin::flushHealthSyncLog();
}

} // namespace mivel
