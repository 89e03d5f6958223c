#pragma once

// MailHeader: the one value that names a mail, whatever source it came from: where to find it
// again, its Message-ID, subject, sender and when it arrived.
//
// Sources: the local mail store (a Maildir indexed by notmuch; the message's number and its
// folder's number in the app's id map) and a connected Gmail account (the Gmail message id).

#include "app/jsoncodec.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <variant>

namespace mivel {

struct MailHeader {
    // A message of the local mail store: its number and the number of the folder it was listed
    // in (the app's id map keeps both).
    struct Local {
        qint64 id = 0;
        qint64 box = 0;
        bool operator==(const Local &) const = default;
    };
    // A Gmail message: its id, optionally after the account name and "/".
    struct Gmail {
        QString id;
        bool operator==(const Gmail &) const = default;
    };
    using Ref = std::variant<Local, Gmail>;

    Ref ref = Local{};
    QString messageID;
    QString subject;
    QString sender;
    QDateTime received;

    bool operator==(const MailHeader &) const = default;

    // "local:<box>:<id>" or "gmail:<id>".
    [[nodiscard]] QString id() const;
    // The Message-ID without surrounding "<", ">", blanks and tabs, lower-cased; id() when that
    // leaves nothing.
    [[nodiscard]] QString messageKey() const;
    [[nodiscard]] const Local *local() const { return std::get_if<Local>(&ref); }

    // The headers in their order, keeping the first of each messageKey().
    [[nodiscard]] static QList<MailHeader> deduplicated(const QList<MailHeader> &headers);
    // Latest `received` first; equal times keep their order.
    [[nodiscard]] static QList<MailHeader> newestFirst(QList<MailHeader> headers);
};

namespace json {

// The ref is flattened into the header's object: "gmail", or "local" and "box".
template<>
struct Codec<MailHeader> {
    static Result<QJsonValue> encode(const MailHeader &header, const Options &options);
    static Result<MailHeader> decode(const QJsonValue &value, const Options &options);
};

} // namespace json

} // namespace mivel
