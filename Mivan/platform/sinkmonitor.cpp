#include "platform/sinkmonitor.h"

#include <QByteArray>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace mivel {

// One recording: its callbacks (cleared by `stop` under the lock, so none runs afterwards) and
// the thread reading from the server. The thread holds the run, so a stopped run that is still
// waiting for the server ends on its own and is freed then.
struct PulseSinkMonitor::Run {
    std::mutex lock;
    Samples samples;
    Started started;
    Failed failed;
    std::atomic<bool> stopping{false};

    void fail(const QString &reason)
    {
        const std::lock_guard guard(lock);
        if (failed)
            failed(reason);
        samples = {};
        started = {};
        failed = {};
    }

    void read(const QByteArray &device)
    {
        pa_sample_spec sound{};
        sound.format = PA_SAMPLE_S16LE;
        sound.rate = SinkMonitor::kRate;
        sound.channels = 1;
        // Fragments of 100 ms: the thread sees a stop within that.
        pa_buffer_attr attributes{};
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(-1);
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        attributes.fragsize = uint32_t(SinkMonitor::kRate / 10 * sizeof(qint16));
        int error = 0;
        pa_simple *stream = pa_simple_new(nullptr, "Mivel", PA_STREAM_RECORD, device.constData(), "Meeting notes",
                                          &sound, nullptr, &attributes, &error);
        if (!stream) {
            fail(QStringLiteral("the sound server can't record what this computer plays: %1")
                     .arg(QString::fromUtf8(pa_strerror(error))));
            return;
        }
        {
            const std::lock_guard guard(lock);
            if (started)
                started();
            started = {};
        }
        std::vector<qint16> buffer(SinkMonitor::kRate / 10);
        while (!stopping.load()) {
            if (pa_simple_read(stream, buffer.data(), buffer.size() * sizeof(qint16), &error) < 0) {
                if (!stopping.load())
                    fail(QStringLiteral("the sound server stopped giving what this computer plays: %1")
                             .arg(QString::fromUtf8(pa_strerror(error))));
                break;
            }
            const std::lock_guard guard(lock);
            if (samples)
                samples(std::span<const qint16>(buffer));
        }
        pa_simple_free(stream);
    }
};

PulseSinkMonitor::PulseSinkMonitor(QString device)
    : m_device(std::move(device))
{
}

PulseSinkMonitor::~PulseSinkMonitor()
{
    stop();
}

void PulseSinkMonitor::start(Samples samples, Started started, Failed failed)
{
    stop();
    auto run = std::make_shared<Run>();
    run->samples = std::move(samples);
    run->started = std::move(started);
    run->failed = std::move(failed);
    m_run = run;
    std::thread([run, device = m_device.toUtf8()] { run->read(device); }).detach();
}

void PulseSinkMonitor::stop()
{
    if (!m_run)
        return;
    m_run->stopping = true;
    {
        const std::lock_guard guard(m_run->lock);
        m_run->samples = {};
        m_run->started = {};
        m_run->failed = {};
    }
    m_run.reset();
}

} // namespace mivel
