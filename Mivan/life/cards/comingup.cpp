#include "life/cards/comingup.h"

#include "app/skeletondate.h"

#include "money/moneytext.h"

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

QDateTime startOfToday(const QDateTime &now)
{
    return now.toLocalTime().date().startOfDay();
}

std::optional<double> usableAmount(const std::optional<double> &amount)
{
    if (amount && std::isfinite(*amount))
        return amount;
    return std::nullopt;
}

// The id a payment carries after its kind's prefix ("bill:", "sub:"); none when it carries none.
std::optional<QUuid> carriedId(const QString &id, QLatin1String prefix)
{
    if (!id.startsWith(prefix))
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(QStringView(id).mid(prefix.size()));
    if (uuid.isNull())
        return std::nullopt;
    return uuid;
}

QString currencyKey(const QString &currency)
{
    return currencyCode(currency.trimmed()).value_or(currency.trimmed());
}

} // namespace

QString relativeDayLabel(const QDateTime &date, const QDateTime &reference, const QLocale &locale)
{
    const QDate day = date.toLocalTime().date(), today = reference.toLocalTime().date();
    if (day == today)
        return QStringLiteral("today");
    if (day == today.addDays(1))
        return QStringLiteral("tomorrow");
    return locale.dayName(day.dayOfWeek(), QLocale::ShortFormat);
}

namespace ComingUp {

bool inWindow(const MoneyWatch::Outgoing &item, const QDateTime &now)
{
    return item.date.isValid() && item.date >= startOfToday(now) && item.date <= now.addSecs(kWindowSeconds);
}

QList<MoneyWatch::Outgoing> dueWindow(const QList<MoneyWatch::Outgoing> &outgoing, const QDateTime &now)
{
    QList<MoneyWatch::Outgoing> out;
    for (const MoneyWatch::Outgoing &item : outgoing)
        if (inWindow(item, now))
            out << item;
    std::stable_sort(out.begin(), out.end(),
                     [](const MoneyWatch::Outgoing &a, const MoneyWatch::Outgoing &b) { return a.date < b.date; });
    return out;
}

std::optional<Total> windowTotal(const QList<MoneyWatch::Outgoing> &outgoing, const QDateTime &now)
{
    // Currencies in the order first met, with their counts.
    QList<std::pair<QString, int>> counts;
    for (const MoneyWatch::Outgoing &item : outgoing) {
        if (!inWindow(item, now))
            continue;
        const QString key = currencyKey(item.currency);
        auto at = std::find_if(counts.begin(), counts.end(), [&](const auto &c) { return c.first == key; });
        if (at == counts.end())
            counts.append({key, 1});
        else
            ++at->second;
    }
    if (counts.isEmpty())
        return std::nullopt;
    std::pair<QString, int> best = counts.first();
    for (const auto &c : counts)
        if (c.second > best.second)
            best = c;
    Total total{best.first, 0};
    for (const MoneyWatch::Outgoing &item : outgoing)
        if (inWindow(item, now) && currencyKey(item.currency) == total.currency)
            if (const auto amount = usableAmount(item.amount))
                total.sum += *amount;
    return total;
}

QString totalText(const Total &total, const LifeCardViews::Context &c)
{
    return moneyStringFixed(total.sum, total.currency, std::fabs(total.sum) >= 100 ? 0 : 2, c.region, c.locale);
}

QString headerNote(const QList<MoneyWatch::Outgoing> &outgoing, const LifeCardViews::Context &c)
{
    QString note = QStringLiteral("next 30 days");
    if (const auto total = windowTotal(outgoing, c.now))
        note += QString::fromUtf8(" · ") + totalText(*total, c);
    return note;
}

const Bill *billOf(const MoneyWatch::Outgoing &item, const std::vector<Bill> &bills)
{
    if (const auto id = carriedId(item.id, QLatin1String("bill:"))) {
        const auto found = std::find_if(bills.cbegin(), bills.cend(), [&](const Bill &b) { return b.id == *id; });
        return found == bills.cend() ? nullptr : &*found;
    }
    const auto found = std::find_if(bills.cbegin(), bills.cend(), [&](const Bill &b) { return b.payee == item.name; });
    return found == bills.cend() ? nullptr : &*found;
}

const Subscription *subscriptionOf(const MoneyWatch::Outgoing &item, const std::vector<Subscription> &subscriptions)
{
    if (const auto id = carriedId(item.id, QLatin1String("sub:"))) {
        const auto found = std::find_if(subscriptions.cbegin(), subscriptions.cend(),
                                        [&](const Subscription &s) { return s.id == *id; });
        if (found != subscriptions.cend())
            return &*found;
    }
    const auto found = std::find_if(subscriptions.cbegin(), subscriptions.cend(),
                                    [&](const Subscription &s) { return s.name == item.name; });
    return found == subscriptions.cend() ? nullptr : &*found;
}

Detail rowDetail(const MoneyWatch::Outgoing &item, const Feed &feed, const LifeCardViews::Context &c)
{
    switch (item.kind) {
    case MoneyWatch::Outgoing::Kind::Subscription: {
        const Subscription *s = subscriptionOf(item, feed.subscriptions);
        if (!s)
            return {QStringLiteral("subscription"), false};
        const auto now = usableAmount(s->amount), before = usableAmount(s->previousAmount);
        if (now && before && *now > *before)
            return {QStringLiteral("+") + moneyStringFixed(*now - *before, item.currency, 2, c.region, c.locale) +
                        QStringLiteral(" lately"),
                    true};
        return {periodRaw(s->period), false};
    }
    case MoneyWatch::Outgoing::Kind::Bill: {
        QStringList parts{QStringLiteral("due ") + relativeDayLabel(item.date, c.now, c.locale)};
        if (const Bill *b = billOf(item, feed.bills))
            if (const auto ref = b->usableRef())
                parts << *ref;
        return {parts.join(QString::fromUtf8(" · ")), item.date < c.now.addSecs(kSoonSeconds)};
    }
    case MoneyWatch::Outgoing::Kind::Expected:
        break;
    }
    return {QStringLiteral("expected"), false};
}

std::optional<QUuid> payableBill(const MoneyWatch::Outgoing &item, const std::vector<Bill> &bills, const QDateTime &now)
{
    if (item.kind != MoneyWatch::Outgoing::Kind::Bill || !(item.date < now.addSecs(kSoonSeconds)))
        return std::nullopt;
    // Only the payment's own bill: two open bills of one payee must not be confused.
    if (!carriedId(item.id, QLatin1String("bill:")))
        return std::nullopt;
    const Bill *b = billOf(item, bills);
    if (!b || b->isPaid())
        return std::nullopt;
    return b->id;
}

QList<Row> rows(const Feed &feed, const LifeCardViews::Context &c)
{
    const QList<MoneyWatch::Outgoing> window = dueWindow(feed.outgoing, c.now);
    QList<Row> out;
    for (qsizetype i = 0; i < std::min<qsizetype>(kShown, window.size()); ++i) {
        const MoneyWatch::Outgoing &item = window[i];
        const Detail detail = rowDetail(item, feed, c);
        Row row;
        row.id = item.id;
        row.date = formattedDay(item.date.toLocalTime().date(), DayForm::DayMonth, c.locale);
        row.name = item.name;
        row.detail = detail.text;
        row.warning = detail.warning;
        if (const auto amount = usableAmount(item.amount))
            row.amount = moneyStringFixed(*amount, item.currency, 2, c.region, c.locale);
        row.first = i == 0;
        row.payable = payableBill(item, feed.bills, c.now);
        out << row;
    }
    return out;
}

QDateTime nextChange(const QList<MoneyWatch::Outgoing> &outgoing, const QDateTime &now)
{
    QDateTime next = now.toLocalTime().date().addDays(1).startOfDay();
    const auto consider = [&](const QDateTime &moment) {
        if (moment.isValid() && moment > now && moment < next)
            next = moment;
    };
    for (const MoneyWatch::Outgoing &item : outgoing) {
        if (!item.date.isValid())
            continue;
        // A payment enters the window the moment it is 30 days away; a bill turns due soon
        // just after it is three days away.
        consider(item.date.addSecs(-kWindowSeconds));
        if (item.kind == MoneyWatch::Outgoing::Kind::Bill)
            consider(item.date.addSecs(-kSoonSeconds + 1));
    }
    if (!next.isValid() || next <= now)
        next = now.addSecs(3600);
    return next;
}

} // namespace ComingUp
} // namespace mivel
