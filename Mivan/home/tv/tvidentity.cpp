#include "home/tv/tvidentity.h"

#include "platform/secretstore.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace mivel::tv {

namespace {

template<class T, void (*F)(T *)>
struct Free {
    void operator()(T *p) const { F(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Free<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Free<X509, X509_free>>;
using P12 = std::unique_ptr<PKCS12, Free<PKCS12, PKCS12_free>>;
using Bio = std::unique_ptr<BIO, Free<BIO, BIO_free_all>>;
void freeCerts(STACK_OF(X509) *s) { sk_X509_pop_free(s, X509_free); }

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? QByteArray(data, n) : QByteArray();
}

std::optional<TVIdentity> makeIdentityNow()
{
    PKey key(EVP_RSA_gen(2048));
    if (!key)
        return std::nullopt;
    Cert cert(X509_new());
    if (!cert)
        return std::nullopt;
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        return std::nullopt;
    serial[0] &= 0x7f;
    BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
    ASN1_INTEGER *sn = bn ? BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())) : nullptr;
    BN_free(bn);
    if (!sn)
        return std::nullopt;
    X509_set_version(cert.get(), 2);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7300L * 24 * 3600);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("atvremote"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Mivel"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    if (X509_set_pubkey(cert.get(), key.get()) != 1 || X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        return std::nullopt;
    unsigned char random[24];
    if (RAND_bytes(random, sizeof random) != 1)
        return std::nullopt;
    const QString passphrase = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(random), sizeof random).toBase64());
    const QByteArray pass = passphrase.toLatin1();
    // OpenSSL 3's defaults: AES-256-CBC with PBKDF2 for the key, SHA-256 for the MAC.
    P12 p12(PKCS12_create(pass.constData(), "atvremote", key.get(), cert.get(), nullptr, 0, 0, 0, 0, 0));
    if (!p12)
        return std::nullopt;
    Bio out(BIO_new(BIO_s_mem()));
    if (!out || i2d_PKCS12_bio(out.get(), p12.get()) != 1)
        return std::nullopt;
    return TVIdentity{bioBytes(out.get()), passphrase};
}

} // namespace

QCoro::Task<TVResult<TVIdentity>> makeTVIdentity()
{
    const std::optional<TVIdentity> made = co_await QtConcurrent::run(makeIdentityNow);
    if (!made)
        co_return std::unexpected(TVError::cant(QStringLiteral("Couldn't make Mivel's certificate for the TV.")));
    co_return *made;
}

std::optional<ClientIdentity> importTVIdentity(const QByteArray &pkcs12, const QString &passphrase)
{
    if (pkcs12.isEmpty())
        return std::nullopt;
    const auto *p = reinterpret_cast<const unsigned char *>(pkcs12.constData());
    P12 p12(d2i_PKCS12(nullptr, &p, long(pkcs12.size())));
    if (!p12)
        return std::nullopt;
    EVP_PKEY *rawKey = nullptr;
    X509 *rawCert = nullptr;
    STACK_OF(X509) *ca = nullptr;
    const QByteArray pass = passphrase.toUtf8();
    const int ok = PKCS12_parse(p12.get(), pass.constData(), &rawKey, &rawCert, &ca);
    PKey key(rawKey);
    Cert cert(rawCert);
    if (ca)
        freeCerts(ca);
    if (ok != 1 || !key || !cert)
        return std::nullopt;
    Bio keyOut(BIO_new(BIO_s_mem()));
    Bio certOut(BIO_new(BIO_s_mem()));
    if (!keyOut || !certOut || PEM_write_bio_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1
        || PEM_write_bio_X509(certOut.get(), cert.get()) != 1)
        return std::nullopt;
    QByteArray keyPem = bioBytes(keyOut.get());
    ClientIdentity identity{QSslKey(keyPem, QSsl::Rsa, QSsl::Pem), QSslCertificate(bioBytes(certOut.get()), QSsl::Pem)};
    keyPem.fill('\0');
    if (identity.key.isNull() || identity.certificate.isNull())
        return std::nullopt;
    return identity;
}

namespace {

// One TV secret kept in the keyring under `service` and the TV's id; `cant` says why it wasn't.
QCoro::Task<TVResult<void>> keepSecret(SecretStore *secrets, QString service, QString tvID, QString value, QString cant)
{
    if (!secrets)
        co_return std::unexpected(TVError::cant(cant));
    QCoro::Task<std::expected<void, SecretFailure>> writing = secrets->write(service, tvID, value);
    const auto written = co_await std::move(writing);
    if (!written)
        co_return std::unexpected(TVError::cant(cant));
    co_return {};
}

QCoro::Task<std::optional<QString>> secretOf(SecretStore *secrets, QString service, QString tvID)
{
    if (!secrets)
        co_return std::nullopt;
    QCoro::Task<std::expected<QString, SecretFailure>> reading = secrets->read(service, tvID);
    const auto read = co_await std::move(reading);
    if (!read)
        co_return std::nullopt;
    co_return *read;
}

} // namespace

QCoro::Task<TVResult<void>> keepIdentityPassphrase(SecretStore *secrets, QString tvID, QString passphrase)
{
    return keepSecret(secrets, QString::fromLatin1(kIdentityService), std::move(tvID), std::move(passphrase),
                      QStringLiteral("Mivel can't keep the TV's certificate without the keyring."));
}

QCoro::Task<std::optional<QString>> identityPassphrase(SecretStore *secrets, QString tvID)
{
    return secretOf(secrets, QString::fromLatin1(kIdentityService), std::move(tvID));
}

QCoro::Task<TVResult<void>> keepTVKey(SecretStore *secrets, QString tvID, QString key)
{
    return keepSecret(secrets, QString::fromLatin1(kKeyService), std::move(tvID), std::move(key),
                      QStringLiteral("Mivel can't keep the TV's key without the keyring."));
}

QCoro::Task<std::optional<QString>> tvKey(SecretStore *secrets, QString tvID)
{
    return secretOf(secrets, QString::fromLatin1(kKeyService), std::move(tvID));
}

QCoro::Task<std::expected<void, QString>> forgetTVSecrets(SecretStore *secrets, QString tvID)
{
    if (!secrets)
        co_return {};
    bool failed = false;
    for (const char *service : {kKeyService, kIdentityService}) {
        const auto removed = co_await secrets->remove(QString::fromLatin1(service), tvID);
        failed = failed || (!removed && removed.error().kind != SecretFailure::Kind::NotFound);
    }
    if (failed)
        co_return std::unexpected(QStringLiteral("The TV is forgotten, but the keyring didn't let Mivel remove its key."));
    co_return {};
}

QCoro::Task<std::optional<ClientIdentity>> connectionIdentity(TVConnection tv, SecretStore *secrets)
{
    if (!tv.identity)
        co_return std::nullopt;
    const std::optional<QString> passphrase = co_await identityPassphrase(secrets, tv.id);
    if (!passphrase)
        co_return std::nullopt;
    co_return importTVIdentity(*tv.identity, *passphrase);
}

std::optional<QByteArray> rsaPublicKeyDer(const QSslCertificate &certificate)
{
    const QByteArray der = certificate.toDer();
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    Cert cert(d2i_X509(nullptr, &p, long(der.size())));
    if (!cert)
        return std::nullopt;
    EVP_PKEY *key = X509_get0_pubkey(cert.get());
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        return std::nullopt;
    unsigned char *out = nullptr;
    const int n = i2d_PublicKey(key, &out);
    if (n <= 0)
        return std::nullopt;
    QByteArray bytes(reinterpret_cast<const char *>(out), n);
    OPENSSL_free(out);
    return bytes;
}

} // namespace mivel::tv
