#pragma once

// Searching all mail at once: the local mail store and every connected Gmail account, one after
// the other, merged newest first without repeats, with the sources looked in and, when none could
// be searched, why, in words the user can act on. Never fails: every failure becomes text.
//
// Searches are structured: the local store takes a MailFilter, and Gmail a query built by
// gmailQuery, which quotes the user's words, so no searched text becomes query syntax.

#include "mail/gmail/gmailkeys.h"
#include "mail/localmail.h"
#include "mail/mailheader.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <optional>

namespace mivel {

class AllMailSearch
{
public:
    static constexpr auto kLocalMissing =
        "Local mail isn't set up. Mivel reads your mail from a Maildir indexed by notmuch: fetch your mail "
        "into one (for example with mbsync or offlineimap), run “notmuch setup”, and search again.";
    static constexpr auto kGmailSignIn =
        "Gmail needs you to connect again — Settings → Mail → Connect Gmail. (Google ended the sign-in. In Testing "
        "mode it does that after 7 days; publishing your Google app “In production” stops it.)";
    static constexpr int kGmailMaximum = 100;

    struct Result {
        QList<MailHeader> headers;
        std::optional<QString> problem;
        bool mailClosed = false; // no source answered and the local store isn't set up
        QStringList lookedIn;    // "Mail <n>", "Gmail <n>"
    };

    struct GmailResult {
        std::optional<QList<MailHeader>> headers; // none: no Gmail account connected
        std::optional<QString> problem;
    };

    struct Parts {
        LocalMail *mail = nullptr;
        // Whether the local store is set up (its index exists).
        std::function<bool()> storeReady;
        // The connected Gmail accounts, and those with a usable sign-in, in order.
        std::function<QStringList()> connectedAccounts;
        std::function<QStringList()> signedInAccounts;
        std::function<QCoro::Task<gmail::Result<QList<MailHeader>>>(QString account, QString query, int limit)> search;
        // A line for the Gmail log.
        std::function<void(QString)> log;
    };

    explicit AllMailSearch(Parts parts);

    // The Gmail query for mail holding every one of `words` (each quoted as a phrase; double
    // quotes and control characters inside a word become blanks) from the last `days` days.
    [[nodiscard]] static QString gmailQuery(const QStringList &words, int days);

    // Searches local mail with `filter` over the last `days` days (through the cached search
    // under `cacheKey` when given) and Gmail with `query`.
    QCoro::Task<Result> searchAll(MailFilter filter, QString query, int days, std::optional<QString> cacheKey,
                                  QDateTime now);
    QCoro::Task<GmailResult> searchGmail(QString query, int days);

private:
    Parts m_parts;
};

} // namespace mivel
