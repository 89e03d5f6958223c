#include "money/subscriptionnotices.h"

#include "app/relativedate.h"
#include "app/settingsstore.h"
#include "money/moneywatch.h"
#include "money/subscriptioncard.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

constexpr qint64 kTrialWarnSeconds = 259'200;  // 72 hours
constexpr qint64 kUnusedPeriodSeconds = 2'592'000; // 30 days
constexpr double kPriceRise = 1.02;

QString amountText(const Subscription &s, double amount, const QLocale &locale)
{
    return moneyString(amount, s.currency, QString(), locale);
}

// The price in whole cents, cut toward zero; 0 for a number that isn't one.
qint64 wholeCents(double amount)
{
    const double cents = amount * 100;
    if (!std::isfinite(cents))
        return 0;
    return qint64(std::trunc(std::clamp(cents, -4.6e18, 4.6e18)));
}

} // namespace

QList<SubscriptionNotice> subscriptionNotices(const std::vector<Subscription> &current, const std::optional<UsageMap> &usage,
                                              const QDateTime &now, const QStringList &told, const QLocale &locale)
{
    QList<SubscriptionNotice> notices;
    const auto post = [&](const QString &key, SubscriptionNotice::Kind kind, QString title, QString body) {
        if (told.contains(key))
            return;
        notices << SubscriptionNotice{QStringLiteral("sub.") + key, kind, std::move(title), std::move(body)};
    };
    for (const Subscription &s : current) {
        const QString key = s.key();
        if (s.trialEnds && s.trialEnds->isValid() && *s.trialEnds > now && now.secsTo(*s.trialEnds) <= kTrialWarnSeconds) {
            const QString when = relativeDateText(*s.trialEnds, now, locale).value_or(QString());
            const QString body = s.amount ? QStringLiteral("Then it's ") + amountText(s, *s.amount, locale) + QLatin1Char(' ')
                                                + perPeriodWord(s.period) + QStringLiteral(". Cancel before if you don't want it.")
                                          : QStringLiteral("It starts charging then. Cancel before if you don't want it.");
            post(QStringLiteral("trial|") + key + QLatin1Char('|') + QString::number(s.trialEnds->toSecsSinceEpoch() / 86400),
                 SubscriptionNotice::Kind::Money, s.name + QStringLiteral("'s free trial ends ") + when, body);
        }
        if (!s.amount)
            continue;
        const double amount = *s.amount;
        if (s.previousAmount && *s.previousAmount > 0 && amount > kPriceRise * *s.previousAmount) {
            const qint64 rise = wholeNumber((amount / *s.previousAmount - 1) * 100);
            post(QStringLiteral("price|") + key + QLatin1Char('|') + QString::number(wholeCents(amount)),
                 SubscriptionNotice::Kind::Money,
                 s.name + QStringLiteral(" went up ") + QString::number(rise) + QLatin1Char('%'),
                 QStringLiteral("From ") + amountText(s, *s.previousAmount, locale) + QStringLiteral(" to ")
                     + amountText(s, amount, locale) + QLatin1Char('.'));
        }
        const std::optional<int> days = unusedDays(s, usage, now);
        if (!days)
            continue;
        const std::optional<double> monthly = monthlyEquivalent(amount, s.period);
        if (!monthly)
            continue;
        post(QStringLiteral("unused|") + key + QLatin1Char('|') + QString::number(now.toSecsSinceEpoch() / kUnusedPeriodSeconds),
             SubscriptionNotice::Kind::Upkeep,
             QStringLiteral("You haven't used ") + s.name + QStringLiteral(" in ") + QString::number(*days) + QStringLiteral(" days"),
             QStringLiteral("It costs about ") + amountText(s, *monthly, locale)
                 + QStringLiteral(" a month. Ask Mivel to help you cancel it if you don't need it."));
    }
    return notices;
}

QStringList toldSubscriptionNotices(const SettingsStore &settings)
{
    const std::optional<QVariant> stored = settings.object(QLatin1String(kSubscriptionsToldKey));
    if (!stored || (stored->typeId() != QMetaType::QVariantList && stored->typeId() != QMetaType::QStringList))
        return {};
    QStringList told;
    for (const QVariant &item : stored->toList())
        if (item.typeId() == QMetaType::QString)
            told << item.toString();
    return told;
}

} // namespace mivel
