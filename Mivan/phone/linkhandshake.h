#pragma once

// The computer's side of the link handshake. The phone sends a plain Hello with its X25519
// share; the computer answers a plain Challenge with its own fresh share; both derive one key
// per direction with HKDF-SHA256 from the key the phone must hold and the X25519 secret, salted
// with both nonces; the phone proves the key with a sealed Proof (its envelope 1) and the
// computer ends with a sealed Welcome (its envelope 1).

#include "app/crypto.h"
#include "phone/handshakerecords.h"
#include "phone/linkchannel.h"
#include "phone/linkguards.h"
#include "phone/linkjson.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace mivel::phone::handshake {

// 32 fresh random bytes; none when the random source fails.
[[nodiscard]] std::optional<QByteArray> makeNonce();

// The X25519 secret of our key and the peer's raw share; refused when the share isn't a raw
// 32-byte key or the secret is all zeros.
[[nodiscard]] LinkResult<QByteArray> sharedSecret(const crypto::X25519Key &own, QByteArrayView share);

struct ChannelKeys {
    QByteArray phoneToComputer;
    QByteArray computerToPhone;
};
// HKDF-SHA256 of key ‖ secret, salt = the Hello's nonce ‖ the Challenge's nonce, one info
// text per direction.
[[nodiscard]] std::optional<ChannelKeys> deriveKeys(QByteArrayView key, QByteArrayView secret, QByteArrayView helloNonce,
                                                    QByteArrayView challengeNonce);

// The key the phone must hold for this Hello (the pairing key while pairing, the stored device
// key otherwise), or none to turn it away.
using KeyFor = std::function<QCoro::Task<std::optional<QByteArray>>(Hello)>;
// The Welcome to send, asked only once the phone has proved the key.
using WelcomeFor = std::function<QCoro::Task<Welcome>(Hello)>;

struct Accepted {
    std::shared_ptr<LinkChannel> channel;
    Hello hello;
};

// Runs the computer's side on a started connection. Without a time limit of its own: see
// serveGuarded.
QCoro::Task<LinkResult<Accepted>> serve(std::shared_ptr<LinkConnection> connection, QString mac, QUuid macID, KeyFor keyFor,
                                        WelcomeFor welcomeFor);

// serve under a watchdog: after `limit` the connection is cancelled and the failure reported as
// timeout; a handshake failing on its own earlier keeps its own error.
QCoro::Task<LinkResult<Accepted>> serveGuarded(std::shared_ptr<LinkConnection> connection, QString mac, QUuid macID,
                                               KeyFor keyFor, WelcomeFor welcomeFor,
                                               std::unique_ptr<WatchdogTimer> timer = std::make_unique<SteadyTimer>(),
                                               std::chrono::milliseconds limit = kHandshakeLimit);

} // namespace mivel::phone::handshake
