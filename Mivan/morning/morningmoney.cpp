#include "morning/morningmoney.h"

#include "app/daytime.h"
#include "money/moneystore.h"
#include "money/moneysummary.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace mivel::morning {

MoneyPart readMoney(const MoneyReach &reach, const QDateTime &now, bool evening)
{
    MoneyPart part;
    if (reach.subscriptions) {
        const std::vector<Subscription> due = reach.subscriptions->upcoming(kPaymentDays, now);
        part.payments = QList<Subscription>(due.begin(), due.end());
    }
    if (reach.ledger) {
        const QTimeZone &zone = reach.zone;
        const QDate today = now.toTimeZone(zone).date();
        const QDate day = evening ? today : today.addDays(-1);
        const QDateTime from = mivel::day::dayStart(day, zone);
        const QDateTime to = mivel::day::dayStart(day.addDays(1), zone);
        const MoneySummary spent = money::summary(from, to, *reach.ledger, nullptr, std::nullopt, std::nullopt, now);
        if (spent.count > 0 && spent.spent > 0 && std::isfinite(spent.spent)) {
            SpentPart s;
            s.label = evening ? QStringLiteral("Today") : QStringLiteral("Yesterday");
            s.amount = spent.spent;
            s.currency = spent.currency;
            s.day = day;
            if (!spent.byCategory.isEmpty() && spent.byCategory.first().spent > 0)
                s.top = categoryTitle(spent.byCategory.first().category);
            // The month the day belongs to, from its 1st to the end of the day read (yesterday's
            // month on the 1st).
            const QDateTime monthFrom = mivel::day::dayStart(QDate(day.year(), day.month(), 1), zone);
            const MoneySummary month = money::summary(monthFrom, to, *reach.ledger, nullptr, std::nullopt, std::nullopt, now);
            // The month in the day's currency: the month's figure only when it is kept in the same one.
            s.month = month.currency == s.currency && std::isfinite(month.spent) ? month.spent : s.amount;
            part.spent = s;
        }
    }
    if (reach.documents)
        part.renewals = reach.documents->renewalsDue(now);
    return part;
}

QList<CurrencyTotal> paymentTotals(const QList<Subscription> &payments)
{
    QList<CurrencyTotal> totals;
    for (const Subscription &s : payments) {
        if (!s.amount || !std::isfinite(*s.amount))
            continue;
        auto it = std::find_if(totals.begin(), totals.end(), [&](const CurrencyTotal &t) { return t.currency == s.currency; });
        if (it == totals.end())
            totals << CurrencyTotal{s.currency, *s.amount};
        else
            it->amount += *s.amount;
    }
    return totals;
}

MoneyReader::MoneyReader(MoneyReach reach)
    : m_reach(reach)
{
    m_pool.setMaxThreadCount(1);
}

MoneyReader::~MoneyReader()
{
    shutDown();
}

QCoro::Task<MoneyPart> MoneyReader::read(QDateTime now, bool evening)
{
    if (m_stopped.load())
        co_return MoneyPart{};
    const MoneyReach reach = m_reach;
    QFuture<MoneyPart> reading = QtConcurrent::run(&m_pool, [reach, now, evening] { return readMoney(reach, now, evening); });
    MoneyPart part = co_await reading;
    co_return part;
}

void MoneyReader::shutDown()
{
    // Readings already asked for run to their end (the stores outlive the shut-down): a reading
    // taken off the queue would leave its brief waiting for ever.
    m_stopped.store(true);
    m_pool.waitForDone();
}

} // namespace mivel::morning
