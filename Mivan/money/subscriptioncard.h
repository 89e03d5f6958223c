#pragma once

// What a subscription card shows, computed afresh on every redraw: the relative day text,
// how far the current period has run, the warning badges, where it was found, the period texts
// and the accent colour. The card's two removals (not a subscription; cancelled) act on the
// store. The views only draw these.

#include "money/subscription.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <expected>
#include <optional>
#include <vector>

namespace mivel {

// Whole calendar days from now's day to date's day: "1 day ago", "3 days ago", "today",
// "tomorrow", "in 13 days", "in 2 weeks" (14–59 days, ÷ 7), "in 2 months" (60 and more, ÷ 30).
[[nodiscard]] QString relativeDaysText(const QDateTime &date, const QDateTime &now,
                                       const QTimeZone &zone = QTimeZone::systemTimeZone());

// 1 − (next − now) ÷ period length, kept within 0 and 1; none for a once entry.
[[nodiscard]] std::optional<double> renewalProgress(const Subscription &s, const QDateTime &now);

struct SubscriptionBadge {
    QString text;
    QString symbol;
    QString colour;
    bool operator==(const SubscriptionBadge &) const = default;
};

// In this order, each when it holds: a trial ending after now ("Trial ends …"), a price rise of
// more than 2 % ("Up 20%"), a long-unused service ("Not used in 75 days").
[[nodiscard]] std::vector<SubscriptionBadge> subscriptionBadges(const Subscription &s, std::optional<int> unused,
                                                                const QDateTime &now,
                                                                const QTimeZone &zone = QTimeZone::systemTimeZone());

// "3 charges on your statement", "3 charges with Apple Pay", "From your payments", "Added by
// you", or the note with "Found in " read as "From " (none when nothing is left).
[[nodiscard]] std::optional<QString> subscriptionOrigin(const Subscription &s);
// "creditcard" for payments, "envelope" otherwise.
[[nodiscard]] QString subscriptionOriginSymbol(const Subscription &s);

// "Weekly", "Monthly", "Yearly", "One payment"; "a week", "a month", "a year", "once".
[[nodiscard]] QString periodTitle(Subscription::Period period);
[[nodiscard]] QString perPeriodWord(Subscription::Period period);

// The brand's colour, else the palette colour of the name.
[[nodiscard]] QString subscriptionAccent(const Subscription &s);

// The subscriptions section's header line: "≈ €54.97 a month · 7 kept · next: Netflix
// tomorrow" (the total of the currency with the most counted subscriptions, never converted), or
// "Found in your money and mail, kept on this computer" when nothing has a monthly amount.
[[nodiscard]] QString subscriptionsSummary(const std::vector<Subscription> &kept, const QDateTime &now,
                                           const QTimeZone &zone = QTimeZone::systemTimeZone());
// A maybe's first line: "Gym · €30 a month", or the name alone without an amount.
[[nodiscard]] QString maybeLine(const Subscription &s);
// After a pass started from the section: "2 added, 1 to check." or "Nothing new found.", and a
// hint, while mail isn't being read, of where reading is turned on; a pass refused because one
// was running says so.
[[nodiscard]] QString findResultLine(std::size_t added, std::size_t updated, std::size_t toAsk, bool busy, bool mailRead);

// "It isn't a subscription": every entry of that name goes and its key is dismissed (the
// finder's maybes of it too). "I've cancelled it": every entry of that name goes. When that
// can't be saved nothing changes and the error says why, in the user's words.
std::expected<void, QString> forgetSubscription(Subscriptions &store, const Subscription &s, bool notASubscription);

} // namespace mivel
