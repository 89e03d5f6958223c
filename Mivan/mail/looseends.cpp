#include "mail/looseends.h"

#include "agent/tools/mailsender.h"
#include "mail/gmail/gmailmessage.h"
#include "mail/maillister.h"
#include "mail/senderdomain.h"
#include "mail/subjects.h"

#include <QRegularExpression>

#include <algorithm>

namespace mivel {

QString looseEndPerson(const QString &sender)
{
    QString name = sender;
    const qsizetype open = sender.lastIndexOf(u'<');
    if (open >= 0)
        name = sender.left(open);
    else if (sender.contains(u'@'))
        name.clear();
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2).trimmed();
    static const QRegularExpression noReply(
        QStringLiteral("^(no[-_ .]?reply|do[-_ .]?not[-_ .]?reply|notifications?|mailer[-_ .]?daemon|info|support)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!name.isEmpty() && !noReply.match(name).hasMatch() && !name.contains(u'@'))
        return name;
    const QString domain = senderDomain(sender);
    const QString label = domain.section(u'.', 0, 0);
    if (label.isEmpty())
        return name.isEmpty() ? sender.trimmed() : name;
    return label.left(1).toUpper() + label.mid(1);
}

LooseEndFinder::LooseEndFinder(Parts parts)
    : m_parts(std::move(parts))
{
}

LooseEnd LooseEndFinder::make(const MailHeader &header, const MailSense::Reading &reading)
{
    LooseEnd end;
    end.id = header.messageKey();
    end.person = looseEndPerson(header.sender);
    end.address = senderAddress(header.sender);
    end.subject = cleanSubject(header.subject);
    end.received = header.received;
    end.question = reading.ask.value_or(QString());
    if (const auto *g = std::get_if<MailHeader::Gmail>(&header.ref)) {
        end.source = QStringLiteral("gmail");
        end.gmailID = g->id;
    } else {
        end.source = QStringLiteral("mail");
    }
    if (!header.messageID.isEmpty())
        end.messageID = header.messageID;
    return end;
}

bool LooseEndFinder::answeredIn(const QString &id, const GmailThreads &threads)
{
    // Ids are compared as (account, message id): the connector qualifies the ids of further
    // accounts ("gmail-2/abc"), and a bare id belongs to the first account.
    const auto wanted = gmail::splitQualifiedID(id);
    const auto same = [&](const gmail::ThreadMessage &m) { return gmail::splitQualifiedID(m.id) == wanted; };
    for (const auto &thread : threads) {
        if (!std::any_of(thread.begin(), thread.end(), same))
            continue;
        const gmail::ThreadMessage &last = thread.constLast();
        return last.sent || !same(last);
    }
    return false;
}

QCoro::Task<bool> LooseEndFinder::hasBeenAnswered(ReadingStore::Entry entry, QHash<QString, GmailThreads> &threads)
{
    if (const auto *g = std::get_if<MailHeader::Gmail>(&entry.header.ref)) {
        // The reference names its account ("gmail-2/abc"): the mail is looked for among its own
        // account's threads only.
        const QString account = gmail::splitQualifiedID(g->id).first;
        if (!m_parts.inboxThreads || !m_parts.gmailAccounts)
            co_return false;
        if (!threads.contains(account)) {
            const QStringList signedIn = m_parts.gmailAccounts();
            GmailThreads found;
            if (signedIn.contains(account)) {
                const QStringList one{account};
                auto fetch = [this](QString a) { return m_parts.inboxThreads(a, kThreadDays, kThreadMessages); };
                found = co_await eachAccount(one, fetch);
            }
            threads.insert(account, found);
        }
        co_return answeredIn(g->id, threads.value(account));
    }
    if (!entry.place || !m_parts.wasRepliedTo)
        co_return false;
    const qint64 id = entry.header.local()->id;
    if (id <= 0)
        co_return false;
    const bool replied = co_await m_parts.wasRepliedTo(id);
    co_return replied;
}

QCoro::Task<QList<LooseEnd>> LooseEndFinder::looseEndsFromMail(QDateTime now)
{
    QList<LooseEnd> ends;
    if (!m_parts.store)
        co_return ends;
    const QSet<QString> closed = m_parts.looseEnds ? m_parts.looseEnds->doneKeys() : QSet<QString>();
    const QList<WaitingPair> pairs = waitingReadings(*m_parts.store, now.addSecs(-kLookBackSeconds));
    QHash<QString, GmailThreads> threads;
    for (const WaitingPair &pair : pairs) {
        const MailHeader &header = pair.entry.header;
        if (closed.contains(header.messageKey()))
            continue;
        if (header.received.secsTo(now) < kRestSeconds)
            continue;
        if (!pair.reading.ask || pair.reading.ask->trimmed().isEmpty())
            continue;
        if (pair.reading.certainty != QStringLiteral("sure"))
            continue;
        if (pair.reading.owner == QStringLiteral("other"))
            continue;
        const bool answered = co_await hasBeenAnswered(pair.entry, threads);
        if (answered)
            continue;
        ends << make(header, pair.reading);
    }
    std::stable_sort(ends.begin(), ends.end(),
                     [](const LooseEnd &a, const LooseEnd &b) { return a.received < b.received; });
    co_return ends;
}

} // namespace mivel
