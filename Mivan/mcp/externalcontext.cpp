#include "mcp/externalcontext.h"

#include "agent/tools/textcut.h"
#include "agent/tools/toolarguments.h"
#include "app/settingsstore.h"
#include "mcp/facttools.h"

#include <QMetaType>
#include <QUuid>

namespace mivel {
namespace {

// A stored Boolean, or `otherwise` when the key is unset or holds something else.
bool storedBool(const SettingsStore &settings, const char *key, bool otherwise)
{
    return settings.storedBool(QLatin1String(key), otherwise);
}

QString lastPathComponent(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QString last = trimmed.section(QLatin1Char('/'), -1);
    return last.isEmpty() ? trimmed : last;
}

} // namespace

ExternalContext::ExternalContext(UndoJournal &journal, std::shared_ptr<Approvals> approvals,
                                 std::shared_ptr<ActivityLogSink> activityLog, QString client)
    : m_journal(journal)
    , m_approvals(std::move(approvals))
    , m_activityLog(std::move(activityLog))
    , m_client(std::move(client))
{
}

QCoro::Task<void> ExternalContext::show(Card)
{
    // Outside calls belong to no chat turn: their cards are shown nowhere.
    co_return;
}

QCoro::Task<bool> ExternalContext::confirm(ConfirmRequest request)
{
    QStringList lines{request.detail};
    lines << request.items.mid(0, kShownItems);
    lines.removeAll(QString());
    QString title = origin() + QStringLiteral(": ") + request.title;
    QString body = lines.join(QLatin1Char('\n'));
    if (!m_approvals)
        co_return false;
    // Always the user's call: no autonomy setting answers for an outside app. (Arguments are
    // named, not temporaries: g++ 12 mishandles temporaries in co_await.)
    co_return co_await m_approvals->ask(std::move(title), std::move(body), kApprovalTimeout);
}

QString ExternalContext::origin() const
{
    QMutexLocker locker(&m_lock);
    return m_client;
}

QString ExternalContext::clientDisplayName(const QString &name)
{
    const QString lower = name.toLower();
    auto has = [&lower](const char *word) { return lower.contains(QLatin1String(word)); };
    if (has("claude-code") || has("claude code"))
        return QStringLiteral("Claude Code");
    if (has("claude"))
        return QStringLiteral("Claude Desktop");
    if (has("cursor"))
        return QStringLiteral("Cursor");
    if (has("codex"))
        return QStringLiteral("Codex");
    if (has("chatgpt") || has("openai"))
        return QStringLiteral("ChatGPT");
    if (has("vscode") || has("visual studio") || has("copilot"))
        return QStringLiteral("VS Code");
    return name;
}

void ExternalContext::noteClient(const std::optional<QJsonObject> &clientInfo)
{
    if (!clientInfo)
        return;
    const QJsonValue name = clientInfo->value(QLatin1String("name"));
    if (!name.isString())
        return;
    const QString shown = clientDisplayName(name.toString());
    QMutexLocker locker(&m_lock);
    m_client = shown;
}

std::optional<QString> ExternalContext::activityPhrase(const QString &tool, const ToolArguments &arguments)
{
    if (tool == QLatin1String("memory_search"))
        return QString::fromUtf8("searched your memory for \u201c")
            + stringArg(QStringLiteral("query"), arguments).value_or(QString()) + QString::fromUtf8("\u201d");
    if (tool == QLatin1String("memory_timeline"))
        return QStringLiteral("looked at your timeline");
    if (tool == QLatin1String("recent_activity"))
        return QStringLiteral("checked what you've been doing");
    if (tool == QLatin1String("time_report"))
        return QStringLiteral("looked at where your time went");
    if (tool == QLatin1String("file_history")) {
        const auto file = stringArg(QStringLiteral("file"), arguments);
        return QStringLiteral("looked up where ") + (file ? lastPathComponent(*file) : QStringLiteral("a file"))
            + QStringLiteral(" came from");
    }
    if (tool == QLatin1String("projects"))
        return QStringLiteral("looked at your projects");
    if (tool == QLatin1String("person"))
        return QStringLiteral("looked up ") + stringArg(QStringLiteral("name"), arguments).value_or(QStringLiteral("someone"));
    if (tool == QLatin1String("clipboard"))
        return QStringLiteral("read your clipboard history");
    if (tool == QLatin1String("list_facts"))
        return QStringLiteral("read what you asked Mivel to remember");
    if (tool == QLatin1String("mivan_activity"))
        return QStringLiteral("checked what Mivel did");
    return std::nullopt;
}

void ExternalContext::logCall(const QString &tool, const ToolArguments &arguments, const QString &result, bool isError)
{
    const auto phrase = activityPhrase(tool, arguments);
    if (!phrase || !m_activityLog)
        return;
    const QString client = origin();
    ActivityEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = QDateTime::currentDateTimeUtc();
    entry.tool = QStringLiteral("external_") + tool;
    entry.title = client + QLatin1Char(' ') + *phrase;
    entry.detail = firstCharacters(result, ToolRegistry::kDetailLength);
    entry.origin = client + QString::fromUtf8(" \u00b7 via Mivel's memory");
    entry.ok = !isError;
    m_activityLog->add(std::move(entry));
}

QStringList outsideToolNames(const SettingsStore &settings)
{
    QStringList names{QStringLiteral("memory_search"), QStringLiteral("memory_timeline"),
                      QStringLiteral("recent_activity"), QStringLiteral("time_report"),
                      QStringLiteral("file_history"), QStringLiteral("list_facts"),
                      QStringLiteral("remember"), QStringLiteral("mivan_activity")};
    if (storedBool(settings, kSharePeopleSetting, true))
        names << QStringLiteral("projects") << QStringLiteral("person");
    if (storedBool(settings, kShareClipboardSetting, false))
        names << QStringLiteral("clipboard");
    return names;
}

ToolRegistry outsideToolRegistry(const ToolRegistry &shared, const SettingsStore &settings)
{
    const QStringList names = outsideToolNames(settings);
    QList<ToolPtr> tools;
    for (const ToolPtr &tool : shared.tools()) {
        if (!tool || !names.contains(tool->name()))
            continue;
        if (const auto *remember = dynamic_cast<const RememberFact *>(tool.get()))
            tools << remember->askingFirst();
        else
            tools << tool;
    }
    const ToolRegistry::Services &services = shared.services();
    return ToolRegistry(std::move(tools), ToolRegistry::Connection::Local, {{}, services.mustAsk, services.activityLog});
}

} // namespace mivel
