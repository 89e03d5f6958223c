#include "app/devtoolsanswers.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace mivel::devtools {

QList<Page> pages(const QJsonArray &targets)
{
    QList<Page> list;
    for (const QJsonValue &value : targets) {
        const QJsonObject target = value.toObject();
        if (target.value(QLatin1String("type")).toString() != QLatin1String("page"))
            continue;
        const QJsonValue url = target.value(QLatin1String("url"));
        list << Page{target.value(QLatin1String("id")).toString(), target.value(QLatin1String("title")).toString(),
                     url.isString() ? std::optional(url.toString()) : std::nullopt};
    }
    return list;
}

std::optional<QList<Page>> pagesFromList(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return std::nullopt;
    return pages(document.array());
}

QUrl browserEndpoint(int port, const QByteArray &versionBody)
{
    if (port <= 0 || port > 65535)
        return {};
    const QUrl named(QJsonDocument::fromJson(versionBody).object().value(QLatin1String("webSocketDebuggerUrl")).toString());
    if (!named.isValid() || !named.path().startsWith(QLatin1String("/devtools/browser/")))
        return {};
    QUrl endpoint;
    endpoint.setScheme(QStringLiteral("ws"));
    endpoint.setHost(QStringLiteral("127.0.0.1"));
    endpoint.setPort(port);
    endpoint.setPath(named.path());
    return endpoint;
}

std::optional<std::pair<int, QJsonObject>> callReply(const QString &message)
{
    const QJsonObject reply = QJsonDocument::fromJson(message.toUtf8()).object();
    const int call = reply.value(QLatin1String("id")).toInt(); // events carry no id
    if (call != kContextsCall && call != kTargetsCall)
        return std::nullopt;
    return std::pair{call, reply.value(QLatin1String("result")).toObject()};
}

bool inPrivateContext(const QJsonObject &contexts, const QJsonObject &targets, const QString &id)
{
    const QString fallback = contexts.value(QLatin1String("defaultBrowserContextId")).toString();
    if (fallback.isEmpty() || id.isEmpty())
        return false;
    for (const QJsonValue &value : targets.value(QLatin1String("targetInfos")).toArray()) {
        const QJsonObject target = value.toObject();
        if (target.value(QLatin1String("targetId")).toString() != id)
            continue;
        const QString context = target.value(QLatin1String("browserContextId")).toString();
        return !context.isEmpty() && context != fallback;
    }
    return false;
}

std::optional<Evaluated> evaluateReply(const QString &message, int id)
{
    const QJsonObject reply = QJsonDocument::fromJson(message.toUtf8()).object();
    if (!reply.contains(QLatin1String("id")) || reply.value(QLatin1String("id")).toInt() != id)
        return std::nullopt; // an event, or the answer to another call
    const QJsonObject result = reply.value(QLatin1String("result")).toObject();
    if (reply.contains(QLatin1String("error")) || result.contains(QLatin1String("exceptionDetails")))
        return Evaluated{true, {}};
    return Evaluated{false, result.value(QLatin1String("result")).toObject().value(QLatin1String("value")).toString()};
}

std::optional<int> activePort(const QByteArray &file)
{
    const qsizetype end = file.indexOf('\n');
    bool ok = false;
    const int port = (end < 0 ? file : file.first(end)).trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        return std::nullopt;
    return port;
}

} // namespace mivel::devtools
