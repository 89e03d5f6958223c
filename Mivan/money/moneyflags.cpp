#include "money/moneyflags.h"

#include "money/billkeys.h"
#include "money/bills.h"
#include "money/brands.h"
#include "money/moneytext.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace mivel::MoneyWatch {

namespace {

constexpr qint64 kRecentSpan = 3'888'000;   // 45 days
constexpr qint64 kTwiceSpan = 172'800;      // 2 days
constexpr qint64 kFirstSpan = 2'592'000;    // 30 days
constexpr qint64 kLedgerReach = 5'184'000;  // 60 days
constexpr qint64 kUsualSpan = 7'776'000;    // 90 days
constexpr qint64 kRefundWait = 1'209'600;   // 14 days
constexpr qint64 kNoticeSpan = 864'000;     // 10 days
constexpr int kUsualCount = 20;

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool largeCategory(ExpenseCategory c)
{
    switch (c) {
    case ExpenseCategory::Groceries:
    case ExpenseCategory::EatingOut:
    case ExpenseCategory::Delivery:
    case ExpenseCategory::Transport:
    case ExpenseCategory::Cash:
    case ExpenseCategory::Transfers:
        return false;
    default:
        return true;
    }
}

bool spendingCategory(ExpenseCategory c)
{
    return c != ExpenseCategory::Transfers && c != ExpenseCategory::Income;
}

// merchantName lower-cased, once per distinct merchant text.
class MerchantKeys
{
public:
    const QString &operator()(const QString &merchant)
    {
        auto found = m_keys.constFind(merchant);
        if (found == m_keys.cend())
            found = m_keys.insert(merchant, merchantName(merchant).toLower());
        return *found;
    }

private:
    QHash<QString, QString> m_keys;
};

MoneyLookups brandLookups()
{
    MoneyLookups lookups;
    lookups.brand = [](const QString &text) -> std::optional<MoneyLookups::Brand> {
        if (const auto brand = Brand::match(merchantName(text)))
            return MoneyLookups::Brand{brand->id, brand->name};
        return std::nullopt;
    };
    return lookups;
}

// One ledger record with its time as a number, converted once: a local date-time goes through
// the time zone on every comparison, which costs more than all the rules together.
struct Timed {
    const Expense *e;
    qint64 at;
};

void twiceFlags(const std::vector<Timed> &large, MerchantKeys &keys, QList<Flag> &out)
{
    QHash<QString, std::vector<Timed>> groups;
    for (const Timed &t : large)
        groups[keys(t.e->merchant)].push_back(t);
    for (auto &charges : groups) {
        std::stable_sort(charges.begin(), charges.end(), [](const Timed &a, const Timed &b) { return a.at < b.at; });
        for (size_t i = 0; i + 1 < charges.size(); ++i) {
            const Expense &a = *charges[i].e;
            const Expense &b = *charges[i + 1].e;
            if (!(std::fabs(a.amount - b.amount) < 0.005))
                continue;
            if (charges[i + 1].at - charges[i].at > kTwiceSpan * 1000)
                continue;
            if (a.category == ExpenseCategory::Travel)
                continue;
            if (a.ref && b.ref && *a.ref == *b.ref)
                continue;
            Flag flag;
            flag.id = QStringLiteral("twice|") + uuidText(a.id) + QLatin1Char('|') + uuidText(b.id);
            flag.kind = Flag::Kind::Twice;
            flag.title = merchantName(a.merchant) + QStringLiteral(" charged twice?");
            flag.detail = formatMoney(-a.amount, currencySymbol(a.currency)) + QStringLiteral(" on ")
                + mediumDateText(a.date) + QStringLiteral(" and again ") + mediumDateText(b.date) + QLatin1Char('.');
            flag.date = b.date;
            out.append(flag);
        }
    }
}

void firstFlags(const std::vector<Timed> &all, const std::vector<Timed> &recent, qint64 now, MerchantKeys &keys,
                QList<Flag> &out)
{
    if (all.empty())
        return;
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const Timed &t : all)
        earliest = std::min(earliest, t.at);

    // spending by date, and the first time each merchant key was paid
    struct Paid {
        qint64 at;
        double size;
    };
    std::vector<Paid> spending;
    spending.reserve(all.size());
    // first by the merchant text as written (one lookup a record), then by merchant name
    QHash<QString, qint64> firstByText;
    for (const Timed &t : all) {
        if (!(t.e->amount < 0) || !spendingCategory(t.e->category))
            continue;
        spending.push_back({t.at, -t.e->amount});
        auto seenAt = firstByText.find(t.e->merchant);
        if (seenAt == firstByText.end())
            firstByText.insert(t.e->merchant, t.at);
        else if (t.at < *seenAt)
            *seenAt = t.at;
    }
    QHash<QString, qint64> firstPaid;
    for (auto it = firstByText.cbegin(); it != firstByText.cend(); ++it) {
        const QString &key = keys(it.key());
        auto seenAt = firstPaid.find(key);
        if (seenAt == firstPaid.end())
            firstPaid.insert(key, it.value());
        else if (it.value() < *seenAt)
            *seenAt = it.value();
    }
    std::sort(spending.begin(), spending.end(), [](const Paid &a, const Paid &b) { return a.at < b.at; });

    const qint64 lookedSince = now - kFirstSpan * 1000;
    QSet<QString> seen;
    std::vector<double> sizes;
    for (const Timed &t : recent) {
        const Expense *e = t.e;
        const qint64 at = t.at;
        if (!(at > lookedSince) || !(at - earliest > kLedgerReach * 1000) || !spendingCategory(e->category))
            continue;
        // The rule's conditions all have to hold; the cheap ones are asked first.
        if (e->category == ExpenseCategory::Travel)
            continue;
        const double size = -e->amount;
        if (size < 100)
            continue;
        const QString &key = keys(e->merchant);
        if (seen.contains(key))
            continue;
        if (firstPaid.value(key, at) < at)
            continue; // paid there before
        const qint64 from = at - kUsualSpan * 1000;
        const auto lo = std::upper_bound(spending.begin(), spending.end(), from,
                                         [](qint64 v, const Paid &p) { return v < p.at; });
        const auto hi = std::lower_bound(spending.begin(), spending.end(), at,
                                         [](const Paid &p, qint64 v) { return p.at < v; });
        const auto count = hi > lo ? hi - lo : 0;
        if (count < kUsualCount)
            continue;
        sizes.clear();
        for (auto p = lo; p != hi; ++p)
            sizes.push_back(p->size);
        const auto middle = sizes.begin() + count / 2;
        std::nth_element(sizes.begin(), middle, sizes.end());
        const double usual = *middle;
        if (size < std::max(100.0, 3 * usual))
            continue;
        seen.insert(key);
        Flag flag;
        flag.id = QStringLiteral("first|") + uuidText(e->id);
        flag.kind = Flag::Kind::FirstLarge;
        flag.title = QStringLiteral("A first payment to ") + merchantName(e->merchant);
        flag.detail = formatMoney(size, currencySymbol(e->currency)) + QStringLiteral(" on ") + mediumDateText(e->date)
            + QStringLiteral(" — more than you usually spend in one go. Yours?");
        flag.date = e->date;
        out.append(flag);
    }
}

void refundFlags(const std::vector<Timed> &all, const QList<OrderState> &orders, qint64 now, const HomeRegion &home,
                 QList<Flag> &out)
{
    if (all.empty())
        return;
    qint64 latest = std::numeric_limits<qint64>::min();
    std::vector<Timed> moneyIn;
    for (const Timed &t : all) {
        latest = std::max(latest, t.at);
        if (t.e->amount > 0)
            moneyIn.push_back(t);
    }
    const MoneyLookups lookups = brandLookups();
    for (const OrderState &order : orders) {
        if (order.status != OrderState::Status::Returned && order.status != OrderState::Status::Cancelled)
            continue;
        if (!order.total || !std::isfinite(*order.total))
            continue;
        const std::optional<QDateTime> when = order.returned ? order.returned : order.updated;
        if (!when || !when->isValid())
            continue;
        const qint64 whenAt = when->toMSecsSinceEpoch();
        if (!(now - whenAt > kRefundWait * 1000) || !(latest > whenAt + kRefundWait * 1000))
            continue;
        const double total = *order.total;
        const double tolerance = std::max(0.01, 0.01 * total);
        const qint64 from = whenAt - 86'400'000;
        const bool refunded = std::any_of(moneyIn.cbegin(), moneyIn.cend(), [&](const Timed &r) {
            return std::fabs(r.e->amount - total) <= tolerance && r.at >= from
                && sameMerchant(r.e->merchant, order.merchant, lookups);
        });
        if (refunded)
            continue;
        Flag flag;
        flag.id = QStringLiteral("refund|") + payeeKey(order.merchant) + QLatin1Char('|') + order.number.toLower();
        flag.kind = Flag::Kind::Refund;
        flag.title = QStringLiteral("No refund yet from ") + order.merchant;
        const QString currency = order.currency.value_or(home.homeCurrency());
        flag.detail = moneyString(total, currency, home.region) + QStringLiteral(" for order ") + order.number
            + QStringLiteral(", ")
            + (order.status == OrderState::Status::Returned ? QStringLiteral("sent back") : QStringLiteral("cancelled"))
            + QLatin1Char(' ') + mediumDateText(*when) + QLatin1Char('.');
        flag.date = *when;
        out.append(flag);
    }
}

} // namespace

QString kindRaw(Flag::Kind kind)
{
    switch (kind) {
    case Flag::Kind::Twice:
        return QStringLiteral("twice");
    case Flag::Kind::FirstLarge:
        return QStringLiteral("firstLarge");
    case Flag::Kind::Refund:
        return QStringLiteral("refund");
    }
    return {};
}

QList<Flag> flags(const QList<Expense> &expenses, const QList<OrderState> &orders, const QDateTime &now,
                  const QStringList &acknowledged, const HomeRegion &home)
{
    const qint64 nowAt = now.toMSecsSinceEpoch();
    const qint64 recentSince = nowAt - kRecentSpan * 1000;
    std::vector<Timed> all;
    all.reserve(size_t(expenses.size()));
    std::vector<Timed> recent;
    std::vector<Timed> large;
    EpochTimes epoch;
    for (const Expense &e : expenses) {
        if (!e.date.isValid())
            continue;
        const Timed t{&e, epoch(e.date)};
        all.push_back(t);
        if (!(e.amount < 0) || !(t.at > recentSince))
            continue;
        recent.push_back(t);
        if (e.amount <= -20 && largeCategory(e.category))
            large.push_back(t);
    }

    // Newest first whatever order the records came in (equal times keep theirs), as the rule
    // looks at them.
    std::stable_sort(recent.begin(), recent.end(), [](const Timed &a, const Timed &b) { return a.at > b.at; });

    MerchantKeys keys;
    QList<Flag> found;
    twiceFlags(large, keys, found);
    firstFlags(all, recent, nowAt, keys, found);
    refundFlags(all, orders, nowAt, home, found);

    const QSet<QString> waved(acknowledged.cbegin(), acknowledged.cend());
    std::vector<std::pair<qint64, Flag>> kept;
    for (Flag &f : found)
        if (!waved.contains(f.id))
            kept.emplace_back(f.date.toMSecsSinceEpoch(), std::move(f));
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Flag> list;
    list.reserve(qsizetype(kept.size()));
    for (auto &k : kept)
        list.append(std::move(k.second));
    return list;
}

QList<FlagNotice> flagNotices(const QList<Flag> &flags, const QDateTime &now)
{
    QList<FlagNotice> notices;
    for (const Flag &f : flags) {
        const bool recent = f.date.secsTo(now) < kNoticeSpan;
        if (!recent && f.kind != Flag::Kind::Refund)
            continue;
        notices.append({QStringLiteral("flag|") + f.id, f.title, f.detail});
    }
    return notices;
}

} // namespace mivel::MoneyWatch
