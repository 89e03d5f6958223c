#pragma once

#include "agent/engines/engine.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace mivel {

// The answer to one Anthropic Messages request, built from its stream events: the content
// blocks by index, the tool inputs' JSON text by block index, and the stop reason.
class AnthropicAnswer
{
public:
    // Content block indexes above this end the turn: a real answer has a handful of blocks, and a
    // server must not make us fill memory with empty ones.
    static constexpr qint64 kMaxBlockIndex = 1023;

    // Handles one payload: appends the events it gives (text, toolStarted) to `events`. Gives
    // the failure that ends the turn on an "error" event or a block index out of range.
    [[nodiscard]] std::optional<EngineFailure> handle(const QString &payload, QList<EngineEvent> &events);

    // The content of the assistant message: the blocks without the empty places.
    [[nodiscard]] QJsonArray content() const;
    [[nodiscard]] QString stopReason() const { return m_stopReason; }
    [[nodiscard]] const QList<QJsonObject> &blocks() const { return m_blocks; }

private:
    QList<QJsonObject> m_blocks;
    QHash<qint64, QString> m_toolInputs;
    QString m_stopReason;
};

} // namespace mivel
