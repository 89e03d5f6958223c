#pragma once

// Your day: the few suggestions for today, worked out on this computer from the stores that
// keep the day's matters, chosen by `chooseYourDay` against the profile's aims and the answers
// `Outcomes` keeps, and the learning period of the first fourteen calendar days, during which
// the picks are only offered for review. Main thread.
//
// The candidates come from the builders, each over its part of `DayInput`: bills due within
// three days ("bill:<id>", while the life feature bills is on) and orders whose return window
// closes within a week ("return:<id>", while orders is on), each offering "Remind me" (one
// create_reminder step: "Pay <payee>" at 9:00 on its due day; "Send back the <shop> order" at 9:00
// the day before the window closes, else on its last day; no due time once that hour has
// passed); an earlier bedtime after a short night ("bedtime:<day>"); the usual grocery day
// ("groceries:<day>", unless a list was made in the last six days); the money flags of the last
// week ("flag:<id>", while moneyAlerts is on); a plan of today's open items in the calendar's
// gaps ("dayPlan:<day>", until the day holds a planned block); mails waiting for the user's
// answer ("reply:<id>", while looseEnds is on); documents due for renewal ("renew:<id>"); the
// coach's movement plan for today ("move:<day>", handled by the movement card); the evening's
// dinner idea ("dinner:<day>"); an early night before a flight that leaves before 9:00 tomorrow
// on its airport's clock ("earlyFlight:<trip>"); packing for a trip within three days that has
// no packing list ("pack:<trip>"); tonight's bedtime of a jet-lag plan ("jetlag:<day>").
//
// Settings: "engine.started" (the moment the engine first ran) and "engine.live" (true: live
// now; false: never; absent: once the learning period is over), written only by the user's
// toggles.
//
//   YourDayModel model({&settings, &outcomes, input});
//   model.refresh(false);      // at most once per 300 s unless forced
//   model.choose(key, "done"); // records and refreshes
//   model.run(key);            // runs the pick's steps (the area's registry), then records done
//
// Running a pick's steps (`run`, through `runPick`): its row shows the step under way, puts a
// request that must be asked to the user in the row (`answerQuestion`; unanswered for 30 minutes
// is a no), and on success records the pick done and offers the undo of what the steps recorded
// (`undoRun`, which takes it back and answers "would do", so the row is open again). A failing
// step stops the run and the row says "Couldn't: …". At the shut-down open questions are
// answered no and no further step starts.

#include "agent/tools/toolregistry.h"
#include "brief/briefevent.h"
#include "coach/userprofile.h"
#include "life/lifesuggestion.h"
#include "app/looseends.h"
#include "day/dayplan.h"
#include "healthcoach/movecoach.h"
#include "money/bill.h"
#include "money/expense.h"
#include "money/moneyflags.h"
#include "paperwork/document.h"
#include "paperwork/order.h"
#include "morning/yourdayrun.h"
#include "proactive/outcomes.h"
#include "trips/jetlag.h"
#include "trips/trip.h"

#include <QDateTime>
#include <QFuture>
#include <QTimeZone>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QPointer>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mivel {
class SettingsStore;
class UndoJournal;
}

namespace mivel::morning {

inline constexpr int kLearningDays = 14;
inline constexpr qint64 kRefreshSeconds = 300;
inline constexpr int kBillDays = 3;
inline constexpr int kReturnDays = 7;

// What the builders read of one day. Every part is optional: an empty one gives no candidate.
struct DayInput {
    QDateTime now;
    UserProfile profile;
    std::vector<Bill> bills;    // unpaid, due from the start of today to three days on
    std::vector<Order> returns; // delivered orders that can still go back
    int busyMinutes = 0;        // of the day's timed busy events within the working hours
    // Sleep: last night's hours, the hours needed (the insights' sleep result), and the usual
    // bedtime in hours after midnight (23.5 = 11:30 pm; 24.5 = 00:30) from the recorded days.
    std::optional<double> slept;
    std::optional<double> sleepNeed;
    std::optional<double> usualBed;
    // The bedtime the user set (tonight's when it lies ahead).
    std::optional<QDateTime> bedtime;
    // Groceries: the usual weekday (1 = Sunday … 7 = Saturday) and whether a list was made in
    // the last six days (the model fills that from the answers).
    std::optional<int> groceryDay;
    bool groceriesListed = false;
    // The money flags of the last seven days (flags dated later stay too).
    QList<MoneyWatch::Flag> flags;
    // Today's plan over the brief (none without a brief) and whether the day already holds a
    // block the planner made.
    std::optional<day::DayPlan> plan;
    bool planned = false;
    // Mails waiting for the user's answer, and documents due for renewal.
    QList<LooseEnd> waiting;
    QList<LifeDocument> renewals;
    // The coach's movement plan for today: none when there is none, or it is booked or was
    // turned down today.
    std::optional<health::MovePlan> move;
    // The evening's dinner idea (the health nudges', while "health.nudges.dinner" is on).
    struct Dinner {
        QString title;
        QString detail;
        bool operator==(const Dinner &) const = default;
    };
    std::optional<Dinner> dinner;
    // The upcoming trips (next first), the ids of those with a saved packing list, and the usual
    // sleep a jet-lag plan starts from.
    QList<Trip> trips;
    QSet<QString> packed;
    JetLag::UsualSleep usualSleep;
    bool operator==(const DayInput &) const = default;
};

inline constexpr int kPackDays = 3;         // packing is suggested for trips within three days
inline constexpr int kEarlyFlightHour = 9;  // a flight before 9:00 on its airport's clock is early


// What the refresh reads of the ledger off the main thread: the usual grocery day and the money
// flags (the refresh keeps those of the last week).
struct LedgerPart {
    std::optional<int> groceryDay;
    QList<MoneyWatch::Flag> flags;
};

inline constexpr qint64 kFlagSeconds = 604800;     // the flags of 7 days
inline constexpr qint64 kListedSeconds = 518400;   // a grocery list holds 6 days
inline constexpr int kRepliesShown = 3;

// The flags dated less than seven days before `now`; later ones stay.
[[nodiscard]] QList<MoneyWatch::Flag> recentFlags(const QList<MoneyWatch::Flag> &flags, const QDateTime &now);
// The median bedtime of the recorded days (hours after midnight) when at least seven have one.
[[nodiscard]] std::optional<double> usualBedtime(const QList<LifeDay> &days);
// Last night's sleep: the sleep value of the recorded day of `now` (hours slept the night before).
[[nodiscard]] std::optional<double> lastNightSleep(const QList<LifeDay> &days, const QDateTime &now);
// Whether the answers hold a grocery list made ("done") less than six days before `now`.
[[nodiscard]] bool groceriesListed(const QList<Outcomes::Entry> &entries, const QDateTime &now);

// The minutes of today's working hours (the profile's workStart to workEnd on the wall clock of
// `zone`, the day of `now`) that the busy, timed events cover; overlapping events count once.
// A working day that doesn't end after it starts has none.
[[nodiscard]] int busyMinutes(const QList<brief::Event> &events, const UserProfile &profile, const QDateTime &now,
                              const QTimeZone &zone);

// The day's candidates of every builder, in builder order.
[[nodiscard]] QList<LifeSuggestion> dayCandidates(const DayInput &input);

// The engine's start: "engine.started" when it holds a date, else `now`, stored.
[[nodiscard]] QDateTime engineStart(SettingsStore &settings, const QDateTime &now);
// 14 less the calendar days from the start's day to `day` (both in `now`'s zone), held to 0…14.
[[nodiscard]] int learningDaysLeft(SettingsStore &settings, const QDateTime &now);
// The Boolean under "engine.live"; none when absent or not a Boolean.
[[nodiscard]] std::optional<bool> liveOverride(const SettingsStore &settings);
// Live: the override when given, else no learning days left.
[[nodiscard]] bool suggestionsLive(SettingsStore &settings, const QDateTime &now);

// The settings' name of a muted kind ("renew" → "Renewals"; another "flag." kind "Money checks").
[[nodiscard]] QString mutedKindLabel(const QString &kind);
// The hex tint of a suggestion's area.
[[nodiscard]] QString areaHex(LifeSuggestion::Area area);

// The weekday (1 = Sunday … 7 = Saturday) of most grocery spending of −25 or less in the 60 days
// up to `now`, when at least four such and the top day holds a third of them and no tie; none
// otherwise. `expenses`: (date, amount, category is groceries).
struct GroceryExpense {
    QDateTime date;
    double amount = 0;
    bool groceries = false;
};
[[nodiscard]] std::optional<int> usualGroceryDay(const QList<GroceryExpense> &expenses, const QDateTime &now);
// The same over the ledger's expenses (category groceries).
[[nodiscard]] std::optional<int> usualGroceryDay(const QList<Expense> &expenses, const QDateTime &now);

// A question a pick's step put to the user, answered once.
class PickQuestion : public QObject
{
    Q_OBJECT
public:
    void settle(bool yes)
    {
        if (m_settled)
            return;
        m_settled = true;
        Q_EMIT answered(yes);
    }
Q_SIGNALS:
    void answered(bool yes);

private:
    bool m_settled = false;
};

class YourDayModel : public QObject
{
    Q_OBJECT
    // Rows: [{"key", "kind", "title", "why", "symbol", "tint", "done", "action" (the button's
    // label; empty without steps to run), "running", "progress", "problem", "undoable",
    // "undoing", "question" ({"title", "detail", "items", "confirm"}; empty when none)}].
    Q_PROPERTY(QVariantList items READ items NOTIFY dayChanged)
    // The picks, then the unsure ones (the review sheet's rows).
    Q_PROPERTY(QVariantList reviewRows READ reviewRows NOTIFY dayChanged)
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)
    Q_PROPERTY(int daysLeft READ daysLeft NOTIFY liveChanged)
    Q_PROPERTY(bool liveSet READ liveSet NOTIFY liveChanged)
    // A save that failed, in words; empty otherwise.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // The settings section: the aims [{"goal", "title", "chosen", "open", "help"}], the three
    // profile toggles and the muted kinds [{"kind", "label"}].
    Q_PROPERTY(QVariantList aims READ aims NOTIFY profileChanged)
    Q_PROPERTY(bool hideWeight READ hideWeight NOTIFY profileChanged)
    Q_PROPERTY(bool hideCalories READ hideCalories NOTIFY profileChanged)
    Q_PROPERTY(bool noDiet READ noDiet NOTIFY profileChanged)
    Q_PROPERTY(QVariantList muted READ muted NOTIFY mutedChanged)

public:
    // What runs the picks' steps: the tool registry, the journal their undo entries go in and
    // the undo of an entry (its error: what didn't go back).
    struct Runner {
        ToolRegistry registry;
        UndoJournal *journal = nullptr;
        std::function<QCoro::Task<std::optional<QString>>(QUuid)> undo;
    };
    static constexpr std::chrono::seconds kAskTimeout{1800};

    struct Parts {
        SettingsStore *settings = nullptr;
        Outcomes *outcomes = nullptr;
        // The day's sources at a time; none: no candidates.
        std::function<DayInput(QDateTime)> input;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        // The health insights' recorded days, from which each refresh lets the answers learn
        // the next-day effect of what the user did; none: nothing is learned.
        std::function<QList<LifeDay>()> days;
        // The ledger's part, worked out on a worker while the refresh waits (other main-thread
        // work runs meanwhile); none: the input's own groceryDay and flags stand.
        std::function<QFuture<LedgerPart>(QDateTime)> ledger;
    };

    explicit YourDayModel(Parts parts, QObject *parent = nullptr);
    ~YourDayModel() override;
    // The outcome store, when it comes after the model.
    void useOutcomes(Outcomes *outcomes);
    // The registry, once the tools are made; before it no pick offers its button.
    void useRunner(Runner runner);
    // Open questions answered no; no step starts after this.
    void shutDown();

    [[nodiscard]] const YourDay &day() const { return m_day; }
    [[nodiscard]] std::optional<QDateTime> updated() const { return m_updated; }
    // A refresh is under way (waiting for the ledger's part).
    [[nodiscard]] bool working() const { return m_working; }
    [[nodiscard]] QVariantList items() const;
    [[nodiscard]] QVariantList reviewRows() const;
    [[nodiscard]] bool live() const;
    [[nodiscard]] int daysLeft() const;
    [[nodiscard]] bool liveSet() const;
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] QVariantList aims() const;
    [[nodiscard]] bool hideWeight() const { return m_profile.hideWeight.value_or(false); }
    [[nodiscard]] bool hideCalories() const { return m_profile.hideCalories.value_or(false); }
    [[nodiscard]] bool noDiet() const { return m_profile.noDiet.value_or(false); }
    [[nodiscard]] QVariantList muted() const;

    // Picks the day again: unforced at most once per 300 s.
    Q_INVOKABLE void refresh(bool force = false);
    void refreshAt(const QDateTime &now, bool force);
    // A row's answer ("done", "skipped", "notForMe") to one of the day's items: recorded, then
    // the day is picked again. False (nothing recorded) for a key not among the items, or while
    // its steps run or are taken back.
    Q_INVOKABLE bool choose(const QString &key, const QString &choice);
    // The review sheet's answer ("wouldDo", "notForMe") to a pick or an unsure one: recorded
    // straight in the outcomes, with no new pick while the sheet is open.
    Q_INVOKABLE bool answer(const QString &key, const QString &choice);
    // The review's "Show it in my day from now on": on sets "engine.live", off removes it.
    Q_INVOKABLE void setStartNow(bool on);
    // The settings' switch: writes true or false (only from the user's toggle).
    Q_INVOKABLE void setLive(bool on);
    // The settings section as it appears: the profile, the switch and the muted kinds read again.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void toggleGoal(const QString &goal);
    // "hideWeight", "hideCalories", "noDiet": on sets true, off clears it.
    Q_INVOKABLE void setProfileFlag(const QString &which, bool on);
    Q_INVOKABLE void suggestAgain(const QString &kind);
    // The row's button: runs the pick's steps. False (nothing run) for a key not among the
    // items, a pick without steps, one already running, or before the runner is given.
    Q_INVOKABLE bool run(const QString &key);
    // The row's answer to the question its run asked.
    Q_INVOKABLE void answerQuestion(const QString &key, bool yes);
    // Takes back what the pick's last run recorded.
    Q_INVOKABLE void undoRun(const QString &key);
    // The row's run state, as the rows carry it.
    [[nodiscard]] QVariantMap runState(const QString &key) const;

Q_SIGNALS:
    void dayChanged();
    // A refresh ran to its end (after the ledger's part came in).
    void refreshed();
    void liveChanged();
    void problemChanged();
    void profileChanged();
    void mutedChanged();

private:
    [[nodiscard]] QVariantMap row(const LifeSuggestion &s) const;
    [[nodiscard]] const LifeSuggestion *find(const QString &key, bool withUnsure) const;
    void recordAnswer(const LifeSuggestion &s, Outcomes::Choice choice);
    void finishRefresh(const QDateTime &now, std::optional<LedgerPart> ledger);
    void setProblem(QString problem);
    static QCoro::Task<void> runAndRecord(QPointer<YourDayModel> self, LifeSuggestion pick, PickRunParts parts);
    static QCoro::Task<bool> askUser(QPointer<YourDayModel> self, QString key, ConfirmRequest request);
    static QCoro::Task<void> undoAndReopen(QPointer<YourDayModel> self, LifeSuggestion pick, QUuid entry,
                                           std::function<QCoro::Task<std::optional<QString>>(QUuid)> undo);

    struct RunState {
        bool running = false;
        bool undoing = false;
        bool recordedDone = false; // the run recorded the pick done
        QString progress;
        QString problem;
        std::optional<QUuid> undo;
        std::optional<ConfirmRequest> question;
        std::shared_ptr<PickQuestion> waiting;
    };

    Parts m_parts;
    std::optional<Runner> m_runner;
    QHash<QString, RunState> m_runs;
    std::unique_ptr<QObject> m_runContext = std::make_unique<QObject>(); // the runs end with it
    bool m_down = false;
    YourDay m_day;
    std::optional<QDateTime> m_updated;
    bool m_working = false;
    QString m_problem;
    UserProfile m_profile;
};

} // namespace mivel::morning
