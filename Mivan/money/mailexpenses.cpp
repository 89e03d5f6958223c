#include "money/mailexpenses.h"

#include "money/billkeys.h"
#include "money/moneystore.h"
#include "money/moneytext.h"

#include <QFuture>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QSet>

#include <cmath>

namespace mivel::money {
namespace {

constexpr qint64 kDuplicateSeconds = 432000; // 5 days

bool counts(const MailSense::Reading &r, bool booking)
{
    if (r.certainty != QStringLiteral("sure"))
        return false;
    if (r.owner == QStringLiteral("other"))
        return false;
    if (r.refund == true || r.cancelled == true)
        return false;
    if (booking && r.paid == false)
        return false;
    return true;
}

QString merchantText(const MailSense::Reading &r)
{
    const QString payee = r.payee.value_or(QString());
    const QString text = payee.isEmpty() ? r.merchant.value_or(QString()) : payee;
    QString t = text;
    while (!t.isEmpty() && (t.front() == QLatin1Char(' ') || t.front() == QLatin1Char('\t')))
        t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == QLatin1Char(' ') || t.back() == QLatin1Char('\t')))
        t.chop(1);
    return t;
}

Expense fromReading(const MailSense::Reading &r, const QString &ref, ExpenseCategory category)
{
    Expense e;
    e.date = r.at.value_or(r.read);
    e.merchant = merchantName(merchantText(r));
    e.amount = -roundedToCents(*r.amount);
    e.currency = currencySymbol(r.currency.value_or(QString()));
    e.category = category;
    e.source = QStringLiteral("Mail");
    e.ref = ref;
    return e;
}

// The same-expense check: go on only when the named stored record is this mail's own.
bool sameExpenseAllows(const MailSense::Reading &r, const QHash<QString, std::optional<QString>> &ids,
                       const QString &expectedRef)
{
    if (!r.sameExpense)
        return true;
    const auto it = ids.constFind(*r.sameExpense);
    return it != ids.cend() && *it && **it == expectedRef;
}

bool usableAmount(const std::optional<double> &amount)
{
    return amount && std::isfinite(*amount) && *amount > 0;
}

QString bookingCode(const QString &ref)
{
    return ref.mid(QStringLiteral("booking:").size());
}

} // namespace

QString payeeKey(const QString &name)
{
    return mivel::payeeKey(name);
}

QString orderRef(const LedgerOrder &order)
{
    return QStringLiteral("order:") + payeeKey(order.merchant) + QLatin1Char('|') + order.number.toLower();
}

bool hasRef(const QList<Expense> &records, const QString &ref)
{
    return std::any_of(records.begin(), records.end(), [&](const Expense &e) { return e.ref == ref; });
}

bool isDuplicate(const Expense &c, const QList<Expense> &stored, const MoneyLookups &lookups)
{
    static const QString booking = QStringLiteral("booking:");
    for (const Expense &e : stored) {
        if (e.ref && c.ref && *e.ref == *c.ref)
            return true;
        if (e.ref && c.ref && e.ref->startsWith(booking) && c.ref->startsWith(booking)) {
            const QString x = bookingCode(*e.ref), y = bookingCode(*c.ref);
            if (!x.isEmpty() && !y.isEmpty() && !x.contains(QLatin1Char('@')) && !y.contains(QLatin1Char('@'))
                && x.toLower() != y.toLower())
                continue;
        }
        if ((e.amount < 0) != (c.amount < 0))
            continue;
        if (std::fabs(std::fabs(e.amount) - std::fabs(c.amount)) > std::max(0.01, 0.01 * std::fabs(c.amount)))
            continue;
        if (std::llabs(e.date.secsTo(c.date)) > kDuplicateSeconds)
            continue;
        if (!sameCurrency(e.currency, c.currency))
            continue;
        if (sameMerchant(e.merchant, c.merchant, lookups)
            || merchantName(e.merchant).toLower() == merchantName(c.merchant).toLower())
            return true;
    }
    return false;
}

int addFromMail(const QList<MailReading> &readings, const QList<LedgerOrder> &orders, MoneyStore &ledger)
{
    const MoneyLookups &lookups = ledger.lookups();

    // 1. Bookings by code, the largest total kept.
    QList<QString> bookingKeys;
    QHash<QString, MailReading> bookings;
    for (const MailReading &pair : readings) {
        const MailSense::Reading &r = pair.second;
        if (r.kind != QLatin1String("booking") || !counts(r, true))
            continue;
        const QString key = r.reference && !r.reference->isEmpty() ? *r.reference : pair.first;
        const auto it = bookings.constFind(key);
        if (it == bookings.cend()) {
            bookingKeys << key;
            bookings.insert(key, pair);
        } else if (r.amount.value_or(0) > it->second.amount.value_or(0)) {
            bookings.insert(key, pair);
        }
    }

    // 2. The stored records' ids.
    QHash<QString, std::optional<QString>> ids;
    for (const Expense &e : ledger.stored())
        ids.insert(e.id.toString(QUuid::WithoutBraces).toUpper(), e.ref);

    QList<Expense> candidates;
    QHash<QString, QString> alias;
    // 3. Payments and receipts.
    for (const MailReading &pair : readings) {
        const MailSense::Reading &r = pair.second;
        if (!counts(r, false))
            continue;
        const QString ref = QStringLiteral("mail:") + pair.first;
        if (!sameExpenseAllows(r, ids, ref))
            continue;
        if ((r.kind != QLatin1String("payment") && r.kind != QLatin1String("receipt")) || !usableAmount(r.amount)
            || merchantText(r).isEmpty())
            continue;
        candidates << fromReading(r, ref, categoryFromRaw(r.category.value_or(QString())).value_or(ExpenseCategory::Other));
        alias.insert(ref, pair.first);
    }
    // 4. Bookings.
    for (const QString &key : bookingKeys) {
        const MailReading &pair = bookings[key];
        const QString ref = QStringLiteral("booking:") + key;
        if (!sameExpenseAllows(pair.second, ids, ref))
            continue;
        if (!usableAmount(pair.second.amount) || merchantText(pair.second).isEmpty())
            continue;
        candidates << fromReading(pair.second, ref, ExpenseCategory::Travel);
        alias.insert(ref, pair.first);
    }
    // 5. Orders.
    QSet<QString> orderRefs;
    for (const LedgerOrder &order : orders) {
        if (order.status == MailSense::OrderStatus::Cancelled)
            continue;
        const QString ref = orderRef(order);
        orderRefs.insert(ref);
        const std::optional<QDateTime> date = order.ordered ? order.ordered : order.updated;
        if (!usableAmount(order.total) || !date)
            continue;
        Expense e;
        e.date = *date;
        e.merchant = merchantName(order.merchant);
        e.amount = -*order.total;
        e.currency = currencySymbol(order.currency.value_or(QString()));
        e.category = guessCategory(order.merchant, lookups);
        e.source = QStringLiteral("Mail");
        e.ref = ref;
        candidates << e;
    }
    // 6. Orders that are gone.
    ledger.removeRefs(QStringLiteral("order:"), orderRefs);
    // 7. Larger amounts replace smaller ones.
    for (const Expense &c : candidates) {
        if (c.ref->startsWith(QLatin1String("order:")))
            continue;
        const QList<Expense> stored = ledger.stored();
        const bool smaller = std::any_of(stored.begin(), stored.end(), [&](const Expense &e) {
            return e.ref == c.ref && std::fabs(e.amount) < std::fabs(c.amount) - 0.005;
        });
        if (smaller)
            ledger.removeRef(*c.ref);
    }
    // 8. Superseded refs of the same mail.
    QSet<QString> ownRefs;
    for (const Expense &c : candidates)
        ownRefs.insert(*c.ref);
    QStringList superseded;
    for (const Expense &c : candidates) {
        const auto it = alias.constFind(*c.ref);
        if (it == alias.cend())
            continue;
        for (const QString &ref : {QStringLiteral("mail:") + *it, QStringLiteral("booking:") + *it})
            if (ref != *c.ref && !ownRefs.contains(ref) && !superseded.contains(ref))
                superseded << ref;
    }
    for (const QString &ref : superseded)
        if (hasRef(ledger.stored(), ref))
            ledger.removeRef(ref);
    // 9. The last check, then the ledger's own merge.
    QList<Expense> all = ledger.all();
    QList<Expense> kept;
    for (const Expense &c : candidates) {
        if (isDuplicate(c, all, lookups))
            continue;
        kept << c;
        all << c;
    }
    if (kept.isEmpty())
        return 0;
    return ledger.add(kept).value_or(0);
}

QCoro::Task<int> categorizeOther(MoneyStore &ledger, std::function<bool()> enabled, MerchantReader read)
{
    if (!enabled || !enabled() || !read)
        co_return 0;
    QSet<QString> seen;
    QStringList names;
    for (const Expense &e : ledger.stored()) {
        if (e.category != ExpenseCategory::Other || !(e.amount < 0))
            continue;
        const QString name = merchantName(e.merchant);
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    }
    if (names.isEmpty())
        co_return 0;
    std::sort(names.begin(), names.end());
    if (names.size() > 120)
        names.resize(120);
    const std::map<QString, std::map<QString, QString>> answers = co_await read(names, 40);
    std::map<QString, ExpenseCategory> categories = categoryMap(answers);
    std::erase_if(categories, [](const auto &entry) {
        return entry.second == ExpenseCategory::Income || entry.second == ExpenseCategory::Other;
    });
    if (categories.empty())
        co_return 0;
    co_return ledger.applyCategories(categories);
}

} // namespace mivel::money

namespace mivel {

MailExpenses::MailExpenses(MoneyStore &ledger, std::function<QList<LedgerOrder>()> orders)
    : m_ledger(ledger)
    , m_orders(std::move(orders))
{
}

QCoro::Task<HandOffResult> MailExpenses::takeFromMail(MailItem mail, bool old, QDateTime passTime)
{
    (void)mail;
    (void)old;
    (void)passTime;
    co_return false;
}

QCoro::Task<HandOffResult> MailExpenses::applyRecent(QList<StoredReading> readings, QDateTime passTime, bool featureOn)
{
    (void)featureOn; // expenses are always on
    const QDateTime since = passTime.addSecs(-5184000);
    QList<MailReading> recent;
    for (StoredReading &r : readings)
        if (!r.reading.read.isValid() || r.reading.read >= since)
            recent.append({r.id, std::move(r.reading)});
    const QList<LedgerOrder> orders = m_orders ? m_orders() : QList<LedgerOrder>{};
    MoneyStore *ledger = &m_ledger;
    QFuture<int> adding = QtConcurrent::run([recent, orders, ledger] { return money::addFromMail(recent, orders, *ledger); });
    const int added = co_await adding;
    co_return added > 0;
}

QList<KnownPayment> MailExpenses::knownPayments(const MoneyStore &ledger)
{
    QList<KnownPayment> out;
    for (const Expense &e : ledger.all())
        if (e.amount < 0)
            out << KnownPayment{e.id, e.merchant, e.amount, e.currency, e.date};
    return out;
}

} // namespace mivel
