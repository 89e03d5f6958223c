#include "platform/qtsoundinput.h"

#include <QAudioFormat>

#include <QAudioDevice>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>

#include <cstring>
#include <mutex>

namespace mivel {

struct QtSoundInput::Worker : QObject {
    // The callbacks of the current start, with its number; `stop` clears them under the lock, so
    // none runs after it returns, while the device itself is closed later on the worker's thread.
    std::mutex lock;
    quint64 generation = 0;
    Samples samples;
    Failed failed;

    std::unique_ptr<QAudioSource> source;
    QIODevice *stream = nullptr;

    void deliver(quint64 of, const std::vector<float> &mono, int rate)
    {
        const std::lock_guard guard(lock);
        if (of == generation && samples && !mono.empty())
            samples(std::span<const float>(mono), rate);
    }

    void fail(quint64 of, const QString &reason)
    {
        const std::lock_guard guard(lock);
        if (of == generation && failed)
            failed(reason);
    }

    void close()
    {
        stream = nullptr;
        if (source) {
            source->disconnect(this);
            source->stop();
            source.reset();
        }
    }

    void open(quint64 of)
    {
        close();
        {
            const std::lock_guard guard(lock);
            if (of != generation)
                return;
        }
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            fail(of, QStringLiteral("no microphone is connected"));
            return;
        }
        QAudioFormat format;
        format.setSampleRate(16000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);
        if (!device.isFormatSupported(format))
            format = device.preferredFormat();
        source = std::make_unique<QAudioSource>(device, format);
        source->setBufferSize(format.bytesForDuration(100000));
        QObject::connect(source.get(), &QAudioSource::stateChanged, this, [this, of](QAudio::State) {
            if (source && source->error() != QAudio::NoError) {
                const QString reason = source->error() == QAudio::OpenError
                                           ? QStringLiteral("the microphone could not be opened")
                                           : QStringLiteral("the microphone stopped delivering sound");
                close();
                fail(of, reason);
            }
        });
        stream = source->start();
        if (!stream) {
            close();
            fail(of, QStringLiteral("the microphone could not be opened"));
            return;
        }
        const QAudioFormat actual = source->format();
        QObject::connect(stream, &QIODevice::readyRead, this, [this, of, actual] {
            if (!stream)
                return;
            const QByteArray bytes = stream->readAll();
            deliver(of, QtSoundInput::monoSamples(bytes, actual), actual.sampleRate());
        });
    }
};

QtSoundInput::QtSoundInput()
    : m_thread(std::make_unique<QThread>())
    , m_worker(new Worker)
{
    m_thread->setObjectName(QStringLiteral("microphone"));
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
}

QtSoundInput::~QtSoundInput()
{
    stop();
    // The device is closed and the worker deleted on its own thread before the thread ends.
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->close();
            delete worker;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

void QtSoundInput::start(Samples samples, Failed failed)
{
    quint64 of = 0;
    {
        const std::lock_guard guard(m_worker->lock);
        of = ++m_worker->generation;
        m_worker->samples = std::move(samples);
        m_worker->failed = std::move(failed);
    }
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, of] { worker->open(of); }, Qt::QueuedConnection);
}

void QtSoundInput::stop()
{
    {
        const std::lock_guard guard(m_worker->lock);
        ++m_worker->generation;
        m_worker->samples = {};
        m_worker->failed = {};
    }
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker] { worker->close(); }, Qt::QueuedConnection);
}

std::vector<float> QtSoundInput::monoSamples(const QByteArray &bytes, const QAudioFormat &format)
{
    const int channels = format.channelCount();
    const int frameBytes = format.bytesPerFrame();
    const int sampleBytes = format.bytesPerSample();
    std::vector<float> mono;
    if (channels <= 0 || frameBytes <= 0 || sampleBytes <= 0)
        return mono;
    const qsizetype frames = bytes.size() / frameBytes;
    mono.reserve(static_cast<std::size_t>(frames));
    const char *data = bytes.constData();
    for (qsizetype f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += format.normalizedSampleValue(data + f * frameBytes + c * sampleBytes);
        mono.push_back(sum / static_cast<float>(channels));
    }
    return mono;
}

} // namespace mivel
