#pragma once

// Doubles for dictation's tests: a microphone the test plays sound through, and a transcriber
// that recognizes what the test says it heard.

#include "voice/dictationaudio.h"
#include "voice/transcriber.h"

#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace mivel::test {

class FakeAudioInput final : public AudioInput
{
public:
    std::expected<PcmFormat, QString> start() override
    {
        ++starts;
        if (refuse)
            return std::unexpected(*refuse);
        running = true;
        return format;
    }
    void stop() override { running = false; }
    QString deviceName() const override { return QStringLiteral("test input"); }

    // One buffer of sound at `level` (about 128 ms of 16 kHz samples).
    void play(float level) { Q_EMIT sound(QVector<qint16>(2048, qint16(level * 1000)), level); }

    PcmFormat format{PcmFormat::Sample::Float, 48000, 1};
    std::optional<QString> refuse;
    bool running = false;
    int starts = 0;
};

// What the transcriber "recognizes": the words the test set last, per fed buffer. Shared with
// the worker thread under a lock.
struct HeardWords {
    QMutex lock;
    QString words;
    QString loadError;
    int begins = 0;
    int fed = 0;
    void set(const QString &text)
    {
        QMutexLocker locked(&lock);
        words = text;
    }
};

class FakeTranscriber final : public Transcriber
{
public:
    explicit FakeTranscriber(std::shared_ptr<HeardWords> heard)
        : m_heard(std::move(heard))
    {
    }
    std::expected<void, QString> load() override
    {
        QMutexLocker locked(&m_heard->lock);
        if (!m_heard->loadError.isEmpty())
            return std::unexpected(m_heard->loadError);
        return {};
    }
    void begin() override
    {
        QMutexLocker locked(&m_heard->lock);
        ++m_heard->begins;
    }
    QString feed(std::span<const qint16>) override
    {
        QMutexLocker locked(&m_heard->lock);
        ++m_heard->fed;
        return m_heard->words;
    }
    QString end() override
    {
        QMutexLocker locked(&m_heard->lock);
        return m_heard->words;
    }

private:
    std::shared_ptr<HeardWords> m_heard;
};

} // namespace mivel::test
