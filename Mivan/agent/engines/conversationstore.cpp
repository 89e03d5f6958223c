#include "agent/engines/conversationstore.h"

#include "app/environment.h"
#include "app/log.h"
#include "app/privatestore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace mivel {

namespace {

// Session ids are UUIDs we made, but they come back from saved chats: never let one name a
// path outside the folder.
bool isSafeId(const QString &id)
{
    if (id.isEmpty() || id.size() > 200 || id.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : id) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_')
            || c == QLatin1Char('.');
        if (!ok)
            return false;
    }
    return true;
}

QString fileOf(const QString &id)
{
    return conversationsFolder() + QLatin1Char('/') + id + QStringLiteral(".json");
}

bool isImagePart(const QJsonValue &part)
{
    const QString type = part.toObject().value(QLatin1String("type")).toString();
    return type == QLatin1String("image") || type == QLatin1String("image_url");
}

// A user message that starts a turn: not a tool result (OpenAI "tool" messages have their own
// role; Anthropic's tool results are user messages with "tool_result" blocks).
bool isPlainUserMessage(const QJsonObject &message)
{
    if (message.value(QLatin1String("role")).toString() != QLatin1String("user"))
        return false;
    const QJsonValue content = message.value(QLatin1String("content"));
    if (!content.isArray())
        return true;
    for (const QJsonValue &part : content.toArray())
        if (part.toObject().value(QLatin1String("type")).toString() == QLatin1String("tool_result"))
            return false;
    return true;
}

} // namespace

QString conversationsFolder()
{
    return dataFolder() + QStringLiteral("/api-conversations");
}

QList<QJsonObject> loadConversation(const QString &sessionId)
{
    ensurePrivateFolder(conversationsFolder());
    if (!isSafeId(sessionId))
        return {};
    QFile file(fileOf(sessionId));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isArray())
        return {};
    QList<QJsonObject> messages;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isObject())
            return {};
        messages.append(v.toObject());
    }
    return messages;
}

QList<QJsonObject> trimConversation(const QList<QJsonObject> &messages, qsizetype limit)
{
    if (messages.size() <= limit)
        return messages;
    const qsizetype earliest = messages.size() - limit;
    for (qsizetype i = earliest; i < messages.size(); ++i)
        if (isPlainUserMessage(messages[i]))
            return messages.mid(i);
    for (qsizetype i = earliest - 1; i >= 0; --i)
        if (isPlainUserMessage(messages[i]))
            return messages.mid(i);
    return {};
}

QJsonObject withoutImages(const QJsonObject &message)
{
    const QJsonValue content = message.value(QLatin1String("content"));
    if (!content.isArray())
        return message;
    const QJsonArray parts = content.toArray();
    bool any = false;
    for (const QJsonValue &part : parts) {
        if (!part.isObject())
            return message; // not an array of objects: left as it is
        any = any || isImagePart(part);
    }
    if (!any)
        return message;
    QJsonArray replaced;
    for (const QJsonValue &part : parts) {
        if (isImagePart(part))
            replaced.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                        {QStringLiteral("text"), QStringLiteral("[a photo was attached]")}});
        else
            replaced.append(part);
    }
    QJsonObject out = message;
    out.insert(QStringLiteral("content"), replaced);
    return out;
}

std::expected<void, QString> saveConversation(const QString &sessionId, const QList<QJsonObject> &messages)
{
    if (!isSafeId(sessionId))
        return std::unexpected(QStringLiteral("Couldn't save the conversation: its id isn't a plain name."));
    if (!ensurePrivateFolder(conversationsFolder())) {
        const QString why = QStringLiteral("Couldn't save the conversation: its folder %1 can't be made.").arg(conversationsFolder());
        logLine(why);
        return std::unexpected(why);
    }
    QJsonArray array;
    for (const QJsonObject &m : trimConversation(messages, kStoredConversationMessages))
        array.append(withoutImages(m));
    auto written = writeFileAtomically(fileOf(sessionId), QJsonDocument(array).toJson(QJsonDocument::Compact),
                                       FileMode::OwnerOnly);
    if (!written)
        logLine(written.error());
    return written;
}

} // namespace mivel
