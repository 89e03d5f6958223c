#include "morning/yourdayrun.h"

#include "agent/tools/toolcontext.h"
#include "app/undojournal.h"
#include "routines/mode.h"
#include "routines/routinerunner.h"
#include "routines/undoids.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace mivel::morning {

namespace {

// A pick's run: no chat, cards go nowhere but their undo entries are kept; the press approves
// ordinary requests, the rest is asked.
class PickContext final : public ToolContext
{
public:
    PickContext(UndoJournal &journal, QString origin, std::function<QCoro::Task<bool>(ConfirmRequest)> ask)
        : m_journal(journal)
        , m_origin(std::move(origin))
        , m_ask(std::move(ask))
    {
    }

    QCoro::Task<void> show(Card card) override
    {
        if (const auto *done = card.as<Card::Done>(); done && done->undoID)
            m_undo.note(*done->undoID);
        co_return;
    }
    [[nodiscard]] bool showsCards() const override { return false; }

    QCoro::Task<bool> confirm(ConfirmRequest request) override
    {
        if (!request.dangerous && !request.mustAsk)
            co_return true;
        if (!m_ask) {
            m_declined = true;
            co_return false;
        }
        auto ask = m_ask; // the context may go while the user thinks
        const bool yes = co_await ask(std::move(request));
        if (!yes)
            m_declined = true;
        co_return yes;
    }
    // Whether the user said no to a question of the step under way.
    [[nodiscard]] bool declined() const { return m_declined; }
    void nextStep() { m_declined = false; }

    [[nodiscard]] UndoJournal &journal() override { return m_journal; }
    [[nodiscard]] QString origin() const override { return m_origin; }
    void madeUndoEntry(const QUuid &id) override { m_undo.note(id); }
    [[nodiscard]] QList<QUuid> undoIDs() const { return m_undo.list(); }

private:
    UndoJournal &m_journal;
    QString m_origin;
    std::function<QCoro::Task<bool>(ConfirmRequest)> m_ask;
    UndoIDs m_undo;
    bool m_declined = false;
};

// Why a step failed, short enough for the row: the tool's words up to `kStepErrorShown`
// characters, cut after a whole sentence (else a whole word, with "…"), without the closing stop.
QString shortWhy(const QString &text)
{
    QString why = text.simplified();
    if (why.size() > kStepErrorShown) {
        const QString head = why.left(kStepErrorShown + 1);
        qsizetype cut = -1;
        for (const QString &end : {QStringLiteral(". "), QStringLiteral("? "), QStringLiteral("! ")})
            cut = std::max(cut, head.lastIndexOf(end));
        if (cut >= 20) {
            why = why.left(cut + 1);
        } else {
            const qsizetype space = head.lastIndexOf(u' ');
            why = why.left(space > 0 ? space : kStepErrorShown) + QStringLiteral("\u2026");
        }
    }
    while (why.endsWith(u'.'))
        why.chop(1);
    return why;
}

ToolArguments argumentsOf(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    return document.isObject() ? document.object() : ToolArguments();
}

} // namespace

QString pickStepText(const LifeSuggestion::Step &step)
{
    if (step.tool == QLatin1String("create_reminder")) {
        const QString title = argumentsOf(step.arguments).value(QLatin1String("title")).toString();
        if (!title.isEmpty())
            return QStringLiteral("Add the reminder \u201C") + title + QStringLiteral("\u201D");
    }
    return stepText(step.tool, step.arguments);
}

QCoro::Task<PickRun> runPick(LifeSuggestion pick, PickRunParts parts)
{
    PickRun run;
    if (!parts.journal) {
        for (const LifeSuggestion::Step &step : std::as_const(pick.actions))
            run.notRun << pickStepText(step);
        run.failed = QStringLiteral("Mivel is still starting");
        co_return run;
    }
    auto context = std::make_shared<PickContext>(*parts.journal, QStringLiteral("Your day \u00B7 ") + pick.title, parts.ask);
    // Which done steps recorded something to take back.
    QList<bool> recorded;
    qsizetype seen = 0;
    for (qsizetype i = 0; i < pick.actions.size(); ++i) {
        const LifeSuggestion::Step &step = pick.actions.at(i);
        const QString text = pickStepText(step);
        if (run.failed || (parts.stopped && parts.stopped())) {
            run.notRun << text;
            continue;
        }
        if (parts.progress)
            parts.progress(int(i), text);
        context->nextStep();
        QCoro::Task<QuietRun> running = runToolQuietly(step.tool, argumentsOf(step.arguments), context, parts.registry);
        const QuietRun result = co_await std::move(running);
        const qsizetype made = context->undoIDs().size();
        if (result.failed) {
            // A "no" to its question is said as the user's own answer, not in the tool's words.
            const QString why = context->declined() ? QStringLiteral("you didn't allow it") : shortWhy(result.text);
            run.failed = text + QStringLiteral(" (") + why + u')';
            // A failing step that still recorded something is taken back with the rest.
            seen = made;
            continue;
        }
        run.done << text;
        recorded << (made > seen);
        seen = made;
    }
    const QList<QUuid> entries = context->undoIDs();
    if (entries.isEmpty())
        co_return run;
    const QUuid group = parts.journal->recordGroup(pick.title, entries);
    if (!run.failed) {
        run.undo = group;
        co_return run;
    }
    // A run that stopped half-way takes back what it did, so running it again adds nothing twice.
    std::optional<QString> stayed = QStringLiteral("nothing here can take it back");
    if (parts.undo) {
        auto undo = parts.undo;
        stayed = co_await undo(group);
    }
    if (stayed) {
        run.rollbackProblem = *stayed;
        run.undo = group; // still there to take back by hand
        co_return run;
    }
    run.rolledBack = true;
    QStringList kept;
    for (qsizetype i = 0; i < run.done.size(); ++i)
        if (!recorded.value(i))
            kept << run.done.at(i);
    run.done = kept;
    co_return run;
}

QString pickProblem(const PickRun &run)
{
    if (!run.failed)
        return {};
    QString text = QStringLiteral("Couldn't: ") + *run.failed + u'.';
    if (run.rollbackProblem)
        text += QStringLiteral(" What it did before that is still there: ") + *run.rollbackProblem + u'.';
    else if (run.rolledBack)
        text += QStringLiteral(" What it did before that was undone.");
    if (!run.done.isEmpty() && !run.rollbackProblem)
        text += QStringLiteral(" Done and kept: ") + run.done.join(QStringLiteral("; ")) + u'.';
    if (!run.notRun.isEmpty())
        text += QStringLiteral(" Not run: ") + run.notRun.join(QStringLiteral("; ")) + u'.';
    return text;
}

} // namespace mivel::morning
