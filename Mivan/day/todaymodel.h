#pragma once

// The dashboard's today page (TodayPage.qml in Mivel.Day) as one model over today's sources:
// the header (weekday, date, weather line), the day card (the load line, the timeline of the
// day's events with their overlap columns, countdown, Join and hover card, the free stretches,
// "Plan my day" and its plan bar with "Add to calendar" and Undo, or the calendar prompt), the
// needs-you card (travel papers, the passport question, reminders, bills, waiting mails, the
// open promises and returns, each settled from its row with an undo bar) and the coming-up card
// (the next trip and the parcels on their way). Every list is rebuilt when the sources publish
// a part and on the minute's tick, never on a redraw; the page only draws it. Main thread.
//
//   day::TodayModel model(services);  // services.sources: the day area's TodaySources
//   engine.setInitialProperties({{"today", QVariant::fromValue<QObject *>(&model)}});
//
// A write or an undo that ends after the model went writes nothing.

#include "brief/briefpromiserow.h"
#include "brief/dailybrief.h"
#include "brief/promiselist.h"
#include "coach/userprofile.h"
#include "day/dayplan.h"
#include "day/energyapply.h"
#include "day/energyday.h"
#include "day/needsyou.h"
#include "agent/tools/activitylogsink.h"
#include "agent/tools/undobarmodel.h"
#include "life/lifefeature.h"
#include "healthcoach/readiness.h"
#include "healthstore/healthinsights.h"
#include "day/todaysources.h"
#include "trips/triptexts.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace mivel {
class SettingsStore;
class UndoJournal;
} // namespace mivel

namespace mivel::day {

// ---- the page's texts and geometry, pure ----

// How long until a start: whole minutes, cut, and 1 at least: "in 1 min", "in 12 min" under an
// hour, else "in 1 h 05" (minutes two digits), "in 3 h" on the hour.
[[nodiscard]] QString countdownText(qint64 seconds);
// A length of time, to the nearest minute and a minute at least: "1 min", "45 min", "2 h",
// "1 h 05".
[[nodiscard]] QString lengthText(double seconds);
// The planner's suggestion lines: "Better time for deep work" (the title before " · ", lower
// case), "Your best stretch for focus"; the second line's basis: "a typical day", or "a typical
// day and your sleep" when the readiness knows last night's sleep or the recovery.
[[nodiscard]] QString suggestionTitle(const EnergyDay::Move &move);
[[nodiscard]] QString suggestionBasis(const health::Readiness &readiness);
// An event is in the likely dip when its move is proposed and its span (closed) meets the dip.
[[nodiscard]] bool likelyDip(const brief::Event &event, const EnergyDay::Plan &plan);
inline constexpr auto kOfferDismissedKey = "energy.offerDismissed";
inline constexpr int kLearnedShown = 4;

// The day's load: the busy timed events (past ones too) and the gaps from now before the ones
// still to come, when they come to 15 minutes: "3 events · 1 h 20 free", "1 event", "a free day".
inline constexpr qint64 kFreeCountsSeconds = 900;
[[nodiscard]] QString loadLine(const QList<brief::Event> &events, const QDateTime &now);
// The time an event is shown at: its start and end on the user's clock ("09:00 – 10:00"), "All
// day" for an all-day event.
[[nodiscard]] QString eventTimeText(const brief::Event &event, const TripClock &clock);
// Its start on the clock of the zone it was written in, with that zone's name ("15:00 EST"),
// when that zone's offset differs from the user's; none otherwise.
[[nodiscard]] std::optional<QString> eventZoneText(const brief::Event &event, const TripClock &clock);
// Join shows from an hour before the start to the end, only for a meeting link.
inline constexpr qint64 kJoinBeforeSeconds = 3600;
// The shortest drawn block with room for Join under its lines, and the shortest with room for a
// second line (the times) and for a title on two lines.
inline constexpr double kJoinBlockHeight = 58;
inline constexpr double kDetailBlockHeight = 34;
inline constexpr double kTwoLineTitleBlockHeight = 56;
[[nodiscard]] bool joinShown(const brief::Event &event, const QDateTime &now);
// An hour row's label: the hour in two digits ("09") on a 24-hour clock, else the clock's hour
// with its AM or PM ("9 AM").
[[nodiscard]] QString hourLabel(const QDateTime &at, int hour, bool twelveHour, const TripClock &clock);
// The plan bar's two lines ("3 to-dos fitted into your free time", "Dashed below · takes 1 h 15
// of 4 h free"; added: "In your calendar", "Undo takes them out again").
[[nodiscard]] QString planTitle(const DayPlan &plan, bool added);
[[nodiscard]] QString planDetail(const DayPlan &plan, bool added);
// The activity log's record of a plan written into the calendar: "Planned 2 things in today's
// calendar", "10:00 Write the report, 11:05 Call the bank", from "Today", with its undo id.
[[nodiscard]] ActivityEntry planLogEntry(const QList<PlanBlock> &blocks, const QUuid &undo, const QDateTime &now,
                                         const TripClock &clock);
// A to-do's due state: "today" without a date (an undated to-do is on today's list), "overdue ·
// 2 days", "due tomorrow"/"due Fri" for a date without a time, "due 14:30" later today, "due Fri
// 10:00" on another day (the day named, so a time isn't read as today's).
[[nodiscard]] QString dueLabel(const std::optional<QDateTime> &due, const QDateTime &now, const TripClock &clock);
// When a trip is over: its arrival, else an hour after its departure.
[[nodiscard]] QDateTime tripEnd(const Trip &trip);

// Where the timeline draws things: wall-clock hours from `first` to `last` o'clock, `kHourHeight`
// points each, a moment placed by the seconds since the first hour (so the rows and the events
// agree on the days the clocks change).
inline constexpr double kHourHeight = 54;
// The shortest an event's block is drawn, in points.
inline constexpr double kMinimumBlock = 20;
struct TimelineSpan {
    QDateTime top;
    QDateTime bottom;
    QList<std::pair<QDateTime, int>> hours; // each hour row's moment and the hour it shows
    [[nodiscard]] double y(const QDateTime &at) const;
    [[nodiscard]] double height() const { return y(bottom); }
};
// From the earlier of the working day's start and the first timed event's hour to the later of
// its end and the last event's end (rounded up to the hour), and half an hour at least on either
// side of `now`; a skipped hour has no row.
[[nodiscard]] TimelineSpan timelineSpan(const QList<brief::Event> &timed, const UserProfile &profile, QDate day,
                                        const QTimeZone &zone,
                                        const std::optional<QDateTime> &now = std::nullopt);
// Half the height of a free stretch's label: the page draws it this far above and below its place.
inline constexpr double kFreeLabelHalf = 8;
// Where the label of a free stretch from `top` to `bottom` (timeline points) goes: its middle,
// moved 13 points off an hour line it would sit on (above it when below runs out of the
// stretch), the whole label always inside the stretch; none for a stretch under 24 points.
[[nodiscard]] std::optional<double> freeLabelY(double top, double bottom);
// Overlapping events side by side: each event's column and the number of columns of the group
// of events overlapping it, one after the other (sorted by start).
struct Placed {
    int column = 0;
    int columns = 1;
    bool operator==(const Placed &) const = default;
};
[[nodiscard]] QList<Placed> placeEvents(const QList<Interval> &events);

// What the page reaches of the app.
struct TodayServices {
    QPointer<TodaySources> sources;
    SettingsStore *settings = nullptr; // the profile's working day, the calendar target
    UndoJournal *journal = nullptr;
    // Undoes a journal entry; the text is what didn't go back (none: all of it did).
    std::function<QCoro::Task<std::optional<QString>>(QUuid)> undo;
    // Where blocks are written (none: from the settings) and how (none: VdirCalendar::addEvent).
    std::function<CalendarTarget()> target;
    EventWriter write;
    // Another pass of the dashboard (the new events come back with the brief).
    std::function<void()> reloadDashboard;
    // What the insights engine found about the user's days, surest first (none: nothing found).
    std::function<QList<health::LifeFinding>()> findings;
    // The activity log: a plan written into the calendar is recorded there (none: not recorded).
    std::function<void(ActivityEntry)> log;
    std::function<void()> showPanel;          // the orb
    std::function<void(const QUrl &)> openUrl; // the app's own links (Settings, the trips page)
    std::function<bool(const QUrl &)> openExternal; // Join (the browser or the meeting app)
    // The desktop's calendar app: whether one is installed, and starting it (an event's click).
    std::function<bool()> calendarApp;
    std::function<void()> openCalendar;
    brief::PromiseMarks *marks = nullptr;     // none: promises shown without their buttons
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    std::function<UserProfile()> profile;     // none: UserProfile::load of the settings
    std::function<TripClock()> clock = [] { return TripClock::desktop(); };
    // The planner's inputs: the cached "focus" reading of an event title (none: not read), and
    // today's readiness (none: not known).
    EnergyDay::FocusReading focusReading;
    // Asks the text reader for the readings of titles it has none of (it asks the AI only as
    // the user allowed); the page draws again when it answers.
    std::function<QCoro::Task<void>(QStringList titles)> readFocus;
    std::function<health::Readiness()> readiness;
    // Where the planner's suggestions are applied (none: EnergyCalendar::fromSettings).
    std::function<EnergyCalendar()> energyCalendar;
    // The needs-you card: the stores its rows settle in, the trips' entry flags and whether to
    // ask which passport the user travels on (each none: no such rows), which life features are
    // on (none: all), the currency of a bill without one, and "Reply" on a waiting mail.
    NeedReach needs;
    std::function<QHash<QString, VisaCheck::EntryFlag>(QList<Trip>, QDateTime)> entryFlags;
    std::function<bool(QList<Trip>, QDateTime)> passportQuestion;
    std::function<bool(LifeFeature)> featureOn;
    std::function<QString()> homeCurrency;
    std::function<void(const LooseEnd &)> reply;
};

class TodayModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool calendarBlocked READ calendarBlocked NOTIFY changed)
    // The user hasn't said yet whether Mivel may read the calendars, and the folders it would read.
    Q_PROPERTY(bool calendarNotAsked READ calendarNotAsked NOTIFY changed)
    Q_PROPERTY(QString calendarFolders READ calendarFolders NOTIFY changed)
    Q_PROPERTY(QString weekday READ weekday NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QString weatherLine READ weatherLine NOTIFY changed)
    // The brief's weather ({"now", "rain", "symbol", "summary"}; empty: none), which the header's
    // weather glass takes its look from, and the line's help ("Drizzle · high 14°, low 8°").
    Q_PROPERTY(QVariantMap weather READ weather NOTIFY changed)
    Q_PROPERTY(QString weatherHelp READ weatherHelp NOTIFY changed)
    // The header's "Mivel noticed" note: the first finding ({"title", "basis", "help"}; empty:
    // none), and the learned card's first four findings ([{"title", "basis", "symbol"}]; empty
    // with fewer than two).
    Q_PROPERTY(QVariantMap noticed READ noticed NOTIFY changed)
    Q_PROPERTY(QVariantList learned READ learned NOTIFY changed)
    Q_PROPERTY(QString loadLine READ loadLineText NOTIFY changed)
    // [{"id", "title", "time", "zone", "place", "range" ("10:00–10:45 · 45 min"), "video", "tint",
    //   "countdown", "join", "planned", "past", "y", "height", "column", "columns"}] of the timed
    //   busy events, by start; whether a click on one opens the calendar app.
    Q_PROPERTY(QVariantList events READ events NOTIFY changed)
    // [{"id", "title", "tint", "help" (the title and place joined by " · ")}] of the all-day ones;
    // whether the clock writes hours with AM and PM.
    Q_PROPERTY(bool canOpenCalendar READ canOpenCalendar NOTIFY changed)
    Q_PROPERTY(QVariantList allDay READ allDay NOTIFY changed)
    Q_PROPERTY(bool twelveHour READ twelveHour NOTIFY changed)
    // [{"label", "y"}]: the timeline's hour rows; its height, and the now line (-1: off the span).
    Q_PROPERTY(QVariantList hours READ hours NOTIFY changed)
    Q_PROPERTY(double timelineHeight READ timelineHeight NOTIFY changed)
    Q_PROPERTY(double nowY READ nowY NOTIFY changed)
    // The time now, on the user's clock, by the now line.
    Q_PROPERTY(QString nowLabel READ nowLabel NOTIFY changed)
    // [{"y", "height", "labelY", "text" ("free 1 h 30")}]: the free stretches of 30 minutes or
    // more left in the working day, around the events and the suggestions and proposed blocks.
    Q_PROPERTY(QVariantList freeGaps READ freeGaps NOTIFY freeChanged)
    // The open promises' rows (BriefPromiseRowModel).
    Q_PROPERTY(QList<QObject *> promises READ promises NOTIFY changed)
    // The coming-up card: the next trip not over ({"headline", "status", "route", "progress",
    // "tint", "flight"}; empty: none) and the parcels on their way ([{"id", "merchant", "detail", "share"}],
    // six at most; "7 parcels" counts them all).
    Q_PROPERTY(QVariantMap nextTrip READ nextTrip NOTIFY changed)
    Q_PROPERTY(QVariantList parcels READ parcels NOTIFY changed)
    Q_PROPERTY(QString parcelCount READ parcelCountText NOTIFY changed)
    // The needs-you card: its rows but the promises' ([{"key", "symbol", "tint", "art", "title",
    // "detail", "detailTint", "buttons": [{"id", "label", "help"}], "help", "tap"}], the passport
    // question, travel entries, reminders, bills and loose ends before the promises, the returns
    // after them in `needsAfter`), the count of every row shown, its undo bar, and why the last
    // settling changed nothing.
    Q_PROPERTY(QVariantList needs READ needs NOTIFY changed)
    Q_PROPERTY(QVariantList needsAfter READ needsAfter NOTIFY changed)
    Q_PROPERTY(int needsCount READ needsCount NOTIFY changed)
    Q_PROPERTY(QObject *needsUndo READ needsUndo CONSTANT)
    Q_PROPERTY(QString needsProblem READ needsProblem NOTIFY changed)
    // The plan bar.
    Q_PROPERTY(bool planOpen READ planOpen NOTIFY planChanged)
    Q_PROPERTY(bool planAdded READ planAdded NOTIFY planChanged)
    Q_PROPERTY(bool planBusy READ planBusy NOTIFY planChanged)
    Q_PROPERTY(bool planHasBlocks READ planHasBlocks NOTIFY planChanged)
    Q_PROPERTY(QString planTitle READ planTitleText NOTIFY planChanged)
    Q_PROPERTY(QString planDetail READ planDetailText NOTIFY planChanged)
    Q_PROPERTY(QString planProblem READ planProblem NOTIFY planChanged)
    // [{"title", "symbol" ("checklist" for a to-do, "quote.opening" for a promise), "time", "why",
    //   "y", "height" (30 at least)}]: the proposed blocks, drawn dashed while proposed.
    Q_PROPERTY(QVariantList planBlocks READ planBlocks NOTIFY planChanged)
    // The energy planner's suggestions on the timeline: [{"id", "kind" ("move", "focus"),
    // "title", "detail", "y", "height", "keep", "act", "keepHelp", "actHelp"}]. None while a suggestion's result is
    // shown.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY suggestionsChanged)
    // The last applied suggestion's sentence, whether Undo can take it back, and the last error.
    Q_PROPERTY(QString suggestionResult READ suggestionResult NOTIFY suggestionsChanged)
    Q_PROPERTY(bool suggestionUndoable READ suggestionUndoable NOTIFY suggestionsChanged)
    Q_PROPERTY(bool suggestionBusy READ suggestionBusy NOTIFY suggestionsChanged)
    Q_PROPERTY(QString suggestionProblem READ suggestionProblem NOTIFY suggestionsChanged)
    // The titles "Keep it" left in place (lower case), each with its "Offer again".
    Q_PROPERTY(QStringList keptInPlace READ keptInPlace NOTIFY suggestionsChanged)
    // The orb's key cap ("Alt Space": the hot key the app registered; empty: none) and its
    // tooltip ("Ask Mivel anything (Alt+Space)").
    Q_PROPERTY(QString keyCap READ keyCap NOTIFY hotKeyChanged)
    Q_PROPERTY(QString orbHelp READ orbHelp NOTIFY hotKeyChanged)

public:
    static constexpr int kTickMs = 60000;
    static constexpr int kParcelsShown = 6;

    explicit TodayModel(TodayServices services, QObject *parent = nullptr);
    ~TodayModel() override;

    [[nodiscard]] bool loaded() const { return m_brief.has_value(); }
    [[nodiscard]] bool calendarBlocked() const { return m_brief && m_brief->calendarBlocked; }
    [[nodiscard]] bool calendarNotAsked() const;
    [[nodiscard]] QString calendarFolders() const;
    [[nodiscard]] QString weekday() const { return m_weekday; }
    [[nodiscard]] QString dateText() const { return m_dateText; }
    [[nodiscard]] QString weatherLine() const { return m_weatherLine; }
    [[nodiscard]] QVariantMap weather() const;
    [[nodiscard]] QString weatherHelp() const;
    [[nodiscard]] QVariantMap noticed() const { return m_noticed; }
    [[nodiscard]] QVariantList learned() const { return m_learned; }
    [[nodiscard]] QString loadLineText() const { return m_loadLine; }
    [[nodiscard]] QVariantList events() const { return m_events; }
    [[nodiscard]] QVariantList allDay() const { return m_allDay; }
    [[nodiscard]] bool twelveHour() const { return m_twelveHour; }
    [[nodiscard]] bool canOpenCalendar() const;
    [[nodiscard]] QVariantList hours() const { return m_hours; }
    [[nodiscard]] double timelineHeight() const { return m_timelineHeight; }
    [[nodiscard]] double nowY() const { return m_nowY; }
    [[nodiscard]] QString nowLabel() const { return m_nowLabel; }
    [[nodiscard]] QVariantList freeGaps() const { return m_freeGaps; }
    [[nodiscard]] QList<QObject *> promises() const;
    [[nodiscard]] QVariantMap nextTrip() const { return m_nextTrip; }
    [[nodiscard]] QVariantList parcels() const { return m_parcels; }
    [[nodiscard]] QString parcelCountText() const;
    [[nodiscard]] QVariantList needs() const { return m_needs; }
    [[nodiscard]] QVariantList needsAfter() const { return m_needsAfter; }
    [[nodiscard]] int needsCount() const;
    [[nodiscard]] QObject *needsUndo() { return &m_needsUndo; }
    [[nodiscard]] UndoBarModel &needsUndoBar() { return m_needsUndo; }
    [[nodiscard]] QString needsProblem() const { return m_needsProblem; }
    [[nodiscard]] bool planOpen() const { return m_planOpen; }
    [[nodiscard]] bool planAdded() const { return m_added.has_value(); }
    [[nodiscard]] bool planBusy() const { return m_planBusy; }
    [[nodiscard]] bool planHasBlocks() const { return m_plan && !m_plan->blocks.isEmpty(); }
    [[nodiscard]] QString planTitleText() const;
    [[nodiscard]] QString planDetailText() const;
    [[nodiscard]] QString planProblem() const { return m_problem; }
    [[nodiscard]] QVariantList planBlocks() const { return m_planBlocks; }
    [[nodiscard]] const std::optional<DayPlan> &plan() const { return m_plan; }
    [[nodiscard]] const std::optional<Added> &added() const { return m_added; }
    [[nodiscard]] QVariantList suggestions() const { return m_suggestions; }
    [[nodiscard]] QString suggestionResult() const { return m_result ? m_result->said : QString(); }
    [[nodiscard]] bool suggestionUndoable() const { return m_result && m_result->undo; }
    [[nodiscard]] bool suggestionBusy() const { return m_suggestionBusy; }
    [[nodiscard]] QString suggestionProblem() const { return m_suggestionProblem; }
    [[nodiscard]] QStringList keptInPlace() const;
    [[nodiscard]] QString keyCap() const { return m_hotKey.join(u' '); }
    [[nodiscard]] QString orbHelp() const;
    // The app's main hot key as registered, its keys as the keyboard names them ("Alt", "Space").
    void setHotKey(const QStringList &keys);
    // The plan the suggestions come from (empty while a result is shown).
    [[nodiscard]] const EnergyDay::Plan &energyPlan() const { return m_energy; }

    // Reads the sources again (the dashboard's pass, the minute's tick).
    Q_INVOKABLE void refresh();
    // The area shuts down: the tick stops, the sources are let go, and no action runs after.
    void shutDown();
    // "Plan my day" / "Hide plan".
    Q_INVOKABLE void togglePlan();
    // A fresh plan from the brief and the clock (nothing while there is no brief).
    Q_INVOKABLE void openPlan();
    Q_INVOKABLE void closePlan();
    // Writes the proposed blocks into the calendar as one undoable change; ignored while one
    // runs, after the plan was added, or without blocks.
    Q_INVOKABLE void addToCalendar();
    // Takes the added blocks out again; a failure is shown and the plan stays added.
    Q_INVOKABLE void undoPlan();
    // The event's meeting link (by row id), only while its Join shows.
    Q_INVOKABLE void join(const QString &id);
    Q_INVOKABLE void openPanel();
    // Whether the orb's particle cloud stands still: under reduced motion, in an inactive window,
    // on a page not shown, and when the dashboard isn't lively while the pointer is elsewhere.
    Q_INVOKABLE static bool orbPaused(bool reduceMotion, bool windowActive, bool onScreen, bool lively, bool hover)
    {
        return reduceMotion || !windowActive || !onScreen || (!lively && !hover);
    }
    // The desktop's calendar app (a click on an event).
    Q_INVOKABLE void openCalendar();
    // "Allow calendar access" while the user hasn't been asked: Mivel may read the calendar
    // folders from now on, and the dashboard loads again once.
    Q_INVOKABLE void allowCalendar();
    // Settings › General, where the calendars are allowed.
    Q_INVOKABLE void openCalendarSettings();
    Q_INVOKABLE void openTrips();
    // A needs-you row's button (by row key and button id): the item settled in its store, the
    // row hidden and its undo offered; a store that refused leaves the row and says why.
    // "Reply" opens the waiting mail; "Choose" the life settings.
    Q_INVOKABLE void needsAction(const QString &key, const QString &button);
    // While the pointer is on the needs-you card (`held`), a settled row keeps its place as a
    // row marked "settled" (greyed and disabled, not counted), so the rows under the pointer don't
    // move between two clicks; letting go drops those rows.
    Q_INVOKABLE void holdNeeds(bool held);
    // A click on a needs-you row: the trips page, or the orders on the life page.
    Q_INVOKABLE void needsTap(const QString &key);
    // The suggestions' buttons, by suggestion id. "Keep it": the event's title is never a focus
    // block again. "Move it" / "Block it": the move or the new block applied to the calendar
    // (ignored while one runs, or once the suggestion has gone). "Not today": no new block
    // offered again today, after a relaunch too.
    Q_INVOKABLE void keepSuggestion(const QString &id);
    Q_INVOKABLE void acceptSuggestion(const QString &id);
    Q_INVOKABLE void dismissSuggestion(const QString &id);
    // The title may be offered a better time again.
    Q_INVOKABLE void offerAgain(const QString &title);
    // Takes the applied suggestion back; a failure is shown and the result stays.
    Q_INVOKABLE void undoSuggestion();

Q_SIGNALS:
    void changed();
    void planChanged();
    void suggestionsChanged();
    void freeChanged();
    void hotKeyChanged();

private:
    void rebuild();
    void buildNeeds(const QDateTime &now, const TripClock &clock);
    void buildComingUp(const QDateTime &now, const TripClock &clock);
    void placeBlocks();
    void placeFree();
    [[nodiscard]] UserProfile profile() const;
    static QCoro::Task<void> runUndo(QPointer<TodayModel> self, QUuid id);
    static QCoro::Task<void> runSuggestionUndo(QPointer<TodayModel> self, QUuid id);
    static QCoro::Task<void> runFocusRead(QPointer<TodayModel> self, QStringList titles);
    void askFocus(const QList<brief::Event> &timed);
    void suggest(const QList<brief::Event> &timed, const QDateTime &now, const UserProfile &user, const TripClock &clock);
    void apply(const EnergyDay::Plan &plan);
    [[nodiscard]] EnergyCalendar energyCalendar() const;

    TodayServices m_services;
    QTimer m_tick;
    bool m_shutDown = false;
    QStringList m_hotKey;
    std::optional<brief::Brief> m_brief;
    QList<Trip> m_tripList;
    QString m_weekday;
    QString m_dateText;
    QString m_weatherLine;
    QString m_loadLine;
    QVariantList m_events;
    QVariantList m_allDay;
    bool m_twelveHour = false;
    QVariantList m_hours;
    double m_timelineHeight = 0;
    double m_nowY = -1;
    QString m_nowLabel;
    TimelineSpan m_span;
    QVariantList m_freeGaps;
    QList<brief::Event> m_timed;
    brief::KeyedPromiseRows m_promiseRows; // by promise key
    QVariantMap m_nextTrip;
    QVariantMap m_noticed;
    QVariantList m_learned;
    QVariantList m_parcels;
    int m_parcelCount = 0;
    QList<NeedRow> m_needRows;
    QVariantList m_needs;
    QVariantList m_needsAfter;
    bool m_needsHeld = false;
    // The rows settled while held, at their places in `m_needs` (first) or `m_needsAfter`.
    QList<std::tuple<bool, qsizetype, QVariantMap>> m_heldNeeds;
    QSet<QString> m_gone;
    UndoBarModel m_needsUndo;
    QString m_needsUndoKey; // the row the shown offer brings back
    QString m_needsProblem;
    bool m_planOpen = false;
    bool m_planBusy = false;
    std::optional<DayPlan> m_plan;
    std::optional<Added> m_added;
    QString m_problem;
    QVariantList m_planBlocks;
    // The energy planner's suggestions.
    EnergyPlanner m_planner;
    EnergyDay::Plan m_energy;
    QVariantList m_suggestions;
    std::optional<EnergyApplied> m_result;
    QString m_suggestionProblem;
    bool m_suggestionBusy = false;
    // The calendar's own facts of today's occurrences, read again when the brief's events change.
    std::optional<std::pair<QList<brief::Event>, QList<EnergyDay::CalendarFacts>>> m_facts;
    // The titles the text reader was asked about (each once a page), and whether it is reading.
    QSet<QString> m_asked;
    bool m_reading = false;
};

} // namespace mivel::day
