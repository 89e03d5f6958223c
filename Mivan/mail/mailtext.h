#pragma once

// The texts of one message file: its readable content, its header block and its source.

#include <QDateTime>
#include <QString>

#include <expected>

namespace mivel::mailtext {

// Subject, sender and date as the message's headers give them, decoded.
struct Envelope {
    QString subject;
    QString sender;
    QDateTime date; // invalid when the message has none
};
[[nodiscard]] std::expected<Envelope, QString> envelope(const QString &path);

// The message's readable text: its plain-text body, or its HTML body as plain text when it has
// no plain one; decoded from its transfer encoding and character set.
[[nodiscard]] std::expected<QString, QString> content(const QString &path);
// The header block as it stands in the file (unfolded lines kept), without the empty line.
[[nodiscard]] std::expected<QString, QString> headers(const QString &path);
// The whole file as text (invalid UTF-8 replaced), at most `limit` characters read.
[[nodiscard]] std::expected<QString, QString> source(const QString &path, qsizetype limit);

} // namespace mivel::mailtext
