#include "voice/dictationaudio.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mivel {

// ---- the desktop's default input ----

QtAudioInput::QtAudioInput(QObject *parent)
    : AudioInput(parent)
{
}

QtAudioInput::~QtAudioInput()
{
    stop();
}

std::expected<PcmFormat, QString> QtAudioInput::start()
{
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return std::unexpected(QStringLiteral("No microphone found. Pick an input in the sound settings."));
    m_name = device.description();
    QAudioFormat format = device.preferredFormat();
    if (format.sampleRate() <= 0 || format.channelCount() <= 0)
        return std::unexpected(QStringLiteral("No microphone found. Pick an input in the sound settings."));
    // Ask for 16 kHz mono 16-bit where the device takes it: the least work to convert.
    QAudioFormat wanted;
    wanted.setSampleRate(PcmConverter::kRate);
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Int16);
    if (device.isFormatSupported(wanted))
        format = wanted;
    PcmFormat pcm;
    pcm.rate = format.sampleRate();
    pcm.channels = format.channelCount();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8: pcm.sample = PcmFormat::Sample::UInt8; break;
    case QAudioFormat::Int16: pcm.sample = PcmFormat::Sample::Int16; break;
    case QAudioFormat::Int32: pcm.sample = PcmFormat::Sample::Int32; break;
    case QAudioFormat::Float: pcm.sample = PcmFormat::Sample::Float; break;
    default:
        return std::unexpected(QStringLiteral("The microphone couldn't start: its sample format isn't supported"));
    }
    m_converter = std::make_unique<PcmConverter>(pcm);
    m_source = new QAudioSource(device, format, this);
    // About 2048 frames at 48 kHz a read: the level moves about 23 times a second.
    m_source->setBufferSize(format.bytesForDuration(42'000) * 2);
    m_io = m_source->start();
    if (!m_io || m_source->error() != QAudio::NoError) {
        const QAudio::Error error = m_source->error();
        stop();
        return std::unexpected(QStringLiteral("The microphone couldn't start: ")
                               + (error == QAudio::OpenError ? QStringLiteral("the device couldn't be opened")
                                                             : QStringLiteral("the sound server refused it")));
    }
    connect(m_io, &QIODevice::readyRead, this, &QtAudioInput::read);
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (m_source && state == QAudio::StoppedState && m_source->error() != QAudio::NoError)
            Q_EMIT failed(QStringLiteral("the microphone stopped"));
    });
    return pcm;
}

void QtAudioInput::read()
{
    if (!m_io || !m_converter)
        return;
    const QByteArray bytes = m_io->readAll();
    if (bytes.isEmpty())
        return;
    PcmConverter::Out out = m_converter->push(bytes);
    Q_EMIT sound(out.samples, out.level);
}

void QtAudioInput::stop()
{
    if (m_source) {
        m_source->disconnect(this);
        m_source->stop();
        m_source->deleteLater();
        m_source = nullptr;
    }
    m_io = nullptr;
}

} // namespace mivel
