#pragma once

// Attachments in mail: which of a message's attached files count, and taking them out of a
// local message with GMime's MIME parser (boundaries, transfer encodings and RFC 2231 / RFC 2047
// file names as the message declares them, nested forwarded mails included).

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <expected>
#include <optional>

namespace mivel::mailsources {

struct Attachment {
    QString name;
    QByteArray data;
    bool operator==(const Attachment &) const = default;
};

// The kinds the mail readers ask for: "pdf", "csv", "jpg", "jpeg", "png", "heic", "pkpass".
[[nodiscard]] const QSet<QString> &readerKinds();
// The most attachments taken from one message.
constexpr int kMaxAttachments = 6;
// Image parts below this size without a disposition are logos and signatures, not attachments.
constexpr qsizetype kImageMinimum = 30000;

// The file name's extension (after its last dot), lower-cased; empty when there is none.
[[nodiscard]] QString extension(const QString &name);
// The kind of a part from its MIME type (lower-cased "type/subtype"); empty for none.
[[nodiscard]] QString kindOfType(const QString &mimeType);
// A name safe to show and to use as the last piece of a file name: no folder separators, no
// control characters, no leading dots, at most 200 characters.
[[nodiscard]] QString safeName(const QString &name);

// An attachment given by a mail service as name, MIME type and data: kept (its name completed
// with the kind's extension when needed) when its extension or its kind is wanted.
[[nodiscard]] std::optional<Attachment> wantedAttachment(const QString &name, const QString &mimeType,
                                                         const QByteArray &data, const QSet<QString> &wanted);

// The attachments of wanted kinds in one message's source, in the order they occur, at most
// `maximum`: images only as real attachments (no inline disposition, no Content-ID, at least
// kImageMinimum bytes), PDFs only when their data starts with "%PDF".
[[nodiscard]] QList<Attachment> attachmentsInSource(const QByteArray &source, const QSet<QString> &wanted,
                                                    int maximum);
[[nodiscard]] std::expected<QList<Attachment>, QString> attachmentsInFile(const QString &path,
                                                                          const QSet<QString> &wanted, int maximum);
// The names of the message's attached files (parts with a file name), in order.
[[nodiscard]] std::expected<QStringList, QString> attachmentNames(const QString &path);

} // namespace mivel::mailsources
