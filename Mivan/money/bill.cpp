#include "money/bill.h"

#include "money/billkeys.h"
#include "money/bills.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mivel {

namespace {

constexpr qint64 kDay = 86'400;

// The distant past and future of the orders, as seconds since 1970.
constexpr qint64 kDistantPast = std::numeric_limits<qint64>::min() / 2;
constexpr qint64 kDistantFuture = std::numeric_limits<qint64>::max() / 2;

qint64 secondsOr(const std::optional<QDateTime> &date, qint64 fallback)
{
    return date && date->isValid() ? date->toSecsSinceEpoch() : fallback;
}

qint64 dayNumber(const QDateTime &date)
{
    // Seconds since 1970 divided by a day, truncated toward zero.
    return date.toSecsSinceEpoch() / kDay;
}

} // namespace

QString BillDueState::text() const
{
    switch (kind) {
    case Kind::DueIn:
        if (days == 0)
            return QStringLiteral("Due today");
        if (days == 1)
            return QStringLiteral("Due tomorrow");
        return QStringLiteral("Due in %1 days").arg(days);
    case Kind::Overdue:
        return QStringLiteral("Overdue by %1 day%2").arg(days).arg(days == 1 ? QString() : QStringLiteral("s"));
    case Kind::Paid:
        return QStringLiteral("Paid");
    case Kind::DirectDebit:
        return QStringLiteral("Direct debit");
    case Kind::WasDuePaid:
        return QStringLiteral("Was due — paid?");
    case Kind::NoDueDate:
        return QStringLiteral("No due date");
    }
    return {};
}

std::optional<QString> Bill::usableRef() const
{
    if (!ref || ref->trimmed().isEmpty())
        return std::nullopt;
    return ref;
}

QString Bill::payeeIdentity() const
{
    if (brand)
        return *brand;
    return mivel::payeeIdentity(payee);
}

QString Bill::key() const
{
    QString tail;
    if (const std::optional<QString> r = usableRef())
        tail = QStringLiteral("ref:") + r->toLower();
    else if (due && due->isValid())
        tail = QStringLiteral("on:") + QString::number(dayNumber(*due));
    else if (issued && issued->isValid())
        tail = QStringLiteral("on:") + QString::number(dayNumber(*issued));
    else
        tail = QStringLiteral("—");
    return payeeIdentity() + QLatin1Char('|') + tail;
}

std::optional<Brand> Bill::catalogBrand() const
{
    if (brand)
        if (std::optional<Brand> b = Brand::withID(*brand))
            return b;
    return Brand::match(payee);
}

Bill Bill::merged(const Bill &other) const
{
    Bill m = *this;
    if (!m.amount && other.amount) {
        m.amount = other.amount;
        m.currency = other.currency;
    }
    if (!m.due) {
        m.due = other.due;
        m.ambiguousDate = other.ambiguousDate;
    } else if (m.ambiguousDate == true && other.ambiguousDate != true && other.due) {
        m.due = other.due;
        m.ambiguousDate = other.ambiguousDate;
    }
    // A blank reference is no reference: a real one from the other record takes its place.
    if (!m.usableRef() && other.usableRef())
        m.ref = other.ref;
    if (!m.file)
        m.file = other.file;
    if (!m.sender)
        m.sender = other.sender;
    if (!m.brand)
        m.brand = other.brand;
    if (other.autopay == true)
        m.autopay = true;
    if (other.isPaid() && !m.isPaid()) {
        m.status = Status::Paid;
        m.paidOn = other.paidOn;
        m.paidWith = other.paidWith;
    }
    return m;
}

bool Bill::sameBill(const Bill &a, const Bill &b)
{
    if (a.payeeIdentity() != b.payeeIdentity())
        return false;
    const std::optional<QString> refA = a.usableRef(), refB = b.usableRef();
    if (refA && refB)
        return refA->toLower() == refB->toLower();
    if (!a.amount || !b.amount)
        return false;
    const double tolerance = std::max(std::abs(*a.amount) * 0.01, 0.01);
    if (std::abs(*a.amount - *b.amount) > tolerance + 1e-9)
        return false;
    // "€" and "EUR" are one currency: compared by ISO code.
    if (a.currency && b.currency && billCurrencyCode(*a.currency, *a.currency) != billCurrencyCode(*b.currency, *b.currency))
        return false;
    const std::optional<QDateTime> dateA = a.due ? a.due : a.issued;
    const std::optional<QDateTime> dateB = b.due ? b.due : b.issued;
    if (!dateA || !dateB)
        return false;
    const qint64 window = (a.due && b.due) ? 5 * kDay : 21 * kDay;
    return std::abs(dateA->toSecsSinceEpoch() - dateB->toSecsSinceEpoch()) <= window;
}

bool Bill::dueOrder(const Bill &a, const Bill &b)
{
    return secondsOr(a.due, kDistantFuture) < secondsOr(b.due, kDistantFuture);
}

bool Bill::dateOrder(const Bill &a, const Bill &b)
{
    const qint64 da = secondsOr(a.due ? a.due : a.issued, kDistantPast);
    const qint64 db = secondsOr(b.due ? b.due : b.issued, kDistantPast);
    return da < db;
}

void sortByDue(std::vector<Bill> &bills)
{
    std::stable_sort(bills.begin(), bills.end(), &Bill::dueOrder);
}

BillDueState Bill::dueState(const QDateTime &now, std::span<const BillExpense> expenses) const
{
    using Kind = BillDueState::Kind;
    if (isPaid())
        return {Kind::Paid, 0};
    if (!due || !due->isValid())
        return {Kind::NoDueDate, 0};
    const QDate today = now.toLocalTime().date();
    const QDate dueDay = due->toLocalTime().date();
    const int days = (today.isValid() && dueDay.isValid()) ? int(today.daysTo(dueDay)) : 0;
    // A direct debit is taken on its day: past it, the bill counts as paid.
    if (autopay == true)
        return days >= 0 ? BillDueState{Kind::DirectDebit, 0} : BillDueState{Kind::Paid, 0};
    if (days >= 0)
        return {Kind::DueIn, days};
    const QDateTime reach = due->addSecs(3 * kDay);
    const bool ledgerReaches = std::any_of(expenses.begin(), expenses.end(), [&](const BillExpense &e) {
        return e.date.isValid() && e.date >= reach;
    });
    return ledgerReaches ? BillDueState{Kind::Overdue, -days} : BillDueState{Kind::WasDuePaid, 0};
}

} // namespace mivel
