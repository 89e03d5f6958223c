#pragma once

// The records the Gmail REST API answers with, decoded from their JSON, and the mail header of
// a message.

#include "mail/gmail/gmailkeys.h"
#include "mail/mailheader.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace mivel::gmail {

struct Header {
    QString name;
    QString value;
};

struct Body {
    std::optional<qint64> size;
    std::optional<QString> data; // base64url
    std::optional<QString> attachmentId;
};

struct Part {
    std::optional<QString> mimeType;
    std::optional<QString> filename;
    std::optional<QList<Header>> headers;
    std::optional<Body> body;
    QList<Part> parts;

    // The first header of that name (case ignored); none without one.
    [[nodiscard]] std::optional<QString> header(const QString &name) const;
};

struct Message {
    QString id;
    QStringList labelIds;
    std::optional<QString> internalDate;
    std::optional<Part> payload;
};

struct ListPage {
    struct Ref {
        QString id;
        std::optional<QString> threadId;
    };
    QList<Ref> messages;
    std::optional<QString> nextPageToken;
};

struct Profile {
    std::optional<QString> emailAddress;
    std::optional<QString> historyId;
};

// Decoders of the answers; a missing required member, a member of the wrong type or bytes that
// are not a JSON object fail as Decoding.
[[nodiscard]] Result<Message> decodeMessage(const QByteArray &bytes);
[[nodiscard]] Result<ListPage> decodeListPage(const QByteArray &bytes);
[[nodiscard]] Result<Profile> decodeProfile(const QByteArray &bytes);
// The messages of a thread answer.
[[nodiscard]] Result<QList<Message>> decodeThreadPage(const QByteArray &bytes);
// The "data" text of an attachment answer, "" when it has none.
[[nodiscard]] Result<QString> decodeAttachmentData(const QByteArray &bytes);

// The value of the first header of that name (case ignored); empty when none.
[[nodiscard]] QString headerValue(const QString &name, const QList<Header> &headers);
// An RFC 5322 date ("Tue, 14 Nov 2023 10:00:00 +0000", optionally with a zone comment); none
// when it does not parse.
[[nodiscard]] std::optional<QDateTime> parseMailDate(const QString &text);
// The Message-ID without blanks and one pair of angle brackets.
[[nodiscard]] QString cleanMessageID(const QString &value);
// A header value with its RFC 2047 encoded words decoded.
[[nodiscard]] QString decodeHeaderWords(const QString &value);
// The sender of a raw From value: the address is taken from the raw header, never from a
// decoded display name; the decoded name, without angle brackets, quotes or control
// characters, stands before it ("Name <address>"), or the address alone.
[[nodiscard]] QString senderOf(const QString &rawFrom);

// The mail header of a message of `account`.
[[nodiscard]] MailHeader mailHeader(const QString &account, const Message &message);

} // namespace mivel::gmail
