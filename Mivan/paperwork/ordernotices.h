#pragma once

// What orders tell the user through the notice queue: parcels arriving today (before 18:00,
// while "life.parcelsToday" is on), return windows closing for orders the user might send back
// (3 or 2 days left, then the last day), and a parcel delivered (from live tracking). The
// paperwork area hands each to the proactive queue, which tells a key only once.

#include "paperwork/order.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace mivel {

class SettingsStore;

struct OrderNotice {
    enum class Kind { Money, Info };
    QString key;
    Kind kind = Kind::Info;
    QString title;
    QString body;
    bool urgent = false;
    std::optional<QString> prompt;
    std::optional<QDateTime> validUntil;
    bool operator==(const OrderNotice &) const = default;
};

inline constexpr auto kParcelsPrompt = "What parcels are arriving today?";
inline constexpr auto kReturnPrompt = "Help me return the order with the soonest return date.";

// The notices for now: nothing while the orders feature is off.
[[nodiscard]] QList<OrderNotice> orderNotices(const Orders &orders, const SettingsStore &settings, const QDateTime &now);
// The same over given lists (arriving today, open returns), for tests and other callers.
[[nodiscard]] QList<OrderNotice> orderNoticesFor(const std::vector<Order> &arriving, const std::vector<Order> &returns,
                                                 bool parcelsToday, const QDateTime &now);
// The delivery notice of live tracking.
[[nodiscard]] OrderNotice deliveredNotice(const Order &order, const std::optional<QString> &event);

} // namespace mivel
