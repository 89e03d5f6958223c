#include "memory/tools/forgettool.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "memory/memorystore.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>

namespace mivel {
namespace {

const QString kScopeError = QStringLiteral("scope must be last_hour, today or app.");
const QString kWhichApp = QStringLiteral("Which app?");
// The app name meeting notes record their transcript lines under.
constexpr char kMeetingApp[] = "Meeting";

QJsonObject removedObject(const ForgetReport &rows, int files)
{
    return {
        {QStringLiteral("sessions"), rows.sessions},
        {QStringLiteral("screen_texts"), rows.screens},
        {QStringLiteral("clips"), rows.clips},
        {QStringLiteral("file_events"), rows.files},
        {QStringLiteral("meeting_and_screen_files"), files},
    };
}

ConfirmRequest forgetRequest(const QString &title)
{
    return ConfirmRequest{title, QStringLiteral("This can't be undone."), {}, QStringLiteral("Forget"), true, false,
                          std::nullopt};
}

} // namespace

QString notInMemoryText(const QString &app, const QStringList &topApps)
{
    const QString listed = topApps.mid(0, ForgetMemoryTool::kListedApps).join(QStringLiteral(", "));
    return QStringLiteral("Nothing in memory is from \u201c%1\u201d, so nothing was forgotten. Apps in memory: %2.")
        .arg(app, listed.isEmpty() ? QStringLiteral("none") : listed);
}

ForgetMemoryTool::ForgetMemoryTool(MemoryToolEnvPtr env)
    : MivanTool({QStringLiteral("forget_memory"),
                 QStringLiteral("Delete part of Mivel's memory: the last hour, today, or everything from one app. Asks "
                                "first; can't be undone."),
                 Risk::Change, false})
    , m_env(std::move(env))
{
}

QJsonObject ForgetMemoryTool::schema() const
{
    return objectSchema(
        {
            {QStringLiteral("scope"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                         {QStringLiteral("enum"), QJsonArray{QStringLiteral("last_hour"), QStringLiteral("today"),
                                                             QStringLiteral("app")}}}},
            {QStringLiteral("app"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
        },
        {QStringLiteral("scope")});
}

QCoro::Task<std::expected<std::optional<ConfirmRequest>, ToolError>>
ForgetMemoryTool::confirmationFor(ToolArguments arguments) const
{
    const std::optional<QString> scope = stringArg(QStringLiteral("scope"), arguments);
    if (scope == QLatin1String("last_hour"))
        co_return forgetRequest(QStringLiteral("Forget the last hour?"));
    if (scope == QLatin1String("today"))
        co_return forgetRequest(QStringLiteral("Forget today?"));
    if (scope != QLatin1String("app"))
        co_return std::unexpected(ToolError{kScopeError});
    const std::optional<QString> app = stringArg(QStringLiteral("app"), arguments);
    if (!app)
        co_return std::unexpected(ToolError{kWhichApp});
    // Asked by the names the app was recorded under; an app never recorded is not asked about.
    MemoryStore *store = m_env->store;
    const MemoryResult<QStringList> named = co_await store->apps(*app);
    if (!named)
        co_return std::unexpected(memoryReadError(named.error()));
    if (named->isEmpty()) {
        const MemoryResult<QStringList> top = co_await store->topApps();
        if (!top)
            co_return std::unexpected(memoryReadError(top.error()));
        co_return std::unexpected(ToolError{notInMemoryText(*app, *top)});
    }
    co_return forgetRequest(QStringLiteral("Forget everything from %1?").arg(named->join(QStringLiteral(", "))));
}

QCoro::Task<std::expected<ToolReply, ToolError>> ForgetMemoryTool::run(ToolArguments arguments, ToolContext &context) const
{
    const std::optional<QString> scope = stringArg(QStringLiteral("scope"), arguments);
    QString detail;
    QJsonObject removed;
    if (scope == QLatin1String("last_hour") || scope == QLatin1String("today")) {
        const QDateTime now = m_env->clock.current();
        const QDateTime since = scope == QLatin1String("last_hour")
            ? now.addSecs(-3600)
            : now.toTimeZone(m_env->clock.zone).date().startOfDay(m_env->clock.zone);
        MemoryResult<ForgetSinceReport> done = std::unexpected(MemoryError{});
        if (m_env->forgetSince)
            done = co_await m_env->forgetSince(since);
        else
            done = co_await forgetSince(*m_env->store, since);
        if (!done)
            co_return std::unexpected(ToolError{QStringLiteral("Nothing was forgotten: %1").arg(done.error().message)});
        detail = forgetSummary(*done);
        removed = removedObject(done->rows, done->files.removed);
    } else if (scope == QLatin1String("app")) {
        const std::optional<QString> app = stringArg(QStringLiteral("app"), arguments);
        if (!app)
            co_return std::unexpected(ToolError{kWhichApp});
        MemoryStore *store = m_env->store;
        const MemoryResult<QStringList> named = co_await store->apps(*app);
        if (!named)
            co_return std::unexpected(memoryReadError(named.error()));
        const QStringList &names = *named;
        if (names.isEmpty()) {
            const MemoryResult<QStringList> top = co_await store->topApps();
            if (!top)
                co_return std::unexpected(memoryReadError(top.error()));
            co_return std::unexpected(ToolError{notInMemoryText(*app, *top)});
        }
        if (m_env->beforeAppForget)
            m_env->beforeAppForget(names);
        const MemoryResult<ForgetReport> deleted = co_await store->deleteApp(*app);
        if (!deleted)
            co_return std::unexpected(
                ToolError{QStringLiteral("Nothing from %1 was forgotten: %2").arg(names.join(QStringLiteral(", ")),
                                                                                   deleted.error().message)});
        if (deleted->recordedRows() < 1) {
            const MemoryResult<QStringList> top = co_await store->topApps();
            if (!top)
                co_return std::unexpected(memoryReadError(top.error()));
            co_return std::unexpected(ToolError{notInMemoryText(*app, *top)});
        }
        // Meeting notes are recorded as the app "Meeting": forgetting it takes every transcript too.
        int files = 0;
        if (names.contains(QLatin1String(kMeetingApp)) && !m_env->dataFolder.isEmpty())
            files = removeRecentFiles(QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()), m_env->dataFolder,
                                      {QStringLiteral("meetings")})
                        .removed;
        const qint64 rows = deleted->recordedRows();
        detail = QStringLiteral("%1 %2 from %3 removed")
                     .arg(rows)
                     .arg(rows == 1 ? QStringLiteral("memory") : QStringLiteral("memories"), names.join(QStringLiteral(", ")));
        removed = removedObject(*deleted, files);
    } else {
        co_return std::unexpected(ToolError{kScopeError});
    }

    Card card{Card::Done{QStringLiteral("Forgotten"), detail, std::nullopt, {}}};
    co_await context.show(std::move(card));
    co_return jsonReply({
        {QStringLiteral("forgotten"), scope.value_or(QString())},
        {QStringLiteral("detail"), detail},
        {QStringLiteral("removed"), removed},
    });
}

} // namespace mivel
