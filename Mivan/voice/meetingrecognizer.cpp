#include "voice/meetingrecognizer.h"

#include <QMetaObject>

namespace mivel {

// ---- where passages end ----

PassageCut::Verdict PassageCut::fed(qint64 samples, const QString &words)
{
    m_length += samples;
    if (words != m_words) {
        m_words = words;
        m_stillSince = m_length;
    }
    if (m_length >= kLongest)
        return Verdict::End;
    if (m_words.isEmpty())
        return m_length >= kQuietRestart ? Verdict::Restart : Verdict::Go;
    return m_length - m_stillSince >= kSettle ? Verdict::End : Verdict::Go;
}

void PassageCut::reset()
{
    m_length = 0;
    m_stillSince = 0;
    m_words.clear();
}

// ---- the worker ----

class MeetingRecognizer::Worker final : public QObject
{
public:
    Worker(std::unique_ptr<Transcriber> transcriber, MeetingRecognizer &owner)
        : m_transcriber(std::move(transcriber))
        , m_owner(owner)
    {
    }

    void load()
    {
        const auto loaded = m_transcriber->load();
        m_loaded = loaded.has_value();
        Q_EMIT m_owner.loaded(m_loaded, loaded ? QString() : loaded.error());
    }

    void feed(const QVector<qint16> &samples)
    {
        m_owner.m_waiting -= samples.size();
        if (!m_loaded || m_owner.m_hurry.load())
            return;
        if (!m_open) {
            m_transcriber->begin();
            m_cut.reset();
            m_open = true;
        }
        const QString words =
            m_transcriber->feed(std::span<const qint16>(samples.constData(), size_t(samples.size())));
        switch (m_cut.fed(samples.size(), words)) {
        case PassageCut::Verdict::Go:
            break;
        case PassageCut::Verdict::End: {
            const QString passage = end();
            if (!passage.isEmpty())
                Q_EMIT m_owner.passage(passage);
            break;
        }
        case PassageCut::Verdict::Restart:
            (void)end();
            break;
        }
    }

    QString end()
    {
        if (!m_open)
            return {};
        m_open = false;
        return m_transcriber->end().simplified();
    }

private:
    std::unique_ptr<Transcriber> m_transcriber;
    MeetingRecognizer &m_owner;
    PassageCut m_cut;
    bool m_loaded = false;
    bool m_open = false;
};

MeetingRecognizer::MeetingRecognizer(std::unique_ptr<Transcriber> transcriber, QObject *parent)
    : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("mivel.meeting"));
    m_worker = new Worker(std::move(transcriber), *this);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

MeetingRecognizer::~MeetingRecognizer()
{
    // What still waits is not decoded: the thread ends after the call it is in.
    m_hurry = true;
    m_thread.quit();
    m_thread.wait();
}

void MeetingRecognizer::load()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->load(); }, Qt::QueuedConnection);
}

void MeetingRecognizer::feed(std::span<const qint16> samples)
{
    if (samples.empty())
        return;
    const auto count = qint64(samples.size());
    if (m_waiting.load() + count > kBacklog) {
        m_dropped += count;
        return;
    }
    m_waiting += count;
    QVector<qint16> copy(samples.begin(), samples.end());
    QMetaObject::invokeMethod(m_worker, [w = m_worker, copy = std::move(copy)] { w->feed(copy); },
                              Qt::QueuedConnection);
}

void MeetingRecognizer::flush()
{
    QMetaObject::invokeMethod(
        m_worker,
        [this, w = m_worker] {
            const QString words = w->end();
            Q_EMIT flushed(words);
        },
        Qt::QueuedConnection);
}

QString MeetingRecognizer::flushNow()
{
    QString words;
    QMetaObject::invokeMethod(m_worker, [&words, w = m_worker] { words = w->end(); }, Qt::BlockingQueuedConnection);
    return words;
}

} // namespace mivel
