#pragma once

// The test double of the neural runtime: answers what the test set, remembers what it was asked,
// and makes a quiet tone of `samplesPerByte` samples for each byte of text.

#include "platform/neuralspeech.h"

#include <QFileInfo>
#include <QMutex>

#include <atomic>
#include <optional>

namespace mivel {

class FakeNeuralSpeech final : public NeuralSpeech
{
public:
    std::optional<QString> loadProblem;        // load() fails with it
    std::optional<QString> openProblem;        // open() fails with it
    std::optional<QString> synthesisProblem;   // synthesize() fails with it
    int sampleRate = 24000;
    int samplesPerByte = 240;                  // 10 ms of sound per byte at 24 kHz

    std::atomic<int> loads = 0;
    std::atomic<int> opens = 0;

    [[nodiscard]] QList<QByteArray> texts() const
    {
        QMutexLocker locker(&m_lock);
        return m_texts;
    }
    [[nodiscard]] QList<int> speakers() const
    {
        QMutexLocker locker(&m_lock);
        return m_speakers;
    }
    [[nodiscard]] ModelFiles opened() const
    {
        QMutexLocker locker(&m_lock);
        return m_opened;
    }

    std::expected<void, QString> load() override
    {
        ++loads;
        if (loadProblem)
            return std::unexpected(*loadProblem);
        return {};
    }
    std::expected<void, QString> open(const ModelFiles &files) override
    {
        ++opens;
        if (openProblem)
            return std::unexpected(*openProblem);
        for (const QString &file : {files.model, files.voices, files.tokens})
            if (!QFileInfo(file).isFile())
                return std::unexpected(QStringLiteral("%1 does not exist").arg(file));
        QMutexLocker locker(&m_lock);
        m_opened = files;
        return {};
    }
    std::expected<Sound, QString> synthesize(const QByteArray &text, int speaker, float) override
    {
        {
            QMutexLocker locker(&m_lock);
            m_texts << text;
            m_speakers << speaker;
        }
        if (synthesisProblem)
            return std::unexpected(*synthesisProblem);
        Sound sound;
        sound.sampleRate = sampleRate;
        sound.samples.assign(static_cast<size_t>(text.size()) * samplesPerByte, 0.01f);
        return sound;
    }

private:
    mutable QMutex m_lock;
    QList<QByteArray> m_texts;
    QList<int> m_speakers;
    ModelFiles m_opened;
};

} // namespace mivel
