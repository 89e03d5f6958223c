#pragma once

// The computer's own speech synthesizer, one short text at a time. The speaker (voice/speaker.h)
// hands it a reply in chunks; the voice answers each chunk once, by `spoken` when it was heard
// to its end or by `failed` with a sentence for the user. `stop` silences it at once, and a
// stopped chunk is never answered.

#include <QObject>
#include <QString>

#include <optional>

namespace mivel {

class SystemVoice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SystemVoice() override = default;

    // Why nothing can be spoken at all (no synthesizer installed); none when the voice can try.
    [[nodiscard]] virtual std::optional<QString> unavailable() const = 0;
    // Speaks `text` in `language` (an ISO 639-1 code such as "en"), ending whatever it was saying.
    virtual void say(quint64 id, const QString &text, const QString &language) = 0;
    // Silences the voice at once; the chunk being said gets no answer.
    virtual void stop() = 0;

signals:
    void spoken(quint64 id);
    void failed(quint64 id, const QString &message);
};

} // namespace mivel
