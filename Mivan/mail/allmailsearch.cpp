#include "mail/allmailsearch.h"

#include "mail/gmail/gmaillog.h"

namespace mivel {

AllMailSearch::AllMailSearch(Parts parts)
    : m_parts(std::move(parts))
{
}

QString AllMailSearch::gmailQuery(const QStringList &words, int days)
{
    QStringList parts;
    for (const QString &word : words) {
        QString clean;
        for (const QChar c : word)
            clean += (c == u'"' || c.category() == QChar::Other_Control || c == u'\\') ? QChar(u' ') : c;
        clean = clean.simplified();
        if (!clean.isEmpty())
            parts << u'"' + clean + u'"';
    }
    parts << QStringLiteral("newer_than:%1d").arg(std::max(days, 1));
    return parts.join(u' ');
}

QCoro::Task<AllMailSearch::Result> AllMailSearch::searchAll(MailFilter filter, QString query, int days,
                                                            std::optional<QString> cacheKey, QDateTime now)
{
    Result result;
    QStringList problems;
    const bool ready = m_parts.mail && (!m_parts.storeReady || m_parts.storeReady());
    if (!ready) {
        problems << QString::fromUtf8(kLocalMissing);
    } else {
        std::expected<QList<MailHeader>, QString> found;
        if (cacheKey) {
            found = co_await m_parts.mail->search(filter, days, *cacheKey, now);
        } else {
            found = co_await m_parts.mail->recent(filter, qint64(days) * 86400, now);
            if (found)
                found = MailHeader::deduplicated(MailHeader::newestFirst(*found));
        }
        if (found) {
            result.headers += *found;
            result.lookedIn << QStringLiteral("Mail %1").arg(found->size());
        } else {
            problems << found.error();
        }
    }

    const GmailResult gmail = co_await searchGmail(query, days);
    if (gmail.headers) {
        result.headers += *gmail.headers;
        if (gmail.problem)
            problems << *gmail.problem;
        else
            result.lookedIn << QStringLiteral("Gmail %1").arg(gmail.headers->size());
    }

    result.headers = MailHeader::deduplicated(MailHeader::newestFirst(result.headers));
    if (result.lookedIn.isEmpty()) {
        if (!problems.isEmpty())
            result.problem = problems.first();
        result.mailClosed = !ready;
    }
    co_return result;
}

QCoro::Task<AllMailSearch::GmailResult> AllMailSearch::searchGmail(QString query, int days)
{
    GmailResult result;
    const QStringList connected = m_parts.connectedAccounts ? m_parts.connectedAccounts() : QStringList();
    if (connected.isEmpty() || !m_parts.search)
        co_return result;
    if (!m_parts.signedInAccounts || m_parts.signedInAccounts().isEmpty()) {
        result.headers = QList<MailHeader>();
        result.problem = QString::fromUtf8(kGmailSignIn);
        co_return result;
    }
    const QStringList accounts = m_parts.signedInAccounts();
    const auto log = [this](const QString &line) {
        if (m_parts.log)
            m_parts.log(line);
    };
    QList<MailHeader> headers;
    QStringList problems;
    for (const QString &account : accounts) {
        const auto found = co_await m_parts.search(account, query, kGmailMaximum);
        if (found) {
            headers += *found;
            continue;
        }
        log(QStringLiteral("search failed") + gmail::accountSuffix(account) + QStringLiteral(": ")
            + found.error().message);
        problems << (found.error().message.isEmpty() ? QStringLiteral("Gmail couldn't be read.") : found.error().message);
    }
    QString summary = QStringLiteral("search (%1 days): %2").arg(days).arg(headers.size());
    if (accounts.size() >= 2)
        summary += QStringLiteral(" in %1 accounts").arg(accounts.size());
    log(summary);
    result.headers = MailHeader::newestFirst(headers);
    if (!accounts.isEmpty() && problems.size() == accounts.size())
        result.problem = problems.first();
    co_return result;
}

} // namespace mivel
