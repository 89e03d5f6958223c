#include "paperwork/ordersmail.h"

#include "mail/senderdomain.h"
#include "money/billkeys.h"
#include "money/brands.h"
#include "money/moneytext.h"
#include "paperwork/carriers.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace mivel {

namespace {

bool isOrderKind(const QString &kind)
{
    return kind == QLatin1String("parcel") || kind == QLatin1String("order");
}

const MoneyLookups &brandLookups()
{
    static const MoneyLookups lookups = [] {
        MoneyLookups l;
        // Shop names repeat across a list: each thread keeps what it matched (a few hundred
        // names at most in practice; cleared past 4096).
        l.brand = [](const QString &text) -> std::optional<MoneyLookups::Brand> {
            thread_local QHash<QString, std::optional<MoneyLookups::Brand>> matched;
            if (const auto at = matched.constFind(text); at != matched.constEnd())
                return *at;
            std::optional<MoneyLookups::Brand> found;
            if (const std::optional<Brand> b = Brand::match(text))
                found = MoneyLookups::Brand{b->id, b->name};
            if (matched.size() > 4096)
                matched.clear();
            matched.insert(text, found);
            return found;
        };
        return l;
    }();
    return lookups;
}

std::optional<QDateTime> dateOf(const Order &o)
{
    if (o.eta)
        return o.eta;
    return o.delivered;
}

} // namespace

namespace ordersmail {

std::optional<Finding<Order>> fromReading(const MailSense::Reading &reading, const QString &sender,
                                          const QDateTime &received)
{
    if (!isOrderKind(reading.kind))
        return std::nullopt;
    const std::optional<QString> number = reading.order ? reading.order : reading.tracking;
    if (!number)
        return std::nullopt;
    const bool fromCarrier = Carriers::isCarrierDomain(sender);
    const Carrier *carrier = Carriers::detect(sender, QString());
    if (!carrier && reading.carrier)
        carrier = Carriers::detect(QString(), foldCarrierName(*reading.carrier));

    QString merchant;
    if (fromCarrier)
        merchant = carrier ? carrier->name : QStringLiteral("Parcel");
    else
        merchant = reading.merchant ? *reading.merchant : senderName(sender);
    if (merchant.trimmed().isEmpty())
        return std::nullopt;

    Order o;
    o.merchant = merchant;
    o.number = *number;
    o.items = reading.items;
    if (reading.amount && std::isfinite(*reading.amount)) {
        o.total = roundedToCents(*reading.amount);
        o.currency = reading.currency;
    }
    const std::optional<Order::Status> status = reading.orderStatus();
    if (status == Order::Status::Ordered)
        o.ordered = received;
    o.status = status;
    if (carrier)
        o.carrier = carrier->id;
    o.tracking = reading.tracking;
    o.eta = parseDay(reading.delivery);
    if (status == Order::Status::Delivered)
        o.delivered = received;
    if (!fromCarrier)
        o.site = senderDomain(sender);
    o.updated = received;
    if (fromCarrier && reading.merchant && !Carriers::detect(QString(), foldCarrierName(*reading.merchant)))
        o.shop = reading.merchant;

    // Out for delivery today: a parcel due the day its mail came.
    const bool aboutParcel = carrier || fromCarrier || reading.kind == QLatin1String("parcel");
    if (aboutParcel && o.eta && sameLocalDay(*o.eta, received)
        && (!o.status || *o.status == Order::Status::Shipped || *o.status == Order::Status::InTransit))
        o.status = Order::Status::OutForDelivery;

    // The return window read from the mail.
    if (const std::optional<QDateTime> returnBy = parseDay(reading.returnBy)) {
        const QDateTime base = o.delivered ? *o.delivered
                               : o.eta     ? *o.eta
                               : o.ordered ? o.ordered->addSecs(345'600)
                                           : received;
        const qint64 days = calendarDaysBetween(base, *returnBy);
        if (days >= 1) {
            // The day the mail names, however far off: a window nobody wrote is never made up.
            o.returnDays = int(days);
            o.returnSource = QStringLiteral("text");
        }
    }

    const QString evidence = merchant + QStringLiteral(", ") + mediumDateText(received) + QStringLiteral(" — ")
                             + reading.summary;
    o.evidence = evidence;
    const double score = reading.certainty == QLatin1String("unsure") ? 0.6 : 0.8;
    return Finding<Order>{std::move(o), score, evidence};
}

bool sameParcel(const Order &a, const Order &b)
{
    const bool aCarrier = a.merchantIsCarrier();
    if (aCarrier == b.merchantIsCarrier())
        return false;
    const Order &carrierRecord = aCarrier ? a : b;
    const Order &shopRecord = aCarrier ? b : a;
    if (!carrierRecord.shop)
        return false;
    // The same pairs of names come again and again in a list's walk: each thread remembers them.
    thread_local QHash<QString, bool> sameNames;
    const QString pair = *carrierRecord.shop + QChar(0x1f) + shopRecord.merchant;
    auto known = sameNames.constFind(pair);
    if (known == sameNames.constEnd()) {
        if (sameNames.size() > 20000)
            sameNames.clear();
        known = sameNames.insert(pair, sameMerchant(*carrierRecord.shop, shopRecord.merchant, brandLookups()));
    }
    if (!*known)
        return false;
    if (carrierRecord.carrier && shopRecord.carrier && *carrierRecord.carrier != *shopRecord.carrier)
        return false;
    if (const std::optional<QString> shopTracking = shopRecord.checkedTracking()) {
        if (carrierRecord.checkedTracking().value_or(QString()).compare(*shopTracking, Qt::CaseInsensitive) != 0)
            return false;
    }
    const std::optional<QDateTime> da = dateOf(carrierRecord), db = dateOf(shopRecord);
    if (!da || !db)
        return false;
    const qint64 apart = calendarDaysBetween(*da, *db);
    return apart >= -1 && apart <= 1;
}

FoundList<Order>::AddResult addFindings(Orders &orders, std::vector<Finding<Order>> findings)
{
    std::vector<Order> known = orders.confirmed();
    const std::vector<Order> maybes = orders.maybes();
    known.insert(known.end(), maybes.begin(), maybes.end());
    for (Finding<Order> &f : findings) {
        const QString key = f.item.key();
        const Order *match = nullptr;
        if (const std::optional<QString> tracking = f.item.checkedTracking()) {
            const QString wanted = tracking->toUpper();
            for (const Order &k : known) {
                const std::optional<QString> theirs = k.checkedTracking();
                if (theirs && theirs->toUpper() == wanted && k.key() != key) {
                    match = &k;
                    break;
                }
            }
        }
        if (!match) {
            const Order *only = nullptr;
            int count = 0;
            for (const Order &k : known)
                if (k.key() != key && sameParcel(k, f.item)) {
                    only = &k;
                    ++count;
                }
            if (count == 1)
                match = only;
        }
        if (match)
            f.item = match->merged(f.item);
    }
    return orders.list().add(findings, FoundList<Order>::kMaxNewMaybes);
}

int addFromMail(Orders &orders, const MailItem &mail)
{
    if (!mail.sense)
        return 0;
    const QString sender = mail.forwardedFrom ? *mail.forwardedFrom : mail.header.sender;
    const std::optional<Finding<Order>> finding = fromReading(*mail.sense, sender, mail.header.received);
    if (!finding)
        return 0;
    const FoundList<Order>::AddResult result = addFindings(orders, {*finding});
    return int(result.added.size() + result.maybes.size());
}

void fillShopsFromMail(Orders &orders, const QList<MailSense::Reading> &readings)
{
    QHash<QString, QString> shops;
    for (const MailSense::Reading &r : readings) {
        if (!isOrderKind(r.kind) || !r.tracking || !r.merchant || r.merchant->isEmpty())
            continue;
        if (!Carriers::detect(QString(), foldCarrierName(*r.merchant)))
            shops.insert(r.tracking->toUpper(), *r.merchant);
    }
    if (shops.isEmpty())
        return;
    for (const Order &o : orders.confirmed()) {
        if (!o.merchantIsCarrier() || o.shop)
            continue;
        const std::optional<QString> tracking = o.checkedTracking();
        if (!tracking)
            continue;
        const auto shop = shops.constFind(tracking->toUpper());
        if (shop == shops.constEnd())
            continue;
        const QString name = *shop;
        (void)orders.change(o.id, [&name](Order &stored) { stored.shop = name; });
    }
}

std::pair<std::vector<Order>, int> mergeDuplicatesOf(const std::vector<Order> &list)
{
    // Each order goes into the first earlier kept order with the same trusted tracking number
    // (ignoring case) or that is the same parcel. The candidates are found through an index of
    // tracking numbers and one of arrival days (the same parcel is a day apart at most), so the
    // walk stays near linear; every candidate is checked with the full rule.
    std::vector<Order> kept;
    QHash<QString, std::vector<std::size_t>> byTracking;
    QHash<qint64, std::vector<std::size_t>> byDay;
    auto dayOf = [](const Order &o) -> std::optional<qint64> {
        const std::optional<QDateTime> d = dateOf(o);
        if (!d)
            return std::nullopt;
        return d->toLocalTime().date().toJulianDay();
    };
    auto index = [&](std::size_t at) {
        if (const std::optional<QString> t = kept[at].checkedTracking())
            byTracking[t->toUpper()].push_back(at);
        if (const std::optional<qint64> day = dayOf(kept[at]))
            byDay[*day].push_back(at);
    };
    int merged = 0;
    for (const Order &o : list) {
        std::optional<std::size_t> into;
        auto consider = [&into](std::size_t at) {
            if (!into || at < *into)
                into = at;
        };
        const bool isCarrier = o.merchantIsCarrier();
        const std::optional<QString> tracking = o.checkedTracking();
        if (tracking)
            for (std::size_t at : byTracking.value(tracking->toUpper())) {
                const std::optional<QString> theirs = kept[at].checkedTracking();
                if (theirs && theirs->compare(*tracking, Qt::CaseInsensitive) == 0)
                    consider(at);
            }
        if (const std::optional<qint64> day = dayOf(o))
            for (qint64 d = *day - 1; d <= *day + 1; ++d)
                for (std::size_t at : byDay.value(d)) {
                    if (into && at >= *into)
                        continue;
                    // Cheap tests first: one carrier-only record with a shop, one shop record.
                    const Order &k = kept[at];
                    if (k.merchantIsCarrier() == isCarrier || !(isCarrier ? o.shop : k.shop))
                        continue;
                    if (sameParcel(k, o))
                        consider(at);
                }
        if (into) {
            kept[*into] = kept[*into].merged(o);
            index(*into); // its number or day may be new; stale entries are checked away
            ++merged;
        } else {
            kept.push_back(o);
            index(kept.size() - 1);
        }
    }
    return {std::move(kept), merged};
}

int mergeDuplicateOrders(Orders &orders)
{
    return orders.list().rewrite([](const std::vector<Order> &list) { return mergeDuplicatesOf(list); });
}

QString numberKey(const QString &text)
{
    QString key;
    for (const QChar c : text.toUpper())
        if (c.isLetterOrNumber())
            key += c;
    return key;
}

std::vector<Order> dropMisread(Orders &orders, const QList<MailSense::Reading> &readings)
{
    QSet<QString> orderNumbers, otherNumbers;
    auto collect = [](QSet<QString> &into, const std::optional<QString> &text) {
        if (!text)
            return;
        const QString key = numberKey(*text);
        if (key.size() >= 4)
            into.insert(key);
    };
    for (const MailSense::Reading &r : readings) {
        if (isOrderKind(r.kind)) {
            collect(orderNumbers, r.order);
            collect(orderNumbers, r.tracking);
        } else if (r.certainty == QLatin1String("sure")) {
            collect(otherNumbers, r.reference);
            collect(otherNumbers, r.invoice);
            collect(otherNumbers, r.order);
        }
    }
    std::vector<Order> removed;
    if (otherNumbers.isEmpty())
        return removed;
    for (const Order &o : orders.confirmed()) {
        if (o.mightReturn || o.keeping || o.returned)
            continue;
        const QString key = numberKey(o.number);
        if (key.size() < 4 || !otherNumbers.contains(key) || orderNumbers.contains(key))
            continue;
        std::optional<Order> gone = orders.list().store().modify(
            [&o](FoundKept<Order> &kept) { return removeOrder(kept.list, o.id); });
        (void)orders.list().store().save();
        if (gone)
            removed.push_back(*gone);
    }
    return removed;
}

} // namespace ordersmail

bool Order::sameOrder(const Order &a, const Order &b)
{
    return ordersmail::sameParcel(a, b);
}

OrdersMailHandler::OrdersMailHandler(Orders &orders, std::function<void()> changed,
                                     std::function<void(const QString &)> log)
    : m_orders(orders)
    , m_changed(std::move(changed))
    , m_log(std::move(log))
{
}

QCoro::Task<HandOffResult> OrdersMailHandler::takeFromMail(MailItem mail, bool, QDateTime)
{
    Orders *orders = &m_orders;
    QFuture<bool> work = QtConcurrent::run([orders, mail = std::move(mail)] {
        if (!mail.sense)
            return false;
        const QString sender = mail.forwardedFrom ? *mail.forwardedFrom : mail.header.sender;
        const std::optional<Finding<Order>> finding =
            ordersmail::fromReading(*mail.sense, sender, mail.header.received);
        if (!finding)
            return false;
        const FoundList<Order>::AddResult r = ordersmail::addFindings(*orders, {*finding});
        return !r.added.empty() || !r.changed.empty() || !r.maybes.empty();
    });
    const bool changed = co_await work;
    if (changed && m_changed)
        m_changed();
    co_return changed;
}

QCoro::Task<HandOffResult> OrdersMailHandler::applyRecent(QList<StoredReading> readings, QDateTime, bool featureOn)
{
    if (!featureOn)
        co_return false;
    Orders *orders = &m_orders;
    QList<MailSense::Reading> list;
    list.reserve(readings.size());
    for (StoredReading &r : readings)
        list.append(std::move(r.reading));
    struct Tidied {
        bool changed = false;
        std::vector<Order> removed;
    };
    QFuture<Tidied> work = QtConcurrent::run([orders, list = std::move(list)] {
        Tidied t;
        const FoundKept<Order> before = orders->list().store().value();
        ordersmail::fillShopsFromMail(*orders, list);
        ordersmail::mergeDuplicateOrders(*orders);
        t.removed = ordersmail::dropMisread(*orders, list);
        t.changed = !(orders->list().store().value() == before);
        return t;
    });
    const Tidied tidied = co_await work;
    if (m_log)
        // No shop, number or mail in the log: only what happened.
        for (std::size_t i = 0; i < tidied.removed.size(); ++i)
            m_log(QStringLiteral("Removed an order: its number belongs to a bill or booking mail"));
    if (tidied.changed && m_changed)
        m_changed();
    co_return tidied.changed;
}

} // namespace mivel
