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

QCoro::Task<ToolReply> runTool(std::shared_ptr<ToolHost> host, QString name, QString inputJson, QString runToken)
{
    const ToolReply lost{QStringLiteral("Mivel lost track of this conversation."), true};
    if (!host)
        co_return lost;
    const QJsonDocument doc = QJsonDocument::fromJson(inputJson.toUtf8());
    const QJsonObject arguments = doc.isObject() ? doc.object() : QJsonObject{};
    const std::optional<ToolReply> reply = co_await host->run(runToken, name, arguments);
    if (!reply)
        co_return lost;
    co_return *reply;
}

} // namespace mivel
