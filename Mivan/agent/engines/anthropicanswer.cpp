#include "agent/engines/anthropicanswer.h"

#include "app/jsoncodec.h"

#include <QJsonDocument>

#include <cmath>

namespace mivel {

namespace {

// The member as an integer when it is a whole JSON number.
std::optional<qint64> integerMember(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

QJsonObject objectMember(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toObject(); // empty when not an object
}

QString textMember(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toString(); // empty when absent or not a text
}

} // namespace

std::optional<EngineFailure> AnthropicAnswer::handle(const QString &payload, QList<EngineEvent> &events)
{
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject event = doc.object();
    const QJsonValue typeValue = event.value(QLatin1String("type"));
    if (!typeValue.isString())
        return std::nullopt;
    const QString type = typeValue.toString();

    if (type == QLatin1String("content_block_start")) {
        const qint64 index = integerMember(event, QLatin1String("index")).value_or(m_blocks.size());
        if (index < 0)
            return std::nullopt; // nowhere to put it
        if (index > kMaxBlockIndex)
            return EngineFailure::failed(QStringLiteral("The API sent an answer Mivel can't read (content block %1).").arg(index));
        QJsonObject block = objectMember(event, QLatin1String("content_block"));
        const QString blockType = textMember(block, QLatin1String("type"));
        if (blockType == QLatin1String("tool_use") || blockType == QLatin1String("server_tool_use")) {
            events.append(EngineEvent::toolStarted(textMember(block, QLatin1String("id")), textMember(block, QLatin1String("name"))));
            m_toolInputs.insert(index, QString());
        }
        if (blockType == QLatin1String("text"))
            block.insert(QStringLiteral("text"), QString());
        while (m_blocks.size() <= index)
            m_blocks.append(QJsonObject{});
        m_blocks[index] = block;
    } else if (type == QLatin1String("content_block_delta")) {
        const qint64 index = integerMember(event, QLatin1String("index")).value_or(0);
        const QJsonObject delta = objectMember(event, QLatin1String("delta"));
        const QString deltaType = textMember(delta, QLatin1String("type"));
        if (deltaType == QLatin1String("text_delta") && delta.value(QLatin1String("text")).isString()) {
            const QString piece = delta.value(QLatin1String("text")).toString();
            events.append(EngineEvent::text(piece));
            if (index >= 0 && index < m_blocks.size()) {
                QJsonObject &block = m_blocks[index];
                block.insert(QStringLiteral("text"), block.value(QLatin1String("text")).toString() + piece);
            }
        } else if (deltaType == QLatin1String("input_json_delta") && delta.value(QLatin1String("partial_json")).isString()) {
            m_toolInputs[index] += delta.value(QLatin1String("partial_json")).toString();
        }
    } else if (type == QLatin1String("content_block_stop")) {
        const qint64 index = integerMember(event, QLatin1String("index")).value_or(0);
        const auto input = m_toolInputs.constFind(index);
        if (input != m_toolInputs.constEnd() && index >= 0 && index < m_blocks.size()) {
            const QString text = input->isEmpty() ? QStringLiteral("{}") : *input;
            // Broken JSON gives an empty object, and the turn goes on.
            const auto parsed = json::parse(text.toUtf8());
            m_blocks[index].insert(QStringLiteral("input"), parsed ? *parsed : QJsonValue(QJsonObject{}));
        }
    } else if (type == QLatin1String("message_delta")) {
        const QJsonValue delta = event.value(QLatin1String("delta"));
        if (delta.isObject()) {
            const QJsonValue reason = delta.toObject().value(QLatin1String("stop_reason"));
            if (reason.isString())
                m_stopReason = reason.toString();
        }
    } else if (type == QLatin1String("error")) {
        const QJsonValue error = event.value(QLatin1String("error"));
        QString message = QStringLiteral("The API reported an error.");
        if (error.isObject() && error.toObject().value(QLatin1String("message")).isString())
            message = error.toObject().value(QLatin1String("message")).toString();
        return EngineFailure::failed(message);
    }
    return std::nullopt;
}

QJsonArray AnthropicAnswer::content() const
{
    QJsonArray out;
    for (const QJsonObject &block : m_blocks)
        if (!block.isEmpty())
            out.append(block);
    return out;
}

} // namespace mivel
