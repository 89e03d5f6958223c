#pragma once

// The test double of the system voice: remembers what it was asked to say and answers only
// when the test says so (`finish`, `fail`), so a test decides when each chunk ends.

#include "platform/systemvoice.h"

#include <QList>

namespace mivel {

class FakeSystemVoice final : public SystemVoice
{
    Q_OBJECT
public:
    struct Said {
        quint64 id = 0;
        QString text;
        QString language;
    };

    std::optional<QString> missing;       // answered by unavailable()
    QList<Said> said;                     // every say(), in order
    std::optional<quint64> current;       // the chunk being said
    int stops = 0;
    QList<Choice> choices;                // answered by voices()
    std::optional<QString> listingError;  // voices() fails with it
    QString voice;                        // the last setVoice()
    QList<QString> voiceAtSay;            // the voice set when each say() came

    [[nodiscard]] std::optional<QString> unavailable() const override { return missing; }
    void say(quint64 id, const QString &text, const QString &language) override
    {
        said.append({id, text, language});
        voiceAtSay.append(voice);
        current = id;
    }
    QCoro::Task<std::expected<QList<Choice>, QString>> voices(QString) override
    {
        if (listingError)
            co_return std::unexpected(*listingError);
        co_return choices;
    }
    void setVoice(const QString &id) override { voice = id; }
    void stop() override
    {
        ++stops;
        current.reset();
    }

    // The chunk being said was heard to its end (answered now, as a real voice would later).
    void finish()
    {
        if (!current)
            return;
        const quint64 id = *current;
        current.reset();
        emit spoken(id);
    }
    void fail(const QString &message)
    {
        if (!current)
            return;
        const quint64 id = *current;
        current.reset();
        emit failed(id, message);
    }
};

} // namespace mivel
