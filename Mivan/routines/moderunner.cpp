#include "routines/moderunner.h"

#include "routines/undoids.h"

#include "app/undojournal.h"
#include "routines/routinerunner.h"

#include <QJsonDocument>
#include <QMutex>

namespace mivel {

namespace {

class ModeContext final : public ToolContext
{
public:
    ModeContext(ToolContextPtr parent, UndoJournal &journal, QString origin, ModeRunner::Ask ask)
        : m_parent(std::move(parent))
        , m_journal(journal)
        , m_origin(std::move(origin))
        , m_ask(std::move(ask))
    {
    }

    QCoro::Task<void> show(Card card) override
    {
        if (const auto *done = card.as<Card::Done>(); done && done->undoID)
            note(*done->undoID);
        co_return;
    }
    [[nodiscard]] bool showsCards() const override { return true; }

    QCoro::Task<bool> confirm(ConfirmRequest request) override
    {
        if (!request.dangerous && !request.mustAsk)
            co_return true;
        if (m_parent) {
            ToolContextPtr parent = m_parent;
            QCoro::Task<bool> asking = parent->confirm(std::move(request));
            const bool yes = co_await std::move(asking);
            co_return yes;
        }
        if (m_ask) {
            ModeRunner::Ask ask = m_ask;
            QCoro::Task<bool> asking = ask(std::move(request));
            const bool yes = co_await std::move(asking);
            co_return yes;
        }
        co_return false;
    }

    [[nodiscard]] UndoJournal &journal() override { return m_journal; }
    [[nodiscard]] QString origin() const override { return m_origin; }
    [[nodiscard]] std::shared_ptr<RunHandle> runHandle() const override
    {
        return m_parent ? m_parent->runHandle() : nullptr;
    }
    void madeUndoEntry(const QUuid &id) override { note(id); }

    [[nodiscard]] QList<QUuid> undoIDs() const { return m_undo.list(); }

private:
    void note(const QUuid &id) { m_undo.note(id); }

    ToolContextPtr m_parent;
    UndoJournal &m_journal;
    QString m_origin;
    ModeRunner::Ask m_ask;
    UndoIDs m_undo;
};

ToolArguments stepArguments(const QString &argsJSON)
{
    const QJsonDocument document = QJsonDocument::fromJson(argsJSON.toUtf8());
    return document.isObject() ? document.object() : ToolArguments();
}

} // namespace

ModeRunner::ModeRunner(Parts parts)
    : m_parts(std::move(parts))
{
}

QCoro::Task<ModeOutcome> ModeRunner::run(Mode mode, ToolContextPtr parent, QString origin)
{
    if (origin.isEmpty())
        origin = QStringLiteral("Mode \u00B7 ") + mode.name;
    auto context = std::make_shared<ModeContext>(std::move(parent), m_parts.journal, origin, m_parts.ask);
    ModeOutcome outcome;
    outcome.mode = mode;
    for (qsizetype i = 0; i < mode.steps.size(); ++i) {
        const ModeStep &step = mode.steps.at(i);
        const QString text = stepText(step.tool, step.argsJSON);
        QCoro::Task<QuietRun> running = runToolQuietly(step.tool, stepArguments(step.argsJSON), context, m_parts.registry);
        const QuietRun result = co_await std::move(running);
        if (result.failed) {
            outcome.failed << text + QStringLiteral(" (") + result.text.left(kErrorShown) + QStringLiteral(")");
            outcome.failedSteps << int(i);
        } else {
            outcome.done << text;
        }
    }
    const QList<QUuid> entries = context->undoIDs();
    if (!entries.isEmpty())
        outcome.undoID = m_parts.journal.recordGroup(mode.name + QStringLiteral(" mode"), entries);
    if (m_parts.store)
        (void)m_parts.store->stampRun(mode.id, m_parts.clock());
    co_return outcome;
}

} // namespace mivel
