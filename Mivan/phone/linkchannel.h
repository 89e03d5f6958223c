#pragma once

// The sealed, numbered channel of one connection. Every frame after the plain handshake holds
// one envelope {"seq": n, "body": message}, sealed with ChaCha20-Poly1305 under the sender's key
// as nonce (12 fresh random bytes) ‖ ciphertext ‖ tag, no associated data. Each direction
// numbers its envelopes 1, 2, 3 …; a receiver takes only the next number.

#include "phone/linkconnection.h"
#include "phone/linkjson.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace mivel::phone {

class LinkChannel
{
public:
    // Where nonces come from; none means the source failed, and nothing is sent.
    using RandomSource = std::function<std::optional<QByteArray>(qsizetype)>;

    static constexpr qsizetype kSealOverhead = 28; // nonce and tag

    // Both keys 32 bytes; the channel wipes its copies when it goes.
    LinkChannel(std::shared_ptr<LinkConnection> connection, QByteArray sendKey, QByteArray receiveKey);
    ~LinkChannel();
    LinkChannel(const LinkChannel &) = delete;
    LinkChannel &operator=(const LinkChannel &) = delete;

    void setRandomSource(RandomSource source) { m_random = std::move(source); }

    // Numbers, encodes, seals and frames the message and hands it to the connection, then waits
    // until the connection has taken it. A message that can't be encoded, a frame over the
    // limit or a failing random source fails before a number is taken or a byte written.
    template<class Message>
    QCoro::Task<LinkResult<void>> send(Message message)
    {
        auto body = encodeLink(message);
        if (!body)
            co_return std::unexpected(LocalFailure{QStringLiteral("That couldn't be written: ") + body.error()});
        LinkResult<void> sent = co_await sendBody(std::move(*body));
        co_return sent;
    }

    // The next envelope's message. Frame errors pass through; a box that doesn't open or
    // carries the wrong number is badFrame (the count stays); an authentic envelope in order
    // whose body isn't a Message is unreadable (its number is taken: the next one is accepted).
    template<class Message>
    QCoro::Task<LinkResult<Message>> receive(qint64 limit = kLargestBody)
    {
        LinkResult<Chunk> plain = co_await receivePlain(limit);
        if (!plain)
            co_return std::unexpected(plain.error());
        co_return readEnvelope<Message>(plain->data);
    }

    // Seals one envelope's plaintext into a frame body under the send key.
    [[nodiscard]] std::optional<QByteArray> seal(QByteArrayView plaintext) const;
    // The plaintext of a sealed body under the receive key; none when it doesn't open.
    [[nodiscard]] std::optional<QByteArray> open(QByteArrayView sealed) const;

    [[nodiscard]] quint64 sent() const;
    [[nodiscard]] quint64 received() const;
    [[nodiscard]] LinkConnection &connection() const { return *m_connection; }
    [[nodiscard]] std::shared_ptr<LinkConnection> sharedConnection() const { return m_connection; }

    // The envelope text of a message body already in JSON.
    [[nodiscard]] static QByteArray envelopeText(quint64 seq, QByteArrayView body);

private:
    QCoro::Task<LinkResult<void>> sendBody(QByteArray body);
    // The plaintext of the next frame; badFrame when it doesn't open.
    QCoro::Task<LinkResult<Chunk>> receivePlain(qint64 limit);
    // The envelope's body when it is JSON carrying the next number (which it takes).
    LinkResult<QJsonValue> numberedBody(const QByteArray &text);
    [[nodiscard]] static QJsonValue bodyOf(const QByteArray &text);

    template<class Message>
    LinkResult<Message> readEnvelope(const QByteArray &plain)
    {
        // Large Base64 texts are read beside the JSON classes; a long text that turns out not to
        // be bytes is read again from the whole envelope.
        bulk::Reading reading(plain);
        LinkResult<QJsonValue> body = numberedBody(reading.text());
        if (!body)
            return std::unexpected(body.error());
        auto message = decodeLinkValue<Message>(*body);
        if (message && !reading.allUsed()) {
            reading.end();
            message = decodeLinkValue<Message>(bodyOf(plain));
        }
        if (!message)
            return std::unexpected(LinkError::unreadable);
        return std::move(*message);
    }

    std::shared_ptr<LinkConnection> m_connection;
    QByteArray m_sendKey;
    QByteArray m_receiveKey;
    RandomSource m_random;
    mutable std::mutex m_lock; // guards the two counters and makes numbering and handing over one step
    quint64 m_sent = 0;
    quint64 m_received = 0;
};

} // namespace mivel::phone
