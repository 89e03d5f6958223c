#include "platform/pulseaudiodevices.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QSet>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>

namespace mivel {
namespace {
Q_LOGGING_CATEGORY(lcAudio, "mivel.platform.audio")
} // namespace

// Everything here runs on libpulse's thread, except creation and destruction (main thread,
// with the loop stopped). Results go to the main thread as queued calls on `owner`.
struct PulseAudioDevices::Worker {
    PulseAudioDevices *owner = nullptr;
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    quint64 newest = 0; // number of the newest refresh asked for
    struct Refresh;
    QSet<Refresh *> live; // unanswered refreshes; a disconnect drops their callbacks

    // One refresh: the server's defaults, then one query per default device. Events can start
    // a newer refresh before an older one is answered; only the newest is posted.
    struct Refresh {
        Worker *worker;
        quint64 number;
        int outstanding = 1; // held by the server query until it has issued the device queries
        Snapshot snapshot;

        void done()
        {
            if (--outstanding > 0)
                return;
            if (number == worker->newest) {
                snapshot.known = true;
                worker->post(snapshot);
            }
            worker->live.remove(this);
            delete this;
        }
    };

    void post(const Snapshot &snapshot)
    {
        QMetaObject::invokeMethod(owner, [o = owner, snapshot] { o->applySnapshot(snapshot); },
                                  Qt::QueuedConnection);
    }

    void requestServerInfo()
    {
        auto *r = new Refresh{this, ++newest, 1, {}};
        if (pa_operation *op = pa_context_get_server_info(context, &Worker::onServerInfo, r)) {
            live.insert(r);
            pa_operation_unref(op);
        } else {
            delete r;
        }
    }

    static void onState(pa_context *c, void *userdata)
    {
        auto *w = static_cast<Worker *>(userdata);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY: {
            pa_context_set_subscribe_callback(c, &Worker::onEvent, w);
            const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK
                                                     | PA_SUBSCRIPTION_MASK_SOURCE);
            if (pa_operation *op = pa_context_subscribe(c, mask, nullptr, nullptr))
                pa_operation_unref(op);
            w->requestServerInfo();
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            QMetaObject::invokeMethod(w->owner, [o = w->owner] { o->serverLost(); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }

    static void onEvent(pa_context *, pa_subscription_event_type_t, uint32_t, void *userdata)
    {
        // Any change of the server (its defaults), a sink or a source can change the answer.
        static_cast<Worker *>(userdata)->requestServerInfo();
    }

    static void onServerInfo(pa_context *c, const pa_server_info *info, void *userdata)
    {
        auto *r = static_cast<Refresh *>(userdata);
        if (info) {
            r->snapshot.sinkName = info->default_sink_name ? QByteArray(info->default_sink_name) : QByteArray();
            r->snapshot.sourceName
                = info->default_source_name ? QByteArray(info->default_source_name) : QByteArray();
            if (!r->snapshot.sinkName.isEmpty()) {
                if (pa_operation *op
                    = pa_context_get_sink_info_by_name(c, r->snapshot.sinkName.constData(), &Worker::onSink, r)) {
                    ++r->outstanding;
                    pa_operation_unref(op);
                }
            }
            if (!r->snapshot.sourceName.isEmpty()) {
                if (pa_operation *op = pa_context_get_source_info_by_name(c, r->snapshot.sourceName.constData(),
                                                                          &Worker::onSource, r)) {
                    ++r->outstanding;
                    pa_operation_unref(op);
                }
            }
        }
        r->done();
    }

    static QByteArray prop(pa_proplist *list, const char *key)
    {
        const char *value = list ? pa_proplist_gets(list, key) : nullptr;
        return value ? QByteArray(value) : QByteArray();
    }

    static void onSink(pa_context *, const pa_sink_info *info, int eol, void *userdata)
    {
        auto *r = static_cast<Refresh *>(userdata);
        if (info && eol == 0) {
            r->snapshot.outputBluetooth
                = isBluetooth(prop(info->proplist, "device.bus"), prop(info->proplist, "device.api"));
            return;
        }
        r->done(); // end of list, or an error (the sink went away): counts as not Bluetooth
    }

    static void onSource(pa_context *, const pa_source_info *info, int eol, void *userdata)
    {
        auto *r = static_cast<Refresh *>(userdata);
        if (info && eol == 0) {
            // A sink's monitor is not a microphone, whatever bus its sink is on.
            r->snapshot.inputBluetooth = info->monitor_of_sink == PA_INVALID_INDEX
                && isBluetooth(prop(info->proplist, "device.bus"), prop(info->proplist, "device.api"));
            return;
        }
        r->done();
    }
};

PulseAudioDevices::PulseAudioDevices(QByteArray server, QObject *parent)
    : AudioDevices(parent)
    , m_server(std::move(server))
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &PulseAudioDevices::connectServer);
}

PulseAudioDevices::~PulseAudioDevices()
{
    teardown();
}

bool PulseAudioDevices::isBluetooth(const QByteArray &bus, const QByteArray &api)
{
    return bus == "bluetooth" || api == "bluez5";
}

void PulseAudioDevices::start()
{
    if (m_watching)
        return;
    m_watching = true;
    m_retryDelay = kFirstRetry;
    connectServer();
}

void PulseAudioDevices::stop()
{
    m_watching = false;
    m_retry.stop();
    teardown();
}

void PulseAudioDevices::connectServer()
{
    if (!m_watching || m_worker)
        return;
    auto *w = new Worker;
    w->owner = this;
    w->loop = pa_threaded_mainloop_new();
    if (!w->loop) {
        delete w;
        serverLost();
        return;
    }
    w->context = pa_context_new(pa_threaded_mainloop_get_api(w->loop), "Mivel");
    if (!w->context) {
        pa_threaded_mainloop_free(w->loop);
        delete w;
        serverLost();
        return;
    }
    pa_context_set_state_callback(w->context, &Worker::onState, w);
    m_worker = w;
    // No autospawn: a missing server is a missing server; we retry later.
    if (pa_context_connect(w->context, m_server.isEmpty() ? nullptr : m_server.constData(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr)
            < 0
        || pa_threaded_mainloop_start(w->loop) < 0) {
        qCInfo(lcAudio) << "audio server not reachable:" << pa_strerror(pa_context_errno(w->context));
        QMetaObject::invokeMethod(this, &PulseAudioDevices::serverLost, Qt::QueuedConnection);
    }
}

void PulseAudioDevices::teardown()
{
    Worker *w = m_worker;
    if (!w)
        return;
    m_worker = nullptr;
    // Stopping joins libpulse's thread, so no callback runs after this.
    pa_threaded_mainloop_stop(w->loop);
    pa_context_set_state_callback(w->context, nullptr, nullptr);
    pa_context_set_subscribe_callback(w->context, nullptr, nullptr);
    pa_context_disconnect(w->context);
    pa_context_unref(w->context);
    pa_threaded_mainloop_free(w->loop);
    qDeleteAll(w->live);
    delete w;
}

void PulseAudioDevices::applySnapshot(const Snapshot &snapshot)
{
    if (!m_worker)
        return; // posted by a connection that has since been torn down
    m_retryDelay = kFirstRetry;
    if (snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    Q_EMIT defaultDevicesChanged();
}

void PulseAudioDevices::serverLost()
{
    teardown();
    if (m_snapshot != Snapshot{}) {
        m_snapshot = Snapshot{};
        Q_EMIT defaultDevicesChanged();
    }
    if (!m_watching)
        return;
    m_retry.start(m_retryDelay);
    m_retryDelay = std::min(m_retryDelay * 2, kLongestRetry);
}

} // namespace mivel
