#pragma once

// The morning window's money: the subscriptions due in the coming week ("Coming up to pay"), what
// was spent on the day the brief looks back at (the morning: yesterday; the evening: today) with
// the month so far and where most of it went, and the documents due for renewal. `readMoney`
// reads the stores (each guards its own data; call it off the main thread); `MoneyReader` runs it
// on a worker of its own, one reading at a time, and waits for it at shut-down.
//
//   morning::MoneyReader reader(reach);
//   const morning::MoneyPart money = co_await reader.read(now, /*evening*/ false);

#include "money/subscription.h"
#include "paperwork/document.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <QTimeZone>

#include <atomic>
#include <optional>

namespace mivel {
class MoneyStore;
class DocumentStore;
} // namespace mivel

namespace mivel::morning {

inline constexpr int kPaymentDays = 7;

// The spending of one day against the month so far, in the ledger's main currency.
struct SpentPart {
    QString label; // "Yesterday", "Today"
    double amount = 0;
    QString currency;
    std::optional<QString> top; // the category most of the day's money went to
    double month = 0;    // the day's month from its 1st through the day
    QDate day;           // the day read
    bool operator==(const SpentPart &) const = default;
};

struct MoneyPart {
    std::optional<QList<Subscription>> payments; // none: no subscriptions kept in this build
    std::optional<SpentPart> spent;              // none: nothing spent that day, or no ledger
    QList<LifeDocument> renewals;
    bool operator==(const MoneyPart &) const = default;
};

// What the reading may read; a store left out gives nothing. The days (yesterday, today, the
// month) are the zone's calendar days.
struct MoneyReach {
    const MoneyStore *ledger = nullptr;
    const Subscriptions *subscriptions = nullptr;
    const DocumentStore *documents = nullptr;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

[[nodiscard]] MoneyPart readMoney(const MoneyReach &reach, const QDateTime &now, bool evening);

// The week's total of `payments` per currency text, in the order each currency first comes;
// absent amounts count nothing, and a currency whose amounts are all absent has no total.
struct CurrencyTotal {
    QString currency;
    double amount = 0;
    bool operator==(const CurrencyTotal &) const = default;
};
[[nodiscard]] QList<CurrencyTotal> paymentTotals(const QList<Subscription> &payments);

class MoneyReader
{
public:
    explicit MoneyReader(MoneyReach reach);
    ~MoneyReader();
    MoneyReader(const MoneyReader &) = delete;
    MoneyReader &operator=(const MoneyReader &) = delete;

    // The reading on the worker; after `shutDown` nothing is read and the part is empty.
    [[nodiscard]] QCoro::Task<MoneyPart> read(QDateTime now, bool evening);
    // No reading starts after it; those already asked for are waited for.
    void shutDown();

private:
    MoneyReach m_reach;
    QThreadPool m_pool;
    std::atomic<bool> m_stopped{false};
};

} // namespace mivel::morning
