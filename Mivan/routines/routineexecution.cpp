#include "routines/routineexecution.h"

#include "routines/undoids.h"

#include "app/undojournal.h"

#include <QMutex>

#include <algorithm>

namespace mivel {

namespace {

class RoutineContext final : public ToolContext
{
public:
    RoutineContext(Routine routine, UndoJournal &journal, RoutineRunner::Ask ask)
        : m_routine(std::move(routine))
        , m_journal(journal)
        , m_ask(std::move(ask))
    {
    }

    QCoro::Task<void> show(Card card) override
    {
        if (const auto *done = card.as<Card::Done>(); done && done->undoID)
            note(*done->undoID);
        co_return;
    }

    QCoro::Task<bool> confirm(ConfirmRequest request) override
    {
        const bool mustAsk = request.dangerous || request.mustAsk || m_routine.approval == Approval::Ask;
        if (!mustAsk)
            co_return true;
        if (!m_ask)
            co_return false;
        QString body = request.detail;
        if (request.mustAsk)
            body += (body.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("Asked because ") + *request.mustAsk + u'.';
        for (const QString &item : request.items)
            body += u'\n' + item;
        RoutineRunner::Ask ask = m_ask;
        const QString title = QStringLiteral("\u26A1 ") + m_routine.name + QStringLiteral(": ") + request.title;
        QCoro::Task<bool> asking = ask(title, body.trimmed());
        const bool yes = co_await std::move(asking);
        co_return yes;
    }

    [[nodiscard]] UndoJournal &journal() override { return m_journal; }
    [[nodiscard]] QString origin() const override { return QStringLiteral("Automation \u00B7 ") + m_routine.name; }
    void madeUndoEntry(const QUuid &id) override { note(id); }

    [[nodiscard]] QList<QUuid> undoIDs() const { return m_undo.list(); }

private:
    void note(const QUuid &id) { m_undo.note(id); }

    Routine m_routine;
    UndoJournal &m_journal;
    RoutineRunner::Ask m_ask;
    UndoIDs m_undo;
};

} // namespace

RoutineRunner::RoutineRunner(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
}

RoutineRunner::~RoutineRunner() = default;

QString RoutineRunner::prompt(const Routine &routine, const QString &reason)
{
    return QStringLiteral("\u26A1 ") + routine.name + QStringLiteral(": ") + routine.instruction + QStringLiteral("\n(Triggered: ")
        + reason + u')';
}

bool RoutineRunner::enqueue(const Routine &routine, const QString &reason)
{
    if (m_current == routine.id
        || std::any_of(m_queue.cbegin(), m_queue.cend(), [&](const Queued &q) { return q.routine.id == routine.id; }))
        return false;
    m_queue << Queued{routine, reason};
    if (!m_draining)
        QCoro::connect(drain(), this, [] {});
    return true;
}

QCoro::Task<void> RoutineRunner::drain()
{
    m_draining = true;
    QPointer<RoutineRunner> self(this);
    while (self && !m_queue.isEmpty()) {
        Queued next = m_queue.takeFirst();
        QCoro::Task<void> running = runOne(std::move(next));
        co_await std::move(running);
    }
    if (self)
        m_draining = false;
}

QCoro::Task<void> RoutineRunner::runOne(Queued queued)
{
    QPointer<RoutineRunner> self(this);
    // The routine as stored now: it may have been changed or switched off since it was queued.
    const std::optional<Routine> stored = [&]() -> std::optional<Routine> {
        for (const Routine &r : m_parts.routines.routines())
            if (r.id == queued.routine.id)
                return r;
        return std::nullopt;
    }();
    // A switched-off routine still runs when the user runs it by hand; the scheduler starts
    // only enabled ones.
    const Routine routine = stored.value_or(queued.routine);
    m_current = routine.id;
    emit runStarted(routine.id);
    RoutineRun run;
    run.id = QUuid::createUuid();
    run.routineID = routine.id;
    run.routineName = routine.name;
    run.started = m_parts.clock();

    auto context = std::make_shared<RoutineContext>(routine, m_parts.journal, m_parts.ask);
    TurnResult result{QStringLiteral("Automations can't run in this build."), true, std::nullopt};
    if (m_parts.turn) {
        Turn turn = m_parts.turn;
        QCoro::Task<TurnResult> turning =
            turn(prompt(routine, queued.reason), TurnAbout{routine.name, whenText(routine.trigger, run.started)}, context);
        result = co_await std::move(turning);
    }
    if (!self)
        co_return;
    m_current.reset();
    run.finished = m_parts.clock();
    run.status = result.failed ? QStringLiteral("failed") : QStringLiteral("done");
    run.summary = result.answer.trimmed();
    run.undoIDs = context->undoIDs();
    (void)m_parts.routines.addRun(run, kRunsKept);
    if (stored) {
        // Stamped on the routine as it is stored now, so an edit made meanwhile stays.
        const QList<Routine> now = m_parts.routines.routines();
        for (Routine r : now)
            if (r.id == routine.id) {
                r.lastRun = run.started;
                (void)m_parts.routines.upsert(r);
                break;
            }
    }
    if (m_parts.tell) {
        QString body = run.summary;
        if (body.size() > kSummaryShown)
            body = body.left(kSummaryShown - 1) + QStringLiteral("\u2026");
        if (body.isEmpty())
            body = result.failed ? QStringLiteral("It didn't finish.") : QStringLiteral("Done.");
        m_parts.tell(QStringLiteral("\u26A1 ") + routine.name, body, run.undoIDs, result.chat);
    }
    emit runFinished(run);
}

} // namespace mivel
