#include "voice/transcriber.h"

#include <QMetaObject>

#include "platform/modules.h"

// The speech module (modules/speechmodule.cpp), loaded the first time a model loads, so that
// PocketSphinx and its BLAS and LAPACK aren't mapped until someone dictates.
extern "C" mivel::Transcriber *mivel_speech_transcriber(const QString &modelFolder);

namespace mivel {

// ---- PocketSphinx ----

struct PocketsphinxTranscriber::Decoder {
    std::unique_ptr<Transcriber> module;
};

PocketsphinxTranscriber::PocketsphinxTranscriber(QString modelFolder)
    : m_folder(std::move(modelFolder))
{
}

PocketsphinxTranscriber::~PocketsphinxTranscriber() = default;

std::expected<void, QString> PocketsphinxTranscriber::load()
{
    if (m_decoder)
        return {};
    const auto make =
        modules::function<decltype(mivel_speech_transcriber)>(QStringLiteral("speech"), "mivel_speech_transcriber");
    if (!make)
        return std::unexpected(make.error());
    std::unique_ptr<Transcriber> module((*make)(m_folder));
    if (const auto loaded = module->load(); !loaded)
        return loaded;
    m_decoder = std::make_unique<Decoder>(Decoder{std::move(module)});
    return {};
}

void PocketsphinxTranscriber::begin()
{
    if (!m_decoder)
        return;
    m_decoder->module->begin();
    m_inUtterance = true;
}

QString PocketsphinxTranscriber::feed(std::span<const qint16> samples)
{
    if (!m_decoder || !m_inUtterance)
        return {};
    return m_decoder->module->feed(samples);
}

QString PocketsphinxTranscriber::end()
{
    if (!m_decoder || !m_inUtterance)
        return {};
    m_inUtterance = false;
    return m_decoder->module->end();
}

// ---- the worker thread ----

class TranscriberThread::Worker final : public QObject
{
public:
    Worker(std::unique_ptr<Transcriber> transcriber, TranscriberThread &owner)
        : m_transcriber(std::move(transcriber))
        , m_owner(owner)
    {
    }

    bool ensureLoaded(QString *reason)
    {
        if (m_loaded)
            return true;
        const auto loaded = m_transcriber->load();
        if (!loaded) {
            *reason = loaded.error();
            return false;
        }
        m_loaded = true;
        return true;
    }

    void prepare()
    {
        QString reason;
        const bool ok = ensureLoaded(&reason);
        Q_EMIT m_owner.prepared(ok, reason);
    }

    void begin(int session)
    {
        QString reason;
        if (!ensureLoaded(&reason)) {
            m_session = 0;
            Q_EMIT m_owner.failed(session, reason);
            return;
        }
        m_transcriber->begin();
        m_session = session;
        m_last.clear();
    }

    void feed(int session, const QVector<qint16> &samples)
    {
        if (session != m_session)
            return;
        const QString words = m_transcriber->feed(std::span<const qint16>(samples.constData(), size_t(samples.size())));
        if (words != m_last) {
            m_last = words;
            Q_EMIT m_owner.heard(session, words, false);
        }
    }

    void finish(int session)
    {
        if (session == m_session) {
            const QString words = m_transcriber->end();
            m_session = 0;
            if (!words.isEmpty())
                Q_EMIT m_owner.heard(session, words, true);
        }
        Q_EMIT m_owner.finished(session);
    }

    void cancel(int session)
    {
        if (session != m_session)
            return;
        m_transcriber->end();
        m_session = 0;
    }

private:
    std::unique_ptr<Transcriber> m_transcriber;
    TranscriberThread &m_owner;
    bool m_loaded = false;
    int m_session = 0;
    QString m_last;
};

TranscriberThread::TranscriberThread(std::unique_ptr<Transcriber> transcriber, QObject *parent)
    : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("mivel.transcriber"));
    m_worker = new Worker(std::move(transcriber), *this);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(this, &TranscriberThread::finished, this, [this](int session) {
        if (session > m_finished)
            m_finished = session;
    });
    m_thread.start();
}

TranscriberThread::~TranscriberThread()
{
    // The worker's signals are queued to this object; none is delivered once it is gone.
    m_thread.quit();
    m_thread.wait();
}

void TranscriberThread::prepare()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->prepare(); }, Qt::QueuedConnection);
}

void TranscriberThread::begin(int session)
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker, session] { w->begin(session); }, Qt::QueuedConnection);
}

void TranscriberThread::feed(int session, QVector<qint16> samples)
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, session, samples = std::move(samples)] { w->feed(session, samples); },
        Qt::QueuedConnection);
}

void TranscriberThread::finish(int session)
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker, session] { w->finish(session); }, Qt::QueuedConnection);
}

void TranscriberThread::cancel(int session)
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker, session] { w->cancel(session); }, Qt::QueuedConnection);
}

} // namespace mivel
