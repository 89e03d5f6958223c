#include "agent/tools/toolregistry.h"

#include "agent/tools/textcut.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/undowindow.h"
#include "app/log.h"
#include "app/undojournal.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <exception>

namespace mivel {

struct ToolRegistry::State {
    QList<ToolPtr> base;
    QHash<QString, ToolPtr> byName; // the first base tool of each name
    Connection connection = Connection::Local;
    Services services;
    // The argument schemas of the base tools, made once each (a tool's schema is fixed for its
    // lifetime), by name; calls on any thread read them.
    mutable QMutex schemaLock;
    mutable QHash<QString, QJsonObject> schemas;

    // The schema `tool` takes its arguments by: the kept one of a base tool.
    [[nodiscard]] QJsonObject schemaOf(const ToolPtr &tool, const QString &name) const
    {
        if (byName.value(name) != tool)
            return tool->schema(); // a remote tool, which may be made again with another
        {
            QMutexLocker locker(&schemaLock);
            if (const auto kept = schemas.constFind(name); kept != schemas.constEnd())
                return *kept;
        }
        QJsonObject made = tool->schema();
        QMutexLocker locker(&schemaLock);
        schemas.insert(name, made);
        return made;
    }
};

namespace {

// The context a tool runs in: the caller's, plus a note of the undo entries the tool names.
class CallContext final : public ToolContext
{
public:
    CallContext(ToolContextPtr outer, std::optional<ConfirmRequest> approved)
        : m_outer(std::move(outer))
        , m_approved(std::move(approved))
    {
    }

    QCoro::Task<void> show(Card card) override { return m_outer->show(std::move(card)); }
    bool showsCards() const override { return m_outer->showsCards(); }
    QCoro::Task<bool> confirm(ConfirmRequest request) override { return m_outer->confirm(std::move(request)); }
    UndoJournal &journal() override { return m_outer->journal(); }
    QString origin() const override { return m_outer->origin(); }
    std::shared_ptr<RunHandle> runHandle() const override { return m_outer->runHandle(); }
    std::optional<ConfirmRequest> approvedRequest() const override { return m_approved; }
    std::optional<QUuid> turn() const override { return m_outer->turn(); }

    void madeUndoEntry(const QUuid &id) override
    {
        {
            QMutexLocker locker(&m_lock);
            m_named.insert(id);
        }
        m_outer->madeUndoEntry(id);
    }

    [[nodiscard]] QSet<QUuid> named() const
    {
        QMutexLocker locker(&m_lock);
        return m_named;
    }

private:
    ToolContextPtr m_outer;
    const std::optional<ConfirmRequest> m_approved;
    mutable QMutex m_lock; // guards m_named: a tool may name entries from a worker thread
    QSet<QUuid> m_named;
};

QString trimmedTitle(const QString &title)
{
    auto trimmable = [](QChar c) { return c == u'?' || c == u' '; };
    qsizetype begin = 0, end = title.size();
    while (begin < end && trimmable(title[begin]))
        ++begin;
    while (end > begin && trimmable(title[end - 1]))
        --end;
    return title.mid(begin, end - begin);
}

QString exceptionText(const QString &name, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QStringLiteral("Couldn't run %1: %2").arg(name, QString::fromLocal8Bit(e.what()));
    } catch (...) {
    }
    return QStringLiteral("Couldn't run %1.").arg(name);
}

// What the registry asks when a must-ask reason applies to a tool that asked nothing itself.
ConfirmRequest mustAskRequest(const QString &name, const QString &reason)
{
    ConfirmRequest request;
    request.title = QStringLiteral("Allow %1?").arg(name);
    request.detail = QStringLiteral("Mivel asks first: %1.").arg(reason);
    request.confirmLabel = QStringLiteral("Allow");
    return request;
}

// Appends the call to the activity log when it changed things or could have.
void recordActivity(const ToolRegistry::Services &services, const MivanTool &tool, const ToolContext &context,
                    const QString &reply, bool isError, const std::optional<ConfirmRequest> &request,
                    const QList<UndoJournal::Entry> &made)
{
    if (tool.risk() == Risk::Safe && made.isEmpty())
        return;
    if (!services.activityLog)
        return;

    // A grouped change is one parent entry whose children are its steps: only the parent is logged.
    QSet<QUuid> children;
    for (const auto &entry : made)
        for (const QUuid &child : entry.children.value_or(QList<QUuid>{}))
            children.insert(child);
    QList<QUuid> topLevel;
    QString title;
    for (const auto &entry : made)
        if (!children.contains(entry.id)) {
            topLevel << entry.id;
            title = entry.title;
        }
    if (topLevel.isEmpty())
        title = request ? trimmedTitle(request->title) : tool.name();

    ActivityEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = QDateTime::currentDateTimeUtc();
    entry.tool = tool.name();
    entry.title = title;
    entry.detail = firstCharacters(reply, ToolRegistry::kDetailLength);
    entry.origin = context.origin();
    entry.ok = !isError;
    entry.undoIDs = topLevel;
    services.activityLog->add(std::move(entry));
}

} // namespace

ToolRegistry::ToolRegistry(QList<ToolPtr> base, Connection connection, Services services)
{
    auto state = std::make_shared<State>();
    state->connection = connection;
    state->services = std::move(services);
    for (ToolPtr &tool : base) {
        if (!tool)
            continue;
        if (state->byName.contains(tool->name())) {
            logLine(QStringLiteral("Two tools are named %1; the first one is kept.").arg(tool->name()));
            continue;
        }
        state->byName.insert(tool->name(), tool);
        state->base << std::move(tool);
    }
    m_state = std::move(state);
}

const QList<ToolPtr> &ToolRegistry::base() const
{
    return m_state->base;
}

ToolRegistry::Connection ToolRegistry::connection() const
{
    return m_state->connection;
}

const ToolRegistry::Services &ToolRegistry::services() const
{
    return m_state->services;
}

QStringList ToolRegistry::names() const
{
    QStringList list;
    for (const ToolPtr &tool : tools())
        list << tool->name();
    return list;
}

QList<ToolPtr> ToolRegistry::tools() const
{
    QList<ToolPtr> all = m_state->base;
    if (m_state->connection == Connection::Connected && m_state->services.remoteTools)
        all << m_state->services.remoteTools();
    return all;
}

ToolPtr ToolRegistry::find(const QString &name) const
{
    if (ToolPtr tool = m_state->byName.value(name))
        return tool;
    if (m_state->connection != Connection::Connected || !m_state->services.remoteTools)
        return nullptr;
    for (const ToolPtr &tool : m_state->services.remoteTools())
        if (tool && tool->name() == name)
            return tool;
    return nullptr;
}

QCoro::Task<ToolReply> ToolRegistry::run(QString name, ToolArguments arguments, ToolContextPtr context) const
{
    // Looked up here, so a remote tool that disconnects while the call waits still runs.
    ToolPtr tool = find(name);
    return runCall(m_state, std::move(tool), std::move(name), std::move(arguments), std::move(context));
}

QString ToolRegistry::unknownToolReply(const QString &name)
{
    return QStringLiteral("Unknown tool %1.").arg(name);
}

QString ToolRegistry::nothingToConfirmReply(const QString &name)
{
    return QStringLiteral("%1 can change things but gave nothing to confirm, so it was not run.").arg(name);
}

QString ToolRegistry::declinedReply(const QString &title)
{
    return QStringLiteral("The user declined: %1 Nothing was changed. Don't retry unless they ask.").arg(title);
}

QCoro::Task<ToolReply> ToolRegistry::runCall(std::shared_ptr<const State> state, ToolPtr tool, QString name,
                                             ToolArguments arguments, ToolContextPtr context)
{
    if (!tool)
        co_return ToolReply{unknownToolReply(name), true};
    if (!context)
        co_return ToolReply{QStringLiteral("Mivel lost track of this conversation."), true};
    const Services &services = state->services;

    // An argument of a type the tool doesn't take would be read as not given: the call is
    // refused with words the model can act on, before anything is asked or run.
    // No argument at all can't be of a wrong type.
    std::optional<QString> misfit;
    try {
        if (!arguments.isEmpty())
            misfit = argumentTypeError(name, state->schemaOf(tool, name), arguments);
    } catch (...) {
        misfit = exceptionText(name, std::current_exception());
    }
    if (misfit)
        co_return ToolReply{*misfit, true};

    // What the user already allowed in this context is not asked again.
    bool allowed = false;
    try {
        allowed = tool->allowedBefore(arguments, *context);
    } catch (...) {
        logLine(QStringLiteral("Looking up earlier approvals for %1 failed: %2")
                    .arg(name, exceptionText(name, std::current_exception())));
    }
    std::expected<std::optional<ConfirmRequest>, ToolError> asked = std::nullopt;
    try {
        if (!allowed)
            asked = co_await tool->confirmationFor(arguments);
    } catch (...) {
        asked = std::unexpected(ToolError{exceptionText(name, std::current_exception())});
    }
    if (!asked) {
        recordActivity(services, *tool, *context, asked.error().message, true, std::nullopt, {});
        co_return ToolReply{asked.error().message, true};
    }

    std::optional<ConfirmRequest> request = std::move(*asked);
    if (tool->risk() != Risk::Safe && !request && !allowed)
        co_return ToolReply{nothingToConfirmReply(name), true};
    std::optional<QString> mustAsk;
    if (!allowed) {
        if (services.mustAsk)
            mustAsk = services.mustAsk(name, arguments);
        try {
            if (!mustAsk)
                mustAsk = tool->mustAskReason(arguments);
        } catch (...) {
            co_return ToolReply{exceptionText(name, std::current_exception()), true};
        }
    }
    // A must-ask reason keeps the call in front of the user even when the tool asked nothing.
    if (!request && mustAsk)
        request = mustAskRequest(name, *mustAsk);
    if (request) {
        request->dangerous = tool->risk() == Risk::Dangerous;
        request->mustAsk = mustAsk;
        bool approved = false;
        try {
            approved = co_await context->confirm(*request);
        } catch (...) {
            logLine(QStringLiteral("Asking about %1 failed: %2").arg(name, exceptionText(name, std::current_exception())));
        }
        if (!approved)
            co_return ToolReply{declinedReply(request->title), true};
    }

    // The window opens only now: entries written while the user was deciding are other calls'.
    UndoWindow window(context->journal());
    CallContext call(context, request);
    std::expected<ToolReply, ToolError> result = ToolReply{};
    try {
        result = co_await tool->run(std::move(arguments), call);
    } catch (...) {
        result = std::unexpected(ToolError{exceptionText(name, std::current_exception())});
    }
    const QList<UndoJournal::Entry> made = window.close(call.named());

    if (!result) {
        if (request || tool->risk() != Risk::Safe)
            recordActivity(services, *tool, *context, result.error().message, true, request, made);
        co_return ToolReply{result.error().message, true};
    }
    recordActivity(services, *tool, *context, result->text, result->isError, request, made);
    co_return *result;
}

} // namespace mivel
