#pragma once

// MailItem: one mail as the readers get it: its header, cleaned subject, plain-text body and the
// files it brings, in the mail's order.

#include "mail/mailheader.h"
#include "mail/mailsense.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace mivel {

struct MailItem {
    struct File {
        QString name;
        QByteArray data;
        bool operator==(const File &) const = default;
    };

    MailHeader header;
    QString subject;
    QString body;
    QList<File> files;
    // The sender of a mail the user forwarded.
    std::optional<QString> forwardedFrom;
    // The reading, when a store keeps the mail together with it.
    std::optional<MailSense::Reading> sense;
};

} // namespace mivel
