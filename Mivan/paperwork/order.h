#pragma once

// An online order and its parcel as Mivel knows it: the shop, the order number, what was bought
// and for how much, how far the parcel has come, which carrier brings it under which tracking
// number, when it arrives or arrived, and whether the user may still send it back.
//
// Orders live in one found list, "orders.json" ({"list", "maybes", "dismissed"}, dates as
// seconds since 1970). Mail adds to it (ordersmail.h), live tracking moves orders on
// (parceltracking.h), the order tools mark them (ordertools.h). Days are calendar days of the
// local time zone.

#include "app/foundlist.h"
#include "app/jsoncodec.h"
#include "mail/mailsense.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace mivel {

struct Order {
    using Status = MailSense::OrderStatus;

    QUuid id = QUuid::createUuid();
    QString merchant; // the shop; a carrier's name or "Parcel" when known only from a carrier's mail
    QString number;   // the shop's order number; may be empty
    std::optional<QStringList> items;
    std::optional<double> total;
    std::optional<QString> currency;
    std::optional<QDateTime> ordered;
    std::optional<Status> status;
    std::optional<QString> carrier; // a carrier id of the carrier table
    std::optional<QString> tracking;
    std::optional<QDateTime> eta;
    std::optional<QDateTime> delivered;
    std::optional<int> returnDays;
    std::optional<QString> returnSource; // "text": read from the mail; "usual": assumed
    std::optional<bool> mightReturn;
    std::optional<bool> keeping;
    std::optional<QDateTime> returned;
    std::optional<QUuid> expenseID;
    std::optional<QString> site;
    std::optional<QDateTime> updated;
    std::optional<QString> evidence;
    std::optional<QString> liveEvent;
    std::optional<QDateTime> liveAt;
    std::optional<QString> shop; // the shop learned later for a carrier-only order

    bool operator==(const Order &) const = default;

    // Not delivered, returned or cancelled (also without a status).
    [[nodiscard]] bool isOpen() const;
    // The last moment to send it back: the delivery (else the eta, else the order time plus four
    // days) plus the window's calendar days; none without a window or a base date.
    [[nodiscard]] std::optional<QDateTime> returnDeadline() const;
    // Delivered, not kept, not sent back, and the deadline's day not over.
    [[nodiscard]] bool isReturnOpen(const QDateTime &now) const;
    // "Arrives tomorrow", "Was due 3 Mar"; none for finished orders and orders without eta.
    [[nodiscard]] std::optional<QString> etaText(const QDateTime &now, const QLocale &locale = QLocale()) const;
    // The merchant is exactly a carrier's display name, or "Parcel".
    [[nodiscard]] bool merchantIsCarrier() const;
    // The tracking number worth using: none when it is only the order number and doesn't have
    // the carrier's shape.
    [[nodiscard]] std::optional<QString> checkedTracking() const;
    [[nodiscard]] std::optional<QString> trackingNumber() const { return checkedTracking(); }
    // This order brought up to date from another record of it (it keeps its id and evidence).
    [[nodiscard]] Order merged(const Order &other) const;
    // payeeKey of the merchant, "|", the number lower-cased.
    [[nodiscard]] QString key() const;

    // a arrives before b; an order without eta after every order with one.
    [[nodiscard]] static bool byEta(const Order &a, const Order &b);
    // A carrier-only record and a shop's record of one parcel (ordersmail.cpp).
    [[nodiscard]] static bool sameOrder(const Order &a, const Order &b);

    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Order::id),
                          json::field("merchant", &Order::merchant),
                          json::field("number", &Order::number),
                          json::field("items", &Order::items),
                          json::field("total", &Order::total),
                          json::field("currency", &Order::currency),
                          json::field("ordered", &Order::ordered),
                          json::field("status", &Order::status),
                          json::field("carrier", &Order::carrier),
                          json::field("tracking", &Order::tracking),
                          json::field("eta", &Order::eta),
                          json::field("delivered", &Order::delivered),
                          json::field("returnDays", &Order::returnDays),
                          json::field("returnSource", &Order::returnSource),
                          json::field("mightReturn", &Order::mightReturn),
                          json::field("keeping", &Order::keeping),
                          json::field("returned", &Order::returned),
                          json::field("expenseID", &Order::expenseID),
                          json::field("site", &Order::site),
                          json::field("updated", &Order::updated),
                          json::field("evidence", &Order::evidence),
                          json::field("liveEvent", &Order::liveEvent),
                          json::field("liveAt", &Order::liveAt),
                          json::field("shop", &Order::shop)};
    }
};

// The status as stored ("inTransit") and as the order card and tools say it ("On the way").
[[nodiscard]] QString orderStatusRaw(Order::Status status);
[[nodiscard]] QString orderStatusLabel(Order::Status status);
// Position in the order of advancement (ordered 0 … cancelled 6).
[[nodiscard]] int orderStatusRank(Order::Status status);

// Whole calendar days (local time) from the start of `from`'s day to the start of `to`'s.
[[nodiscard]] qint64 calendarDaysBetween(const QDateTime &from, const QDateTime &to);
[[nodiscard]] bool sameLocalDay(const QDateTime &a, const QDateTime &b);

// The orders list over "orders.json" (none: in memory, for tests). Made once by the paperwork
// area; every reader copies under the store's lock.
class Orders
{
public:
    explicit Orders(std::optional<QString> file);

    [[nodiscard]] FoundList<Order> &list() { return m_list; }
    [[nodiscard]] std::vector<Order> confirmed() const;
    [[nodiscard]] std::vector<Order> maybes() const;

    // Open orders with news in the last 45 days, by arrival.
    [[nodiscard]] std::vector<Order> onTheWay(const QDateTime &now) const;
    // Of those, the ones that arrive today.
    [[nodiscard]] std::vector<Order> arrivingToday(const QDateTime &now) const;
    // onTheWay with today's arrivals first.
    [[nodiscard]] std::vector<Order> comingUp(const QDateTime &now) const;
    // Delivered orders that can still go back, earliest deadline first.
    [[nodiscard]] std::vector<Order> returnsOpen(const QDateTime &now) const;
    // Delivered in the last 14 days, most recent first.
    [[nodiscard]] std::vector<Order> recentlyDelivered(const QDateTime &now) const;

    // Changes the confirmed order with this id (none: nothing changes) and saves; the save's
    // failure says why.
    std::expected<bool, QString> change(const QUuid &id, const std::function<void(Order &)> &edit);
    // The user's answers to a found order (every order with its key).
    std::expected<void, QString> confirm(const Order &order);
    std::expected<void, QString> forget(const Order &order);

    // The file's path, or empty.
    [[nodiscard]] QString file() const { return m_file; }

    static constexpr qint64 kQuietAfterSeconds = 3'888'000; // 45 days

private:
    QString m_file;
    FoundList<Order> m_list;
};

// The pure queries over a copy of the confirmed list.
[[nodiscard]] std::vector<Order> ordersOnTheWay(const std::vector<Order> &list, const QDateTime &now);
[[nodiscard]] std::vector<Order> ordersArrivingToday(const std::vector<Order> &onTheWay, const QDateTime &now);
[[nodiscard]] std::vector<Order> ordersComingUp(const std::vector<Order> &onTheWay, const QDateTime &now);
[[nodiscard]] std::vector<Order> ordersReturnsOpen(const std::vector<Order> &list, const QDateTime &now);
// The order card's ordering: an order among `today` first, then by eta.
[[nodiscard]] bool comingUpOrder(const Order &a, const Order &b, const QSet<QUuid> &today);
// Removes the first order with `id`; the removed order.
std::optional<Order> removeOrder(std::vector<Order> &list, const QUuid &id);

namespace json {
template<>
struct EnumNames<Order::Status> {
    static constexpr std::pair<Order::Status, const char *> values[] = {
        {Order::Status::Ordered, "ordered"},     {Order::Status::Shipped, "shipped"},
        {Order::Status::InTransit, "inTransit"}, {Order::Status::OutForDelivery, "outForDelivery"},
        {Order::Status::Delivered, "delivered"}, {Order::Status::Returned, "returned"},
        {Order::Status::Cancelled, "cancelled"}};
};
} // namespace json

} // namespace mivel
