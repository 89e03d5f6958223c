#pragma once

// Links that open one mail: the "mid:" link of a Message-ID (handed to the user's mail client
// by the desktop) and the Gmail web address of a Gmail message; and bringing the mail client up.

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace mivel {

class MailClient;

// "mid:" and the Message-ID without its angle brackets, every character but letters, digits and
// "-._~@" percent-encoded; nothing for a missing or empty Message-ID or one without "@".
[[nodiscard]] std::optional<QUrl> messageURL(const std::optional<QString> &messageID);

// The app's own link that opens one mail of the mail store in the user's mail program,
// "mivel://mail?mid=<the Message-ID>"; "mivel://mail" (the mail program itself) when the
// Message-ID gives no "mid:" link. Cards carry this rather than the "mid:" link, which the
// desktop would hand to any program claiming the scheme.
[[nodiscard]] QUrl mailProgramLink(const std::optional<QString> &messageID);
// The Message-ID such a link carries; none when it carries none a "mid:" link can be made of.
[[nodiscard]] std::optional<QString> mailProgramLinkMessage(const QUrl &link);

// The Gmail account address behind an account name ("gmail", "work"...), empty when unknown.
using GmailAddressOf = std::function<QString(const QString &account)>;

// The Gmail web address of a Gmail reference ("<id>" of the default account "gmail", or
// "<account>/<id>"): the account's own mailbox ("/mail/u/<address>/") when its address is known,
// the browser's first signed-in account ("/mail/u/0/") for the default account, and nothing for
// another account whose address is unknown (it would open a different account's mail) or an id
// that isn't a Gmail message id.
[[nodiscard]] std::optional<QUrl> gmailWebURL(const QString &reference, const GmailAddressOf &addressOf = {});

enum class MailOpened {
    GmailWeb,   // the Gmail web address, in the browser
    MailClient, // the "mid:" link, in the mail client that handles it
    MailApp,    // the mail client, without the message
    Nothing,    // no mail client is set up
};

// Opens one mail in the best available place: its Gmail web address, else its "mid:" link when
// a program handles "mid:", else the mail client.
QCoro::Task<MailOpened> openMessage(MailClient &client, std::optional<QString> messageID,
                                    std::optional<QString> gmailID, GmailAddressOf addressOf = {});
// Starts the desktop's default mail client (the handler of "mailto:"); false when there is none.
QCoro::Task<bool> openMailApp(MailClient &client);

} // namespace mivel
