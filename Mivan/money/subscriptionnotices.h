#pragma once

// What the tracked subscriptions have to tell the user, as notices for the notice queue: a free
// trial that ends within three days, a price that went up by more than 2%, and a subscription
// not used for 60 days or more. Each key carries what it tells after its kind ("sub.trial|<key>|
// <day of the trial's end>", "sub.price|<key>|<price in cents>", "sub.unused|<key>|<30-day period
// number>"), so the queue tells each trial end once, each new price once, and a subscription's
// non-use at most once in 30 days. A key (without its "sub.") in the settings list
// "subscriptions.told" is never told. The money area makes them after each scheduled finder
// pass; the root hands them to the proactive area's queue.

#include "money/subscription.h"
#include "money/subscriptiontools.h"
#include "platform/desktopnotifications.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace mivel {

class SettingsStore;

struct SubscriptionNotice {
    enum class Kind { Money, Upkeep };
    QString key;
    Kind kind = Kind::Money;
    QString title;
    QString body;
    bool operator==(const SubscriptionNotice &) const = default;

    static constexpr NoticePrompt kOpenSubscriptions = "Open my subscriptions.";
};

// The notices of `current` (the tracked subscriptions rolled forward, in stored order) at `now`,
// the use of their services from `usage` (none: no unused notices); those whose key is in `told`
// are left out. Amounts are written after their own currency text, in `locale`'s number style.
[[nodiscard]] QList<SubscriptionNotice> subscriptionNotices(const std::vector<Subscription> &current,
                                                            const std::optional<UsageMap> &usage, const QDateTime &now,
                                                            const QStringList &told, const QLocale &locale = QLocale());

// The texts of the settings list "subscriptions.told"; none when it is absent or not a list.
[[nodiscard]] QStringList toldSubscriptionNotices(const SettingsStore &settings);
inline constexpr auto kSubscriptionsToldKey = "subscriptions.told";

} // namespace mivel
