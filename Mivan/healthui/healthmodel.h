#pragma once

// The health page's model (HealthPage.qml, Mivel.HealthArea), over the one health store: today's
// readiness (tier, score, last night's sleep, recovery, HRV and resting heart rate beside their
// usual values, the sentences that explain it) and the last 30 days of recovery, HRV and sleep
// as the page's small charts draw them. `reload` returns at once: the store is read on a worker
// and the result applied on the main thread in one step; a reload started while one runs makes
// the older one's result count for nothing, and nothing is applied once `shutDown` has run.
// Beside readiness it carries the stat row, the vitals over the chosen range ("health.range":
// 7, 30 or 90 days), the blood work and the outcome of the page's wearable sync. A change of the
// store (`storeChanged`, from any thread) reloads it 400 ms after the last one while the page is
// on screen, else once the page comes back.

#include "app/clocktext.h"
#include "food/foodtools.h"
#include "food/nutritiongoals.h"
#include "healthcoach/readiness.h"
#include "healthstore/healthrecords.h"
#include "healthui/bodyfigures.h"
#include "healthui/healthbento.h"
#include "life/dropreading.h"

#include <QDateTime>
#include <QStringList>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {
class SettingsStore;
class Trash;
namespace food {
class MealStore;
}
} // namespace mivel

namespace mivel::health {

class HealthStore;
class HealthInsights;

class HealthModel : public QObject
{
    Q_OBJECT
    // {tier: "push"/"steady"/"easy"/"unknown", title, score (absent: none), notes: [text],
    //  stats: [{key, title, value, unit, usual, tint}]} (only the measures the store has today)
    Q_PROPERTY(QVariantMap readiness READ readiness NOTIFY changed)
    // [{key, title, unit, values: [number], last, days}] over the last 30 days, a kind with
    // fewer than two values left out
    Q_PROPERTY(QVariantList trends READ trends NOTIFY changed)
    // Whether the store holds any daily value of the last 30 days.
    Q_PROPERTY(bool hasData READ hasData NOTIFY changed)
    // Which parts have something to show, so the page needn't read their figures to know:
    // vitals' stories or measures; a food section at all (there is a meal store) and meals of the
    // last days; a workout, a training insight or a strength session; a cycle or glucose card.
    Q_PROPERTY(bool hasVitals READ hasVitals NOTIFY changed)
    Q_PROPERTY(bool hasFood READ hasFood NOTIFY changed)
    Q_PROPERTY(bool hasMealsLately READ hasMealsLately NOTIFY changed)
    Q_PROPERTY(bool hasTraining READ hasTraining NOTIFY changed)
    Q_PROPERTY(bool hasBody READ hasBody NOTIFY changed)
    // False until the first reload has been applied.
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool reloading READ reloading NOTIFY reloadingChanged)
    // healthfigures.h: statRow, vitals, bloodWork.
    Q_PROPERTY(QVariantMap statRow READ statRow NOTIFY changed)
    Q_PROPERTY(QVariantMap vitals READ vitals NOTIFY changed)
    // The life marks of each measure's chart over the vitals' range, by the measure's key:
    // [{day, symbol, lead}] in day order (healthcoach/lifemarks.h), from the insights' sure
    // findings and day table; made again when either changes, with the range and on a reload.
    Q_PROPERTY(QVariantMap marks READ marks NOTIFY marksChanged)
    // Told only when the blood work's figures differ from the last ones: a reload that reads the
    // same results makes no panel or row again (a row scrolled to stays where it is).
    Q_PROPERTY(QVariantMap blood READ blood NOTIFY bloodChanged)
    // Each marker's notes by its key, apart from the blood work: they follow the daily values,
    // meals and supplements, so a reading that changes only them makes no panel or row again.
    Q_PROPERTY(QVariantMap markerNotes READ markerNotes NOTIFY markerNotesChanged)
    // The vitals' range in days: 7, 30 or 90; written to "health.range".
    Q_PROPERTY(int range READ range WRITE setRange NOTIFY rangeChanged)
    // Whether a sync can run (a wearable is connected), and what runs and what came of it.
    Q_PROPERTY(bool canSync READ canSync NOTIFY syncChanged)
    Q_PROPERTY(QString busy READ busy NOTIFY syncChanged)
    Q_PROPERTY(QString message READ message NOTIFY syncChanged)
    // The message says what failed or was refused (drawn as an error), not what was done.
    Q_PROPERTY(bool failed READ failed NOTIFY syncChanged)
    // The page's part and open marker row, kept here so a page made again (the dashboard builds
    // pages near the one shown) keeps what a focus or the user chose.
    Q_PROPERTY(QString part MEMBER m_part NOTIFY viewChanged)
    Q_PROPERTY(QString expanded MEMBER m_expanded NOTIFY viewChanged)
    // The block a focus asked to bring into view ("row-<key>", "reportsSection"), kept until a
    // page has shown it for a moment or the user moved on: the dashboard may make the page again
    // (or its rows, on a reload) after the first one scrolled.
    Q_PROPERTY(QString reveal MEMBER m_reveal NOTIFY viewChanged)
    // A focus key handed to a page before the store had been read, kept here until a page takes
    // it up once read: the dashboard may make the page again meanwhile (at start, for one).
    Q_PROPERTY(QString waitingFocus MEMBER m_waitingFocus NOTIFY viewChanged)
    // A removal (a report's values or a meal, at once): what the last one did, {text, canUndo, failed}
    // (empty: nothing to say), and whether one is under way.
    Q_PROPERTY(QVariantMap removal READ removal NOTIFY removalChanged)
    Q_PROPERTY(bool removing READ removing NOTIFY removalChanged)
    // healthcards.h: the headline and the recovery contributors.
    Q_PROPERTY(QVariantMap headline READ headline NOTIFY changed)
    // While the wearables' latest pull holds the views for fresh numbers: the headline says
    // "Getting your latest…" meanwhile.
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)
    Q_PROPERTY(QVariantMap contributors READ contributors NOTIFY changed)
    // The last seven nights as the sleep columns draw them.
    Q_PROPERTY(QVariantMap sleepColumns READ sleepColumns NOTIFY changed)
    // The food section (foodfigures.h): today's meals against the goals, the week's calories, the
    // tiles; empty without a meal store.
    Q_PROPERTY(QVariantMap food READ food NOTIFY changed)
    // The recovery and strain chart of the last 30 days: {recoveries (how many), shown (from seven
    // on)}; its geometry for a width through `chartGeometry`, its read-out through `chartHover`.
    Q_PROPERTY(QVariantMap chart READ chart NOTIFY changed)
    // The week's highlights (healthbento.h), none to three.
    Q_PROPERTY(QVariantList highlights READ highlights NOTIFY changed)
    // The bento's training card (this week's workouts) and food card (today's meals), and how
    // many sleep values the store has (the sleep columns show from three on): {training, food,
    // sleepCount} (healthbento.h).
    Q_PROPERTY(QVariantMap bento READ bento NOTIFY changed)
    // The strength card's rows (training/strengthcard.h): the newest session of each exercise.
    Q_PROPERTY(QVariantList strength READ strength NOTIFY changed)
    // The Training part (healthui/trainingsection.h): the week's tiles, the load line, the
    // insights and the recent sessions with their details.
    Q_PROPERTY(QVariantMap training READ training NOTIFY changed)
    // The body part's readings cards (bodyfigures.h): {cycle (absent: it can't be placed),
    // glucose (absent: under 24 readings in 14 days)}; the glucose line through `glucosePath`,
    // its read-out through `glucoseSnap`, `glucoseX` and `glucoseBubble`.
    Q_PROPERTY(QVariantMap body READ body NOTIFY changed)
    // The tomorrow card's wind-down reminder: {available (22:30 still to come today), label ("Remind
    // me at 22:30", "Reminder set"), set (tonight's is in the task list), saving, problem (why it
    // couldn't be saved, naming the setting)}.
    Q_PROPERTY(QVariantMap windDown READ windDown NOTIFY windDownChanged)
    // Set by the page while it is on screen.
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    // The dropped or chosen file being read (DropReading::toVariant; empty: none on show), and
    // the two counters that grow when blood results or a meal from one land (the page then
    // shows its blood work or its food).
    Q_PROPERTY(QVariantMap reading READ reading NOTIFY readingChanged)
    Q_PROPERTY(int landed READ landed NOTIFY landedChanged)
    Q_PROPERTY(int mealLanded READ mealLanded NOTIFY landedChanged)
    // Whether "For my doctor" can make the summary (and one is being made).
    Q_PROPERTY(bool canSummarize READ canSummarize CONSTANT)
    Q_PROPERTY(bool summarizing READ summarizing NOTIFY syncChanged)
    // A failure the user must see before going on (the summary that couldn't be written): the
    // page shows it in a modal alert until `dismissAlert` (empty: none).
    Q_PROPERTY(QString alert READ alert NOTIFY alertChanged)
    // Whether the page can open Settings › Health ("Connect WHOOP or Fitbit").
    Q_PROPERTY(bool canOpenSettings READ canOpenSettings CONSTANT)

public:
    struct Services {
        std::function<HealthStore &()> store;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        SettingsStore *settings = nullptr; // "health.range"; none: a month, not kept
        // The connected wearables' names ("WHOOP", "Fitbit"), and a 30-day sync of one of them:
        // how many values it stored, or the failure's text. None: no sync.
        std::function<QStringList()> wearables;
        std::function<QCoro::Task<std::expected<int, QString>>(QString name)> sync;
        // Opens Settings › Health (none: the page offers no way there).
        std::function<void()> openSettings;
        // The one meal store (none: no food section), the goals in force on a day (read on the
        // worker; none: the default goals), and where a removed meal's photo goes (none: deleted).
        std::function<food::MealStore &()> meals;
        std::function<food::NutritionGoals(const QDateTime &)> goals;
        Trash *trash = nullptr;
        // Whether the desktop's clock shows 24 hours (none: the locale decides), for the reminder's
        // time.
        std::function<HourCycle()> clockHours;
        // "For my doctor": the summary made and saved as a PDF at `path`, or where the desktop's
        // chooser says when `path` is empty (the reply names where), or why not. A reply
        // {"unavailable": true, "name", "folder"} asks for the toolkit's own dialog. None: not
        // offered.
        std::function<QCoro::Task<std::expected<QString, QString>>(QString path)> doctorSummary;
        // The insights whose sure findings put life marks on the charts (none: no marks).
        HealthInsights *insights = nullptr;
        // Milliseconds between a store change and its reload.
        int settleMs = 400;
    };

    // What one reload reads from the store (made on the worker).
    struct Snapshot {
        Readiness readiness;
        QVariantList trends;
        bool hasData = false;
        QVariantMap statRow;
        QVariantMap vitals;
        QVariantMap blood;
        QHash<QString, QVariantList> markerHistory; // each latest marker's results, by its key
        bool sameBlood = false; // both equal to the figures shown when the reading started
        QVariantMap markerNotes;
        bool sameNotes = false;
        QVariantMap food;
        QVariantMap headline;
        QVariantMap contributors;
        QVariantMap sleepColumns;
        StrainChart chart;
        QVariantList highlights;
        QVariantMap bento;
        QVariantList strength;
        QVariantMap training;
        QVariantMap body;
        GlucoseChart glucose;
        std::optional<QDateTime> windDownAt;   // 22:30 tonight while still to come
        std::optional<QString> windDownUid;    // tonight's reminder, when the task list has it
        QString windDownTime;                  // 22:30 as the desktop's clock shows it
        QTimeZone zone;
        QVariantMap readinessFigures; // `readiness` as the page reads it
        // Every figure the page reads through `changed` equal to the ones shown when the
        // reading started: applying it tells nobody.
        bool same = false;
    };
    // The reading itself, on any thread; `rangeDays` 7, 30 or 90.
    // `connected`: the wearables whose sign-in holds tokens, named in the headline;
    // `clockHours`: the clock of the source lines' "until" times (Locale: the locale's);
    // `hideWeight`: the user's profile keeps weight off the page's measures.
    [[nodiscard]] static Snapshot read(const HealthStore &store, const QDateTime &now, int rangeDays = 30,
                                       const QStringList &connected = {},
                                       HourCycle clockHours = HourCycle::Locale, bool hideWeight = false);
    // Tonight's wind-down reminder in the snapshot (the task lists read on the worker).
    static void readWindDown(Snapshot &snapshot, const SettingsStore *settings, const QDateTime &now);
    // The range a stored "health.range" names: 7 and 90 as they are, anything else 30.
    [[nodiscard]] static int rangeOf(int stored);
    // The food section's figures from the meal store, on any thread.
    [[nodiscard]] static QVariantMap readFood(const food::MealStore &meals, const food::NutritionGoals &goals,
                                              const QDateTime &now);
    // The body part's cards in the snapshot: the store's readings and, with a meal store, the
    // month's meals for their glucose rises.
    static void readBody(Snapshot &snapshot, const HealthStore &store, const food::MealStore *meals, const QDateTime &now);
    // The notes of each blood panel row's marker by its key (healthcoach/markernotes.h): {rows:
    // [{symbol, tint (empty: the secondary colour), title, text}], disclaimer}, from the store's
    // results, supplements and daily values and, with a meal store, the logged meals.
    static void readMarkerNotes(Snapshot &snapshot, const HealthStore &store, const food::MealStore *meals,
                                const QDateTime &now);

    explicit HealthModel(Services services, QObject *parent = nullptr);
    ~HealthModel() override;

    [[nodiscard]] QVariantMap readiness() const { return m_readiness; }
    [[nodiscard]] QVariantList trends() const { return m_trends; }
    [[nodiscard]] bool hasData() const { return m_hasData; }
    [[nodiscard]] bool hasVitals() const;
    [[nodiscard]] bool hasFood() const { return m_food.contains(QStringLiteral("hasMeals")); }
    [[nodiscard]] bool hasMealsLately() const;
    [[nodiscard]] bool hasTraining() const;
    [[nodiscard]] bool hasBody() const
    {
        return m_body.contains(QStringLiteral("cycle")) || m_body.contains(QStringLiteral("glucose"));
    }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] bool reloading() const { return m_running > 0; }
    [[nodiscard]] QVariantMap statRow() const { return m_statRow; }
    [[nodiscard]] QVariantMap vitals() const { return m_vitals; }
    [[nodiscard]] QVariantMap marks() const { return m_marks; }
    [[nodiscard]] QVariantMap blood() const { return m_blood; }
    [[nodiscard]] QVariantMap markerNotes() const { return m_markerNotes; }
    // One marker's results over time (healthfigures.h: markerHistory), told with `blood`: only an
    // open row reads them, so the blood work the page holds carries none.
    Q_INVOKABLE [[nodiscard]] QVariantList markerHistory(const QString &key) const { return m_markerHistory.value(key); }
    [[nodiscard]] QVariantMap food() const { return m_food; }
    [[nodiscard]] QVariantMap headline() const { return m_headline; }
    [[nodiscard]] QVariantMap contributors() const { return m_contributors; }
    [[nodiscard]] QVariantMap sleepColumns() const { return m_sleepColumns; }
    [[nodiscard]] QVariantMap chart() const;
    [[nodiscard]] QVariantList highlights() const { return m_highlights; }
    [[nodiscard]] QVariantMap bento() const { return m_bento; }
    [[nodiscard]] QVariantList strength() const { return m_strength; }
    [[nodiscard]] QVariantMap training() const { return m_training; }
    // A training tile's number as written while it counts up (trainingNumberText).
    Q_INVOKABLE QString trainingText(const QString &format, double value) const;
    [[nodiscard]] QVariantMap body() const { return m_body; }
    Q_INVOKABLE QString glucosePath(double width, double height) const { return m_glucose.path(width, height); }
    // The date (a JavaScript date) of the reading nearest the pointer at `x`, or null.
    Q_INVOKABLE QVariant glucoseSnap(double width, double x) const;
    Q_INVOKABLE double glucoseX(double width, const QVariant &date) const;
    Q_INVOKABLE QVariantMap glucoseBubble(const QVariant &date) const;
    [[nodiscard]] QVariantMap windDown() const;
    Q_INVOKABLE QVariantMap chartGeometry(double width) const;
    Q_INVOKABLE QVariantMap chartHover(double width, double x) const;
    Q_INVOKABLE QVariantMap softLine(const QVariantList &values, int dayCount, double width, double height) const;
    // Saves tonight's wind-down reminder (the forecast's first tip as its notes) on a worker,
    // unless the task list has it already; `windDown` says how it went.
    Q_INVOKABLE void remindWindDown(const QString &notes);
    [[nodiscard]] int range() const { return m_range; }
    void setRange(int days);
    [[nodiscard]] bool canSync() const;
    // A wearable was connected or dropped: `canSync` is told when it changed.
    void wearablesChanged();
    [[nodiscard]] bool holding() const { return m_holding; }
    void setHolding(bool holding);
    [[nodiscard]] bool canOpenSettings() const { return bool(m_services.openSettings); }
    // Settings › Health.
    Q_INVOKABLE void openSettings();
    // What runs, newest first when several do: each long action holds its own text until it ends,
    // so `busy` stays while any of them runs.
    [[nodiscard]] QString busy() const { return m_busy.isEmpty() ? QString() : m_busy.last().second; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool failed() const { return m_failed; }
    // Holds `text` in `busy` until `releaseBusy` with the answer; `updateBusy` changes its text.
    int holdBusy(const QString &text);
    void updateBusy(int hold, const QString &text);
    void releaseBusy(int hold);
    // The outcome line of an action or a reading (empty: none).
    // `failed`: the text says what failed or was refused.
    void setMessage(const QString &text, bool failed = false);
    // The reading on show (none: the card goes); a reading equal to the one shown tells nobody.
    void setReading(const std::optional<DropReading> &reading);
    [[nodiscard]] QVariantMap reading() const { return m_reading ? m_reading->toVariant() : QVariantMap(); }
    [[nodiscard]] const std::optional<DropReading> &dropReading() const { return m_reading; }
    // Reads the store again and counts one more landing of blood results (`meal` false) or of a
    // meal.
    void land(bool meal);
    // "For my doctor": makes the summary on the services' road; `message` says where it went.
    Q_INVOKABLE void makeDoctorSummary();
    // The summary saved where the toolkit's dialog was told (after `doctorPickerUnavailable`).
    Q_INVOKABLE void saveDoctorSummaryTo(const QUrl &file);
    [[nodiscard]] bool canSummarize() const { return bool(m_services.doctorSummary); }
    [[nodiscard]] bool summarizing() const { return m_summarizing; }
    [[nodiscard]] QString alert() const { return m_alert; }
    // The alert's OK.
    Q_INVOKABLE void dismissAlert();
    [[nodiscard]] int landed() const { return m_landed; }
    [[nodiscard]] int mealLanded() const { return m_mealLanded; }
    [[nodiscard]] bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);

    // The store changed (any thread): a reload once changes settle, while the page shows.
    void storeChanged();
    // Syncs every connected wearable, one after the other; `message` says how each went.
    Q_INVOKABLE void syncWearables();
    // A value of a kind as the page writes it (the charts' read-outs).
    Q_INVOKABLE QString valueText(const QString &kind, double value) const;

    // Removes the results of one report row (its `key` in blood.reports) in one change of the
    // store, on a worker; the report file stays. A save that fails puts them back and says why.
    Q_INVOKABLE void removeReport(const QString &key);
    // Removes one of today's meals (its `id`) from the meal store on a worker, its photo to the
    // Trash; the notice at the page's top says so with Undo. A save that fails keeps the meal.
    Q_INVOKABLE void removeMeal(const QString &id);
    // Puts back what the last removal (a report's values or a meal) took.
    Q_INVOKABLE void undoRemoval();
    Q_INVOKABLE void dismissRemoval();
    [[nodiscard]] QVariantMap removal() const { return m_removal; }
    [[nodiscard]] bool removing() const { return m_removing; }

    // Reads the store again on a worker.
    Q_INVOKABLE void reload();
    // Waits for the worker; results not yet applied are dropped and nothing is read again.
    void shutDown();
    // Waits for the reading under way (tests).
    void waitForReload();

Q_SIGNALS:
    void changed();
    void marksChanged();
    void reloadingChanged();
    void rangeChanged();
    void syncChanged();
    void alertChanged();
    void onScreenChanged();
    void viewChanged();
    void removalChanged();
    void bloodChanged();
    void markerNotesChanged();
    void windDownChanged();
    void readingChanged();
    void landedChanged();
    void holdingChanged();
    // The desktop's chooser didn't answer: the page asks with the toolkit's save dialog, the
    // file `name` proposed in `folder`.
    void doctorPickerUnavailable(const QString &name, const QUrl &folder);

private:
    void apply(const Snapshot &snapshot);
    void updateMarks();
    // Lets `old` go on a worker (the last reference to what it holds).
    void freeLater(std::shared_ptr<const void> old);
    QCoro::Task<void> runSync();
    QCoro::Task<void> runDoctorSummary(QString path);
    // What an edit of the report removal did (on the worker).
    struct Edit {
        std::expected<void, QString> saved;
        QList<LabMarker> markers; // removed, or put back
    };
    void runEdit(std::function<Edit(HealthStore &)> edit, std::function<void(const Edit &)> done);
    void setRemoval(const QString &text, bool canUndo, bool failed);
    // A meal's removal or its undoing, on the worker.
    struct MealEdit {
        std::expected<void, QString> saved;
        std::optional<food::RemovedMeal> removed;
    };
    void runMealEdit(std::function<MealEdit(food::MealStore &)> edit, std::function<void(const MealEdit &)> done);

    Services m_services;
    QVariantMap m_readiness;
    QVariantList m_trends;
    bool m_hasData = false;
    bool m_loaded = false;
    QVariantMap m_statRow;
    QVariantMap m_vitals;
    QVariantMap m_marks;
    QVariantMap m_blood;
    QHash<QString, QVariantList> m_markerHistory;
    QVariantMap m_markerNotes;
    QVariantMap m_food;
    QVariantMap m_headline;
    QVariantMap m_contributors;
    QVariantMap m_sleepColumns;
    StrainChart m_chart;
    QVariantList m_highlights;
    QVariantMap m_bento;
    QVariantList m_strength;
    QVariantMap m_training;
    QVariantMap m_body;
    GlucoseChart m_glucose;
    std::optional<QDateTime> m_windDownAt;
    std::optional<QString> m_windDownUid;
    QString m_windDownTime;
    QString m_windDownProblem;
    bool m_windDownSaving = false;
    QTimeZone m_zone;
    QList<QFuture<std::expected<WindDownSaved, QString>>> m_windDownSaves;
    int m_range = 30;
    QList<std::pair<int, QString>> m_busy; // the holds, oldest first
    int m_nextHold = 0;
    bool m_syncing = false;
    std::optional<bool> m_couldSync; // `canSync` as last told
    bool m_summarizing = false;
    QString m_message;
    bool m_failed = false;
    QString m_alert;
    std::optional<DropReading> m_reading;
    int m_landed = 0;
    int m_mealLanded = 0;
    bool m_onScreen = false;
    QString m_part = QStringLiteral("today");
    QString m_expanded;
    QString m_reveal;
    QString m_waitingFocus;
    bool m_stale = false; // a change came while the page was away
    QTimer m_settle;
    int m_running = 0;
    quint64 m_generation = 0;
    QList<QFuture<std::shared_ptr<Snapshot>>> m_works; // every reading that may still run
    QList<QFuture<void>> m_frees;                      // the older figures being freed
    QList<QFuture<Edit>> m_edits;     // removals and their undoing
    QList<QFuture<MealEdit>> m_mealEdits;
    std::optional<food::RemovedMeal> m_removedMeal; // what the last meal removal took
    QVariantMap m_removal;
    bool m_removing = false;
    QList<LabMarker> m_removed; // what the last removal took, for its undo
    QString m_removedDay;       // that report's day as the page writes it
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_holding = false;
};

} // namespace mivel::health
