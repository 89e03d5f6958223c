#pragma once

// The backup file: "MIVELBK1", a clear JSON header, then length-prefixed AES-256-GCM records
// sealed with a per-file key (HKDF-SHA256 over the password key and the file's own salt).
//
//   magic (8) | header length (u32 BE, ≤ 65,535) | header JSON | records… | end record
//   record = u32 BE length N (30 … 4,259,839) | nonce (12) | ciphertext | tag (16)
//   plaintext = type (1 entry, 2 data, 3 settings, 4 end) | flags (bit 0: LZFSE) | payload
//
// Each record's associated data is the magic followed by its index (u64 BE), so a record moved,
// dropped or taken from another backup doesn't open. Dates in the JSON records are seconds
// since 2001-01-01 UTC; bytes are Base64.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <expected>
#include <optional>

namespace mivel {

// The one error of backups and restores, with the message the user reads.
struct BackupError {
    enum class Case {
        Damaged,                // detail: what is wrong
        DestinationUnavailable, // detail: the folder
        UnsafePath,             // detail: the path
        NotABackup,
        NewerVersion,
        WrongPassword,
        NoKey,
        System, // detail: the system's own message, shown as it stands
    };
    Case kind = Case::Damaged;
    QString detail;

    static BackupError damaged(const QString &detail) { return {Case::Damaged, detail}; }
    static BackupError destinationUnavailable(const QString &path) { return {Case::DestinationUnavailable, path}; }
    static BackupError unsafePath(const QString &path) { return {Case::UnsafePath, path}; }
    static BackupError notABackup() { return {Case::NotABackup, {}}; }
    static BackupError newerVersion() { return {Case::NewerVersion, {}}; }
    static BackupError wrongPassword() { return {Case::WrongPassword, {}}; }
    static BackupError noKey() { return {Case::NoKey, {}}; }
    static BackupError system(const QString &message) { return {Case::System, message}; }

    [[nodiscard]] QString message() const;
    friend bool operator==(const BackupError &, const BackupError &) = default;
};

template<class T>
using BackupResult = std::expected<T, BackupError>;

// The password key: PBKDF2-HMAC-SHA256 of the password with `salt` and `iterations`.
struct BackupKey {
    QByteArray salt;
    qint64 iterations = 0;
    QByteArray key; // 32 bytes

    static constexpr qint64 kIterations = 600000;
    static constexpr int kSaltLength = 16;
    static constexpr int kKeyLength = 32;

    // The 32-byte key of `password` (its UTF-8 bytes exactly as typed). Takes a noticeable time
    // at 600,000 iterations: never on the GUI thread. An iteration count outside 1 … 2^32-1
    // gives none.
    [[nodiscard]] static std::optional<QByteArray> derive(const QString &password, const QByteArray &salt,
                                                          qint64 iterations);
    // A new key: 16 random salt bytes, 600,000 iterations. None when the random generator fails.
    [[nodiscard]] static std::optional<BackupKey> make(const QString &password);

    // {"salt": base64, "iterations": n, "key": base64}; all three keys required.
    [[nodiscard]] QByteArray toJson() const;
    [[nodiscard]] static std::optional<BackupKey> fromJson(const QByteArray &json);

    friend bool operator==(const BackupKey &, const BackupKey &) = default;
};

namespace backupformat {

inline constexpr char kMagic[] = "MIVELBK1"; // 8 bytes, no terminator in the file
inline constexpr int kMagicLength = 8;
inline constexpr char kCheckText[] = "Mivel backup check"; // 18 bytes
inline constexpr char kKeyInfo[] = "Mivel file key.";      // 15 bytes
inline constexpr qint64 kVersion = 1;
inline constexpr char kKdf[] = "pbkdf2-sha256";
inline constexpr int kFileSaltLength = 32;
inline constexpr int kNonceLength = 12;
inline constexpr int kTagLength = 16;
inline constexpr int kSealOverhead = kNonceLength + kTagLength;
inline constexpr qint64 kChunk = 4194304;
inline constexpr quint32 kHeaderLimit = 65535;
inline constexpr quint32 kRecordMin = 30;
inline constexpr quint32 kRecordMax = 4259839;
// The largest plaintext (type, flags, payload) a reader accepts.
inline constexpr qint64 kPlaintextMax = kRecordMax - kSealOverhead;
// The largest a compressed payload may unpack to: what a writer ever puts in one record.
inline constexpr qint64 kUnpackedMax = kChunk;
// Iteration counts a reader will run: beyond this a forged header would hold the restore for
// minutes. Keys this app makes use 600,000.
inline constexpr qint64 kIterationsMax = 10000000;

enum class RecordType : quint8 { FileEntry = 1, FileData = 2, Settings = 3, End = 4 };

struct Header {
    qint64 version = kVersion;
    QString kdf = QString::fromLatin1(kKdf);
    qint64 iterations = 0;
    QByteArray salt;
    QByteArray fileSalt;
    QByteArray check;
    QDateTime created;

    [[nodiscard]] QByteArray toJson() const;
    // None when the JSON doesn't read, a key is missing or has the wrong type.
    [[nodiscard]] static std::optional<Header> fromJson(const QByteArray &json);
};

struct FileEntry {
    QString path;
    qint64 size = 0;
    QDateTime modified;

    [[nodiscard]] QByteArray toJson() const;
    [[nodiscard]] static std::optional<FileEntry> fromJson(const QByteArray &json);
};

struct End {
    qint64 files = 0;
    qint64 bytes = 0;

    [[nodiscard]] QByteArray toJson() const;
    [[nodiscard]] static std::optional<End> fromJson(const QByteArray &json);
};

// HKDF-SHA256(key, salt = fileSalt, info = kKeyInfo), 32 bytes.
[[nodiscard]] QByteArray fileKey(const QByteArray &key, const QByteArray &fileSalt);
// The magic followed by `index` as u64 big-endian.
[[nodiscard]] QByteArray associatedData(quint64 index);
// Not empty, no leading "/", no backslash, no empty, "." or ".." piece.
[[nodiscard]] bool isSafePath(const QString &path);

// AES-256-GCM with a fresh random nonce: nonce | ciphertext | tag. None when sealing fails.
[[nodiscard]] std::optional<QByteArray> seal(const QByteArray &key, QByteArrayView plaintext, QByteArrayView aad);
// The plaintext of a combined box; none when it is too short or the tag doesn't verify.
[[nodiscard]] std::optional<QByteArray> open(const QByteArray &key, QByteArrayView box, QByteArrayView aad);
// Whether the file key opens `check` to kCheckText.
[[nodiscard]] bool checkOpens(const QByteArray &fileKey, const QByteArray &check);
// Cryptographically secure random bytes; none when the generator fails.
[[nodiscard]] std::optional<QByteArray> randomBytes(int count);

// Dates of the JSON records: seconds since 2001-01-01 UTC.
[[nodiscard]] double secondsSince2001(const QDateTime &date);
[[nodiscard]] QDateTime dateFrom2001(double seconds);

} // namespace backupformat
} // namespace mivel
