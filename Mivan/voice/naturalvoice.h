#pragma once

// The neural voice: one shared object on the main thread that makes the on-device voice ready
// once and then says sentences with it.
//
// `prepare` (from `idle` or `failed`; nothing in the other states) goes to `downloading` and, in
// the background, loads the runtime (`unsupported` with why, when it can't run here), fetches the
// model once into the cache folder (voice/voicemodel.h; `failed` with why) and opens it (`failed`
// with the runtime's own words), ending in `ready`. `progress` follows the download.
//
// `speak` says sentences for a new generation: each is put into its spoken form (textnorm) and
// synthesized on the voice's one worker thread while the one before it plays, and played through
// Qt Multimedia's default output at the model's rate. `stop` ends a generation at once: it is
// counted up, what is synthesized for it is dropped, the sound stops and its end callback never
// runs. When the speaking of a generation ends by itself its `onEnd` runs; when synthesis or the
// sound output fails its `onFailure` runs with why, instead.
//
// Output::Collect keeps each sentence's sound instead of playing it (answered as heard once
// synthesized): for tests and benches where no sound card exists.

#include "platform/neuralspeech.h"
#include "voice/voicemodel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>

class QAudioSink;
class QBuffer;
class QNetworkAccessManager;

namespace mivel {

class SettingsStore;

inline constexpr auto kNaturalVoiceKey = "speak.natural.voice";
// The folder the model's release archive is fetched from (the public release when unset).
inline constexpr auto kNaturalReleaseKey = "speak.natural.release";

class NaturalVoice final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ stateNumber NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
public:
    enum class State { Idle, Downloading, Ready, Failed, Unsupported };
    Q_ENUM(State)
    enum class Voice { Heart, Michael };
    enum class Output { Speakers, Collect };

    struct Parts {
        std::unique_ptr<NeuralSpeech> runtime;
        VoiceRelease release;
        QString cache;                           // the folder the model is kept in
        QNetworkAccessManager *network = nullptr;
        Output output = Output::Speakers;
    };

    explicit NaturalVoice(Parts parts, QObject *parent = nullptr);
    ~NaturalVoice() override;

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] int stateNumber() const { return static_cast<int>(m_state); }
    // Why it failed or can't run; empty in the other states.
    [[nodiscard]] QString stateText() const { return m_text; }
    // The download's share done, 0 to 1; 0 while nothing is known.
    [[nodiscard]] double progress() const { return m_progress; }
    // The model was already in the cache when `prepare` began: `ready` is seconds away.
    [[nodiscard]] bool loadingFromCache() const { return m_state == State::Downloading && m_fromCache; }
    [[nodiscard]] quint64 generation() const { return m_generation; }
    [[nodiscard]] bool speaking() const { return m_sentences.has_value(); }

    void prepare();
    Q_INVOKABLE void retry() { prepare(); }
    void stop();
    // Stops for good (at quit): the download ends and the worker is waited for.
    void shutDown();
    // Says `sentences` (already cleaned for speech, in `language`) with `voice`, ending whatever it
    // was saying; only in `ready` (otherwise `onFailure` runs at once).
    void speak(QStringList sentences, const QString &language, Voice voice, std::function<void()> onEnd,
               std::function<void(const QString &)> onFailure);

    // Output::Collect: the sound of every sentence synthesized so far, in order.
    [[nodiscard]] const QList<NeuralSpeech::Sound> &collected() const { return m_collected; }

    // "speak.natural.voice": "am_michael" is Michael, anything else (or nothing) Heart.
    [[nodiscard]] static Voice currentVoice(const SettingsStore &settings);
    [[nodiscard]] static QString storedText(Voice voice);
    // The voice's speaker in the model.
    [[nodiscard]] static int speakerOf(Voice voice);
    // The sentences of a text, as the platform's text boundaries find them.
    [[nodiscard]] static QStringList sentences(const QString &text);

    // How many sentences are synthesized ahead of the one playing.
    static constexpr int kAhead = 2;

signals:
    void stateChanged();
    void progressChanged();

private:
    struct Sentences {
        QStringList left;                        // not yet handed to the worker
        std::deque<NeuralSpeech::Sound> ready;   // synthesized, waiting to play
        bool synthesizing = false;
        bool playing = false;
        QString language;
        int speaker = 0;
        std::function<void()> onEnd;
        std::function<void(const QString &)> onFailure;
    };

    void setState(State state, const QString &text = {});
    void downloaded(const std::expected<QString, QString> &folder);
    void pump();
    void playNext();
    void played();
    void failSpeaking(const QString &message);
    void stopSound();

    std::shared_ptr<NeuralSpeech> m_runtime;
    VoiceRelease m_release;
    Output m_output;
    std::unique_ptr<ModelDownload> m_download;
    State m_state = State::Idle;
    QString m_text;
    double m_progress = 0;
    bool m_fromCache = false;
    quint64 m_generation = 0;
    quint64 m_preparing = 0; // counts prepares, so a late answer of an earlier one is dropped
    std::optional<Sentences> m_sentences;
    QPointer<QAudioSink> m_sink;
    QPointer<QBuffer> m_buffer;
    QList<NeuralSpeech::Sound> m_collected;
    QThreadPool m_worker; // the runtime's one thread; last, so it is waited for first
};

} // namespace mivel
