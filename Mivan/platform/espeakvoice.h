#pragma once

// The system voice over espeak-ng (Debian's `espeak-ng`). Each chunk is synthesized by its own
// espeak-ng process into a WAVE stream on its standard output (the text goes in on standard
// input, so no text is ever read as an option) and then played through the default sound
// output with QtMultimedia. Synthesis runs in the child process, playback in Qt's audio thread;
// the main thread only hands bytes over. Stopping kills the process and the playback at once.
//
// Output::Collect keeps the synthesized sound instead of playing it (answered as spoken when
// synthesized): for checks against the real synthesizer where no sound card exists.
//
// `setVoice` picks one of the voice files `voices` lists ("gmw/en-US"); a chunk it can't be said
// with (the voice removed since, its MBROLA database gone) is said with the language's own voice,
// and so is every later one until another voice is chosen.

#include "platform/systemvoice.h"
#include "platform/wavaudio.h"

#include <QList>
#include <QPointer>

#include <chrono>

class QAudioSink;
class QBuffer;
class QProcess;

namespace mivel {

class EspeakVoice final : public SystemVoice
{
    Q_OBJECT
public:
    enum class Output { Speakers, Collect };

    explicit EspeakVoice(Output output = Output::Speakers, QString program = QStringLiteral("espeak-ng"),
                         QObject *parent = nullptr);
    ~EspeakVoice() override;

    [[nodiscard]] std::optional<QString> unavailable() const override;
    void say(quint64 id, const QString &text, const QString &language) override;
    void stop() override;
    // `espeak-ng --voices=<language>`, without the MBROLA voices whose database isn't installed.
    QCoro::Task<std::expected<QList<Choice>, QString>> voices(QString language) override;
    // A voice espeak-ng refuses is left for the language's own (see `say`) until the next choice.
    void setVoice(const QString &id) override;
    [[nodiscard]] const QString &voice() const { return m_voice; }

    // Output::Collect: the sound of every chunk synthesized so far, in order.
    [[nodiscard]] const QList<WavAudio> &collected() const { return m_collected; }

    // espeak-ng's voice for a language code ("zh" is "cmn"; others as given, "en" when empty).
    [[nodiscard]] static QString voiceFor(const QString &language);

    // Longest a chunk may take to synthesize.
    static constexpr std::chrono::seconds kSynthesisLimit{30};

private:
    [[nodiscard]] QString chosenVoice() const;
    void synthesize(quint64 id, const QString &text, const QString &language, const QString &chosen);
    void synthesized(quint64 generation, quint64 id);
    void play(quint64 generation, quint64 id, WavAudio audio);
    void fail(quint64 generation, quint64 id, const QString &message);

    Output m_output;
    QString m_program;
    QString m_voice;
    QString m_refusedVoice; // the chosen voice espeak-ng couldn't speak with
    quint64 m_generation = 0;
    QPointer<QProcess> m_process;
    QPointer<QAudioSink> m_sink;
    QPointer<QBuffer> m_buffer;
    QList<WavAudio> m_collected;
};

} // namespace mivel
