#pragma once

// The one reader of replies (made once by the voice area; the views reach it through the
// panel's services). `speak` cleans a reply for speech (speakableText), cuts it into chunks and
// hands them one by one to the system voice, each first put into its spoken form by the text
// normalization library on a worker thread. `stop` silences it at once. Every completion runs
// exactly once: at the natural end, at a stop, or when the next `speak` begins.
//
// Late answers are harmless: every speech has its own generation, and a chunk or a prepared
// text of an earlier generation is dropped.
//
// With the neural voice (`useNaturalVoice`), a speech in English is said by it once it is `ready`. While it
// is still loading a model already fetched, the speech waits for it (at most `kNaturalWait`);
// while it downloads, or when it failed or can't run here, the system voice says it, as without
// it. A neural voice that fails part-way ends the speech as a failure, as the system voice does.
//
// When the voice can't be used or fails part-way, the speech ends as stopped (not on its own),
// `problem` says why in the user's words and a line goes to the log; `speakerFinished` is only
// for speech heard to its end.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace mivel {

class NaturalVoice;
class SystemVoice;

class Speaker final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)
    Q_PROPERTY(bool endedOnItsOwn READ endedOnItsOwn NOTIFY endedOnItsOwnChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
public:
    // `language`: the code the spoken form and the voice use ("en", "de", ...).
    Speaker(SystemVoice &voice, QString language, QObject *parent = nullptr);
    ~Speaker() override;

    [[nodiscard]] bool speaking() const { return m_speaking; }
    [[nodiscard]] const QString &language() const { return m_language; }
    [[nodiscard]] bool endedOnItsOwn() const { return m_endedOnItsOwn; }
    // Why the last speech could not be heard; empty when it could.
    [[nodiscard]] QString problem() const { return m_problem; }
    // A chunk is being put into its spoken form before it is said.
    [[nodiscard]] bool pending() const { return m_pending.has_value(); }

    // Starts reading `text` aloud and returns at once. Nothing to say: `completion` runs now and
    // an ongoing speech goes on. `talkOver`: the user may talk while it is read (dictation then
    // listens beside the system voice; the platform offers no echo cancellation to switch on).
    void speak(const QString &text, bool talkOver = false, std::function<void()> completion = {});
    // Ends any speech at once and runs the stored completion.
    Q_INVOKABLE void stop();

    // Speaks with `voice` when it is ready, in the voice `chosen` answers at each speech.
    void useNaturalVoice(NaturalVoice *voice, std::function<int()> chosen);

    static constexpr int kNaturalWaitMs = 90000;

signals:
    void speakingChanged();
    void endedOnItsOwnChanged();
    void problemChanged();
    // A speech was heard to its end.
    void speakerFinished();

private:
    void setSpeaking(bool on);
    void setEndedOnItsOwn(bool on);
    void setProblem(const QString &text);
    void sayNext();
    void said(quint64 chunk);
    void failed(quint64 chunk, const QString &message);
    void finished();
    void endInFailure(const QString &message);
    void runCompletion();
    void speakSystem(QStringList chunks);
    void speakNatural(const QStringList &chunks);
    void naturalChanged();

    SystemVoice &m_voice;
    QString m_language;
    bool m_speaking = false;
    bool m_endedOnItsOwn = false;
    QString m_problem;
    std::function<void()> m_then;
    quint64 m_generation = 0;
    QStringList m_chunks;         // what is left to say, in order
    std::optional<quint64> m_pending; // the generation whose next chunk is being prepared
    quint64 m_chunkId = 0;        // ids handed to the voice, never reused
    std::optional<quint64> m_saying;
    QPointer<NaturalVoice> m_natural; // may go before the speaker
    std::function<int()> m_chosen;
    std::optional<quint64> m_waiting; // the generation waiting for the neural voice
    QStringList m_waitingChunks;
    QTimer *m_waitLimit = nullptr;
};

} // namespace mivel
