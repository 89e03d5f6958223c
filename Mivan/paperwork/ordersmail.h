#pragma once

// Orders from mail: each reading of kind "parcel" or "order" becomes at most one order finding,
// matched to the stored order it continues (by tracking number, or as the same parcel seen by
// the shop and by the carrier), so a confirmation, a shipping mail and a delivery notice end
// up as one order. After each reading pass the last 60 days of readings tidy the list: shops
// learned for carrier-only orders, duplicates merged, orders whose number turns out to be a
// bill's or a booking's dropped.

#include "mail/mailitem.h"
#include "mail/mailsense.h"
#include "mail/understanding/featurehandlers.h"
#include "paperwork/order.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

namespace mivel {

namespace ordersmail {

// One reading into one finding (score 0.8, or 0.6 when the reading is unsure).
[[nodiscard]] std::optional<Finding<Order>> fromReading(const MailSense::Reading &reading, const QString &sender,
                                                        const QDateTime &received);
// Matches each finding to a stored order and adds them all (at most 5 new maybes).
FoundList<Order>::AddResult addFindings(Orders &orders, std::vector<Finding<Order>> findings);
// One mail: the number of orders added plus new maybes; `changed` is told when anything was
// added, updated or put up as a maybe.
int addFromMail(Orders &orders, const MailItem &mail);

// A carrier-only record and a shop's record of one parcel.
[[nodiscard]] bool sameParcel(const Order &a, const Order &b);

// The tidying steps over the readings of the last 60 days.
void fillShopsFromMail(Orders &orders, const QList<MailSense::Reading> &readings);
int mergeDuplicateOrders(Orders &orders);
// The merge walk itself: the new list and how many orders were merged away.
[[nodiscard]] std::pair<std::vector<Order>, int> mergeDuplicatesOf(const std::vector<Order> &list);
// The orders removed (logged by the caller: a removal is never silent).
std::vector<Order> dropMisread(Orders &orders, const QList<MailSense::Reading> &readings);

// Upper-cased letters and digits only.
[[nodiscard]] QString numberKey(const QString &text);

} // namespace ordersmail

// The orders' part in the mail routing (feature "orders").
class OrdersMailHandler final : public FeatureHandler
{
public:
    // `changed` (main thread) is told after a hand-off or re-apply that changed the list;
    // `log` takes a line for the log (no order contents beyond the shop's name).
    OrdersMailHandler(Orders &orders, std::function<void()> changed, std::function<void(const QString &)> log = {});

    QCoro::Task<HandOffResult> takeFromMail(MailItem mail, bool old, QDateTime passTime) override;
    QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime passTime, bool featureOn) override;

private:
    Orders &m_orders;
    std::function<void()> m_changed;
    std::function<void(const QString &)> m_log;
};

} // namespace mivel
