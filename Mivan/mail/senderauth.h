#pragma once

// The sender authentication check: whether the receiving mail server authenticated the sender's
// domain (DKIM or DMARC passed for that same registrable domain), read from the
// "Authentication-Results" fields of the message.
//
// Only fields written by a server the user's account trusts count: the authserv-ids configured
// for the account (for Gmail "mx.google.com"), and of the message's fields only the topmost, the
// one the receiving server added: every field below it was already in the message when it
// arrived, so the sender may have written it, whatever server it names.

#include "mail/mailheader.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mivel {

class LocalMail;

// The values of every "Authentication-Results" field of a header block, in order, each unfolded
// into one line. The block ends at the first empty line.
[[nodiscard]] QStringList authenticationResults(const QString &headerText);
// The domain of property `name` ("header.d", "header.i", "header.from") in one lower-cased
// method result: the value after "=", without quotes or parentheses, after its last "@".
[[nodiscard]] std::optional<QString> resultTag(const QString &name, const QString &methodResult);
// Whether both texts are present, not empty, and have the same senderDomain().
[[nodiscard]] bool sameSenderDomain(const std::optional<QString> &a, const std::optional<QString> &b);
// The sender's registrable domain when the topmost field is a trusted server's and reports dkim=pass for it (header.d, else
// header.i) or dmarc=pass with its header.from, and no dmarc=fail; nothing otherwise.
[[nodiscard]] std::optional<QString> verifiedDomain(const QString &headerText, const QString &sender,
                                                    const QStringList &trustedServers);
// The authserv-ids Gmail writes into the mail it receives.
[[nodiscard]] QStringList gmailAuthServers();

// Where the check gets a message's headers, and whom it trusts.
struct SenderCheckSources {
    // The local mail store (header block of a message by number); none: local mail isn't checked.
    LocalMail *local = nullptr;
    // The "Authentication-Results: ..." lines of a Gmail message by its reference ("acct/id" or
    // "id"); nothing on any failure. Not set: Gmail mail isn't checked.
    std::function<QCoro::Task<std::optional<QString>>(QString)> gmailResults;
    // The authserv-ids trusted for the account a header belongs to.
    std::function<QStringList(const MailHeader &)> trustedServers;
    // In a test run the check answers at once, without touching any mail.
    bool testRun = false;
};

// The sender's domain as verified by its mail's Authentication-Results; nothing when it isn't,
// or when the mail can't be read (a file or event read as mail has no message to ask about).
QCoro::Task<std::optional<QString>> verifiedSenderDomain(MailHeader header, SenderCheckSources sources);

} // namespace mivel
