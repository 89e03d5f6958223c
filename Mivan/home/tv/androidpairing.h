#pragma once

// Pairing with an Android TV (pairing service, port 6467): the TV shows a six-digit hex code,
// the user types it here, and this computer proves it knows the code with a hash of both
// sides' public keys and the code. The result is the pin of the TV's certificate.

#include "home/tv/tvidentity.h"
#include "home/tv/tvstream.h"

#include <QMutex>

#include <memory>

namespace mivel::tv {

class AndroidTVPairing
{
public:
    // Opens the stream and runs the opening until the TV shows its code.
    struct Opened {
        std::unique_ptr<AndroidTVPairing> pairing;
    };
    [[nodiscard]] static QCoro::Task<TVResult<Opened>> open(TVConnection tv, TVIdentity identity, TVContext context);
    // Sends the secret for the typed code; the TV certificate's pin, or none in a test run
    // without TLS. Closes the stream whatever the outcome; call once.
    [[nodiscard]] QCoro::Task<TVResult<std::optional<QString>>> finish(QString code);

    struct KeyParts {
        QByteArray modulus;
        QByteArray exponent;
    };
    // A DER RSAPublicKey's modulus and exponent, leading zero bytes removed.
    [[nodiscard]] static std::optional<KeyParts> rsaPublicKeyParts(const QByteArray &der);
    // Two hex digits a byte; none for an odd count or a pair that isn't hex.
    [[nodiscard]] static std::optional<QByteArray> hexBytes(const QString &text);
    // Version 2, status 200, then the payload field.
    [[nodiscard]] static QByteArray pairingMessage(const QByteArray &payload);
    // The secret for a typed code, or badCode when the code is malformed or its first byte
    // doesn't match the hash.
    [[nodiscard]] static TVResult<QByteArray> secret(const KeyParts &client, const KeyParts &server, const QString &code);

private:
    struct Seen {
        QMutex lock;
        QSslCertificate certificate;
    };
    AndroidTVPairing() = default;

    std::unique_ptr<TVStream> m_stream;
    std::shared_ptr<Seen> m_seen = std::make_shared<Seen>();
    QSslCertificate m_client;
    bool m_testMode = false;
};

} // namespace mivel::tv
