#pragma once

// Running routines: one at a time, in the order they were handed in. A routine's run is a
// turn of the agent with tools and no window (`Turn`, handed in by the app), sent the prompt
// "⚡ <name>: <instruction>" and "(Triggered: <what started it>)". Its tool calls act in a
// routine context: what the routine may approve by itself (approval "auto") it approves, but a
// call that is dangerous (it can run code) or must always be asked (it sends the user's data out,
// acts inside another app, ...) is put to the user every time through the notifier's
// Approve/Skip question, whatever the routine's approval; with approval "ask" every
// confirmation is asked. A "no" (or no answer) means the call is not run. Each run is kept in
// "routine-runs.json" (started, finished, status "done" or "failed", the agent's summary and the
// undo entries its calls made), the routine's last run is stamped, and the result is told with
// an Undo button when something changed.
//
//   RoutineRunner runner({routines, journal, turn, ask, tell});
//   runner.enqueue(routine, QStringLiteral("Run by hand"));
//
// Main thread.

#include "agent/tools/toolcontext.h"
#include "routines/routines.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

namespace mivel {

class UndoJournal;

class RoutineRunner : public QObject
{
    Q_OBJECT
public:
    struct TurnResult {
        QString answer; // what the agent said it did
        bool failed = false;
        std::optional<QUuid> chat; // the saved chat the turn was kept in
    };
    // Which automation a turn runs for: its name and its trigger in words ("Weekdays at 7:05 AM").
    struct TurnAbout {
        QString name;
        QString trigger;
    };
    // One agent turn with tools and no window; its calls confirm through `context`.
    using Turn = std::function<QCoro::Task<TurnResult>(QString prompt, TurnAbout about, ToolContextPtr context)>;
    // The notifier's question: true only for Approve.
    using Ask = std::function<QCoro::Task<bool>(QString title, QString body)>;
    // Tells the user how a run went; with undo entries, with an Undo button; with a chat, a
    // click opens the run's saved chat.
    using Tell = std::function<void(QString title, QString body, QList<QUuid> undo, std::optional<QUuid> chat)>;

    struct Parts {
        Routines &routines;
        UndoJournal &journal;
        Turn turn;
        Ask ask; // none: whatever must be asked is declined
        Tell tell;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    };

    explicit RoutineRunner(Parts parts, QObject *parent = nullptr);
    ~RoutineRunner() override;

    // Queues a run of `routine` (it runs after those queued before). `reason`: what started it.
    // A routine already waiting or running is not queued again (false).
    bool enqueue(const Routine &routine, const QString &reason);
    // The routine running now.
    [[nodiscard]] std::optional<QUuid> current() const { return m_current; }
    [[nodiscard]] qsizetype waiting() const { return m_queue.size(); }

    // The prompt of a run.
    [[nodiscard]] static QString prompt(const Routine &routine, const QString &reason);

    static constexpr qsizetype kRunsKept = 500;
    static constexpr qsizetype kSummaryShown = 240;

signals:
    // A run began (`current()` is its routine now).
    void runStarted(const QUuid &routine);
    void runFinished(const RoutineRun &run);

private:
    struct Queued {
        Routine routine;
        QString reason;
    };
    QCoro::Task<void> drain();
    QCoro::Task<void> runOne(Queued queued);

    Parts m_parts;
    QList<Queued> m_queue;
    std::optional<QUuid> m_current;
    bool m_draining = false;
};

} // namespace mivel
