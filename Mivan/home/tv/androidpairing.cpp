#include "home/tv/androidpairing.h"

#include "home/tv/protobuf.h"
#include "home/tv/tvtransport.h"

#include <QCryptographicHash>

namespace mivel::tv {

namespace {

constexpr auto kMessageTime = std::chrono::seconds(15);

QByteArray encoding()
{
    return pb::field(1, std::uint64_t(3)) + pb::field(2, std::uint64_t(6)); // hexadecimal, six symbols
}

// A DER length at `pos`.
std::optional<qsizetype> derLength(const QByteArray &der, qsizetype &pos)
{
    if (pos >= der.size())
        return std::nullopt;
    const auto first = std::uint8_t(der[pos++]);
    if (first < 0x80)
        return qsizetype(first);
    const int n = first & 0x7f;
    if (n > 4 || der.size() - pos < n)
        return std::nullopt;
    quint64 length = 0;
    for (int i = 0; i < n; ++i)
        length = length << 8 | std::uint8_t(der[pos++]);
    return qsizetype(length);
}

std::optional<QByteArray> derInteger(const QByteArray &der, qsizetype &pos)
{
    if (pos >= der.size() || std::uint8_t(der[pos++]) != 0x02)
        return std::nullopt;
    const auto length = derLength(der, pos);
    if (!length || der.size() - pos < *length)
        return std::nullopt;
    QByteArray content = der.mid(pos, *length);
    pos += *length;
    while (content.size() > 1 && content[0] == '\0')
        content.remove(0, 1);
    return content;
}

} // namespace

std::optional<AndroidTVPairing::KeyParts> AndroidTVPairing::rsaPublicKeyParts(const QByteArray &der)
{
    qsizetype pos = 0;
    if (der.isEmpty() || std::uint8_t(der[pos++]) != 0x30 || !derLength(der, pos))
        return std::nullopt;
    const auto modulus = derInteger(der, pos);
    if (!modulus)
        return std::nullopt;
    const auto exponent = derInteger(der, pos);
    if (!exponent)
        return std::nullopt;
    return KeyParts{*modulus, *exponent};
}

std::optional<QByteArray> AndroidTVPairing::hexBytes(const QString &text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        bool ok = false;
        const QString pair = text.mid(i, 2);
        const uint v = pair.toUInt(&ok, 16);
        if (!ok || pair.startsWith(u'+') || pair.startsWith(u'-') || pair.contains(u' '))
            return std::nullopt;
        out.append(char(v));
    }
    return out;
}

QByteArray AndroidTVPairing::pairingMessage(const QByteArray &payload)
{
    return pb::field(1, std::uint64_t(2)) + pb::field(2, std::uint64_t(200)) + payload;
}

TVResult<QByteArray> AndroidTVPairing::secret(const KeyParts &client, const KeyParts &server, const QString &typed)
{
    QString code = typed;
    while (!code.isEmpty() && (code.front() == u' ' || code.front() == u'\t'))
        code.remove(0, 1);
    while (!code.isEmpty() && (code.back() == u' ' || code.back() == u'\t'))
        code.chop(1);
    code = code.toUpper();
    const auto bytes = code.size() == 6 ? hexBytes(code) : std::nullopt;
    if (!bytes || bytes->size() != 3)
        return std::unexpected(TVError::badCode());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(client.modulus);
    hash.addData(client.exponent);
    hash.addData(server.modulus);
    hash.addData(server.exponent);
    hash.addData(bytes->mid(1, 2));
    const QByteArray digest = hash.result();
    if (digest[0] != (*bytes)[0])
        return std::unexpected(TVError::badCode());
    return digest;
}

QCoro::Task<TVResult<AndroidTVPairing::Opened>> AndroidTVPairing::open(TVConnection tv, TVIdentity identity, TVContext context)
{
    std::unique_ptr<AndroidTVPairing> pairing(new AndroidTVPairing);
    if (!isLocalNetworkHost(tv.host, context.policy))
        co_return std::unexpected(TVError::notLocal());
    const std::optional<int> testPort = context.testPort(tv);
    pairing->m_testMode = testPort.has_value();
    const std::optional<ClientIdentity> client = importTVIdentity(identity.pkcs12, identity.passphrase);
    if (!client)
        co_return std::unexpected(TVError::cant(QStringLiteral("Mivel's certificate for the TV can't be read.")));
    pairing->m_client = client->certificate;
    if (testPort && (*testPort < 0 || *testPort > 65535))
        co_return std::unexpected(TVError::notAnswering());
    const quint16 port = quint16(testPort.value_or(6467));
    const TVResult<QString> address = co_await resolveHomeHost(tv.host, context.policy);
    if (!address)
        co_return std::unexpected(address.error());
    std::optional<TVStream::Tls> tls;
    if (!testPort || context.testTLS(tv)) {
        std::shared_ptr<Seen> seen = pairing->m_seen;
        tls = TVStream::Tls{client->key, client->certificate, std::nullopt, [seen](const QSslCertificate &c) {
                                QMutexLocker locker(&seen->lock);
                                seen->certificate = c;
                            }};
    }
    pairing->m_stream = std::make_unique<TVStream>(*address, port, tls, context.policy);
    const TVResult<void> started = co_await pairing->m_stream->start(std::chrono::seconds(4));
    if (!started)
        co_return std::unexpected(started.error());
    const TVResult<void> asked = co_await pairing->m_stream->send(
        pairingMessage(pb::field(10, pb::field(1, QByteArrayLiteral("atvremote")) + pb::field(2, QByteArrayLiteral("Mivel")))));
    if (!asked) {
        pairing->m_stream->cancel();
        co_return std::unexpected(asked.error());
    }
    for (;;) {
        const TVResult<TVChunk> got = co_await pairing->m_stream->message(kMessageTime);
        TVError failure = TVError::notAnswering();
        bool failed = false;
        if (!got) {
            failure = got.error();
            failed = true;
        } else if (!got->bytes) {
            failed = true;
        }
        if (failed) {
            pairing->m_stream->cancel();
            co_return std::unexpected(failure);
        }
        const pb::Message m = pb::decode(*got->bytes);
        if (pb::number(m, 2) != std::optional<std::uint64_t>(200)) {
            pairing->m_stream->cancel();
            co_return std::unexpected(TVError::refused());
        }
        QByteArray reply;
        if (m.contains(11))
            reply = pairingMessage(pb::field(20, pb::field(1, encoding()) + pb::field(3, std::uint64_t(1))));
        else if (m.contains(20))
            reply = pairingMessage(pb::field(30, pb::field(1, encoding()) + pb::field(2, std::uint64_t(1))));
        else if (m.contains(31))
            break;
        else {
            pairing->m_stream->cancel();
            co_return std::unexpected(TVError::refused());
        }
        const TVResult<void> sent = co_await pairing->m_stream->send(reply);
        if (!sent) {
            pairing->m_stream->cancel();
            co_return std::unexpected(sent.error());
        }
    }
    co_return Opened{std::move(pairing)};
}

QCoro::Task<TVResult<std::optional<QString>>> AndroidTVPairing::finish(QString code)
{
    QSslCertificate server;
    {
        QMutexLocker locker(&m_seen->lock);
        server = m_seen->certificate;
    }
    const auto close = [this] {
        if (m_stream)
            m_stream->cancel();
    };
    const auto clientDer = rsaPublicKeyDer(m_client);
    const auto client = clientDer ? rsaPublicKeyParts(*clientDer) : std::nullopt;
    if (!client) {
        close();
        co_return std::unexpected(TVError::cant(QStringLiteral("Mivel's certificate for the TV can't be read.")));
    }
    const auto serverDer = server.isNull() ? std::nullopt : rsaPublicKeyDer(server);
    std::optional<KeyParts> serverParts = serverDer ? rsaPublicKeyParts(*serverDer) : std::nullopt;
    if (!serverParts) {
        if (!m_testMode) {
            close();
            co_return std::unexpected(TVError::notAnswering());
        }
        serverParts = client;
    }
    const TVResult<QByteArray> secretBytes = secret(*client, *serverParts, code);
    if (!secretBytes) {
        close();
        co_return std::unexpected(secretBytes.error());
    }
    const TVResult<void> sent = co_await m_stream->send(pairingMessage(pb::field(40, pb::field(1, *secretBytes))));
    if (!sent) {
        close();
        co_return std::unexpected(sent.error());
    }
    const TVResult<TVChunk> got = co_await m_stream->message(kMessageTime);
    close();
    if (!got)
        co_return std::unexpected(got.error());
    if (!got->bytes)
        co_return std::unexpected(TVError::notAnswering());
    const pb::Message m = pb::decode(*got->bytes);
    if (pb::number(m, 2) != std::optional<std::uint64_t>(200) || !m.contains(41))
        co_return std::unexpected(TVError::badCode());
    if (server.isNull())
        co_return std::optional<QString>();
    co_return std::optional<QString>(certificatePin(server));
}

} // namespace mivel::tv
