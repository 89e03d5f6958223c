#pragma once

// A transcriber a test speaks to with numbers: a run of samples of value n × 1000 (n from 1 to
// 9) is the word words[n]; silence (0) is no word. Its words so far are the words of every run
// of the utterance, in order.

#include "voice/transcriber.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <vector>

namespace mivel::test {

inline const QStringList kWords = {QString(), QStringLiteral("hello"), QStringLiteral("there"), QStringLiteral("ship"),
                                   QStringLiteral("it"), QStringLiteral("friday"), QStringLiteral("password"),
                                   QStringLiteral("yes"), QStringLiteral("no"), QStringLiteral("maybe")};

class NumberTranscriber final : public Transcriber
{
public:
    explicit NumberTranscriber(QString refusal = {})
        : m_refusal(std::move(refusal))
    {
    }
    std::expected<void, QString> load() override
    {
        if (!m_refusal.isEmpty())
            return std::unexpected(m_refusal);
        return {};
    }
    void begin() override
    {
        m_words.clear();
        m_last = 0;
    }
    QString feed(std::span<const qint16> samples) override
    {
        for (const qint16 s : samples) {
            const int n = int(std::lround(double(s) / 1000.0));
            if (n != m_last && n > 0 && n < kWords.size())
                m_words << kWords[n];
            m_last = n;
        }
        return m_words.join(u' ');
    }
    QString end() override
    {
        const QString words = m_words.join(u' ');
        m_words.clear();
        m_last = 0;
        return words;
    }

private:
    QString m_refusal;
    QStringList m_words;
    int m_last = 0;
};

// 16 kHz samples saying the words numbered `numbers` (0.3 s each, 0.1 s apart), then `quiet`
// seconds of silence.
inline std::vector<qint16> said(std::initializer_list<int> numbers, double quiet = 2.0)
{
    std::vector<qint16> out;
    for (const int n : numbers) {
        out.insert(out.end(), 4800, qint16(n * 1000));
        out.insert(out.end(), 1600, qint16(0));
    }
    out.insert(out.end(), size_t(quiet * 16000), qint16(0));
    return out;
}

inline std::vector<float> asFloats(const std::vector<qint16> &samples)
{
    std::vector<float> out;
    out.reserve(samples.size());
    for (const qint16 s : samples)
        out.push_back(float(s) / 32767.0f);
    return out;
}

} // namespace mivel::test
