#pragma once

// The phone's money page: this calendar month's spending exactly as the life page's month reads
// it (the same summary over the same ledger and rates), its categories, merchants and notable
// changes, the subscription charges and bills of the next 30 days and the documents due for
// renewal. Every currency goes out as an ISO code read through the home region, so one snapshot
// never mixes "€" with "EUR". Spending in a currency the rates can't convert is left out of the
// total as on the life page, and named in the changes ("Not in the total: 300 EGP (no exchange
// rate yet)"). Reads its stores under their own locks: any thread.

#include "money/moneywatch.h"
#include "phone/linkrecords.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace mivel {
class Bills;
class DocumentStore;
class LifeSettings;
class MoneyStore;
class RateSource;
class Subscriptions;
} // namespace mivel

namespace mivel::phone {

struct MoneySources {
    const MoneyStore &ledger;
    const Bills &bills;
    const Subscriptions &subscriptions;
    RateSource *rates = nullptr;
    const DocumentStore *documents = nullptr;
    bool billsOn = true; // the bills feature's switch
    HomeRegion home;     // homeRegion(settings, ledger, now)
};

inline constexpr int kMoneyDays = 30;

// The spending period of the keyword ("this_month", "today") as the phone is sent it: from its
// start through a second past now, so a payment just booked at now is in it.
[[nodiscard]] std::pair<QDateTime, QDateTime> spendingSoFar(const QString &period, const QDateTime &now);
inline constexpr qsizetype kMostMerchants = 8;

[[nodiscard]] MoneySnapshot moneySnapshot(const MoneySources &sources, const QDateTime &now);

// False when a total of the snapshot isn't a number (sums beyond what a double holds): such a
// snapshot is not sent rather than sent with a figure that isn't what was spent.
[[nodiscard]] bool sendable(const MoneySnapshot &snapshot);

// The ISO code of a currency text as a payment carries it: the code currencyCode reads in the
// home region, else a three-letter text in upper case, else the usual spending currency, else
// the region's, else the locale's, else "EUR".
[[nodiscard]] QString paymentCurrency(const QString &text, const HomeRegion &home);

// The ISO code of a stored currency text when currencyCode knows it, else the text as stored.
[[nodiscard]] QString currencyAsCode(const QString &text, const HomeRegion &home);

// The documents due for renewal at `now`, soonest expiry first, each with its kind's symbol.
[[nodiscard]] QList<TodaySnapshot::Renewal> renewals(const DocumentStore &documents, const QDateTime &now);

} // namespace mivel::phone
