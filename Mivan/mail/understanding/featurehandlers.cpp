#include "mail/understanding/featurehandlers.h"

#include "mail/senderdomain.h"

namespace mivel {

const QList<ReadingFeature> &readingFeatures()
{
    static const QList<ReadingFeature> features{
        ReadingFeature::Orders,         ReadingFeature::Bills,     ReadingFeature::Expenses,
        ReadingFeature::Trips,          ReadingFeature::LooseEnds, ReadingFeature::Receipts,
        ReadingFeature::Subscriptions,  ReadingFeature::Upkeep,    ReadingFeature::FollowUps,
        ReadingFeature::BoardingPasses, ReadingFeature::MailFiles,
    };
    return features;
}

QString featureName(ReadingFeature feature)
{
    switch (feature) {
    case ReadingFeature::Bills:
        return QStringLiteral("bills");
    case ReadingFeature::Orders:
        return QStringLiteral("orders");
    case ReadingFeature::Receipts:
        return QStringLiteral("receipts");
    case ReadingFeature::Subscriptions:
        return QStringLiteral("subscriptions");
    case ReadingFeature::Upkeep:
        return QStringLiteral("upkeep");
    case ReadingFeature::FollowUps:
        return QStringLiteral("followUps");
    case ReadingFeature::Trips:
        return QStringLiteral("trips");
    case ReadingFeature::BoardingPasses:
        return QStringLiteral("boardingPasses");
    case ReadingFeature::MailFiles:
        return QStringLiteral("mailFiles");
    case ReadingFeature::Expenses:
        return QStringLiteral("expenses");
    case ReadingFeature::LooseEnds:
        return QStringLiteral("looseEnds");
    }
    return {};
}

std::optional<QString> featureSwitchKey(ReadingFeature feature)
{
    switch (feature) {
    case ReadingFeature::Bills:
    case ReadingFeature::Orders:
    case ReadingFeature::Receipts:
    case ReadingFeature::Upkeep:
    case ReadingFeature::FollowUps:
    case ReadingFeature::Trips:
    case ReadingFeature::LooseEnds:
        return QStringLiteral("life.") + featureName(feature);
    case ReadingFeature::BoardingPasses:
        return QStringLiteral("life.trips");
    case ReadingFeature::Subscriptions:
    case ReadingFeature::MailFiles:
    case ReadingFeature::Expenses:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> trustedSenderDomain(const MailItem &mail)
{
    if (!mail.sense || !mail.sense->verifiedFrom)
        return std::nullopt;
    const QString sender = senderDomain(mail.header.sender);
    const QString verified = senderDomain(*mail.sense->verifiedFrom);
    if (sender.isEmpty() || verified.isEmpty() || sender != verified)
        return std::nullopt;
    return verified;
}

} // namespace mivel
