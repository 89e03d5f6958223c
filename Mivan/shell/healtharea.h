#pragma once

// Health as an area of the root: the one health store ("health.json"), the wearable sign-ins
// (WHOOP and Fitbit, their records in the Secret Service through the sign-in store, their token
// clients), Settings › Health (the wearables' connections, the per-category sources), and the
// pieces the rest of health is made of: each piece (`HealthPiece`) is a small self-contained part
// made over the area (`HealthArea &`) that answers what it brings (tools, refreshes, routes, mail
// readings, launch steps, notice routes, whether it is busy, its shut-down); the area answers the
// root with every piece's answers in the order they were added.
//
// Adding a piece: a class deriving from `HealthPiece` (in its own file), made in the area's
// constructor with one `addPiece(...)` line. What it needs of other areas the root hands in
// through `HealthArea::Parts` (add a member there) or a `use…` call on the area.
//
// The area holds `busy()` while an import or sync runs (`holdBusy()`), so an update waits.

#include "app/clocktext.h"
#include "app/area.h"
#include "food/meals.h"
#include "food/photoanswer.h"
#include "healthstore/daytable.h"
#include "healthstore/healthnudges.h"
#include "healthui/healthdrops.h"
#include "wearables/latesthealth.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QNetworkAccessManager;
class QObject;

namespace mivel {

class EngineSettings;
class FilePicker;
class ToolRegistry;
class UndoJournal;
struct HandOverChat;
class RecordRestorers;
class SecretStore;
class SettingsStore;
class Trash;

namespace food {
class MealStore;
}

namespace health {
class Appointments;
class Checkups;
class FollowUpsCardModel;
class BodyHabitsModel;
class TrainingPlanCard;
class HealthDrops;
class HealthInsights;
class HealthModel;
class HealthStore;
class ImportWork;
struct ExportRun;
} // namespace health
namespace signin {
class WearableAuth;
class WearableSignIns;
} // namespace signin
namespace wearables {
class LatestHealth;
}

class HealthArea;

// A notice of the health area, which the root puts on the app's notice queue (kind Health).
struct HealthNotice {
    QString key; // told once per key
    QString title;
    QString body;
    bool urgent = false;
    bool anyHour = false; // not held over the night
    QDateTime validUntil; // invalid: the queue's own default
    // What opening it asks the assistant is a request written into the program: a piece that
    // needs one adds a kind here, which the root turns into its prompt.
};
// Puts a notice on the queue and delivers it; false when its key was told or waits already.
using HealthNoticePost = std::function<bool(const HealthNotice &notice, const QDateTime &now)>;

// One part of the health area. Every answer is empty unless overridden; all calls on the main
// thread, in the order of `Area`'s.
class HealthPiece
{
public:
    virtual ~HealthPiece() = default;
    virtual void addTools(ToolCatalogue &catalogue) { (void)catalogue; }
    virtual void useRegistry(const ToolRegistry &registry) { (void)registry; }
    virtual void useMailReadings(MailReadings &mail) { (void)mail; }
    [[nodiscard]] virtual QList<AreaStep> steps() { return {}; }
    [[nodiscard]] virtual QList<AreaRefresh> refreshes() { return {}; }
    [[nodiscard]] virtual QList<AreaRoute> routes() { return {}; }
    [[nodiscard]] virtual QList<AreaNoticeRoute> noticeRoutes() { return {}; }
    [[nodiscard]] virtual QList<AreaCardKind> cardKinds() const { return {}; }
    [[nodiscard]] virtual bool busy() const { return false; }
    // Stops what the piece started and waits for its workers.
    virtual void shutDown() {}
};

class HealthArea final : public Area
{
public:
    // What the root hands in. Pieces that need more of the root add a member here.
    struct Parts {
        SettingsStore &settings;
        std::shared_ptr<SecretStore> secrets;
        QString folder;       // where "health.json", the sign-in files and "health-sync.log" live
        bool testRun = false; // a test run: the wearables' hosts may be loopback stand-ins
        // Opens an address in the user's browser; false when it could not.
        std::function<bool(const QUrl &)> openBrowser;
        // The page the browser in front shows, where it can be told; none: not watched.
        std::function<QCoro::Task<std::optional<QUrl>>()> browserPage;
        // The loopback port of the sign-ins (tests: another one).
        quint16 signInPort = 8789;
        // Where a removed meal's photo goes, so the removal can be undone (none: deleted).
        Trash *trash = nullptr;
        // The undoer's record restorers, where the food log registers how a meal goes back.
        RecordRestorers *records = nullptr;
        // Whether the desktop's clock shows 24 hours (none: the locale decides); any thread.
        std::function<HourCycle()> clockHours;
        // The user's AI engine, which reads meal photos (none: photos aren't read).
        EngineSettings *engines = nullptr;
        // The shared undo journal, where the page's quiet readings record what they stored (none:
        // dropped blood tests aren't read).
        UndoJournal *journal = nullptr;
        // Opens a saved file in the user's viewer; false when nothing opened it (none: the
        // desktop's default application).
        std::function<bool(const QString &path)> openFile;
    };

    explicit HealthArea(Parts parts);
    ~HealthArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("health"); }
    void addTools(ToolCatalogue &catalogue) override;
    void useRegistry(const ToolRegistry &registry) override;
    void useMailReadings(MailReadings &mail) override;
    [[nodiscard]] QList<AreaCardKind> cardKinds() const override;
    [[nodiscard]] QList<AreaStep> steps() override;
    [[nodiscard]] QList<AreaRefresh> refreshes() override;
    [[nodiscard]] QList<AreaRoute> routes() override;
    [[nodiscard]] QList<AreaNoticeRoute> noticeRoutes() override;
    // Settings › Health: the wearables' connections and the sources.
    [[nodiscard]] QList<AreaSettingsTab> settingsTabs() const override;
    // The dashboard's health page, over the one health model.
    [[nodiscard]] QList<AreaDashboardPage> dashboardPages() const override;
    // "Health" in the status menu: the dashboard's health page.
    [[nodiscard]] QList<AreaMenuItem> menuItems() const override;
    void attach(AreaShell &shell) override { m_shell = &shell; }
    [[nodiscard]] bool busy() const override;
    void shutDown() override;

    // ---- what the pieces share ----
    [[nodiscard]] SettingsStore &settings() const { return m_parts.settings; }
    [[nodiscard]] const Parts &parts() const { return m_parts; }
    [[nodiscard]] const QString &folder() const { return m_parts.folder; }
    // The one health store, loaded at its first use (a launch step loads it on a worker).
    [[nodiscard]] health::HealthStore &store() const;
    [[nodiscard]] signin::WearableSignIns &signIns() const { return *m_signIns; }
    [[nodiscard]] signin::WearableAuth &whoop() const { return *m_whoop; }
    [[nodiscard]] signin::WearableAuth &fitbit() const { return *m_fitbit; }
    // The network of the wearables' calls (main thread).
    [[nodiscard]] QNetworkAccessManager &network() const;
    // A QObject living as long as the area, for connections and timers of the pieces.
    [[nodiscard]] QObject *context() const { return m_context.get(); }

    // Posts a notice through the root's queue (none before `useNotices`: nothing is posted).
    bool notify(const HealthNotice &notice, const QDateTime &now) const;
    void useNotices(HealthNoticePost post) { m_post = std::move(post); }

    // Whether the notice queue's told record holds a key (none: nothing counts as told).
    void useNoticeTold(std::function<bool(const QString &key)> told) { m_told = std::move(told); }
    [[nodiscard]] bool noticeTold(const QString &key) const { return m_told && m_told(key); }
    // The signal marks of health findings: the bar they must reach now, and the record of those
    // shown (none: the bar 0.75, nothing recorded).
    struct FindingMarks {
        std::function<double(const QDateTime &now)> bar;
        std::function<void(const QStringList &ids, const QDateTime &now)> markShown;
        // The user marked the finding done or not right; its latest mark confirms it.
        std::function<bool(const QString &id)> settled;
        std::function<bool(const QString &id)> confirmed;
        // Keeps the user's answer on a finding (reason empty: right; else a not-right reason's raw value).
        std::function<void(const QString &id, const QString &reason)> answer;
    };
    void useFindingMarks(FindingMarks marks) { m_marks = std::move(marks); }
    [[nodiscard]] const FindingMarks &findingMarks() const { return m_marks; }
    // Hands a request about the insights to the user's AI in the chat beside the health page.
    void useAsk(std::function<void(const QString &request)> ask) { m_ask = std::move(ask); }
    [[nodiscard]] const std::function<void(const QString &request)> &ask() const { return m_ask; }
    // The month review's window for the insights' month button, made per page with its owner.
    void useMonthReview(std::function<QObject *(QObject *owner)> make) { m_monthReview = std::move(make); }
    // The training plan card's calendar: the app's undo of a journal entry (what didn't go back,
    // or none), and what follows a write of the card (the alarms look again). None: the card
    // offers no Undo.
    struct TrainingCalendar {
        std::function<QCoro::Task<std::optional<QString>>(QUuid entry)> undo;
        std::function<void()> written;
    };
    void useTrainingCalendar(TrainingCalendar calendar) { m_trainingCalendar = std::move(calendar); }
    // The screen memory's sessions overlapping [from, to] as (start, end), none while it can't
    // say; and whether the screen is locked. None: no break reminders.
    using ScreenSessions =
        std::function<QCoro::Task<std::optional<QList<std::pair<QDateTime, QDateTime>>>>(QDateTime from, QDateTime to)>;
    void useScreen(ScreenSessions sessions, std::function<bool()> locked)
    {
        m_sessions = std::move(sessions);
        m_locked = std::move(locked);
    }
    [[nodiscard]] const ScreenSessions &screenSessions() const { return m_sessions; }
    [[nodiscard]] bool screenLocked() const { return m_locked && m_locked(); }

    // The first sync after a connect, run by the wearable syncs' piece (none: no first sync).
    // `service` is the sign-in key ("whoop", "fitbit"); how many values it stored, or the failure
    // to show.
    using FirstSync = std::function<QCoro::Task<std::expected<int, QString>>(QString service)>;
    void useFirstSync(FirstSync sync) { m_firstSync = std::move(sync); }
    [[nodiscard]] const FirstSync &firstSync() const { return m_firstSync; }

    // Work an update must not interrupt (an import, a sync): `busy()` while a hold lives.
    class BusyHold
    {
    public:
        BusyHold() = default;
        explicit BusyHold(std::shared_ptr<std::atomic_int> count);
        BusyHold(BusyHold &&other) noexcept;
        BusyHold &operator=(BusyHold &&other) noexcept;
        ~BusyHold();

    private:
        std::shared_ptr<std::atomic_int> m_count;
    };
    [[nodiscard]] BusyHold holdBusy() const { return BusyHold(m_busy); }

    // The pull of the latest health from every connected source (the wearables' piece's; null
    // before it is made and after the shut-down). The dashboard's passes ask it through the root.
    [[nodiscard]] wearables::LatestHealth *latestHealth() const { return m_latest; }
    // The page's model follows its `holding` (also when the model is made later).
    void holdLatestHealth(wearables::LatestHealth *latest);
    // Further sources of the latest health, handed in by the root (the paired phone); asked at
    // each pull.
    void useOtherHealthSources(std::function<QList<wearables::LatestHealth::Source>()> sources)
    {
        m_otherSources = std::move(sources);
    }
    [[nodiscard]] QList<wearables::LatestHealth::Source> otherHealthSources() const
    {
        return m_otherSources ? m_otherSources() : QList<wearables::LatestHealth::Source>{};
    }

    // What the health analysis last concluded (the insights piece's; none before it is made).
    [[nodiscard]] health::HealthInsights *insights() const { return m_insights; }
    void holdInsights(health::HealthInsights *insights) { m_insights = insights; }
    // What the insights' day table reads beyond the health area (the screen memory's use, the
    // calendar's meetings: `screen`, `sessions`, `meetings`; the food log is the area's own),
    // handed in by the root before the first refresh and called on the refresh's worker.
    void useDayReaders(health::DayExtras readers) { m_dayReaders = std::move(readers); }
    [[nodiscard]] const health::DayExtras &dayReaders() const { return m_dayReaders; }
    // Something the insights read changed outside the health store (a meal, a calendar write):
    // a refresh is scheduled as after a change of the store. Any thread.
    void insightsSourceChanged() const;
    // The health tools wrote calendar events: the alarms look again (the training calendar's
    // `written`) and the insights read the meetings again. Any thread.
    void calendarWritten() const;
    // Appointments found in mail changed: the follow-ups cards read again. Any thread.
    void followUpsChanged() const;
    // The food log's one meal store, made at its first use (safe off the main thread); none
    // before the food piece is made.
    [[nodiscard]] food::MealStore *meals() const { return m_meals ? &m_meals() : nullptr; }
    // The evening's dinner idea of the health nudges over today's meals and the goals in force
    // (its calories left out where the profile hides them); none while "health.nudges.dinner" is
    // off, for a profile that isn't dieting, outside 18:00 to 19:59 or without a meal log.
    [[nodiscard]] std::optional<health::HealthNudges::NoticeText> dinnerIdea(const QDateTime &now) const;
    void holdMeals(std::function<food::MealStore &()> meals) { m_meals = std::move(meals); }
    // Reads a meal photo into the food log without a chat (the health page's drop, the phone's
    // photo), from any thread: the logged meal with its copy of the photo, or what the photo
    // shows when it isn't food; the error is for the user. The food piece's; before it is made
    // and after the shut-down, an error.
    using MealPhotoRead =
        std::function<QCoro::Task<std::expected<std::variant<food::Meal, food::NotFood>, QString>>(QString path)>;
    [[nodiscard]] QCoro::Task<std::expected<std::variant<food::Meal, food::NotFood>, QString>> readMealPhoto(QString path) const;
    void holdMealPhotos(MealPhotoRead read) { m_mealPhotos = std::move(read); }

    // The imports' work on workers (blood tests, the phone's health export), stopped and waited
    // for by the shut-down.
    [[nodiscard]] const std::shared_ptr<health::ImportWork> &importWork() const { return m_importWork; }

    // Settings › Health's "Import Health export…": the phone's export at `path` read on a worker
    // into the store (the last 400 days), the area busy meanwhile.
    [[nodiscard]] health::ExportRun importHealthExport(QString path);
    // The same import shown on the health page: the page opens, its busy line says the import
    // runs, and its message (and Settings › Health, also when opened again) gives the outcome.
    [[nodiscard]] health::ExportRun importShownOnPage(QString path);

    // Opens the dashboard at the health page ("mivel://health"), with a focus key for the page
    // (main thread).
    void showHealthPage(const std::optional<QString> &focus);

    // The health page's model, made with the area; none after the shut-down's end.
    [[nodiscard]] health::HealthModel &model() const { return *m_model; }
    // The page's drops and "Add blood test" (healthui/healthdrops.h): the side chat a report the
    // computer can't read is handed to, and the desktop's file chooser, both handed in by the root.
    [[nodiscard]] health::HealthDrops &drops() const { return *m_drops; }
    void useDropChat(std::shared_ptr<const HandOverChat> chat);
    void useFilePicker(std::shared_ptr<FilePicker> picker);
    // The follow-ups' stores, kept by their piece (the health page's card reads them).
    void useFollowUps(health::Appointments *appointments, health::Checkups *checkups)
    {
        m_appointments = appointments;
        m_checkups = checkups;
    }
    // The appointments found in mail (the week brief lists those of its week); none before the
    // follow-ups piece is made.
    [[nodiscard]] const health::Appointments *appointments() const { return m_appointments; }

    // Adds a piece (in the constructor, before the root asks anything).
    void addPiece(std::unique_ptr<HealthPiece> piece) { m_pieces.push_back(std::move(piece)); }

private:
    [[nodiscard]] health::HealthDrops::Services dropServices();

    Parts m_parts;
    std::unique_ptr<QObject> m_context;
    mutable std::once_flag m_storeMade;
    mutable std::unique_ptr<health::HealthStore> m_store;
    mutable std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<signin::WearableSignIns> m_signIns;
    std::unique_ptr<signin::WearableAuth> m_whoop;
    std::unique_ptr<signin::WearableAuth> m_fitbit;
    HealthNoticePost m_post;
    std::function<bool(const QString &)> m_told;
    FindingMarks m_marks;
    std::function<void(const QString &request)> m_ask;
    std::function<QObject *(QObject *owner)> m_monthReview;
    TrainingCalendar m_trainingCalendar;
    ScreenSessions m_sessions;
    std::function<bool()> m_locked;
    health::HealthInsights *m_insights = nullptr;
    health::DayExtras m_dayReaders;
    std::function<food::MealStore &()> m_meals;
    MealPhotoRead m_mealPhotos;
    wearables::LatestHealth *m_latest = nullptr;
    QMetaObject::Connection m_holding; // the latest health's `holding` to the model's
    void followHolding();
    std::function<QList<wearables::LatestHealth::Source>()> m_otherSources;
    std::shared_ptr<health::ImportWork> m_importWork;
    std::shared_ptr<FilePicker> m_picker;
    FirstSync m_firstSync;
    std::optional<std::pair<QString, bool>> m_lastImport; // the last import's outcome, failed
    std::shared_ptr<std::atomic_int> m_busy = std::make_shared<std::atomic_int>(0);
    QFuture<void> m_loading; // the store's first load on a worker
    QFuture<void> m_summaryWrite; // the doctor's summary being written on a worker
    std::vector<std::unique_ptr<HealthPiece>> m_pieces;
    std::unique_ptr<health::HealthModel> m_model;
    std::unique_ptr<health::HealthDrops> m_drops;
    std::unique_ptr<ToolRegistry> m_registry;            // the tools the page's readings run
    MailReadings *m_mail = nullptr;                      // the AI's one-item read of a photo's text
    health::Appointments *m_appointments = nullptr;
    health::Checkups *m_checkups = nullptr;
    AreaShell *m_shell = nullptr;
    QList<QPointer<health::FollowUpsCardModel>> m_cards; // the pages' follow-ups cards
    QList<QPointer<health::BodyHabitsModel>> m_bodies; // the pages' own body and habits cards
    QList<QPointer<health::TrainingPlanCard>> m_plans; // the pages' training plan cards
    bool m_shutDown = false;
};

} // namespace mivel
