#pragma once

// A connection whose peer is the test: bytes to deliver are queued, delivered a few at a time
// when asked, and what the channel writes is kept.

#include "phone/linkconnection.h"
#include "platform/signalwait.h"

#include <QObject>

namespace mivel::phone::test {

class MemoryConnection : public QObject, public LinkConnection
{
    Q_OBJECT
public:
    // At most this many bytes per delivery (1: a byte at a time).
    qint64 piece = 1 << 20;
    QByteArray written;
    int requests = 0;
    qint64 largestAsk = 0;

    void deliver(const QByteArray &bytes)
    {
        m_inbound.append(bytes);
        Q_EMIT changed();
    }
    void finish()
    {
        m_finished = true;
        Q_EMIT changed();
    }
    void fail(NetworkFailure failure)
    {
        m_failure = std::move(failure);
        Q_EMIT changed();
    }
    [[nodiscard]] qsizetype unread() const { return m_inbound.size(); }
    [[nodiscard]] bool wasCancelled() const { return m_cancelled; }

    QCoro::Task<LinkResult<Chunk>> receive(qint64 atMost) override
    {
        ++requests;
        largestAsk = std::max(largestAsk, atMost);
        for (;;) {
            if (m_cancelled)
                co_return std::unexpected(NetworkFailure{NetworkFailure::kCancelled, QStringLiteral("cancelled")});
            if (m_failure)
                co_return std::unexpected(*m_failure);
            if (!m_inbound.isEmpty()) {
                const qint64 n = std::min({atMost, piece, qint64(m_inbound.size())});
                Chunk chunk{m_inbound.first(n)};
                m_inbound.remove(0, n);
                co_return chunk;
            }
            if (m_finished)
                co_return std::unexpected(LinkError::closed);
            SignalWait wait;
            wait.on(this, &MemoryConnection::changed);
            co_await wait;
        }
    }
    void write(const QByteArray &bytes) override
    {
        if (!m_cancelled)
            written.append(bytes);
    }
    QCoro::Task<LinkResult<void>> flushed() override
    {
        if (m_cancelled)
            co_return std::unexpected(NetworkFailure{NetworkFailure::kCancelled, QStringLiteral("cancelled")});
        co_return LinkResult<void>{};
    }
    void cancel() override
    {
        m_cancelled = true;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    QByteArray m_inbound;
    bool m_finished = false;
    bool m_cancelled = false;
    std::optional<NetworkFailure> m_failure;
};

} // namespace mivel::phone::test
