#include "mcp/remotetools.h"

#include "agent/tools/textcut.h"
#include "app/hashing.h"
#include "mcp/signinstore.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>

namespace mivel {

// ---- RemoteTools -----------------------------------------------------------------------------

RemoteTools::RemoteTools(std::shared_ptr<ConnectionCatalogue> catalogue, std::shared_ptr<MCPSignIn::Store> signIns,
                         std::shared_ptr<MCPTokens> tokens, QNetworkAccessManager *network,
                         std::optional<QString> cacheFile)
    : m_catalogue(std::move(catalogue))
    , m_signIns(std::move(signIns))
    , m_tokens(std::move(tokens))
    , m_network(network)
    , m_thread(QThread::currentThread())
    , m_cache(std::move(cacheFile), Cache{})
{
}

std::shared_ptr<RemoteMCP> RemoteTools::client(const QString &id)
{
    const std::optional<Connection> entry = m_catalogue->find(id);
    if (!entry)
        return nullptr;
    QMutexLocker locker(&m_lock);
    std::shared_ptr<RemoteMCP> &slot = m_clients[id];
    if (!slot || slot->url() != entry->url)
        slot = std::make_shared<RemoteMCP>(id, entry->url, m_tokens, m_network);
    return slot;
}

QList<Connection> RemoteTools::connected() const
{
    QList<Connection> connected;
    for (const Connection &entry : m_catalogue->entries())
        if (m_signIns->isConnected(entry.id))
            connected << entry;
    return connected;
}

QList<ToolPtr> RemoteTools::all() const
{
    const Cache cache = m_cache.value();
    const std::weak_ptr<RemoteTools> owner = std::const_pointer_cast<RemoteTools>(shared_from_this());
    QList<ToolPtr> tools;
    QSet<QString> taken;
    for (const Connection &service : connected()) {
        auto it = cache.find(service.id);
        if (it == cache.end())
            continue;
        for (const RemoteMCP::Tool &tool : it->second) {
            const QString name = RemoteTool::uniqueAgentName(service.id, tool.name, taken);
            taken.insert(name);
            tools << std::make_shared<RemoteTool>(service, tool, name, owner);
        }
    }
    return tools;
}

int RemoteTools::toolCount(const QString &id) const
{
    int count = 0;
    for (const ToolPtr &tool : all())
        if (static_cast<const RemoteTool &>(*tool).service().id == id)
            ++count;
    return count;
}

std::optional<QList<RemoteMCP::Tool>> RemoteTools::cached(const QString &id) const
{
    return m_cache.read([&](const Cache &cache) -> std::optional<QList<RemoteMCP::Tool>> {
        auto it = cache.find(id);
        if (it == cache.end())
            return std::nullopt;
        return it->second;
    });
}

QCoro::Task<void> RemoteTools::refresh(Connection connection)
{
    auto self = shared_from_this();
    std::shared_ptr<RemoteMCP> remote = client(connection.id);
    if (!remote)
        co_return;
    auto tools = co_await remote->listTools();
    if (!tools)
        co_return; // the cache keeps what it held
    m_cache.modify([&](Cache &cache) { cache[connection.id] = *tools; });
    (void)m_cache.save();
}

QCoro::Task<void> RemoteTools::refreshAll()
{
    auto self = shared_from_this();
    for (const Connection &connection : connected())
        co_await refresh(connection);
}

void RemoteTools::forget(const QString &id)
{
    m_cache.modify([&](Cache &cache) { cache.erase(id); });
    (void)m_cache.save();
    QMutexLocker locker(&m_lock);
    m_clients.remove(id);
}

ToolRegistry::RemoteTools RemoteTools::provider()
{
    std::weak_ptr<RemoteTools> weak = shared_from_this();
    return [weak]() -> QList<ToolPtr> {
        if (auto tools = weak.lock())
            return tools->all();
        return {};
    };
}

// ---- RemoteTool ------------------------------------------------------------------------------

namespace {

QString agentDescription(const Connection &service, const RemoteMCP::Tool &tool)
{
    return firstCharacters(service.name + QStringLiteral(": ") + tool.description, RemoteTool::kMaxDescription);
}

// "create_issue" -> "Create Issue": each "_" a space, each word capitalised.
QString wordsTitle(const QString &name)
{
    QStringList words = name.split(u'_');
    for (QString &word : words)
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(u' ');
}

// A value as one plain line: a text as it is, anything else as compact JSON.
QString plainValue(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(json::encode(value).value_or(QByteArray()));
}

} // namespace

RemoteTool::RemoteTool(Connection service, RemoteMCP::Tool tool, QString name, std::weak_ptr<RemoteTools> owner)
    : MivanTool(ToolTraits{std::move(name), agentDescription(service, tool), isReadOnly(tool) ? Risk::Safe : Risk::Dangerous,
                           isReadOnly(tool)})
    , m_service(std::move(service))
    , m_tool(std::move(tool))
    , m_owner(std::move(owner))
{
}

QString RemoteTool::agentName(const QString &serviceId, const QString &remoteName)
{
    QString cleaned;
    cleaned.reserve(remoteName.size());
    const QList<uint> codePoints = remoteName.toUcs4();
    for (const uint c : codePoints) {
        if (QChar::isLetterOrNumber(char32_t(c)) || c == u'_' || c == u'-')
            cleaned += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        else
            cleaned += u'_';
    }
    return firstCharacters(serviceId + QStringLiteral("__") + cleaned, kMaxName);
}

QString RemoteTool::uniqueAgentName(const QString &serviceId, const QString &remoteName, const QSet<QString> &taken)
{
    const QString plain = agentName(serviceId, remoteName);
    if (!taken.contains(plain))
        return plain;
    // Two remote names that read alike once cleaned or cut: the later one gets a short,
    // stable mark of its full name, so each name leads to exactly one tool.
    const QString mark = hexString(sha256((serviceId + u'/' + remoteName).toUtf8())).left(8);
    for (int n = 1;; ++n) {
        const QString suffix = QStringLiteral("_") + mark + (n > 1 ? QStringLiteral("_%1").arg(n) : QString());
        const QString candidate = firstCharacters(plain, kMaxName - suffix.size()) + suffix;
        if (!taken.contains(candidate))
            return candidate;
    }
}

QStringList RemoteTool::nameWords(const QString &remoteName)
{
    static const QRegularExpression camel(QStringLiteral("([a-z])([A-Z])"));
    static const QRegularExpression separators(QStringLiteral("[_.\\-]"));
    QString spaced = remoteName;
    spaced.replace(camel, QStringLiteral("\\1_\\2"));
    return spaced.toLower().split(separators, Qt::SkipEmptyParts);
}

const QSet<QString> &RemoteTool::readVerbs()
{
    static const QSet<QString> verbs{
        QStringLiteral("get"),    QStringLiteral("list"),     QStringLiteral("search"),  QStringLiteral("find"),
        QStringLiteral("fetch"),  QStringLiteral("query"),    QStringLiteral("read"),    QStringLiteral("describe"),
        QStringLiteral("show"),   QStringLiteral("view"),     QStringLiteral("count"),   QStringLiteral("lookup"),
        QStringLiteral("retrieve"), QStringLiteral("whoami"), QStringLiteral("docs"),    QStringLiteral("analyze"),
        QStringLiteral("inspect"), QStringLiteral("check"),   QStringLiteral("status"),  QStringLiteral("browse"),
        QStringLiteral("explore")};
    return verbs;
}

const QSet<QString> &RemoteTool::changeWords()
{
    // Verbs that name a change anywhere in a tool's name ("get_or_create_user"): a service's
    // read-only hint never lets such a tool run without asking. Words that are as often nouns
    // of reading tools ("run", "commit", "charge") are not listed.
    static const QSet<QString> words{
        QStringLiteral("create"), QStringLiteral("update"), QStringLiteral("delete"), QStringLiteral("remove"), QStringLiteral("set"),
        QStringLiteral("write"), QStringLiteral("send"), QStringLiteral("insert"), QStringLiteral("edit"), QStringLiteral("modify"),
        QStringLiteral("execute"), QStringLiteral("exec"), QStringLiteral("cancel"), QStringLiteral("rename"), QStringLiteral("upload"),
        QStringLiteral("publish"), QStringLiteral("revoke"), QStringLiteral("invite"), QStringLiteral("assign"), QStringLiteral("purge"),
        QStringLiteral("reset"), QStringLiteral("restart"), QStringLiteral("kill"), QStringLiteral("trigger"), QStringLiteral("enable"),
        QStringLiteral("disable"), QStringLiteral("approve"), QStringLiteral("reject"), QStringLiteral("mutate"), QStringLiteral("upsert"),
        QStringLiteral("submit"), QStringLiteral("add"), QStringLiteral("destroy"), QStringLiteral("erase"), QStringLiteral("overwrite"),
        QStringLiteral("replace"), QStringLiteral("grant")};
    return words;
}

bool RemoteTool::isReadOnly(const RemoteMCP::Tool &tool)
{
    if (tool.readOnly != true || tool.destructive == true)
        return false;
    const QStringList words = nameWords(tool.name);
    if (words.isEmpty() || !readVerbs().contains(words.first()))
        return false;
    return std::none_of(words.begin(), words.end(), [](const QString &word) { return changeWords().contains(word); });
}

QJsonObject RemoteTool::schema() const
{
    const QJsonDocument document = QJsonDocument::fromJson(m_tool.schema);
    if (document.isObject())
        return document.object();
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")}};
}

std::expected<std::optional<ConfirmRequest>, ToolError> RemoteTool::confirmation(const ToolArguments &arguments) const
{
    if (readOnly())
        return std::nullopt;
    ConfirmRequest request;
    const QString label = m_tool.title ? *m_tool.title : wordsTitle(m_tool.name);
    request.title = m_service.name + QStringLiteral(": ") + label + u'?';
    request.detail = firstCharacters(m_tool.description, kMaxDetail);
    QStringList names = arguments.keys();
    std::sort(names.begin(), names.end());
    for (const QString &name : names.mid(0, kMaxItems))
        request.items << name + QStringLiteral(": ") + firstCharacters(plainValue(arguments.value(name)), kMaxItemValue);
    request.confirmLabel = QStringLiteral("Do it");
    request.destructive = m_tool.destructive.value_or(true);
    request.dangerous = false;
    return request;
}

QCoro::Task<std::expected<ToolReply, ToolError>> RemoteTool::run(ToolArguments arguments, ToolContext &context) const
{
    const QString notConnected = m_service.name + QStringLiteral(" isn't connected.");
    std::shared_ptr<RemoteTools> owner = m_owner.lock();
    if (!owner)
        co_return std::unexpected(ToolError{notConnected});
    if (QThread::currentThread() != owner->thread())
        co_return std::unexpected(ToolError{QStringLiteral("%1 can't be reached from here.").arg(m_service.name)});
    std::shared_ptr<RemoteMCP> remote = owner->client(m_service.id);
    if (!remote)
        co_return std::unexpected(ToolError{notConnected});
    auto output = co_await remote->callTool(m_tool.name, std::move(arguments), context.runHandle());
    if (!output)
        co_return std::unexpected(ToolError{output.error().message});
    QString text = output->text;
    if (text.isEmpty() && output->structured)
        text = QString::fromUtf8(*output->structured);
    co_return ToolReply{firstCharacters(text, kMaxReply), output->isError};
}

} // namespace mivel
