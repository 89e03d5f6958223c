#pragma once

// The morning window's card as one model over a `MorningBrief`: the header (greeting, the date in
// the locale's words), the chip row, the timeline's rows (rebuilt on the minute, never per
// redraw), the to-dos with their tick and its one undo offer, the promise rows, the next trip,
// tonight's bedtime and wake-up time (an evening brief), the health note, the notes, the plan
// (made from the brief, added to the calendar with Undo taking it all out), reading aloud and the
// wind-down. The view (MorningView.qml in Mivel.Morning) only draws it. Main thread.
//
//   morning::MorningModel card(brief, services);
//   engine.setInitialProperties({{"card", QVariant::fromValue<QObject *>(&card)}});
//
// Work it starts (a calendar write, an undo, the wind-down) that ends after the model went
// writes nothing.

#include "agent/tools/undoable.h"
#include "brief/briefpromiserow.h"
#include "coach/userprofile.h"
#include "day/dayplan.h"
#include "day/needsyou.h"
#include "morning/morningbrief.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVariantList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {
class MaybeRowModel;
class SignalMarks;
class SettingsStore;
class Speaker;
class UndoJournal;
} // namespace mivel

namespace mivel::morning {

struct MorningServices {
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    std::function<TripClock()> clock = [] { return TripClock::desktop(); };
    std::function<void()> close; // the window's close
    // Marks the reminder done in its task list; the undo reopens it (its error: what stayed).
    // None: the to-dos show without their tick.
    std::function<std::expected<Undoable, QString>(const brief::Reminder &)> complete;
    brief::PromiseMarks *marks = nullptr; // none: promises shown without their buttons
    std::function<void()> reloadDashboard;
    QStringList arguments; // the launch arguments (the sample promise opens itself)
    Speaker *speaker = nullptr; // none: no Read aloud
    // The Night mode through the day area's wind_down tool: its reply's "done"/"failed" lists
    // and the journal entry that puts it back. None: no Wind down.
    struct WindDownResult {
        QStringList done;
        QStringList failed;
        std::optional<QUuid> undo;
        QString error; // the tool's refusal; empty when it ran
    };
    std::function<QCoro::Task<WindDownResult>()> windDown;
    // The plan: the profile its working day comes from, where and how its blocks are written,
    // the journal, and the undo of an entry (its text: what didn't go back). Without a journal
    // there is no plan.
    std::function<UserProfile()> profile;
    std::function<day::CalendarTarget()> target;
    day::EventWriter write;
    UndoJournal *journal = nullptr;
    std::function<QCoro::Task<std::optional<QString>>(QUuid)> undo;
    // The day's suggestions the window shows under "Mivel suggests"; none: no such section.
    QPointer<QObject> yourDay;
    // Opens a link outside (Join, the calendar app); false when nothing opened it.
    std::function<bool(const QUrl &)> openExternal;
    // The money sections' actions: the life page's money part in the dashboard; the
    // subscription finder's run (the life page opens after it); a request to the assistant in
    // a fresh conversation (a document's renewal). None: the action isn't offered.
    std::function<void()> openMoney;
    // The finder's run gives what it found in words ("Found 2 new subscriptions.").
    std::function<QCoro::Task<QString>()> findSubscriptions;
    std::function<void(const QString &request)> ask;
    // The movement card: the settings that keep the coach's profile and answers, the booking of
    // a plan (its start as the user reads it; the error: why nothing was added) and the activity
    // log. Without settings or booking the brief's movement isn't offered.
    SettingsStore *coach = nullptr;
    std::function<std::expected<health::Booking, QString>(const health::MovePlan &, const QString &shownStart)> bookMove;
    ActivityLogSink *activity = nullptr;
    // The desktop's task-list app (a to-do's "Open in Tasks"): whether one is installed, and
    // starting it. None: no such button.
    std::function<bool()> tasksApp;
    std::function<void()> openTasks;
    // Starts the desktop's calendar app (a double click on an event); false when none could be
    // started. None: the rows don't open it.
    std::function<bool()> openCalendar;
    // Brings the desktop's mail client up (the mail card's click); none: the card doesn't click.
    std::function<void()> openMail;
    // Where the answers to the unsure findings are kept; none: "Mivel isn't sure" isn't shown.
    SignalMarks *signalMarks = nullptr;
    // The evening's travel papers: the entry warnings of the brief's trips, and the handled list
    // a dismissed one joins. None: the end-of-day panel shows no travel papers.
    std::function<QHash<QString, VisaCheck::EntryFlag>(QList<Trip>, QDateTime)> entryFlags;
    VisaCheck::HandledStore *handled = nullptr;
};

class MorningModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool wide READ wide CONSTANT)
    Q_PROPERTY(bool evening READ evening CONSTANT)
    Q_PROPERTY(bool sample READ sample CONSTANT)
    Q_PROPERTY(int cardWidth READ cardWidth CONSTANT)
    Q_PROPERTY(QString greeting READ greeting CONSTANT)
    Q_PROPERTY(QString dateText READ dateText CONSTANT)
    // The header's weather block: {"symbol", "now", "line", "place"}; empty without a weather.
    Q_PROPERTY(QVariantMap weather READ weather CONSTANT)
    // [{"symbol", "text", "tint"}]
    Q_PROPERTY(QVariantList chips READ chips NOTIFY minuteChanged)
    // [{"kind": "event"|"free"|"now", "key", "time", "title", "detail", "tint", "soon", "join",
    //   "past", "allDay"}]
    Q_PROPERTY(QVariantList timeline READ timeline NOTIFY minuteChanged)
    Q_PROPERTY(QString timelineTitle READ timelineTitle CONSTANT)
    Q_PROPERTY(QString timelineEmpty READ timelineEmpty CONSTANT)
    Q_PROPERTY(bool showsTimeline READ showsTimeline CONSTANT)
    // [{"id", "title", "due", "list"}] of the to-dos not ticked in this window.
    Q_PROPERTY(QVariantList reminders READ reminders NOTIFY remindersChanged)
    Q_PROPERTY(bool canTick READ canTick CONSTANT)
    Q_PROPERTY(bool canOpenTasks READ canOpenTasks CONSTANT)
    Q_PROPERTY(QList<QObject *> promises READ promises CONSTANT)
    Q_PROPERTY(bool hasTodo READ hasTodo CONSTANT)
    Q_PROPERTY(QObject *undoBar READ undoBar CONSTANT)
    Q_PROPERTY(QString todoProblem READ todoProblem NOTIFY remindersChanged)
    // The first trip's value for TripCard (null without trips) and the section's title.
    Q_PROPERTY(QVariant trip READ trip CONSTANT)
    Q_PROPERTY(QString tripTitle READ tripTitle CONSTANT)
    Q_PROPERTY(QString tripSymbol READ tripSymbol CONSTANT)
    // {"bedtime", "wake", "hours", "reason"} of an evening brief; empty otherwise.
    Q_PROPERTY(QVariantMap tonight READ tonight CONSTANT)
    // {"title", "detail", "symbol", "tint"}; empty without a note.
    Q_PROPERTY(QVariantMap health READ health CONSTANT)
    Q_PROPERTY(QStringList notes READ notes CONSTANT)
    // "Last night": {"title", "tint", "score" (absent without one), "source", "stats":
    // [{"title", "value", "note", "symbol", "tint"}], "notes"}; empty unless the tier is known.
    Q_PROPERTY(QVariantMap readiness READ readiness CONSTANT)
    // The food section: {"title", "meals", "rows": [{"label", "value", "goal", "progress",
    // "tint"}]}; empty without meals.
    Q_PROPERTY(QVariantMap food READ food CONSTANT)
    // "Coming up to pay": shown whenever subscriptions are kept; its rows (name, due, soon,
    // amount), the week's totals per currency (more than one payment with an amount), and
    // whether the finder is offered (nothing due) or running.
    Q_PROPERTY(bool showsPayments READ showsPayments CONSTANT)
    Q_PROPERTY(QVariantList payments READ payments CONSTANT)
    Q_PROPERTY(QString paymentTotal READ paymentTotal CONSTANT)
    Q_PROPERTY(bool canFind READ canFind CONSTANT)
    Q_PROPERTY(bool finding READ finding NOTIFY findingChanged)
    // What the last run of the finder found, in words; empty before one ran.
    Q_PROPERTY(QString findResult READ findResult NOTIFY findingChanged)
    // The day's spending: its section title and two tiles; empty when nothing was spent.
    Q_PROPERTY(QVariantMap spent READ spent CONSTANT)
    // "To renew": a row per document (title, expiry line, symbol, tint).
    Q_PROPERTY(QVariantList renewals READ renewals CONSTANT)
    // The evening's travel papers, as the today page's entry rows ({"key", "title", "detail",
    // "help", "buttons": [{"id", "label", "help"}], ...}); a settled one leaves.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    // Why the last settling of a travel paper changed nothing; empty when it did.
    Q_PROPERTY(QString entryProblem READ entryProblem NOTIFY entriesChanged)
    Q_PROPERTY(bool canAsk READ canAsk CONSTANT)
    // The day's suggestions (a YourDayModel; null: none, as in the sample).
    Q_PROPERTY(QObject *yourDay READ yourDay CONSTANT)
    // The day's movement (a MoveSuggestion; null without a plan, a session or a "Not today").
    Q_PROPERTY(QObject *movement READ movement CONSTANT)
    // "Movement today": {"moves": [{"key", "title", "line", "done"}], "tiles": [{"title",
    // "value", "symbol", "tint"}]}; empty without sessions, strain and steps.
    Q_PROPERTY(QVariantMap movementToday READ movementToday NOTIFY minuteChanged)
    // "Mail": {"unread", "headline", "lines": ["Sender — Subject"]}; empty without unread mail.
    Q_PROPERTY(QVariantMap mail READ mail CONSTANT)
    Q_PROPERTY(bool canOpenMail READ canOpenMail CONSTANT)
    // "Work & focus" / "Your day": {"tiles": [{"title", "value", "symbol", "tint", "note"}],
    // "bar": [focus, other, distracted] shares (absent without active time), "top": [{"name",
    // "time", "app"}]}; empty without the day's work.
    Q_PROPERTY(QVariantMap work READ work CONSTANT)
    // "Mivel isn't sure": a MaybeRowModel per unsure finding not answered in this window.
    Q_PROPERTY(QList<QObject *> maybes READ maybes NOTIFY maybesChanged)
    // The plan.
    Q_PROPERTY(bool canPlan READ canPlan CONSTANT)
    Q_PROPERTY(bool planOpen READ planOpen NOTIFY planChanged)
    Q_PROPERTY(bool planBusy READ planBusy NOTIFY planChanged)
    Q_PROPERTY(bool planAdded READ planAdded NOTIFY planChanged)
    Q_PROPERTY(QString planEmpty READ planEmpty NOTIFY planChanged)
    // [{"key", "title", "time", "why", "symbol"}] of the blocks, and those left out.
    Q_PROPERTY(QVariantList planBlocks READ planBlocks NOTIFY planChanged)
    Q_PROPERTY(QStringList planLeft READ planLeft NOTIFY planChanged)
    // "Takes 1 h 15 of your 3 h 20 free — the rest stays free."; empty without blocks.
    Q_PROPERTY(QString planSummary READ planSummary NOTIFY planChanged)
    Q_PROPERTY(QString planProblem READ planProblem NOTIFY planChanged)
    // Reading aloud and the wind-down.
    Q_PROPERTY(bool canSpeak READ canSpeak CONSTANT)
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)
    // Why the last reading aloud stopped short ("No sound output is available …"); empty when
    // it didn't.
    Q_PROPERTY(QString speechProblem READ speechProblem NOTIFY speakingChanged)
    Q_PROPERTY(bool canWindDown READ canWindDown CONSTANT)
    Q_PROPERTY(bool windingDown READ windingDown NOTIFY windDownChanged)
    Q_PROPERTY(bool windDownBusy READ windDownBusy NOTIFY windDownChanged)
    Q_PROPERTY(QString windDownText READ windDownText NOTIFY windDownChanged)
    Q_PROPERTY(bool windDownUndoable READ windDownUndoable NOTIFY windDownChanged)
    // The card's place in its panel, from the height the card measures (`measured`).
    Q_PROPERTY(double placeTop READ placeTop NOTIFY placementChanged)
    Q_PROPERTY(double placeMaxHeight READ placeMaxHeight NOTIFY placementChanged)

public:
    MorningModel(MorningBrief day, MorningServices services, QObject *parent = nullptr);
    ~MorningModel() override;

    [[nodiscard]] const MorningBrief &day() const { return m_day; }
    [[nodiscard]] bool wide() const { return isWide(m_day); }
    [[nodiscard]] bool evening() const { return m_day.brief.evening.has_value(); }
    [[nodiscard]] bool sample() const { return m_day.sample; }
    [[nodiscard]] int cardWidth() const { return wide() ? kWideCard : kNarrowCard; }
    [[nodiscard]] QString greeting() const { return m_day.brief.greeting; }
    [[nodiscard]] QString dateText() const;
    [[nodiscard]] QVariantMap weather() const;
    [[nodiscard]] QVariantList chips() const;
    [[nodiscard]] QVariantList timeline() const { return m_timeline; }
    [[nodiscard]] QString timelineTitle() const;
    [[nodiscard]] QString timelineEmpty() const;
    [[nodiscard]] bool showsTimeline() const;
    [[nodiscard]] QVariantList reminders() const;
    [[nodiscard]] bool canTick() const { return bool(m_services.complete) && !m_day.sample; }
    [[nodiscard]] bool canOpenTasks() const
    {
        return m_services.openTasks && m_services.tasksApp && m_services.tasksApp() && !m_day.sample;
    }
    [[nodiscard]] QList<QObject *> promises() const;
    [[nodiscard]] bool hasTodo() const { return !m_day.brief.reminders.isEmpty() || !m_day.brief.promises.isEmpty(); }
    [[nodiscard]] QObject *undoBar() const;
    [[nodiscard]] QString todoProblem() const { return m_todoProblem; }
    [[nodiscard]] QVariant trip() const;
    [[nodiscard]] QString tripTitle() const;
    [[nodiscard]] QString tripSymbol() const;
    [[nodiscard]] QVariantMap tonight() const;
    [[nodiscard]] QVariantMap health() const;
    [[nodiscard]] QStringList notes() const { return m_day.brief.notes; }
    [[nodiscard]] QVariantMap readiness() const;
    [[nodiscard]] QVariantMap food() const;
    [[nodiscard]] bool showsPayments() const { return m_day.money.payments.has_value(); }
    [[nodiscard]] QVariantList payments() const;
    [[nodiscard]] QString paymentTotal() const;
    [[nodiscard]] bool canFind() const { return bool(m_services.findSubscriptions); }
    [[nodiscard]] bool finding() const { return m_finding; }
    [[nodiscard]] QString findResult() const { return m_findResult; }
    [[nodiscard]] QVariantMap spent() const;
    [[nodiscard]] QVariantList renewals() const;
    [[nodiscard]] bool canAsk() const { return bool(m_services.ask); }
    [[nodiscard]] QObject *yourDay() const;
    [[nodiscard]] QObject *movement() const { return m_movement; }
    [[nodiscard]] QVariantMap movementToday() const;
    [[nodiscard]] QVariantMap mail() const;
    [[nodiscard]] bool canOpenMail() const { return bool(m_services.openMail) && !m_day.sample; }
    [[nodiscard]] QVariantMap work() const;
    [[nodiscard]] QList<QObject *> maybes() const;
    [[nodiscard]] bool canPlan() const { return m_services.journal != nullptr && !m_day.brief.evening && !m_day.sample; }
    [[nodiscard]] bool planOpen() const { return m_planOpen; }
    [[nodiscard]] bool planBusy() const { return m_planBusy; }
    [[nodiscard]] bool planAdded() const { return m_planEntry.has_value(); }
    [[nodiscard]] QString planEmpty() const;
    [[nodiscard]] QVariantList planBlocks() const;
    [[nodiscard]] QStringList planLeft() const;
    [[nodiscard]] QString planSummary() const;
    [[nodiscard]] QString planProblem() const { return m_planProblem; }
    [[nodiscard]] QVariantList entries() const;
    [[nodiscard]] QString entryProblem() const { return m_entryProblem; }
    [[nodiscard]] bool canSpeak() const { return m_services.speaker != nullptr; }
    [[nodiscard]] bool speaking() const { return m_speaking; }
    [[nodiscard]] QString speechProblem() const { return m_speechProblem; }
    [[nodiscard]] bool canWindDown() const { return bool(m_services.windDown) && !m_day.sample; }
    [[nodiscard]] bool windingDown() const { return m_windingDown; }
    [[nodiscard]] bool windDownBusy() const { return m_windDownBusy; }
    [[nodiscard]] QString windDownText() const { return m_windDownText; }
    [[nodiscard]] bool windDownUndoable() const { return m_windDownUndo.has_value(); }

    // The to-do's tick: marked done in its list, the row leaves with "<title> — done" in the undo
    // bar; a failure keeps the row and says why.
    Q_INVOKABLE void tick(const QString &id);
    // A travel paper's "Not needed" or "Done": the warning joins the handled ones and its row
    // leaves with "<title> — not needed" (or "— done") in the undo bar, which brings it back; a
    // failed save keeps the row and says why.
    Q_INVOKABLE void settleEntry(const QString &key, const QString &button);
    Q_INVOKABLE void togglePlan();
    // Adds the plan's blocks to the calendar (ignored while an add runs or once added); Undo
    // takes them out again.
    Q_INVOKABLE void addPlan();
    Q_INVOKABLE void undoPlan();
    // Leaves one block (by its item's id) out of the plan on show; not once the plan is added.
    Q_INVOKABLE void leaveOut(const QString &key);
    Q_INVOKABLE void toggleSpeaking();
    Q_INVOKABLE void windDown();
    Q_INVOKABLE void undoWindDown();
    [[nodiscard]] double placeTop() const { return m_placement.top; }
    [[nodiscard]] double placeMaxHeight() const { return m_placement.maxHeight; }
    void setPanelHeight(double height);
    // The card's content measured `height` (before it is drawn, and again when it changes).
    Q_INVOKABLE void measured(double height);

    // Join: only a meeting service's https link.
    Q_INVOKABLE bool join(const QString &link);
    Q_INVOKABLE void close();
    // "Find my subscriptions": one run at a time; the card then says what it found.
    Q_INVOKABLE void findSubscriptions();
    // The life page's money part (the spending card's click, "Open the Life page" after a find),
    // in front: the card closes first.
    Q_INVOKABLE void openMoney();
    // The mail card's click: the mail client.
    Q_INVOKABLE void openMail();
    // A to-do's "Open in Tasks": the task-list app, in front (the card closes first).
    Q_INVOKABLE void openTasks();
    // A double click on an event of the day: the calendar app, in front (the card closes once
    // it started).
    Q_INVOKABLE void openCalendar();
    // "Renew" on the row of `index`: the document's renewal request to the assistant.
    Q_INVOKABLE void renew(int index);
    // Stops reading aloud and the minute's tick (the window is closing).
    void shutDown();

    // The timeline's rows at `now` (for tests and the minute's tick).
    void rebuild(const QDateTime &now);

Q_SIGNALS:
    void minuteChanged();
    void remindersChanged();
    void entriesChanged();
    void planChanged();
    void speakingChanged();
    void windDownChanged();
    // The plan opened (the view scrolls it into the middle).
    void planOpened();
    void placementChanged();
    void findingChanged();
    void maybesChanged();

private:
    static QCoro::Task<void> runFinder(QPointer<MorningModel> self);
    static QCoro::Task<void> runPlanUndo(QPointer<MorningModel> self, QUuid entry);
    static QCoro::Task<void> runWindDown(QPointer<MorningModel> self);
    void offer(Undoable undo);
    // The movement card's booked session in the card's day (none once it is undone).
    void showMovement();

    // The sample's promise marks: nothing recorded.
    class SampleMarks final : public brief::PromiseMarks
    {
    public:
        std::function<void()> setMarked(const brief::Promise &, bool) override { return [] {}; }
    };

    MorningBrief m_day;
    MorningServices m_services;
    SampleMarks m_sampleMarks;
    QVariantList m_timeline;
    double m_panelHeight = 0;
    Placement m_placement;
    QTimer m_minute;
    QSet<QString> m_done;
    QString m_todoProblem;
    QList<day::NeedRow> m_entries; // the evening's, settled ones included
    QSet<QString> m_entryGone;     // the keys of the settled ones
    QString m_entryProblem;
    QList<brief::BriefPromiseRowModel *> m_promiseRows;
    QList<MaybeRowModel *> m_maybeRows; // the unanswered ones, children of the model
    QObject *m_undoBar = nullptr;
    MoveSuggestion *m_movement = nullptr;
    bool m_planOpen = false;
    bool m_finding = false;
    QString m_findResult;
    bool m_planBusy = false;
    std::optional<day::DayPlan> m_plan;
    std::optional<QUuid> m_planEntry;
    QSet<QString> m_written; // the UIDs of the plan's events in the card's day
    QString m_movementEvent; // the movement card's booking added to the card's day
    QString m_planProblem;
    bool m_speaking = false;
    QString m_speechProblem;
    bool m_windingDown = false;
    bool m_windDownBusy = false;
    QString m_windDownText;
    std::optional<QUuid> m_windDownUndo;
};

} // namespace mivel::morning
