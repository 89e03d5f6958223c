#include "money/moneyflags.h"

#include "money/billkeys.h"
#include "money/bills.h"
#include "money/brands.h"
#include "money/moneytext.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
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

void twiceFlags(const QList<const Expense *> &large, MerchantKeys &keys, QList<Flag> &out)
{
    QHash<QString, std::vector<const Expense *>> groups;
    for (const Expense *e : large)
        groups[keys(e->merchant)].push_back(e);
    for (auto &charges : groups) {
        std::stable_sort(charges.begin(), charges.end(),
                         [](const Expense *a, const Expense *b) { return a->date < b->date; });
        for (size_t i = 0; i + 1 < charges.size(); ++i) {
            const Expense &a = *charges[i];
            const Expense &b = *charges[i + 1];
            if (!(std::fabs(a.amount - b.amount) < 0.005))
                continue;
            if (a.date.secsTo(b.date) > kTwiceSpan)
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
                + billDateText(a.date) + QStringLiteral(" and again ") + billDateText(b.date) + QLatin1Char('.');
            flag.date = b.date;
            out.append(flag);
        }
    }
}

void firstFlags(const QList<Expense> &expenses, const QList<const Expense *> &recent, const QDateTime &now,
                MerchantKeys &keys, QList<Flag> &out)
{
    if (expenses.isEmpty())
        return;
    QDateTime earliest;
    for (const Expense &e : expenses)
        if (e.date.isValid() && (!earliest.isValid() || e.date < earliest))
            earliest = e.date;

    // spending by date, and the first day each merchant key was paid
    struct Paid {
        qint64 at;
        double size;
    };
    std::vector<Paid> spending;
    spending.reserve(size_t(expenses.size()));
    QHash<QString, qint64> firstPaid;
    for (const Expense &e : expenses) {
        if (!(e.amount < 0) || !spendingCategory(e.category) || !e.date.isValid())
            continue;
        const qint64 at = e.date.toMSecsSinceEpoch();
        spending.push_back({at, -e.amount});
        const QString &key = keys(e.merchant);
        auto seenAt = firstPaid.find(key);
        if (seenAt == firstPaid.end())
            firstPaid.insert(key, at);
        else if (at < *seenAt)
            *seenAt = at;
    }
    std::sort(spending.begin(), spending.end(), [](const Paid &a, const Paid &b) { return a.at < b.at; });

    const QDateTime lookedSince = now.addSecs(-kFirstSpan);
    QSet<QString> seen;
    std::vector<double> sizes;
    for (const Expense *e : recent) {
        if (!(e->date > lookedSince) || !(earliest.secsTo(e->date) > kLedgerReach) || !spendingCategory(e->category))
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
        const qint64 at = e->date.toMSecsSinceEpoch();
        if (firstPaid.value(key, at) < at)
            continue; // paid before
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
        flag.detail = formatMoney(size, currencySymbol(e->currency)) + QStringLiteral(" on ") + billDateText(e->date)
            + QStringLiteral(" — more than you usually spend in one go. Yours?");
        flag.date = e->date;
        out.append(flag);
    }
}

void refundFlags(const QList<Expense> &expenses, const QList<OrderState> &orders, const QDateTime &now,
                 const HomeRegion &home, QList<Flag> &out)
{
    QDateTime latest;
    std::vector<const Expense *> moneyIn;
    for (const Expense &e : expenses) {
        if (e.date.isValid() && (!latest.isValid() || e.date > latest))
            latest = e.date;
        if (e.amount > 0)
            moneyIn.push_back(&e);
    }
    if (!latest.isValid())
        return;
    const MoneyLookups lookups = brandLookups();
    for (const OrderState &order : orders) {
        if (order.status != OrderState::Status::Returned && order.status != OrderState::Status::Cancelled)
            continue;
        if (!order.total || !std::isfinite(*order.total))
            continue;
        const std::optional<QDateTime> when = order.returned ? order.returned : order.updated;
        if (!when || !when->isValid())
            continue;
        if (!(when->secsTo(now) > kRefundWait) || !(latest > when->addSecs(kRefundWait)))
            continue;
        const double total = *order.total;
        const double tolerance = std::max(0.01, 0.01 * total);
        const QDateTime from = when->addSecs(-86'400);
        const bool refunded = std::any_of(moneyIn.cbegin(), moneyIn.cend(), [&](const Expense *r) {
            return std::fabs(r->amount - total) <= tolerance && r->date >= from
                && sameMerchant(r->merchant, order.merchant, lookups);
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
            + QLatin1Char(' ') + billDateText(*when) + QLatin1Char('.');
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
    const QDateTime recentSince = now.addSecs(-kRecentSpan);
    QList<const Expense *> recent;
    QList<const Expense *> large;
    for (const Expense &e : expenses) {
        if (!(e.amount < 0) || !(e.date > recentSince))
            continue;
        recent.append(&e);
        if (e.amount <= -20 && largeCategory(e.category))
            large.append(&e);
    }

    MerchantKeys keys;
    QList<Flag> all;
    twiceFlags(large, keys, all);
    firstFlags(expenses, recent, now, keys, all);
    refundFlags(expenses, orders, now, home, all);

    const QSet<QString> waved(acknowledged.cbegin(), acknowledged.cend());
    QList<Flag> kept;
    for (Flag &f : all)
        if (!waved.contains(f.id))
            kept.append(std::move(f));
    std::stable_sort(kept.begin(), kept.end(), [](const Flag &a, const Flag &b) { return a.date > b.date; });
    return kept;
}

QList<FlagNotice> flagNotices(const QList<Flag> &flags, const QDateTime &now)
{
    QList<FlagNotice> notices;
    for (const Flag &f : flags) {
        const bool recent = f.date.secsTo(now) < kNoticeSpan;
        if (!recent && f.kind != Flag::Kind::Refund)
            continue;
        notices.append({QStringLiteral("flag|") + f.id, f.title, f.detail,
                        QStringLiteral("Open my money and the charges to check.")});
    }
    return notices;
}

} // namespace mivel::MoneyWatch
