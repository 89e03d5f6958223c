#pragma once

// What the parts of a Gmail message are: attachments, files and their names, and the thread
// summary of a message.

#include "mail/gmail/gmailmessage.h"

#include <QSet>

namespace mivel::gmail {

// A file name or a Content-Disposition starting with "attachment".
[[nodiscard]] bool isAttachment(const Part &part);
// A leaf part with a body that holds a file (see the rules in the source).
[[nodiscard]] bool isFile(const Part &part);
// The file parts of the tree (pre-order) whose size fits `limit` and whose extension is among
// `extensions` or whose type is among `mimeTypes` (both lower-case).
[[nodiscard]] QList<Part> fileParts(const QSet<QString> &extensions, const QSet<QString> &mimeTypes, qint64 limit,
                                    const Part &part);

// The wanted kinds lower-cased and trimmed of dots and blanks.
[[nodiscard]] QSet<QString> normalisedKinds(const QStringList &kinds);
// The MIME types of the kinds (lower-case).
[[nodiscard]] QSet<QString> mimeTypes(const QSet<QString> &kinds);

// A file name safe to create in a folder: the decoded name without folders, "/", "\", control
// characters, leading dots and blanks, at most 200 characters (keeping the extension); or
// "attachment.<extension of the type>" ("bin" when there is none).
[[nodiscard]] QString fileName(const Part &part);
[[nodiscard]] QString safeFileName(const QString &name, const QString &mimeType);

// The type of the bytes as their content shows it, when that is known and differs from what the
// mail claims; otherwise the claimed type (or "application/octet-stream").
[[nodiscard]] QString sniffedType(const QByteArray &bytes, const QString &claimed);

struct File {
    QString name;
    QString mimeType;      // as the content shows it (see sniffedType)
    QString claimedType;   // as the mail said
    QByteArray data;
};

struct ThreadMessage {
    QString id;
    QString from;
    QString subject;
    QString messageID;
    bool sent = false;
    QDateTime date;
    bool mailingList = false;
    bool operator==(const ThreadMessage &) const = default;
};

// The charset parameter of the part's first Content-Type header.
[[nodiscard]] std::optional<QString> charsetOf(const Part &part);
// The readable text of a part tree: plain text tidied, HTML as text, of an alternative the plain
// text unless the HTML says much more.
[[nodiscard]] QString partText(const Part &part);
[[nodiscard]] QString pickBodyText(const QString &plain, const QString &html);

[[nodiscard]] ThreadMessage threadMessage(const QString &account, const Message &message);
[[nodiscard]] QString inboxQuery(int days);

} // namespace mivel::gmail
