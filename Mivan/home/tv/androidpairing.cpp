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

} // namespace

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
