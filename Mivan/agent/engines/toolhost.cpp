#include "agent/engines/toolhost.h"

#include "app/jsontext.h"

#include <QJsonDocument>

namespace mivel {

ToolReply jsonReply(const QJsonObject &object)
{
    auto text = jsonText(object);
    if (!text)
        return {QStringLiteral("Couldn't write the reply: %1.").arg(text.error()), true};
    return {*text, false};
}

ToolReply notOfferedReply(const QString &name, const QString &why)
{
    QString text = QStringLiteral("%1 wasn't offered with this message, so it didn't run.").arg(name);
    if (!why.isEmpty())
        text += QLatin1Char(' ') + why;
    return {text, true};
}

QCoro::Task<ToolReply> runTool(std::shared_ptr<ToolHost> host, QString name, QString inputJson, EngineRequest request)
{
    const ToolReply lost{QStringLiteral("Mivel lost track of this conversation."), true};
    if (!host)
        co_return lost;
    const QJsonDocument doc = QJsonDocument::fromJson(inputJson.toUtf8());
    const QJsonObject arguments = doc.isObject() ? doc.object() : QJsonObject{};
    const std::optional<ToolReply> reply = co_await host->run(std::move(request), name, arguments);
    if (!reply)
        co_return lost;
    co_return *reply;
}

} // namespace mivel
