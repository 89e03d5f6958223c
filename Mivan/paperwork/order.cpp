#include "paperwork/order.h"

#include "money/billkeys.h"
#include "money/subscriptioncard.h"
#include "paperwork/carriers.h"
#include "paperwork/ordertexts.h"

#include <QTimeZone>

#include <algorithm>

namespace mivel {

namespace {

const QDateTime &distantPast()
{
    static const QDateTime past = QDateTime::fromSecsSinceEpoch(-62'135'596'800LL, QTimeZone::utc());
    return past;
}

const QDateTime &distantFuture()
{
    static const QDateTime future = QDateTime::fromSecsSinceEpoch(64'092'211'200LL, QTimeZone::utc());
    return future;
}

QDate localDay(const QDateTime &moment)
{
    return moment.toLocalTime().date();
}

QDateTime startOfLocalDay(const QDateTime &moment)
{
    return localDay(moment).startOfDay();
}

} // namespace

QString orderStatusRaw(Order::Status status)
{
    return json::enumName(status);
}

QString orderStatusLabel(Order::Status status)
{
    switch (status) {
    case Order::Status::Ordered:
        return QStringLiteral("Ordered");
    case Order::Status::Shipped:
        return QStringLiteral("Shipped");
    case Order::Status::InTransit:
        return QStringLiteral("On the way");
    case Order::Status::OutForDelivery:
        return QStringLiteral("Out for delivery");
    case Order::Status::Delivered:
        return QStringLiteral("Delivered");
    case Order::Status::Returned:
        return QStringLiteral("Returned");
    case Order::Status::Cancelled:
        return QStringLiteral("Cancelled");
    }
    return {};
}

int orderStatusRank(Order::Status status)
{
    return int(status);
}

qint64 calendarDaysBetween(const QDateTime &from, const QDateTime &to)
{
    return localDay(from).daysTo(localDay(to));
}

bool sameLocalDay(const QDateTime &a, const QDateTime &b)
{
    return localDay(a) == localDay(b);
}

bool Order::isOpen() const
{
    return !status || (*status != Status::Delivered && *status != Status::Returned && *status != Status::Cancelled);
}

std::optional<QDateTime> Order::returnDeadline() const
{
    if (!returnDays)
        return std::nullopt;
    QDateTime base;
    if (delivered)
        base = *delivered;
    else if (eta)
        base = *eta;
    else if (ordered)
        base = ordered->addSecs(345'600);
    else
        return std::nullopt;
    // Calendar days in the local zone, the base's time of day kept.
    const QDateTime local = base.toLocalTime();
    return QDateTime(local.date().addDays(*returnDays), local.time(), local.timeZone());
}

bool Order::isReturnOpen(const QDateTime &now) const
{
    if (status != Status::Delivered || keeping == true || returned)
        return false;
    const std::optional<QDateTime> deadline = returnDeadline();
    return deadline && *deadline >= startOfLocalDay(now);
}

std::optional<QString> Order::etaText(const QDateTime &now, const QLocale &locale) const
{
    if (!isOpen() || !eta)
        return std::nullopt;
    if (localDay(*eta) < localDay(now))
        return QStringLiteral("Was due ") + dayMonthText(*eta, locale);
    return QStringLiteral("Arrives ") + relativeDaysText(*eta, now);
}

bool Order::merchantIsCarrier() const
{
    if (merchant == QLatin1String("Parcel"))
        return true;
    const QList<Carrier> &carriers = Carriers::all();
    return std::any_of(carriers.begin(), carriers.end(), [this](const Carrier &c) { return c.name == merchant; });
}

std::optional<QString> Order::checkedTracking() const
{
    if (!tracking || tracking->isEmpty())
        return std::nullopt;
    if (merchantIsCarrier())
        return tracking;
    if (number.compare(*tracking, Qt::CaseInsensitive) == 0 && carrier) {
        if (const Carrier *c = Carriers::withID(*carrier); c && c->pattern && !c->fits(*tracking))
            return std::nullopt;
    }
    return tracking;
}

Order Order::merged(const Order &other) const
{
    Order r = *this;
    // 1: a carrier-only record learns the shop.
    if (merchantIsCarrier() && !other.merchantIsCarrier()) {
        r.merchant = other.merchant;
        r.number = other.number;
        if (other.site)
            r.site = other.site;
    }
    // 2: the status only moves forward; a finished parcel (delivered or sent back) never turns
    // cancelled.
    if (other.status) {
        if (!r.status) {
            r.status = other.status;
        } else if (orderStatusRank(*other.status) > orderStatusRank(*r.status)) {
            const bool finished = *r.status == Status::Delivered || *r.status == Status::Returned;
            if (!(finished && *other.status == Status::Cancelled))
                r.status = other.status;
        }
    }
    // 3, 4, 5
    if (!r.items || r.items->isEmpty())
        r.items = other.items;
    if (!r.total) {
        r.total = other.total;
        r.currency = other.currency;
    }
    if (!r.ordered)
        r.ordered = other.ordered;
    // 6, 7
    if (other.carrier)
        r.carrier = other.carrier;
    // The same number in other letter case is the same number: the stored text stays, so two
    // mails that write it differently don't change the order back and forth.
    if (const std::optional<QString> theirs = other.checkedTracking()) {
        if (!r.tracking || r.tracking->compare(*theirs, Qt::CaseInsensitive) != 0)
            r.tracking = theirs;
    }
    else if (!r.checkedTracking() && other.tracking)
        r.tracking = other.tracking;
    // 8 to 12
    if (!r.shop)
        r.shop = other.shop;
    if (!r.keeping)
        r.keeping = other.keeping;
    if (!r.mightReturn)
        r.mightReturn = other.mightReturn;
    if (!r.returned)
        r.returned = other.returned;
    if (!r.expenseID)
        r.expenseID = other.expenseID;
    // 13, 14
    if (other.eta)
        r.eta = other.eta;
    if (!r.delivered)
        r.delivered = other.delivered;
    // 15: a window read from a mail beats an assumed one.
    if (!r.returnDays || (r.returnSource == QLatin1String("usual") && other.returnSource == QLatin1String("text"))) {
        r.returnDays = other.returnDays;
        r.returnSource = other.returnSource;
    }
    // 16, 17, 18
    if (!r.site)
        r.site = other.site;
    if (other.liveEvent) {
        r.liveEvent = other.liveEvent;
        r.liveAt = other.liveAt;
    }
    r.updated = std::max(updated.value_or(distantPast()), other.updated.value_or(distantPast()));
    return r;
}

QString Order::key() const
{
    return payeeKey(merchant) + QLatin1Char('|') + number.toLower();
}

bool Order::byEta(const Order &a, const Order &b)
{
    return a.eta.value_or(distantFuture()) < b.eta.value_or(distantFuture());
}

bool comingUpOrder(const Order &a, const Order &b, const QSet<QUuid> &today)
{
    const bool aToday = today.contains(a.id);
    const bool bToday = today.contains(b.id);
    if (aToday != bToday)
        return aToday;
    return Order::byEta(a, b);
}

std::vector<Order> ordersOnTheWay(const std::vector<Order> &list, const QDateTime &now)
{
    std::vector<Order> found;
    const QDateTime quietSince = now.addSecs(-Orders::kQuietAfterSeconds);
    for (const Order &o : list) {
        if (!o.isOpen())
            continue;
        const QDateTime lastSign = o.updated ? *o.updated : o.ordered ? *o.ordered : now;
        if (lastSign > quietSince)
            found.push_back(o);
    }
    std::stable_sort(found.begin(), found.end(), Order::byEta);
    return found;
}

std::vector<Order> ordersArrivingToday(const std::vector<Order> &onTheWay, const QDateTime &now)
{
    std::vector<Order> found;
    for (const Order &o : onTheWay) {
        const bool outToday = o.status == Order::Status::OutForDelivery && o.updated && sameLocalDay(*o.updated, now);
        const bool dueToday = o.eta && sameLocalDay(*o.eta, now);
        if (outToday || dueToday)
            found.push_back(o);
    }
    return found;
}

std::vector<Order> ordersComingUp(const std::vector<Order> &onTheWay, const QDateTime &now)
{
    QSet<QUuid> today;
    for (const Order &o : ordersArrivingToday(onTheWay, now))
        today.insert(o.id);
    std::vector<Order> sorted = onTheWay;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&today](const Order &a, const Order &b) { return comingUpOrder(a, b, today); });
    return sorted;
}

std::vector<Order> ordersReturnsOpen(const std::vector<Order> &list, const QDateTime &now)
{
    std::vector<Order> found;
    for (const Order &o : list)
        if (o.isReturnOpen(now))
            found.push_back(o);
    std::stable_sort(found.begin(), found.end(),
                     [](const Order &a, const Order &b) { return *a.returnDeadline() < *b.returnDeadline(); });
    return found;
}

std::optional<Order> removeOrder(std::vector<Order> &list, const QUuid &id)
{
    const auto at = std::find_if(list.begin(), list.end(), [&id](const Order &o) { return o.id == id; });
    if (at == list.end())
        return std::nullopt;
    Order removed = *at;
    list.erase(at);
    return removed;
}

Orders::Orders(std::optional<QString> file)
    : m_file(file.value_or(QString()))
    , m_list(std::move(file))
{
}

std::vector<Order> Orders::confirmed() const
{
    return m_list.store().read([](const FoundKept<Order> &kept) { return kept.list; });
}

std::vector<Order> Orders::maybes() const
{
    return m_list.store().read([](const FoundKept<Order> &kept) { return kept.maybes; });
}

std::vector<Order> Orders::onTheWay(const QDateTime &now) const
{
    return ordersOnTheWay(confirmed(), now);
}

std::vector<Order> Orders::arrivingToday(const QDateTime &now) const
{
    return ordersArrivingToday(onTheWay(now), now);
}

std::vector<Order> Orders::comingUp(const QDateTime &now) const
{
    return ordersComingUp(onTheWay(now), now);
}

std::vector<Order> Orders::returnsOpen(const QDateTime &now) const
{
    return ordersReturnsOpen(confirmed(), now);
}

std::vector<Order> Orders::recentlyDelivered(const QDateTime &now) const
{
    std::vector<Order> found;
    const QDateTime since = now.addSecs(-1'209'600);
    for (const Order &o : confirmed())
        if (o.status == Order::Status::Delivered && o.delivered.value_or(distantPast()) > since)
            found.push_back(o);
    std::stable_sort(found.begin(), found.end(), [](const Order &a, const Order &b) {
        return a.delivered.value_or(distantPast()) > b.delivered.value_or(distantPast());
    });
    return found;
}

std::expected<bool, QString> Orders::change(const QUuid &id, const std::function<void(Order &)> &edit)
{
    const bool found = m_list.store().modify([&](FoundKept<Order> &kept) {
        bool any = false;
        for (Order &o : kept.list)
            if (o.id == id) {
                edit(o);
                any = true;
            }
        return any;
    });
    if (auto saved = m_list.store().save(); !saved)
        return std::unexpected(saved.error());
    return found;
}

std::expected<void, QString> Orders::confirm(const Order &order)
{
    m_list.store().modify([&](FoundKept<Order> &kept) { kept.confirm(order); });
    return m_list.store().save();
}

std::expected<void, QString> Orders::forget(const Order &order)
{
    m_list.store().modify([&](FoundKept<Order> &kept) { kept.dismiss(order); });
    return m_list.store().save();
}

} // namespace mivel
