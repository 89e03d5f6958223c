#pragma once

// Speech to text for dictation. A `Transcriber` turns 16 kHz mono 16-bit speech into words, one
// utterance at a time; it is slow work and is only ever used from one worker thread
// (`TranscriberThread`, below). `PocketsphinxTranscriber` runs CMU PocketSphinx with Debian's
// "pocketsphinx-en-us" model, on this computer; nothing is downloaded. The model gives words
// without punctuation or capitals.
//
// `TranscriberThread` owns a transcriber on a thread of its own. The main thread hands it the
// captures' audio with the capture's session number; it answers on the main thread with the
// words so far (`heard`), the final words when an utterance is finished (`heard` with final
// true, then `finished`), or why it can't listen (`failed`). Calls are handled in order, so
// audio handed over while the model still loads waits for it and none is lost.

#include <QObject>
#include <QString>
#include <QThread>
#include <QVector>

#include <expected>
#include <memory>
#include <span>

namespace mivel {

class Transcriber
{
public:
    virtual ~Transcriber() = default;
    // Loads the model once; the reason in the user's words when it can't be used.
    virtual std::expected<void, QString> load() = 0;
    // Starts an utterance (after `load`).
    virtual void begin() = 0;
    // Adds speech; the words recognized so far in this utterance.
    virtual QString feed(std::span<const qint16> samples) = 0;
    // Ends the utterance; its final words.
    virtual QString end() = 0;
};

// Debian's model folder.
inline constexpr auto kPocketsphinxModel = "/usr/share/pocketsphinx/model/en-us";

class PocketsphinxTranscriber final : public Transcriber
{
public:
    explicit PocketsphinxTranscriber(QString modelFolder = QString::fromLatin1(kPocketsphinxModel));
    ~PocketsphinxTranscriber() override;
    std::expected<void, QString> load() override;
    void begin() override;
    QString feed(std::span<const qint16> samples) override;
    QString end() override;

private:
    struct Decoder;
    QString m_folder;
    std::unique_ptr<Decoder> m_decoder;
    bool m_inUtterance = false;
};

class TranscriberThread final : public QObject
{
    Q_OBJECT
public:
    explicit TranscriberThread(std::unique_ptr<Transcriber> transcriber, QObject *parent = nullptr);
    ~TranscriberThread() override;

    // Loads the model in the background; `prepared` answers.
    void prepare();
    // A new utterance for `session`; its words come with that number.
    void begin(int session);
    void feed(int session, QVector<qint16> samples);
    // Ends the session's utterance: `heard` with its final words, then `finished`.
    void finish(int session);
    // Ends the session's utterance without a word more.
    void cancel(int session);

    // The newest session that has `finished`.
    [[nodiscard]] int finishedSession() const { return m_finished; }

Q_SIGNALS:
    void prepared(bool ok, const QString &reason);
    void heard(int session, const QString &text, bool final);
    void finished(int session);
    void failed(int session, const QString &reason);

private:
    class Worker;
    QThread m_thread;
    Worker *m_worker = nullptr; // lives on m_thread
    int m_finished = 0;
};

} // namespace mivel
