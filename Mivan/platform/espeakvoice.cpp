#include "platform/espeakvoice.h"

#include "platform/espeakvoicelist.h"

#include <QCoro/QCoroProcess>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFileInfo>
#include <QMediaDevices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace mivel {

EspeakVoice::EspeakVoice(Output output, QString program, QObject *parent)
    : SystemVoice(parent)
    , m_output(output)
    , m_program(std::move(program))
{
}

EspeakVoice::~EspeakVoice()
{
    stop();
}

std::optional<QString> EspeakVoice::unavailable() const
{
    if (QStandardPaths::findExecutable(m_program).isEmpty() && !QFileInfo::exists(m_program))
        return QStringLiteral("Mivel can't read aloud: the espeak-ng speech synthesizer isn't installed.");
    return std::nullopt;
}

QString EspeakVoice::voiceFor(const QString &language)
{
    const QString code = language.trimmed().toLower();
    if (code.isEmpty())
        return QStringLiteral("en");
    if (code == QLatin1String("zh"))
        return QStringLiteral("cmn");
    return code;
}

void EspeakVoice::say(quint64 id, const QString &text, const QString &language)
{
    synthesize(id, text, language, chosenVoice());
}

QString EspeakVoice::chosenVoice() const
{
    // A plain voice file's name (never an option), and not one espeak-ng has refused already.
    static const QRegularExpression plainVoice(QStringLiteral(R"(^[A-Za-z0-9_][A-Za-z0-9_+./-]{0,99}$)"));
    if (m_voice == m_refusedVoice || !plainVoice.match(m_voice).hasMatch() || m_voice.contains(QLatin1String("..")))
        return {};
    return m_voice;
}

void EspeakVoice::setVoice(const QString &id)
{
    m_voice = id;
    m_refusedVoice.clear();
}

void EspeakVoice::synthesize(quint64 id, const QString &text, const QString &language, const QString &chosen)
{
    stop();
    const quint64 generation = m_generation;
    auto *process = new QProcess(this);
    m_process = process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process->setProcessEnvironment(env);
    // -b 1: the text is UTF-8; --stdout: a WAVE stream instead of the sound card.
    process->setProgram(m_program);
    process->setArguments({QStringLiteral("-v"), chosen.isEmpty() ? voiceFor(language) : chosen, QStringLiteral("-b"),
                           QStringLiteral("1"), QStringLiteral("--stdout")});
    connect(process, &QProcess::finished, this, [this, generation, id, text, language, chosen] {
        // A chosen voice espeak-ng can't speak with (removed since, its MBROLA database gone):
        // the chunk is said again with the language's own voice, as the picker then shows it.
        if (!chosen.isEmpty() && generation == m_generation && m_process
            && (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0)) {
            m_refusedVoice = chosen;
            synthesize(id, text, language, QString());
            return;
        }
        synthesized(generation, id);
    });
    connect(process, &QProcess::errorOccurred, this, [this, generation, id](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(generation, id, QStringLiteral("Mivel can't read aloud: the speech synthesizer didn't start."));
    });
    auto *limit = new QTimer(process);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, this, [this, generation, id] {
        fail(generation, id, QStringLiteral("The speech synthesizer didn't answer in time."));
    });
    limit->start(kSynthesisLimit);
    process->start();
    process->write(text.toUtf8());
    process->closeWriteChannel();
}

QCoro::Task<std::expected<QList<SystemVoice::Choice>, QString>> EspeakVoice::voices(QString language)
{
    using Result = std::expected<QList<Choice>, QString>;
    if (const std::optional<QString> missing = unavailable())
        co_return Result(std::unexpect, *missing);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.setProgram(m_program);
    process.setArguments({QStringLiteral("--voices=") + voiceFor(language).section(u'-', 0, 0)});
    process.setStandardInputFile(QProcess::nullDevice());
    constexpr std::chrono::seconds limit{5};
    auto watched = qCoro(process);
    const bool started = co_await watched.start(QIODevice::ReadOnly, limit);
    if (!started)
        co_return Result(std::unexpect, QStringLiteral("The speech synthesizer didn't start."));
    const bool finished = co_await watched.waitForFinished(limit);
    if (!finished) {
        process.kill();
        co_await watched.waitForFinished(std::chrono::milliseconds(1000));
        co_return Result(std::unexpect, QStringLiteral("The speech synthesizer didn't list its voices in time."));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        co_return Result(std::unexpect, QStringLiteral("The speech synthesizer couldn't list its voices."));
    const QByteArray listing = process.readAllStandardOutput().left(1 << 20);
    // An MBROLA voice speaks only with its database ("mb/mb-us1" needs /usr/share/mbrola/us1).
    const auto mbrola = [](const QString &file) {
        const QString database = file.section(u'/', -1).section(u'-', 1, 1);
        return !database.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("mbrola")).isEmpty()
               && QFileInfo::exists(QStringLiteral("/usr/share/mbrola/") + database);
    };
    co_return Result(parseEspeakVoices(listing, mbrola));
}

void EspeakVoice::synthesized(quint64 generation, quint64 id)
{
    if (generation != m_generation || !m_process)
        return;
    QProcess *process = m_process;
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        fail(generation, id, QStringLiteral("The speech synthesizer stopped with an error."));
        return;
    }
    std::optional<WavAudio> audio = WavAudio::read(process->readAllStandardOutput());
    process->deleteLater();
    m_process = nullptr;
    if (!audio) {
        fail(generation, id, QStringLiteral("The speech synthesizer gave no sound."));
        return;
    }
    if (m_output == Output::Collect) {
        m_collected.append(*audio);
        emit spoken(id);
        return;
    }
    play(generation, id, std::move(*audio));
}

void EspeakVoice::play(quint64 generation, quint64 id, WavAudio audio)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        fail(generation, id, QStringLiteral("No sound output is available to read aloud."));
        return;
    }
    QAudioFormat format;
    format.setSampleRate(audio.sampleRate);
    format.setChannelCount(audio.channels);
    format.setSampleFormat(audio.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        fail(generation, id, QStringLiteral("The sound output can't play the synthesizer's sound."));
        return;
    }
    auto *buffer = new QBuffer(this);
    buffer->setData(audio.samples);
    buffer->open(QIODevice::ReadOnly);
    auto *sink = new QAudioSink(device, format, this);
    m_buffer = buffer;
    m_sink = sink;
    connect(sink, &QAudioSink::stateChanged, this, [this, generation, id, sink, buffer](QAudio::State state) {
        if (generation != m_generation)
            return;
        // Idle once every sample was handed to the device and the buffer is read out.
        if (state == QAudio::IdleState && buffer->atEnd()) {
            m_sink = nullptr;
            m_buffer = nullptr;
            sink->stop();
            sink->deleteLater();
            buffer->deleteLater();
            emit spoken(id);
        } else if (state == QAudio::StoppedState && sink->error() != QAudio::NoError) {
            fail(generation, id, QStringLiteral("The sound output stopped while reading aloud."));
        }
    });
    sink->start(buffer);
    if (sink->error() == QAudio::OpenError)
        fail(generation, id, QStringLiteral("The sound output couldn't be opened."));
}

void EspeakVoice::fail(quint64 generation, quint64 id, const QString &message)
{
    if (generation != m_generation)
        return;
    stop();
    emit failed(id, message);
}

void EspeakVoice::stop()
{
    ++m_generation;
    if (QProcess *process = m_process) {
        m_process = nullptr;
        process->disconnect(this);
        process->kill();
        process->deleteLater();
    }
    if (QAudioSink *sink = m_sink) {
        m_sink = nullptr;
        sink->disconnect(this);
        sink->stop();
        sink->deleteLater();
    }
    if (QBuffer *buffer = m_buffer) {
        m_buffer = nullptr;
        buffer->deleteLater();
    }
}

} // namespace mivel
