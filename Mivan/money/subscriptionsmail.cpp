#include "money/subscriptionsmail.h"

#include "app/environment.h"
#include "app/settingsstore.h"
#include "mail/senderdomain.h"
#include "money/moneywatch.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent>

namespace mivel {

SubscriptionsMailHandler::SubscriptionsMailHandler(SubscriptionFinder &finder, std::optional<QString> seenFile)
    : m_finder(finder)
    , m_seen(std::move(seenFile), QStringList{})
{
}

QString SubscriptionsMailHandler::defaultSeenFile()
{
    return dataFolder() + QStringLiteral("/subscriptions-mail.json");
}

std::vector<SubscriptionFinding> SubscriptionsMailHandler::findingsOf(const MailItem &mail, const QDateTime &now,
                                                                      const QTimeZone &zone, const QLocale &locale)
{
    if (!mail.sense || mail.sense->certainty == QStringLiteral("no"))
        return {};
    MailSense::Reading reading = *mail.sense;
    // Only the routing's own check of the header's sender vouches for a mail.
    reading.verifiedFrom = trustedSenderDomain(mail);
    const QString sender = mail.forwardedFrom.value_or(mail.header.sender);
    if (mail.forwardedFrom)
        reading.verifiedFrom.reset(); // a forwarded mail's claimed sender is never verified
    return SubscriptionFinder::fromMail(reading, sender, mail.header.received, now, zone, locale);
}

QCoro::Task<HandOffResult> SubscriptionsMailHandler::takeFromMail(MailItem mail, bool, QDateTime passTime)
{
    SubscriptionFinder *finder = &m_finder;
    QFuture<bool> work = QtConcurrent::run([finder, mail = std::move(mail), passTime] {
        const SubscriptionFinder::Services &s = finder->services();
        std::vector<SubscriptionFinding> findings = findingsOf(mail, passTime, s.zone, s.locale);
        if (findings.empty())
            return false;
        const SubscriptionsKept before = s.subscriptions->store().value();
        const FinderResult result = finder->apply(std::move(findings));
        return !result.empty() || !(s.subscriptions->store().value() == before);
    });
    const bool changed = co_await work;
    co_return changed;
}

QCoro::Task<HandOffResult> SubscriptionsMailHandler::applyRecent(QList<StoredReading> readings, QDateTime passTime, bool)
{
    SubscriptionFinder *finder = &m_finder;
    PrivateStore<QStringList> *seen = &m_seen;
    QFuture<bool> work = QtConcurrent::run([finder, seen, readings = std::move(readings), passTime] {
        static constexpr qsizetype kMostSeen = 5000;
        const SubscriptionFinder::Services &s = finder->services();
        const QString home = homeRegion(settingsDefaults()).homeCurrency(); // once for the batch
        const QStringList known = seen->value();
        QStringList applied;
        std::vector<SubscriptionFinding> findings;
        for (const StoredReading &r : readings) {
            if (known.contains(r.id))
                continue;
            applied << r.id;
            MailSense::Reading reading = r.reading;
            if (reading.certainty == QStringLiteral("no"))
                continue;
            const QString sender = reading.forwardedFrom.value_or(reading.from.value_or(QString()));
            const bool trusted = !reading.forwardedFrom && reading.from && reading.verifiedFrom
                                 && !senderDomain(*reading.from).isEmpty()
                                 && senderDomain(*reading.from) == senderDomain(*reading.verifiedFrom);
            if (!trusted)
                reading.verifiedFrom.reset();
            const QDateTime date = reading.at.value_or(reading.read);
            for (SubscriptionFinding &f : SubscriptionFinder::fromMail(reading, sender, date, passTime, s.zone, s.locale, home))
                findings.push_back(std::move(f));
        }
        bool changed = false;
        if (!findings.empty()) {
            const SubscriptionsKept before = s.subscriptions->store().value();
            const FinderResult result = finder->apply(std::move(findings));
            changed = !result.empty() || !(s.subscriptions->store().value() == before);
        }
        if (!applied.isEmpty()) {
            seen->modify([&applied](QStringList &ids) {
                ids += applied;
                if (ids.size() > kMostSeen)
                    ids.remove(0, ids.size() - kMostSeen);
            });
            seen->save();
        }
        return changed;
    });
    const bool changed = co_await work;
    co_return changed;
}

} // namespace mivel
