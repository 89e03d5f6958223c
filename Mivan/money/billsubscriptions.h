#pragma once

// Subscriptions that look like bills (phone plans, utilities): which are offered to move into the
// bills, and the move itself when the user agrees. The tracked subscriptions and their store
// belong to the subscriptions feature; it hands them over in this shape with the removal of one
// by name.

#include "app/settingsstore.h"
#include "money/bills.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace mivel {

struct BillSubscription {
    enum class Period { Weekly, Monthly, Yearly, Once };

    QString name;
    std::optional<double> amount;
    QString currency;
    QDateTime next; // the next charge
    Period period = Period::Monthly;
    QString note;
    std::optional<QString> brand; // a catalogue brand id
};

// The setting that is true once the user answered the offer (moved or kept them).
inline constexpr auto kBillsMoveAsked = "bills.moveAsked";

// The subscriptions worth offering, in their order: none once the offer was answered; otherwise
// the repeating ones whose brand (the stored id's, else matched from the name) is a phone
// carrier, or whose name `guessesBills` (the spending category guess) puts among bills.
[[nodiscard]] std::vector<BillSubscription> movableSubscriptions(const std::vector<BillSubscription> &subscriptions,
                                                                 const SettingsStore &settings,
                                                                 const std::function<bool(const QString &)> &guessesBills);

// Moves each subscription into the bills (an open bill due on its next charge, source
// "subscription"), removes it with `removeSubscription` (by name, ignoring case) and marks the
// offer answered. Gives the names of those that couldn't be moved for good (the bill or the
// removal wasn't saved); while there are any the offer stays open, so they are offered again.
QStringList moveSubscriptionsIntoBills(Bills &bills, const std::vector<BillSubscription> &subscriptions,
                                const QString &homeCurrency,
                                const std::function<bool(const QString &)> &removeSubscription,
                                SettingsStore &settings);

} // namespace mivel
