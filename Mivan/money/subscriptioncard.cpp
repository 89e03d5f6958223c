#include "money/subscriptioncard.h"

#include "money/brandmark.h"
#include "money/brands.h"
#include "money/moneytext.h"
#include "money/moneywatch.h"

#include <cmath>

namespace mivel {

QString relativeDaysText(const QDateTime &date, const QDateTime &now, const QTimeZone &zone)
{
    const qint64 d = now.toTimeZone(zone).date().daysTo(date.toTimeZone(zone).date());
    if (d == -1)
        return QStringLiteral("1 day ago");
    if (d <= -2)
        return QStringLiteral("%1 days ago").arg(-d);
    if (d == 0)
        return QStringLiteral("today");
    if (d == 1)
        return QStringLiteral("tomorrow");
    if (d <= 13)
        return QStringLiteral("in %1 days").arg(d);
    if (d <= 59)
        return QStringLiteral("in %1 weeks").arg(d / 7);
    return QStringLiteral("in %1 months").arg(d / 30);
}

std::optional<double> renewalProgress(const Subscription &s, const QDateTime &now)
{
    const qint64 length = periodSeconds(s.period);
    if (length <= 0)
        return std::nullopt;
    const double remaining = double(now.msecsTo(s.next)) / 1000.0;
    return std::clamp(1.0 - remaining / double(length), 0.0, 1.0);
}

std::vector<SubscriptionBadge> subscriptionBadges(const Subscription &s, std::optional<int> unused, const QDateTime &now,
                                                  const QTimeZone &zone)
{
    std::vector<SubscriptionBadge> badges;
    if (s.trialEnds && *s.trialEnds > now)
        badges.push_back({QStringLiteral("Trial ends ") + relativeDaysText(*s.trialEnds, now, zone),
                          QStringLiteral("hourglass"), QStringLiteral("#F59E0B")});
    if (s.amount && s.previousAmount && *s.previousAmount > 0 && *s.amount > 1.02 * *s.previousAmount)
        badges.push_back({QStringLiteral("Up %1%").arg(wholeNumber((*s.amount / *s.previousAmount - 1) * 100)),
                          QStringLiteral("arrow.up.right"), QStringLiteral("#EF4444")});
    if (unused)
        badges.push_back({QStringLiteral("Not used in %1 days").arg(*unused), QStringLiteral("moon.zzz"),
                          QStringLiteral("#64748B")});
    return badges;
}

std::optional<QString> subscriptionOrigin(const Subscription &s)
{
    using S = Subscription::Source;
    if (s.source == S::Statement || s.source == S::ApplePay) {
        const qsizetype count = s.charges ? s.charges->size() : 0;
        if (count > 1)
            return s.source == S::Statement ? QStringLiteral("%1 charges on your statement").arg(count)
                                            : QStringLiteral("%1 charges with Apple Pay").arg(count);
        return QStringLiteral("From your payments");
    }
    if (s.source == S::You)
        return QStringLiteral("Added by you");
    QString text = s.note;
    text.replace(QStringLiteral("Found in "), QStringLiteral("From "));
    qsizetype a = 0, b = text.size();
    auto trimmable = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(' '); };
    while (a < b && trimmable(text[a]))
        ++a;
    while (b > a && trimmable(text[b - 1]))
        --b;
    text = text.mid(a, b - a);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString subscriptionOriginSymbol(const Subscription &s)
{
    return s.source == Subscription::Source::Statement || s.source == Subscription::Source::ApplePay
               ? QStringLiteral("creditcard")
               : QStringLiteral("envelope");
}

QString periodTitle(Subscription::Period period)
{
    switch (period) {
    case Subscription::Period::Weekly:
        return QStringLiteral("Weekly");
    case Subscription::Period::Monthly:
        return QStringLiteral("Monthly");
    case Subscription::Period::Yearly:
        return QStringLiteral("Yearly");
    case Subscription::Period::Once:
        break;
    }
    return QStringLiteral("One payment");
}

QString perPeriodWord(Subscription::Period period)
{
    switch (period) {
    case Subscription::Period::Weekly:
        return QStringLiteral("a week");
    case Subscription::Period::Monthly:
        return QStringLiteral("a month");
    case Subscription::Period::Yearly:
        return QStringLiteral("a year");
    case Subscription::Period::Once:
        break;
    }
    return QStringLiteral("once");
}

QString subscriptionAccent(const Subscription &s)
{
    std::optional<Brand> brand = s.brand ? Brand::withID(*s.brand) : std::nullopt;
    if (!brand)
        brand = Brand::match(s.name);
    if (brand && !brand->hex.isEmpty())
        return brand->hex;
    return BrandMarkLogic::paletteColour(s.name);
}

QString subscriptionsSummary(const std::vector<Subscription> &kept, const QDateTime &now, const QTimeZone &zone)
{
    const QMap<QString, MonthlyTotal> totals = Subscriptions::monthlyTotals(kept);
    if (totals.isEmpty())
        return QStringLiteral("Found in your money and mail, kept on this computer");
    auto best = totals.cbegin();
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        if (it.value().count > best.value().count)
            best = it;
    QStringList parts{QStringLiteral("≈ ") + moneyString(best.value().total, best.key()) + QStringLiteral(" a month"),
                      QString::number(kept.size()) + QStringLiteral(" kept")};
    std::vector<Subscription> sorted = kept;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Subscription &a, const Subscription &b) { return a.next < b.next; });
    const QDateTime start = now.toTimeZone(zone).date().startOfDay(zone);
    for (const Subscription &s : sorted)
        if (s.next >= start) {
            parts << QStringLiteral("next: ") + s.name + QLatin1Char(' ') + relativeDaysText(s.next, now, zone);
            break;
        }
    return parts.join(QStringLiteral(" · "));
}

QString maybeLine(const Subscription &s)
{
    if (!s.amount)
        return s.name;
    return s.name + QStringLiteral(" · ") + moneyString(*s.amount, s.currency) + QLatin1Char(' ') + perPeriodWord(s.period);
}

QString findResultLine(std::size_t added, std::size_t updated, std::size_t toAsk, bool busy, bool mailRead)
{
    if (busy)
        return QStringLiteral("A search is already under way; its results show here when it ends.");
    QStringList parts;
    if (added)
        parts << QStringLiteral("%1 added").arg(added);
    if (updated)
        parts << QStringLiteral("%1 updated").arg(updated);
    if (toAsk)
        parts << QStringLiteral("%1 to check").arg(toAsk);
    QString line = parts.isEmpty() ? QStringLiteral("Nothing new found.") : parts.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!mailRead)
        line += QStringLiteral(" Turn on mail reading in Settings › AI to include receipts.");
    return line;
}

std::expected<void, QString> forgetSubscription(Subscriptions &store, const Subscription &s, bool notASubscription)
{
    SubscriptionsKept before, after;
    store.store().modify([&](SubscriptionsKept &kept) {
        before = kept;
        std::erase_if(kept.list, [&s](const Subscription &t) { return t.name.compare(s.name, Qt::CaseInsensitive) == 0; });
        if (notASubscription)
            Subscriptions::dismiss(kept, s);
        after = kept;
    });
    const Subscriptions::SaveResult saved = store.store().save();
    if (saved)
        return {};
    // What the file doesn't hold isn't shown either: the list goes back to what is stored,
    // unless something else changed it meanwhile.
    store.store().modify([&](SubscriptionsKept &kept) {
        if (kept == after)
            kept = before;
    });
    return std::unexpected(QStringLiteral("Couldn't save your subscriptions, so %1 is still kept: %2").arg(s.name, saved.error()));
}

} // namespace mivel
