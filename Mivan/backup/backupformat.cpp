#include "backup/backupformat.h"

#include "app/crypto.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <cmath>
#include <limits>
#include <memory>

namespace mivel {

QString BackupError::message() const
{
    switch (kind) {
    case Case::Damaged:
        return QStringLiteral("This backup is damaged and can't be restored (") + detail + QStringLiteral(").");
    case Case::DestinationUnavailable:
        return QStringLiteral("The backup folder isn't available (") + detail + QStringLiteral("). Is the disk connected?");
    case Case::UnsafePath:
        return QStringLiteral("This backup has a file Mivel won't write (") + detail + QStringLiteral(").");
    case Case::NotABackup:
        return QStringLiteral("This isn't an Mivel backup.");
    case Case::NewerVersion:
        return QStringLiteral("This backup was made by a newer Mivel. Update Mivel, then restore it.");
    case Case::WrongPassword:
        return QStringLiteral("That password doesn't open this backup.");
    case Case::NoKey:
        return QStringLiteral("Set a backup password first.");
    case Case::System:
        return detail;
    }
    return detail;
}

namespace backupformat {

namespace {

constexpr qint64 kSecondsFrom1970To2001 = 978307200;

std::optional<QJsonObject> objectOf(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// A JSON number holding a whole 64-bit value.
std::optional<qint64> integerOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<double> numberOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return v.toDouble();
}

std::optional<QString> textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// Standard Base64, padded; anything else (other alphabets, stray characters) doesn't read.
std::optional<QByteArray> bytesOf(const QJsonObject &o, const char *key)
{
    const std::optional<QString> text = textOf(o, key);
    if (!text)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QJsonValue bytesValue(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

} // namespace

double secondsSince2001(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(kSecondsFrom1970To2001);
}

QDateTime dateFrom2001(double seconds)
{
    const double ms = (seconds + double(kSecondsFrom1970To2001)) * 1000.0;
    if (!std::isfinite(ms) || std::fabs(ms) > 8.64e18)
        return {};
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(ms)), Qt::UTC);
}

QByteArray Header::toJson() const
{
    return compact({{QStringLiteral("version"), double(version)},
                    {QStringLiteral("kdf"), kdf},
                    {QStringLiteral("iterations"), double(iterations)},
                    {QStringLiteral("salt"), bytesValue(salt)},
                    {QStringLiteral("fileSalt"), bytesValue(fileSalt)},
                    {QStringLiteral("check"), bytesValue(check)},
                    {QStringLiteral("created"), secondsSince2001(created)}});
}

std::optional<Header> Header::fromJson(const QByteArray &json)
{
    const auto o = objectOf(json);
    if (!o)
        return std::nullopt;
    const auto version = integerOf(*o, "version");
    const auto kdf = textOf(*o, "kdf");
    const auto iterations = integerOf(*o, "iterations");
    const auto salt = bytesOf(*o, "salt");
    const auto fileSalt = bytesOf(*o, "fileSalt");
    const auto check = bytesOf(*o, "check");
    const auto created = numberOf(*o, "created");
    if (!version || !kdf || !iterations || !salt || !fileSalt || !check || !created)
        return std::nullopt;
    const QDateTime date = dateFrom2001(*created);
    if (!date.isValid())
        return std::nullopt;
    return Header{*version, *kdf, *iterations, *salt, *fileSalt, *check, date};
}

QByteArray FileEntry::toJson() const
{
    return compact({{QStringLiteral("path"), path},
                    {QStringLiteral("size"), double(size)},
                    {QStringLiteral("modified"), secondsSince2001(modified)}});
}

std::optional<FileEntry> FileEntry::fromJson(const QByteArray &json)
{
    const auto o = objectOf(json);
    if (!o)
        return std::nullopt;
    const auto path = textOf(*o, "path");
    const auto size = integerOf(*o, "size");
    const auto modified = numberOf(*o, "modified");
    if (!path || !size || !modified || *size < 0)
        return std::nullopt;
    const QDateTime date = dateFrom2001(*modified);
    if (!date.isValid())
        return std::nullopt;
    return FileEntry{*path, *size, date};
}

QByteArray End::toJson() const
{
    return compact({{QStringLiteral("files"), double(files)}, {QStringLiteral("bytes"), double(bytes)}});
}

std::optional<End> End::fromJson(const QByteArray &json)
{
    const auto o = objectOf(json);
    if (!o)
        return std::nullopt;
    const auto files = integerOf(*o, "files");
    const auto bytes = integerOf(*o, "bytes");
    if (!files || !bytes)
        return std::nullopt;
    return End{*files, *bytes};
}

QByteArray fileKey(const QByteArray &key, const QByteArray &fileSalt)
{
    return crypto::hkdfSha256(key, fileSalt, QByteArrayView(kKeyInfo, 15), 32).value_or(QByteArray{});
}

QByteArray associatedData(quint64 index)
{
    QByteArray aad(kMagic, kMagicLength);
    for (int shift = 56; shift >= 0; shift -= 8)
        aad.append(char((index >> shift) & 0xff));
    return aad;
}

bool isSafePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return false;
    for (const QString &piece : path.split(QLatin1Char('/'), Qt::KeepEmptyParts)) {
        if (piece.isEmpty() || piece == QLatin1String(".") || piece == QLatin1String(".."))
            return false;
    }
    // A NUL would end the name early in the file system.
    return !path.contains(QChar(0));
}

std::optional<QByteArray> randomBytes(int count)
{
    return crypto::randomBytes(count);
}

std::optional<QByteArray> seal(const QByteArray &key, QByteArrayView plaintext, QByteArrayView aad)
{
    if (key.size() != 32)
        return std::nullopt;
    const auto nonce = randomBytes(kNonceLength);
    if (!nonce)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    QByteArray box(kNonceLength + plaintext.size() + kTagLength, Qt::Uninitialized);
    memcpy(box.data(), nonce->constData(), kNonceLength);
    auto *out = reinterpret_cast<unsigned char *>(box.data()) + kNonceLength;
    int len = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce->constData()))
            != 1)
        return std::nullopt;
    if (!aad.isEmpty()
        && EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(aad.data()), int(aad.size()))
            != 1)
        return std::nullopt;
    int written = 0;
    if (!plaintext.isEmpty()) {
        if (EVP_EncryptUpdate(ctx.get(), out, &len, reinterpret_cast<const unsigned char *>(plaintext.data()),
                              int(plaintext.size()))
            != 1)
            return std::nullopt;
        written = len;
    }
    if (EVP_EncryptFinal_ex(ctx.get(), out + written, &len) != 1)
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, out + plaintext.size()) != 1)
        return std::nullopt;
    return box;
}

std::optional<QByteArray> open(const QByteArray &key, QByteArrayView box, QByteArrayView aad)
{
    if (key.size() != 32 || box.size() < kSealOverhead)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    const auto *in = reinterpret_cast<const unsigned char *>(box.data());
    const qsizetype textLength = box.size() - kSealOverhead;
    QByteArray plain(textLength, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    int len = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()), in)
            != 1)
        return std::nullopt;
    if (!aad.isEmpty()
        && EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(aad.data()), int(aad.size()))
            != 1)
        return std::nullopt;
    int written = 0;
    if (textLength > 0) {
        if (EVP_DecryptUpdate(ctx.get(), out, &len, in + kNonceLength, int(textLength)) != 1)
            return std::nullopt;
        written = len;
    }
    QByteArray tag(reinterpret_cast<const char *>(in + kNonceLength + textLength), kTagLength);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag.data()) != 1)
        return std::nullopt;
    if (EVP_DecryptFinal_ex(ctx.get(), out + written, &len) != 1)
        return std::nullopt;
    return plain;
}

bool checkOpens(const QByteArray &fileKey, const QByteArray &check)
{
    const auto plain = open(fileKey, check, QByteArrayView(kMagic, kMagicLength));
    return plain && *plain == QByteArray(kCheckText, 18);
}

} // namespace backupformat

std::optional<QByteArray> BackupKey::derive(const QString &password, const QByteArray &salt, qint64 iterations)
{
    if (iterations < 1 || iterations > qint64(std::numeric_limits<quint32>::max()) || iterations > INT_MAX)
        return std::nullopt;
    const QByteArray bytes = password.toUtf8();
    QByteArray out(kKeyLength, '\0');
    if (PKCS5_PBKDF2_HMAC(bytes.constData(), int(bytes.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), int(iterations), EVP_sha256(), kKeyLength,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return std::nullopt;
    return out;
}

std::optional<BackupKey> BackupKey::make(const QString &password)
{
    const auto salt = backupformat::randomBytes(kSaltLength);
    if (!salt)
        return std::nullopt;
    const auto key = derive(password, *salt, kIterations);
    if (!key)
        return std::nullopt;
    return BackupKey{*salt, kIterations, *key};
}

QByteArray BackupKey::toJson() const
{
    return backupformat::compact({{QStringLiteral("salt"), backupformat::bytesValue(salt)},
                                  {QStringLiteral("iterations"), double(iterations)},
                                  {QStringLiteral("key"), backupformat::bytesValue(key)}});
}

std::optional<BackupKey> BackupKey::fromJson(const QByteArray &json)
{
    const auto o = backupformat::objectOf(json);
    if (!o)
        return std::nullopt;
    const auto salt = backupformat::bytesOf(*o, "salt");
    const auto iterations = backupformat::integerOf(*o, "iterations");
    const auto key = backupformat::bytesOf(*o, "key");
    if (!salt || !iterations || !key || key->size() != kKeyLength)
        return std::nullopt;
    return BackupKey{*salt, *iterations, *key};
}

} // namespace mivel
