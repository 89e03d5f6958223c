#pragma once

// The subscriptions' hand-off for the mail routing (ReadingFeature::Subscriptions): each read
// mail becomes at most one finding (SubscriptionFinder::fromMail with the forwarded-from text
// when there is one, else the sender, and the mail's received date), applied to the store at
// once. A "won't renew" finding counts only when the mail's sender domain is trusted
// (trustedSenderDomain): what the mail claims about itself never removes a subscription.
// Readings whose certainty is "no" are not taken. The store work runs on a worker thread.

#include "mail/understanding/featurehandlers.h"
#include "app/privatestore.h"
#include "money/subscriptionfinder.h"

namespace mivel {

class SubscriptionsMailHandler : public FeatureHandler
{
public:
    // `seenFile` keeps the ids of the stored readings already applied ("subscriptions-mail.json"
    // in the data folder; none: in memory), so a subscription the user removed is not brought
    // back by a reading applied before.
    explicit SubscriptionsMailHandler(SubscriptionFinder &finder, std::optional<QString> seenFile = std::nullopt);
    [[nodiscard]] static QString defaultSeenFile();

    QCoro::Task<HandOffResult> takeFromMail(MailItem mail, bool old, QDateTime passTime) override;
    // The readings not applied before, each once (known by id); sender and date are the
    // reading's own ("from" or "forwardedFrom", "at"), and a stored reading never counts as
    // verified unless its forwarded-from is absent and its verified domain is its sender's.
    QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime passTime, bool featureOn) override;

    // The findings of one mail (the sync body of takeFromMail).
    [[nodiscard]] static std::vector<SubscriptionFinding> findingsOf(const MailItem &mail, const QDateTime &now,
                                                                     const QTimeZone &zone, const QLocale &locale);

private:
    SubscriptionFinder &m_finder;
    PrivateStore<QStringList> m_seen;
};

} // namespace mivel
