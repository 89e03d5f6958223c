#include "phone/linkchannel.h"

#include "app/crypto.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace mivel::phone {

LinkChannel::LinkChannel(std::shared_ptr<LinkConnection> connection, QByteArray sendKey, QByteArray receiveKey)
    : m_connection(std::move(connection))
    , m_sendKey(std::move(sendKey))
    , m_receiveKey(std::move(receiveKey))
    , m_random([](qsizetype n) { return crypto::randomBytes(n); })
{
}

LinkChannel::~LinkChannel()
{
    crypto::wipe(m_sendKey);
    crypto::wipe(m_receiveKey);
}

quint64 LinkChannel::sent() const
{
    std::lock_guard lock(m_lock);
    return m_sent;
}

quint64 LinkChannel::received() const
{
    std::lock_guard lock(m_lock);
    return m_received;
}

QByteArray LinkChannel::envelopeText(quint64 seq, QByteArrayView body)
{
    QByteArray text;
    text.reserve(body.size() + 32);
    text.append("{\"seq\":").append(QByteArray::number(seq)).append(",\"body\":").append(body).append('}');
    return text;
}

std::optional<QByteArray> LinkChannel::seal(QByteArrayView plaintext) const
{
    std::optional<QByteArray> nonce = m_random ? m_random(crypto::kChachaNonceLength) : std::nullopt;
    if (!nonce || nonce->size() != crypto::kChachaNonceLength)
        return std::nullopt;
    std::optional<QByteArray> box = crypto::chachaSeal(m_sendKey, *nonce, plaintext);
    if (!box)
        return std::nullopt;
    nonce->append(*box);
    return nonce;
}

std::optional<QByteArray> LinkChannel::open(QByteArrayView sealed) const
{
    if (sealed.size() < kSealOverhead)
        return std::nullopt;
    return crypto::chachaOpen(m_receiveKey, sealed.first(crypto::kChachaNonceLength),
                              sealed.sliced(crypto::kChachaNonceLength));
}

QCoro::Task<LinkResult<void>> LinkChannel::sendBody(QByteArray body)
{
    {
        std::lock_guard lock(m_lock);
        const quint64 seq = m_sent + 1;
        QByteArray text = envelopeText(seq, body);
        body = QByteArray();
        std::optional<QByteArray> nonce = m_random ? m_random(crypto::kChachaNonceLength) : std::nullopt;
        if (!nonce || nonce->size() != crypto::kChachaNonceLength)
            co_return std::unexpected(LocalFailure{QStringLiteral("No fresh random bytes to seal with.")});
        const qint64 length = crypto::kChachaNonceLength + text.size() + (kSealOverhead - crypto::kChachaNonceLength);
        if (length > kLargestBody)
            co_return std::unexpected(LinkError::tooLarge);
        std::optional<QByteArray> box = crypto::chachaSeal(m_sendKey, *nonce, text);
        text = QByteArray();
        if (!box)
            co_return std::unexpected(LocalFailure{QStringLiteral("The message couldn't be sealed.")});
        // The frame at once: its length, the nonce, the box.
        QByteArray frame;
        frame.reserve(4 + length);
        const quint32 n = quint32(length);
        frame.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        frame.append(*nonce).append(*box);
        box.reset();
        m_sent = seq;
        m_connection->write(frame);
    }
    LinkResult<void> done = co_await m_connection->flushed();
    co_return done;
}

QCoro::Task<LinkResult<Chunk>> LinkChannel::receivePlain(qint64 limit)
{
    LinkResult<Chunk> frame = co_await readFrame(*m_connection, limit);
    if (!frame)
        co_return std::unexpected(frame.error());
    std::optional<QByteArray> plain = open(frame->data);
    if (!plain)
        co_return std::unexpected(LinkError::badFrame);
    co_return Chunk{std::move(*plain)};
}

LinkResult<QJsonValue> LinkChannel::numberedBody(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::unexpected(LinkError::badFrame);
    const QJsonObject envelope = doc.object();
    const std::optional<qint64> seq = exactWhole(envelope.value(QLatin1String("seq")));
    {
        std::lock_guard lock(m_lock);
        if (!seq || *seq < 1 || quint64(*seq) != m_received + 1)
            return std::unexpected(LinkError::badFrame);
        m_received = quint64(*seq);
    }
    const QJsonValue body = envelope.value(QLatin1String("body"));
    if (body.isUndefined())
        return std::unexpected(LinkError::unreadable);
    return body;
}

QJsonValue LinkChannel::bodyOf(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object().value(QLatin1String("body"));
}

} // namespace mivel::phone

