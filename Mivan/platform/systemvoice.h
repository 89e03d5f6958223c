#pragma once

// The computer's own speech synthesizer, one short text at a time. The speaker (voice/speaker.h)
// hands it a reply in chunks; the voice answers each chunk once, by `spoken` when it was heard
// to its end or by `failed` with a sentence for the user. `stop` silences it at once, and a
// stopped chunk is never answered. `voices` asks the synthesizer which voices it has for a
// language; `setVoice` picks the one later chunks are said with.

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <expected>
#include <optional>

namespace mivel {

class SystemVoice : public QObject
{
    Q_OBJECT
public:
    // One voice the synthesizer has: `id` is what `setVoice` takes, `name` and `detail` what
    // the picker shows ("English (America)", "Male").
    struct Choice {
        QString id;
        QString name;
        QString detail;
        bool operator==(const Choice &) const = default;
    };

    using QObject::QObject;
    ~SystemVoice() override = default;

    // The voices it can speak `language` with, as the synthesizer lists them; an error says
    // why they couldn't be listed.
    virtual QCoro::Task<std::expected<QList<Choice>, QString>> voices(QString language) = 0;
    // The voice every later chunk is said with; empty: the language's own.
    virtual void setVoice(const QString &id) = 0;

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
