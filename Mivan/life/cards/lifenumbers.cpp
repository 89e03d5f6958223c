#include "life/cards/lifenumbers.h"

#include "money/moneytext.h"
#include "money/moneywatch.h"

#include <QFileInfo>
#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mivel {

QString accountName(const Expense &expense)
{
    if (!expense.source || expense.source->isEmpty())
        return QStringLiteral("Added by hand");
    if (expense.source->startsWith(QLatin1String("Apple Pay")))
        return QStringLiteral("Apple Pay");
    return QFileInfo(*expense.source).completeBaseName();
}

namespace LifeNumbersBuild {

namespace {

// The start of every calendar day from `first` to `last` (inclusive), as milliseconds since
// 1970 in the system zone, so a record's day is found by its time without converting its date.
class DayTable
{
public:
    DayTable(QDate first, QDate last)
        : m_first(first)
    {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const qint64 n = first.daysTo(last);
        m_starts.reserve(size_t(std::max<qint64>(n + 1, 0)));
        for (qint64 i = 0; i <= n; ++i)
            m_starts.push_back(first.addDays(i).startOfDay(zone).toMSecsSinceEpoch());
    }
    // The index of the day holding `ms`, or -1 outside [first, last).
    [[nodiscard]] int index(qint64 ms) const
    {
        if (m_starts.size() < 2 || ms < m_starts.front() || ms >= m_starts.back())
            return -1;
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), ms);
        return int(it - m_starts.begin()) - 1;
    }
    [[nodiscard]] QDate first() const { return m_first; }

private:
    QDate m_first;
    std::vector<qint64> m_starts;
};

struct Record {
    int day = 0;        // index in the day table
    int currency = 0;   // index of its currency key
    double amount = 0;
    ExpenseCategory category = ExpenseCategory::Other;
    bool account = true; // matches the chosen account
};

QList<double> zeros(qsizetype n)
{
    return QList<double>(n, 0.0);
}

} // namespace

LifeNumbers build(const QList<Expense> &ledger, const LifeQuery &q)
{
    LifeNumbers n;
    const QDate today = q.now.isValid() ? q.now.toTimeZone(QTimeZone::systemTimeZone()).date() : QDate();
    const LifeWindow window = lifeWindow(q.range, today, q.firstDay);
    const QDate tomorrow = today.addDays(1);
    const QDate weekStart = today.addDays(-6);
    const QDate monthStart = today.isValid() ? QDate(today.year(), today.month(), 1) : QDate();
    const QDate budgetStart = monthStart.addMonths(-3);

    auto lengthOf = [](QDate from, QDate to) {
        const qint64 days = from.isValid() && to.isValid() ? from.daysTo(to) : 0;
        return days < 2 ? 1 : int(days);
    };
    const int periodLength = lengthOf(window.start, window.end);
    const int previousLength = lengthOf(window.previousStart, window.start);
    n.elapsed = std::clamp(int(window.start.isValid() ? window.start.daysTo(today) : 0) + 1, 1, periodLength);
    n.daily = zeros(periodLength);
    n.dailyBefore = zeros(previousLength);
    n.week = zeros(7);
    for (int i = 0; i < 7; ++i)
        if (weekStart.addDays(i).isValid())
            n.weekDays << weekStart.addDays(i);
    const int monthLength = monthStart.isValid() ? monthStart.daysInMonth() : 30;
    n.month = zeros(monthLength);
    n.heading = lifeRangeHeading(q.range);
    n.previous = lifeRangePreviousLabel(q.range, today, q.locale);
    const QString homeCode = currencyCode(q.homeCurrency, q.region).value_or(q.homeCurrency);
    n.currency = homeCode;
    if (!today.isValid())
        return n;

    const QDate first = std::min({window.previousStart, weekStart, budgetStart, monthStart});
    const DayTable days(first, tomorrow);
    const int offPrevious = int(first.daysTo(window.previousStart));
    const int offStart = int(first.daysTo(window.start));
    const int offWeek = int(first.daysTo(weekStart));
    const int offMonth = int(first.daysTo(monthStart));
    const int offBudget = int(first.daysTo(budgetStart));
    EpochTimes dayStarts;
    const qint64 previousCoveredBy = dayStarts(window.previousStart.addDays(1).startOfDay());

    // One pass over the ledger: each record in the days of interest, its currency by ISO code
    // ("€" and "EUR" are one), its account, and its category as the ledger's readers show it.
    QHash<QString, int> currencyIndex;
    QStringList currencyKeys;
    QHash<QString, bool> accountMatch;
    QHash<QString, bool> namesTracked;
    EpochTimes epoch;
    std::vector<Record> records;
    records.reserve(size_t(std::min<qsizetype>(ledger.size(), 1 << 20)));
    for (const Expense &e : ledger) {
        if (!e.date.isValid() || !std::isfinite(e.amount))
            continue;
        const qint64 when = epoch(e.date);
        // A record on or before the first day of the period before: that period is all there.
        if (!n.beforeCovered && when < previousCoveredBy)
            n.beforeCovered = true;
        const int day = days.index(when);
        if (day < 0)
            continue;
        Record r;
        r.day = day;
        r.amount = e.amount;
        r.category = e.category;
        if (r.category == ExpenseCategory::Other && e.amount < 0 && !q.subscriptionNames.isEmpty()) {
            auto known = namesTracked.constFind(e.merchant);
            if (known == namesTracked.cend())
                known = namesTracked.insert(e.merchant, namesSubscription(e.merchant, q.subscriptionNames));
            if (*known)
                r.category = ExpenseCategory::Subscriptions;
        }
        auto code = currencyIndex.constFind(e.currency);
        if (code == currencyIndex.cend()) {
            const QString key = currencyCode(e.currency, q.region).value_or(e.currency.trimmed());
            qsizetype at = currencyKeys.indexOf(key);
            if (at < 0) {
                at = currencyKeys.size();
                currencyKeys << key;
            }
            code = currencyIndex.insert(e.currency, int(at));
        }
        r.currency = *code;
        if (q.account) {
            const QString source = e.source.value_or(QString());
            auto match = accountMatch.constFind(source);
            if (match == accountMatch.cend())
                match = accountMatch.insert(source, accountName(e) == *q.account);
            r.account = *match;
        }
        records.push_back(r);
    }

    // The currency most records of the pool (the period and the one before, this account) share.
    std::vector<int> counts(size_t(currencyKeys.size()), 0);
    for (const Record &r : records)
        if (r.account && r.day >= offPrevious)
            ++counts[size_t(r.currency)];
    int chosen = -1;
    for (int i = 0; i < int(counts.size()); ++i) {
        if (counts[size_t(i)] == 0)
            continue;
        if (chosen < 0 || counts[size_t(i)] > counts[size_t(chosen)] ||
            (counts[size_t(i)] == counts[size_t(chosen)] && currencyKeys[i] == homeCode && currencyKeys[chosen] != homeCode))
            chosen = i;
    }
    if (chosen >= 0)
        n.currency = currencyKeys[chosen];
    else
        chosen = int(currencyKeys.indexOf(homeCode)); // budgets are still the home currency's

    std::map<ExpenseCategory, double> totals;
    QList<Budgets::Spend> spending;
    for (const Record &r : records) {
        if (r.currency != chosen)
            continue;
        const bool spend = r.amount < 0 && isSpending(r.category);
        const double out = -r.amount;
        if (spend && r.day >= offBudget)
            spending << Budgets::Spend{r.category, first.addDays(r.day), out};
        if (spend && r.day >= offMonth)
            n.monthAllAccounts += out;
        if (!r.account)
            continue;
        if (r.day >= offStart) {
            if (r.category == ExpenseCategory::Income && r.amount > 0)
                n.came += r.amount;
            if (spend) {
                const int at = r.day - offStart;
                if (at < n.daily.size())
                    n.daily[at] += out;
                totals[r.category] += out;
            }
        } else if (r.day >= offPrevious && spend) {
            const int at = r.day - offPrevious;
            if (at < n.dailyBefore.size())
                n.dailyBefore[at] += out;
        }
        if (spend && r.day >= offWeek) {
            const int at = std::clamp(r.day - offWeek, 0, 6);
            n.week[at] += out;
            auto [series, added] = n.weekBy.try_emplace(r.category, zeros(7));
            series->second[at] += out;
        }
        if (spend && r.day >= offMonth) {
            const int at = r.day - offMonth;
            if (at < n.month.size())
                n.month[at] += out;
        }
    }

    for (const auto &[category, spent] : totals)
        n.categories << LifeSlice{category, spent};
    std::stable_sort(n.categories.begin(), n.categories.end(),
                     [](const LifeSlice &a, const LifeSlice &b) { return a.spent > b.spent; });
    for (double v : n.daily)
        n.spent += v;
    for (int i = 0; i < std::min<int>(n.elapsed, int(n.dailyBefore.size())); ++i)
        n.before += n.dailyBefore[i];
    n.budgets = Budgets::rowsFrom(spending, isIsoCurrencyCode(n.currency) ? n.currency : QString(), today, q.own);
    return n;
}

namespace {

std::vector<std::pair<qint64, qsizetype>> newestKeys(const QList<Expense> &ledger, qsizetype count)
{
    EpochTimes epoch;
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(ledger.size()));
    for (qsizetype i = 0; i < ledger.size(); ++i)
        keys.emplace_back(ledger[i].date.isValid() ? epoch(ledger[i].date) : std::numeric_limits<qint64>::min(), i);
    // Newest first; equal times keep their stored order.
    auto newer = [](const auto &a, const auto &b) { return a.first != b.first ? a.first > b.first : a.second < b.second; };
    const auto keep = std::min<qsizetype>(count, qsizetype(keys.size()));
    std::partial_sort(keys.begin(), keys.begin() + keep, keys.end(), newer);
    keys.resize(size_t(keep));
    return keys;
}

} // namespace

QStringList accounts(const QList<Expense> &ledger)
{
    QSet<QString> names;
    QHash<QString, QString> bySource;
    for (const auto &key : newestKeys(ledger, 2000)) {
        const Expense &e = ledger[key.second];
        const QString source = e.source.value_or(QString());
        auto found = bySource.constFind(source);
        if (found == bySource.cend())
            found = bySource.insert(source, accountName(e));
        names.insert(*found);
    }
    QStringList out(names.cbegin(), names.cend());
    std::sort(out.begin(), out.end());
    return out;
}

QList<Expense> newest(const QList<Expense> &ledger, int count)
{
    QList<Expense> out;
    for (const auto &key : newestKeys(ledger, count))
        out << ledger[key.second];
    return out;
}

} // namespace LifeNumbersBuild

} // namespace mivel
