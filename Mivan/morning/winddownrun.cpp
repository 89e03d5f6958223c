#include "morning/winddownrun.h"

#include "agent/tools/toolcontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace mivel::morning {

namespace {

// The window's button: no chat, cards go nowhere; the press answers the one question.
class WindowContext final : public ToolContext
{
public:
    explicit WindowContext(UndoJournal &journal)
        : m_journal(journal)
    {
    }
    QCoro::Task<void> show(Card) override { co_return; }
    [[nodiscard]] bool showsCards() const override { return false; }
    QCoro::Task<bool> confirm(ConfirmRequest request) override { co_return !request.dangerous && !request.mustAsk; }
    [[nodiscard]] UndoJournal &journal() override { return m_journal; }
    [[nodiscard]] QString origin() const override { return QStringLiteral("the morning window"); }
    void madeUndoEntry(const QUuid &id) override { m_undo = id; }
    [[nodiscard]] std::optional<QUuid> undo() const { return m_undo; }

private:
    UndoJournal &m_journal;
    std::optional<QUuid> m_undo;
};

QStringList texts(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        if (v.isString())
            list << v.toString();
    return list;
}

} // namespace

QCoro::Task<MorningServices::WindDownResult> windDownThrough(ToolRegistry registry, UndoJournal &journal)
{
    auto context = std::make_shared<WindowContext>(journal);
    QCoro::Task<ToolReply> running = registry.run(QStringLiteral("wind_down"), {}, context);
    const ToolReply reply = co_await std::move(running);
    MorningServices::WindDownResult result;
    if (reply.isError) {
        result.error = reply.text.isEmpty() ? QStringLiteral("Wind down didn't run.") : reply.text;
        co_return result;
    }
    const QJsonObject object = QJsonDocument::fromJson(reply.text.toUtf8()).object();
    result.done = texts(object.value(QStringLiteral("done")));
    result.failed = texts(object.value(QStringLiteral("failed")));
    result.undo = context->undo();
    if (object.isEmpty())
        result.error = reply.text; // a declined question or a reply that isn't the tool's JSON
    co_return result;
}

} // namespace mivel::morning
