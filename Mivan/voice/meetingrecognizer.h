#pragma once

// One side of a meeting ("You" or "Others") turned into passages of words. A
// `MeetingRecognizer` owns a `Transcriber` (PocketSphinx) on a thread of its own: audio handed
// to `feed` from any thread (the microphone's, the sound server's) is decoded there in order,
// and every passage that ends comes back on the owner's thread as `passage`.
//
// A passage ends when its words have stood still for `PassageCut::kSettle` of sound (the
// speaker paused), or after `PassageCut::kLongest` of sound in any case; the next one begins
// with the very next samples, so nothing said between two passages is lost. A stretch without
// words is let go after `PassageCut::kQuietRestart` to keep the decoder's work small. Times are
// counted in sound, not on the clock, so audio that waited in the queue is cut the same way.
//
// At most `kBacklog` of sound waits to be decoded; more is dropped (and counted) rather than
// held, so a recognizer that falls behind never grows without bound.

#include "voice/transcriber.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <chrono>
#include <memory>
#include <span>

namespace mivel {

// When a passage ends, decided from the words heard so far and the sound fed (pure).
class PassageCut
{
public:
    static constexpr qint64 kRate = 16000;
    static constexpr qint64 kSettle = kRate * 6 / 5;  // 1.2 s of unchanged words
    static constexpr qint64 kLongest = kRate * 55;    // 55 s
    static constexpr qint64 kQuietRestart = kRate * 10; // 10 s without any word

    enum class Verdict { Go, End, Restart };

    // `samples` more were fed and the words so far are `words`.
    Verdict fed(qint64 samples, const QString &words);
    // A new passage begins.
    void reset();

    [[nodiscard]] qint64 length() const { return m_length; }

private:
    qint64 m_length = 0;      // samples in this passage
    qint64 m_stillSince = 0;  // the sample count when `m_words` last changed
    QString m_words;
};

class MeetingRecognizer final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kBacklog = PassageCut::kRate * 120; // two minutes of sound

    explicit MeetingRecognizer(std::unique_ptr<Transcriber> transcriber, QObject *parent = nullptr);
    ~MeetingRecognizer() override;

    // Loads the model; `loaded` answers.
    void load();
    // 16 kHz mono samples; from any thread.
    void feed(std::span<const qint16> samples);
    // Ends the current passage once everything fed before is decoded; `flushed` answers with its
    // words (perhaps empty).
    void flush();
    // Drops what still waits to be decoded (at quit); what was decoded stays.
    void hurry() { m_hurry = true; }
    // Flushes at once and waits for the answer (at quit: the thread is never busy for long once
    // hurried).
    [[nodiscard]] QString flushNow();

    [[nodiscard]] qint64 droppedSamples() const { return m_dropped.load(); }
    [[nodiscard]] qint64 waitingSamples() const { return m_waiting.load(); }

Q_SIGNALS:
    void loaded(bool ok, const QString &reason);
    void passage(const QString &words);
    void flushed(const QString &words);

private:
    class Worker;
    QThread m_thread;
    Worker *m_worker = nullptr; // lives on m_thread
    std::atomic<qint64> m_waiting{0};
    std::atomic<qint64> m_dropped{0};
    std::atomic<bool> m_hurry{false};
};

} // namespace mivel
