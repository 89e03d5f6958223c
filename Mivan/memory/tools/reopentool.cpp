#include "memory/tools/reopentool.h"

#include "agent/chat/reopen.h"
#include "agent/engines/toolhost.h"
#include "agent/tools/toolregistry.h"
#include "memory/memorystore.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>

#include <cmath>

namespace mivel {
namespace {

CardOpener &openerOf(CardOpener *opener)
{
    return opener ? *opener : CardOpener::shared();
}

// A session id from one element of the list; none for anything that isn't a whole number that
// fits (fractions are cut toward zero).
std::optional<qint64> sessionId(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::abs(number) >= 9.0e18)
        return std::nullopt;
    return qint64(std::trunc(number));
}

} // namespace

std::optional<RowTarget> sessionOpenTarget(const MemorySession &session, CardOpener &opener)
{
    return sessionReopenTarget(RecordedSession{session.desktopId, session.document, session.url}, opener);
}

QCoro::Task<MemoryResult<QList<RowTarget>>> reopenTargets(ToolArguments arguments, MemoryStore *store,
                                                          CardOpener *opener)
{
    QList<RowTarget> targets;
    const QJsonValue ids = arguments.value(QStringLiteral("session_ids"));
    if (!ids.isArray() || !store)
        co_return targets;
    for (const QJsonValue &value : ids.toArray()) {
        const std::optional<qint64> id = sessionId(value);
        if (!id)
            continue;
        const MemoryResult<std::optional<MemorySession>> read = co_await store->session(*id);
        if (!read)
            co_return std::unexpected(read.error());
        const std::optional<MemorySession> &session = *read;
        if (!session)
            continue;
        const std::optional<RowTarget> target = sessionOpenTarget(*session, openerOf(opener));
        if (target && !targets.contains(*target))
            targets << *target;
    }
    co_return targets;
}

ReopenTool::ReopenTool(MemoryToolEnvPtr env)
    : MivanTool({QStringLiteral("reopen"),
                 QStringLiteral("Reopen the documents, web pages and apps of remembered sessions (session ids from "
                                "memory_search or memory_timeline)."),
                 Risk::Safe, false})
    , m_env(std::move(env))
{
}

QJsonObject ReopenTool::schema() const
{
    return objectSchema({{QStringLiteral("session_ids"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                                      {QStringLiteral("items"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}}}}},
                        {QStringLiteral("session_ids")});
}

QCoro::Task<std::expected<ToolReply, ToolError>> ReopenTool::run(ToolArguments arguments, ToolContext &context) const
{
    // Read afresh: what the model saw may be gone.
    const MemoryResult<QList<RowTarget>> found = co_await reopenTargets(arguments, m_env->store, m_env->opener);
    if (!found)
        co_return std::unexpected(memoryReadError(found.error()));
    const QList<RowTarget> &targets = *found;
    if (targets.isEmpty())
        co_return std::unexpected(ToolError{QStringLiteral("Those sessions have nothing left to open.")});
    // Named by path, address or app id.
    QStringList items;
    for (const RowTarget &target : targets)
        items << target.value;
    // Asked here rather than before the run: finding the targets reads the database, which the
    // confirmation step may not wait for.
    if (targets.size() >= kAskFrom) {
        ConfirmRequest request{QStringLiteral("Open %1 things?").arg(targets.size()), QString(), items,
                               QStringLiteral("Open All"), false, false, std::nullopt};
        if (!co_await context.confirm(request))
            co_return std::unexpected(ToolError{ToolRegistry::declinedReply(request.title)});
    }
    CardOpener &opener = openerOf(m_env->opener);
    for (const RowTarget &target : targets)
        openReopenTarget(target, opener);
    co_return jsonReply({{QStringLiteral("opened"), QJsonArray::fromStringList(items)}});
}

} // namespace mivel
