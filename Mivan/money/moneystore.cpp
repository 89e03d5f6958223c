#include "money/moneystore.h"

#include "app/jsontext.h"

#include "app/environment.h"
#include "app/log.h"

#include <QJsonArray>
#include <QSet>
#include <QJsonDocument>

#include <charconv>
#include <cstdio>

#include <algorithm>
#include <cmath>

namespace mivel {
namespace {

constexpr qint64 kDay = 86400;
constexpr qint64 kTwinSeconds = 4 * kDay;

qint64 utcDay(const QDateTime &date)
{
    const qint64 s = date.toSecsSinceEpoch();
    return s >= 0 ? s / kDay : -((-s + kDay - 1) / kDay);
}

// Cleaned merchants, computed once per text within one merge.
class CleanNames
{
public:
    const QString &of(const QString &merchant)
    {
        auto it = m_names.find(merchant);
        if (it == m_names.end())
            it = m_names.insert(merchant, merchantName(merchant).toLower());
        return *it;
    }

private:
    QHash<QString, QString> m_names;
};

// Calendar days in one time zone, cached per UTC day (the offset rarely changes within one).
class ZoneDays
{
public:
    explicit ZoneDays(const QTimeZone &zone)
        : m_zone(zone)
    {
    }
    qint64 of(const QDateTime &date)
    {
        const qint64 s = date.toSecsSinceEpoch();
        const qint64 hour = s >= 0 ? s / 3600 : -((-s + 3599) / 3600);
        auto it = m_offsets.find(hour);
        if (it == m_offsets.end())
            it = m_offsets.insert(hour, m_zone.isValid() ? m_zone.offsetFromUtc(date) : 0);
        const qint64 local = s + *it;
        return local >= 0 ? local / kDay : -((-local + kDay - 1) / kDay);
    }

private:
    QTimeZone m_zone;
    QHash<qint64, int> m_offsets;
};

bool usable(const Expense &e)
{
    return std::isfinite(e.amount) && e.date.isValid();
}

} // namespace

MoneyStore::MoneyStore(std::optional<QString> file, MoneyLookups lookups)
    : m_store(std::move(file), Ledger{})
    , m_lookups(std::move(lookups))
{
}

QString MoneyStore::defaultFile()
{
    return dataFolder() + QStringLiteral("/money.json");
}

int MoneyStore::merge(const QList<Expense> &incoming, QList<Expense> &stored, const QTimeZone &zone,
                      const MoneyLookups &lookups)
{
    CleanNames clean;
    ZoneDays days(zone);

    // The pool: a snapshot of the stored list; each record absorbs at most one incoming record.
    const QList<Expense> pool = stored;
    std::vector<bool> used(size_t(pool.size()), false);
    QHash<QString, QList<int>> poolByRef;
    QHash<qint64, QList<int>> poolByDay; // UTC days; a calendar day spans at most two of them
    for (int i = 0; i < pool.size(); ++i) {
        if (pool[i].ref)
            poolByRef[*pool[i].ref] << i;
        poolByDay[utcDay(pool[i].date)] << i;
    }

    // The live list by UTC day, for twins (positions in `stored`), with each position's instant,
    // rank and size kept beside it so the cheap tests come first.
    QHash<qint64, QList<int>> liveByDay;
    std::vector<qint64> liveSeconds;
    std::vector<int> liveRank;
    std::vector<double> liveAmount;
    const auto remember = [&](int i) {
        if (size_t(i) >= liveSeconds.size()) {
            liveSeconds.resize(size_t(i) + 1);
            liveRank.resize(size_t(i) + 1);
            liveAmount.resize(size_t(i) + 1);
        }
        const Expense &e = std::as_const(stored)[i];
        liveSeconds[size_t(i)] = e.date.toSecsSinceEpoch();
        liveRank[size_t(i)] = e.sourceRank();
        liveAmount[size_t(i)] = e.amount;
    };
    liveSeconds.reserve(size_t(stored.size() + incoming.size()));
    liveRank.reserve(size_t(stored.size() + incoming.size()));
    liveAmount.reserve(size_t(stored.size() + incoming.size()));
    for (int i = 0; i < stored.size(); ++i) {
        liveByDay[utcDay(stored[i].date)] << i;
        remember(i);
    }
    QSet<QUuid> claimed;
    int added = 0;

    for (const Expense &given : incoming) {
        if (!usable(given))
            continue;
        // Kept as instants in UTC, as the file holds them: comparisons stay cheap.
        Expense n = given;
        n.date = n.date.toUTC();

        // 1. Exact duplicate: the first pool record, in pool order, that matches.
        int exact = -1;
        if (n.ref)
            for (int i : poolByRef.value(*n.ref))
                if (!used[size_t(i)]) {
                    exact = i;
                    break;
                }
        const qint64 nDay = utcDay(n.date);
        const QString *nClean = nullptr;
        qint64 nZoneDay = 0;
        for (qint64 d = nDay - 1; d <= nDay + 1; ++d) {
            const auto bucket = poolByDay.constFind(d);
            if (bucket == poolByDay.cend())
                continue;
            for (int i : *bucket) {
                if (used[size_t(i)] || (exact >= 0 && i >= exact))
                    continue;
                const Expense &e = pool[i];
                if (e.ref && n.ref)
                    continue; // both have refs: only equal refs match
                if (std::fabs(e.amount - n.amount) >= 0.005 || !sameCurrency(e.currency, n.currency))
                    continue;
                if (!nClean) {
                    nClean = &clean.of(n.merchant);
                    nZoneDay = days.of(n.date);
                }
                if (days.of(e.date) != nZoneDay || clean.of(e.merchant) != *nClean)
                    continue;
                exact = i;
            }
        }
        if (exact >= 0) {
            used[size_t(exact)] = true;
            continue;
        }

        // 2. A twin from another source.
        const int nRank = n.sourceRank();
        const double nAbs = std::fabs(n.amount);
        const qint64 nSeconds = n.date.toSecsSinceEpoch();
        int best = -1;
        qint64 bestDistance = 0;
        for (qint64 d = nDay - 5; d <= nDay + 5; ++d) {
            const auto bucket = liveByDay.constFind(d);
            if (bucket == liveByDay.cend())
                continue;
            for (int i : *bucket) {
                const double amount = liveAmount[size_t(i)];
                if ((amount < 0) != (n.amount < 0) || liveRank[size_t(i)] == nRank)
                    continue;
                const double eAbs = std::fabs(amount);
                if (std::fabs(eAbs - nAbs) > std::max(0.01, 0.01 * std::max(eAbs, nAbs)))
                    continue;
                const qint64 distance = std::llabs(liveSeconds[size_t(i)] - nSeconds);
                if (distance > kTwinSeconds)
                    continue;
                const Expense &e = std::as_const(stored)[i];
                if (claimed.contains(e.id) || !sameCurrency(e.currency, n.currency))
                    continue;
                if (best >= 0 && (distance > bestDistance || (distance == bestDistance && i > best)))
                    continue;
                if (!sameMerchant(e.merchant, n.merchant, lookups))
                    continue;
                best = i;
                bestDistance = distance;
            }
        }
        if (best < 0) {
            stored.append(n);
            liveByDay[nDay] << int(stored.size() - 1);
            remember(int(stored.size() - 1));
            ++added;
            continue;
        }
        Expense &twin = stored[best];
        claimed.insert(twin.id);
        if (twin.sourceRank() < nRank) {
            const QUuid keep = twin.id;
            const qint64 oldDay = utcDay(twin.date);
            twin = n;
            twin.id = keep;
            remember(best);
            if (oldDay != nDay) {
                liveByDay[oldDay].removeOne(best);
                QList<int> &bucket = liveByDay[nDay];
                bucket.insert(std::lower_bound(bucket.begin(), bucket.end(), best), best);
            }
        }
    }
    return added;
}

std::expected<int, QString> MoneyStore::add(const QList<Expense> &incoming, const QTimeZone &zone)
{
    QMutexLocker change(&m_changeLock);
    std::optional<Ledger> before;
    const int added = m_store.modify([&](Ledger &ledger) {
        before = ledger;
        return merge(incoming, ledger.records, zone, m_lookups);
    });
    if (added == 0 && before && m_store.read([&](const Ledger &now) { return now == *before; }))
        return added; // nothing changed: nothing to write
    auto saved = m_store.save();
    if (!saved) {
        m_store.setValue(std::move(*before));
        return std::unexpected(saved.error());
    }
    return added;
}

void sortNewestFirst(QList<Expense> &records)
{
    // Sort keys computed once: comparing date-times converts them on every comparison.
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i)
        keys.emplace_back(records[i].date.toMSecsSinceEpoch(), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Expense> sorted;
    sorted.reserve(records.size());
    for (const auto &k : keys)
        sorted << std::move(records[k.second]);
    records = std::move(sorted);
}

void MoneyStore::showTracked(QList<Expense> &list) const
{
    // Spending left in "other" before its subscription was tracked reads as the subscription's.
    if (!m_lookups.subscriptionNames)
        return;
    const QStringList names = m_lookups.subscriptionNames();
    if (names.isEmpty())
        return;
    QHash<QString, bool> seen; // merchant text → names a subscription
    for (Expense &e : list) {
        if (e.category != ExpenseCategory::Other || !(e.amount < 0))
            continue;
        auto known = seen.constFind(e.merchant);
        if (known == seen.cend())
            known = seen.insert(e.merchant, namesSubscription(e.merchant, names));
        if (*known)
            e.category = ExpenseCategory::Subscriptions;
    }
}

QList<Expense> MoneyStore::all() const
{
    QList<Expense> list = stored();
    showTracked(list);
    sortNewestFirst(list);
    return list;
}

std::vector<BillExpense> MoneyStore::payments() const
{
    std::vector<BillExpense> payments;
    for (const Expense &e : all())
        if (e.amount < 0)
            payments.push_back(BillExpense{e.id, e.amount, e.currency, e.date, e.merchant, e.ref});
    return payments;
}

QList<Expense> MoneyStore::expenses(const QDateTime &from, const QDateTime &to) const
{
    const qint64 start = from.toMSecsSinceEpoch(), end = to.toMSecsSinceEpoch();
    QList<Expense> list = m_store.read([&](const Ledger &ledger) {
        QList<Expense> out;
        for (const Expense &e : ledger.records) {
            const qint64 at = e.date.toMSecsSinceEpoch();
            if (at >= start && at < end)
                out << e;
        }
        return out;
    });
    showTracked(list);
    sortNewestFirst(list);
    return list;
}

QList<Expense> MoneyStore::stored() const
{
    return m_store.read([](const Ledger &ledger) { return ledger.records; });
}

bool MoneyStore::isEmpty() const
{
    return m_store.read([](const Ledger &ledger) { return ledger.records.isEmpty(); });
}

int MoneyStore::removeRefs(const QString &prefix, const QSet<QString> &keep)
{
    QMutexLocker change(&m_changeLock);
    const int removed = m_store.modify([&](Ledger &ledger) {
        return int(ledger.records.removeIf([&](const Expense &e) {
            return e.ref && e.ref->startsWith(prefix) && !keep.contains(*e.ref);
        }));
    });
    if (removed > 0)
        (void)m_store.save();
    return removed;
}

int MoneyStore::removeRef(const QString &ref)
{
    QMutexLocker change(&m_changeLock);
    const int removed = m_store.modify(
        [&](Ledger &ledger) { return int(ledger.records.removeIf([&](const Expense &e) { return e.ref == ref; })); });
    if (removed > 0)
        (void)m_store.save();
    return removed;
}

std::expected<QList<Expense>, QString> MoneyStore::takeWhere(const std::function<bool(const Expense &)> &matches)
{
    QMutexLocker change(&m_changeLock);
    std::optional<Ledger> before;
    QList<Expense> taken;
    m_store.modify([&](Ledger &ledger) {
        before = ledger;
        for (const Expense &e : std::as_const(ledger.records))
            if (matches(e))
                taken << e;
        ledger.records.removeIf(matches);
    });
    if (taken.isEmpty())
        return taken;
    auto saved = m_store.save();
    if (!saved) {
        m_store.setValue(std::move(*before));
        return std::unexpected(saved.error());
    }
    return taken;
}

std::expected<QList<Expense>, QString> MoneyStore::takeSource(const QString &source)
{
    return takeWhere([&source](const Expense &e) { return e.source == source; });
}

std::expected<int, QString> MoneyStore::putBack(const QList<Expense> &records)
{
    QMutexLocker change(&m_changeLock);
    std::optional<Ledger> before;
    const int added = m_store.modify([&](Ledger &ledger) {
        before = ledger;
        QSet<QUuid> stored;
        for (const Expense &e : std::as_const(ledger.records))
            stored.insert(e.id);
        int n = 0;
        for (const Expense &e : records)
            if (!stored.contains(e.id)) {
                ledger.records << e;
                stored.insert(e.id);
                ++n;
            }
        return n;
    });
    if (added == 0)
        return 0;
    auto saved = m_store.save();
    if (!saved) {
        m_store.setValue(std::move(*before));
        return std::unexpected(saved.error());
    }
    return added;
}

std::expected<int, QString> MoneyStore::removeSource(const QString &source)
{
    QMutexLocker change(&m_changeLock);
    std::optional<Ledger> before;
    const int removed = m_store.modify([&](Ledger &ledger) {
        before = ledger;
        return int(ledger.records.removeIf([&](const Expense &e) { return e.source == source; }));
    });
    if (removed == 0)
        return 0;
    auto saved = m_store.save();
    if (!saved) {
        m_store.setValue(std::move(*before));
        return std::unexpected(saved.error());
    }
    return removed;
}

int MoneyStore::applyCategories(const std::map<QString, ExpenseCategory> &categories)
{
    if (categories.empty())
        return 0;
    // Two answers that clean to the same name: the first in the map's (sorted) order wins.
    QHash<QString, ExpenseCategory> byClean;
    for (const auto &[name, category] : categories) {
        const QString key = merchantName(name).toLower();
        if (!byClean.contains(key))
            byClean.insert(key, category);
    }
    QMutexLocker change(&m_changeLock);
    CleanNames clean;
    const int changed = m_store.modify([&](Ledger &ledger) {
        int n = 0;
        for (Expense &e : ledger.records) {
            if (e.category != ExpenseCategory::Other || !(e.amount < 0))
                continue;
            const auto it = byClean.constFind(clean.of(e.merchant));
            if (it == byClean.cend())
                continue;
            e.category = *it;
            ++n;
        }
        return n;
    });
    if (changed > 0)
        (void)m_store.save();
    return changed;
}

QList<MoneyStore::Source> MoneyStore::sources() const
{
    QList<Source> groups;
    QHash<QString, qsizetype> at;
    for (const Expense &e : all()) {
        if (!e.source)
            continue;
        auto it = at.constFind(*e.source);
        if (it == at.cend()) {
            at.insert(*e.source, groups.size());
            groups << Source{*e.source, 1, e.date};
        } else {
            Source &g = groups[*it];
            ++g.count;
            if (e.date > g.last)
                g.last = e.date;
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Source &a, const Source &b) { return a.last > b.last; });
    return groups;
}

void MoneyStore::setOnChange(std::function<void()> onChange)
{
    m_store.setOnChange(std::move(onChange));
}

std::map<QString, ExpenseCategory> categoryMap(const std::map<QString, std::map<QString, QString>> &answers)
{
    std::map<QString, ExpenseCategory> out;
    for (const auto &[name, fields] : answers) {
        const auto it = fields.find(QStringLiteral("category"));
        if (it == fields.end())
            continue;
        if (const auto category = categoryFromRaw(it->second))
            out.emplace(name, *category);
    }
    return out;
}

} // namespace mivel

namespace mivel::json {

Result<QJsonValue> Codec<mivel::Ledger>::encode(const mivel::Ledger &ledger, const Options &o)
{
    QJsonArray array;
    for (const mivel::Expense &e : ledger.records) {
        auto v = Codec<mivel::Expense>::encode(e, o);
        if (!v)
            return std::unexpected(v.error());
        array.append(*v);
    }
    for (const QJsonValue &raw : ledger.unreadable)
        array.append(raw);
    return QJsonValue(array);
}

namespace {


bool appendNumber(QByteArray &out, double value)
{
    if (!std::isfinite(value))
        return false;
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return false;
    out.append(buffer, end - buffer);
    return true;
}

} // namespace

Result<QByteArray> Codec<mivel::Ledger>::encodeText(const mivel::Ledger &ledger, const Options &o)
{
    QByteArray out;
    out.reserve(ledger.records.size() * 200 + 2);
    out += '[';
    bool first = true;
    for (const mivel::Expense &e : ledger.records) {
        if (!first)
            out += ',';
        first = false;
        // Keys in the order QJsonObject writes them (sorted), so both writers agree byte for byte.
        out += "{\"amount\":";
        if (!appendNumber(out, e.amount))
            return std::unexpected(QStringLiteral("\"amount\": a number that is not finite can't be written"));
        out += ",\"category\":\"";
        out += json::EnumNames<mivel::ExpenseCategory>::values[int(e.category)].second;
        out += '"';
        out += ",\"currency\":";
        appendJsonString(out, e.currency);
        out += ",\"date\":";
        if (o.dates == DateForm::SecondsSince1970 && e.date.isValid()) {
            appendNumber(out, double(e.date.toMSecsSinceEpoch()) / 1000.0);
        } else {
            auto date = Codec<QDateTime>::encode(e.date, o);
            if (!date)
                return std::unexpected(QStringLiteral("\"date\": ") + date.error());
            if (date->isString())
                appendJsonString(out, date->toString());
            else if (!appendNumber(out, date->toDouble()))
                return std::unexpected(QStringLiteral("\"date\": a number that is not finite can't be written"));
        }
        out += ",\"id\":\"";
        out += e.id.toByteArray(QUuid::WithoutBraces).toUpper();
        out += '"';
        out += ",\"merchant\":";
        appendJsonString(out, e.merchant);
        if (e.ref) {
            out += ",\"ref\":";
            appendJsonString(out, *e.ref);
        }
        if (e.source) {
            out += ",\"source\":";
            appendJsonString(out, *e.source);
        }
        out += '}';
    }
    for (const QJsonValue &raw : ledger.unreadable) {
        if (!first)
            out += ',';
        first = false;
        QByteArray text = QJsonDocument(QJsonArray{raw}).toJson(QJsonDocument::Compact);
        out += text.mid(1, text.size() - 2);
    }
    out += ']';
    return out;
}

Result<mivel::Ledger> Codec<mivel::Ledger>::decode(const QJsonValue &value, const Options &o)
{
    if (!value.isArray())
        return std::unexpected(QStringLiteral("expected a list of records"));
    mivel::Ledger ledger;
    for (const QJsonValue &item : value.toArray()) {
        auto e = Codec<mivel::Expense>::decode(item, o);
        if (e) {
            ledger.records << *e;
        } else {
            mivel::logLine(QStringLiteral("A ledger record couldn't be read and is kept as it was: %1").arg(e.error()));
            ledger.unreadable << item;
        }
    }
    return ledger;
}

} // namespace mivel::json
