#include "voice/transcriber.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

namespace mivel {

// ---- PocketSphinx ----

struct PocketsphinxTranscriber::Decoder {
    cmd_ln_t *config = nullptr;
    ps_decoder_t *decoder = nullptr;
    ~Decoder()
    {
        if (decoder)
            ps_free(decoder);
        if (config)
            cmd_ln_free_r(config);
    }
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
    const QDir dir(m_folder);
    const QString hmm = dir.filePath(QStringLiteral("en-us"));
    const QString lm = dir.filePath(QStringLiteral("en-us.lm.bin"));
    const QString dict = dir.filePath(QStringLiteral("cmudict-en-us.dict"));
    if (!QFileInfo(hmm + QStringLiteral("/mdef")).isFile() || !QFileInfo(lm).isFile() || !QFileInfo(dict).isFile())
        return std::unexpected(QStringLiteral("the speech model isn't installed: install the \"pocketsphinx-en-us\" package"));
    static const bool quiet = [] {
        err_set_logfp(nullptr); // PocketSphinx's own chatter
        return true;
    }();
    (void)quiet;
    auto decoder = std::make_unique<Decoder>();
    const QByteArray h = QFile::encodeName(hmm), l = QFile::encodeName(lm), d = QFile::encodeName(dict);
    // Narrower beams than the defaults (at most 3000 active HMMs and 5 word exits a frame, a
    // 10-frame phone lookahead): about a third less work for the same words on requests.
    decoder->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", h.constData(), "-lm", l.constData(), "-dict",
                                  d.constData(), "-samprate", "16000", "-maxhmmpf", "3000", "-maxwpf", "5",
                                  "-pl_window", "10", static_cast<char *>(nullptr));
    if (!decoder->config)
        return std::unexpected(QStringLiteral("the speech model's settings were refused"));
    decoder->decoder = ps_init(decoder->config);
    if (!decoder->decoder)
        return std::unexpected(QStringLiteral("the speech model in ") + m_folder + QStringLiteral(" couldn't be loaded"));
    m_decoder = std::move(decoder);
    return {};
}

void PocketsphinxTranscriber::begin()
{
    if (!m_decoder)
        return;
    if (m_inUtterance)
        ps_end_utt(m_decoder->decoder);
    m_inUtterance = ps_start_utt(m_decoder->decoder) == 0;
}

namespace {
QString hypothesis(ps_decoder_t *decoder)
{
    int32 score = 0;
    const char *text = ps_get_hyp(decoder, &score);
    return text ? QString::fromUtf8(text).simplified() : QString();
}
} // namespace

QString PocketsphinxTranscriber::feed(std::span<const qint16> samples)
{
    if (!m_decoder || !m_inUtterance || samples.empty())
        return m_decoder && m_inUtterance ? hypothesis(m_decoder->decoder) : QString();
    ps_process_raw(m_decoder->decoder, samples.data(), samples.size(), FALSE, FALSE);
    return hypothesis(m_decoder->decoder);
}

QString PocketsphinxTranscriber::end()
{
    if (!m_decoder || !m_inUtterance)
        return {};
    ps_end_utt(m_decoder->decoder);
    m_inUtterance = false;
    return hypothesis(m_decoder->decoder);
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
