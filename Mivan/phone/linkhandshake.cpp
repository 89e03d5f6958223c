#include "phone/linkhandshake.h"

#include "phone/linklabels.h"

namespace mivel::phone::handshake {

std::optional<QByteArray> makeNonce()
{
    return crypto::randomBytes(kNonceLength);
}

LinkResult<QByteArray> sharedSecret(const crypto::X25519Key &own, QByteArrayView share)
{
    // agree() refuses a share of another length and the all-zero secret of a low-order point.
    std::optional<QByteArray> secret = own.agree(share);
    if (!secret)
        return std::unexpected(LinkError::refused);
    return std::move(*secret);
}

std::optional<ChannelKeys> deriveKeys(QByteArrayView key, QByteArrayView secret, QByteArrayView helloNonce,
                                      QByteArrayView challengeNonce)
{
    QByteArray ikm;
    ikm.reserve(key.size() + secret.size());
    ikm.append(key).append(secret);
    QByteArray salt;
    salt.reserve(helloNonce.size() + challengeNonce.size());
    salt.append(helloNonce).append(challengeNonce);
    auto in = crypto::hkdfSha256(ikm, salt, QByteArrayView(labels::kPhoneToComputer.data(), qsizetype(labels::kPhoneToComputer.size())), kKeyLength);
    auto out = crypto::hkdfSha256(ikm, salt, QByteArrayView(labels::kComputerToPhone.data(), qsizetype(labels::kComputerToPhone.size())), kKeyLength);
    crypto::wipe(ikm);
    if (!in || !out) {
        if (in)
            crypto::wipe(*in);
        if (out)
            crypto::wipe(*out);
        return std::nullopt;
    }
    return ChannelKeys{std::move(*in), std::move(*out)};
}

QCoro::Task<LinkResult<Accepted>> serve(std::shared_ptr<LinkConnection> connection, QString mac, QUuid macID, KeyFor keyFor,
                                        WelcomeFor welcomeFor)
{
    // 1. The Hello: no stranger's frame takes more than the handshake limit of memory.
    LinkResult<Chunk> first = co_await readFrame(*connection, kLargestHandshakeBody);
    if (!first)
        co_return std::unexpected(first.error());
    LinkResult<Hello> read = readHello(first->data);
    if (!read)
        co_return std::unexpected(read.error());
    const Hello hello = std::move(*read);

    // 2. The key the phone must hold.
    std::optional<QByteArray> key = co_await keyFor(hello);
    if (!key || key->size() != kKeyLength) {
        if (key)
            crypto::wipe(*key);
        co_return std::unexpected(LinkError::refused);
    }

    // 3, 4. Our nonce, a fresh X25519 key for this handshake alone, and the secret; the private
    // key goes as soon as the secret is made.
    const std::optional<QByteArray> nonce = makeNonce();
    QByteArray ourShare;
    LinkResult<QByteArray> secret = std::unexpected(LinkError::refused);
    if (nonce) {
        if (std::optional<crypto::X25519Key> own = crypto::X25519Key::generate()) {
            ourShare = own->publicKey();
            secret = sharedSecret(*own, hello.share->data);
        }
    }
    if (!nonce || !secret || ourShare.size() != crypto::kX25519KeyLength) {
        crypto::wipe(*key);
        if (secret)
            crypto::wipe(*secret);
        co_return std::unexpected(LinkError::refused);
    }

    // 6. Both channel keys, before anything is sent: K, S and the key material are wiped here.
    std::optional<ChannelKeys> keys = deriveKeys(*key, *secret, hello.nonce.data, *nonce);
    crypto::wipe(*key);
    crypto::wipe(*secret);
    if (!keys)
        co_return std::unexpected(LinkError::refused);

    // 5. The Challenge.
    Challenge challenge{mac, Identifier(macID), Bytes(*nonce), Bytes(ourShare)};
    auto challengeText = encodeLink(challenge);
    if (!challengeText)
        co_return std::unexpected(LocalFailure{challengeText.error()});
    LinkResult<QByteArray> challengeFrame = framed(*challengeText);
    if (!challengeFrame)
        co_return std::unexpected(challengeFrame.error());
    LinkResult<void> sentChallenge = co_await sendBytes(*connection, *challengeFrame);
    if (!sentChallenge)
        co_return std::unexpected(sentChallenge.error());

    auto channel = std::make_shared<LinkChannel>(connection, std::move(keys->computerToPhone), std::move(keys->phoneToComputer));

    // 7. The Proof, the phone's envelope 1, also under the handshake's size limit.
    LinkResult<Proof> proof = co_await channel->receive<Proof>(kLargestHandshakeBody);
    if (!proof) {
        if (proof.error().is(LinkError::unreadable))
            co_return std::unexpected(LinkError::refused);
        if (proof.error().is(LinkError::badFrame))
            co_return std::unexpected(hello.pairing ? LinkError::wrongCode : LinkError::wrongKey);
        co_return std::unexpected(proof.error());
    }
    // 8. The phone proves the key for the device it named.
    if (proof->device != hello.device)
        co_return std::unexpected(LinkError::refused);

    // 9. The Welcome, our envelope 1.
    Welcome welcome = co_await welcomeFor(hello);
    LinkResult<void> sentWelcome = co_await channel->send(welcome);
    if (welcome.deviceKey)
        crypto::wipe(welcome.deviceKey->data);
    if (!sentWelcome)
        co_return std::unexpected(sentWelcome.error());
    co_return Accepted{channel, hello};
}

QCoro::Task<LinkResult<Accepted>> serveGuarded(std::shared_ptr<LinkConnection> connection, QString mac, QUuid macID,
                                               KeyFor keyFor, WelcomeFor welcomeFor, std::unique_ptr<WatchdogTimer> timer,
                                               std::chrono::milliseconds limit)
{
    auto flag = std::make_shared<LinkFlag>();
    Watchdog watchdog(std::move(timer), limit, flag, connection);
    LinkResult<Accepted> result = co_await serve(connection, std::move(mac), macID, std::move(keyFor), std::move(welcomeFor));
    watchdog.disarm();
    if (!result && flag->isRaised())
        co_return std::unexpected(LinkError::timeout);
    co_return result;
}

} // namespace mivel::phone::handshake
