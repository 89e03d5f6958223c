#include "money/moneywatch.h"

#include "app/settingsstore.h"
#include "money/billkeys.h"
#include "money/brands.h"
#include "money/moneystore.h"
#include "money/moneytext.h"

#include <QDir>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <limits>
#include <cmath>
#include <map>

#include <unicode/ucurr.h>

#include <memory>

namespace mivel {

namespace {

constexpr qint64 kDay = 86'400;
constexpr qint64 kDuplicateSpan = 1'728'000;  // 20 days
constexpr qint64 kHistorySpan = 17'280'000;   // 200 days
constexpr qint64 kOverdueSpan = 259'200;      // 3 days
// The longest window anyone may ask for: ten years of days keeps days × 86,400 s far from
// overflowing and is more than any forecast means.
constexpr qint64 kLongestWindow = 3660;

QString trimmedSpacesTabs(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text.at(from) == QLatin1Char(' ') || text.at(from) == QLatin1Char('\t')))
        ++from;
    while (to > from && (text.at(to - 1) == QLatin1Char(' ') || text.at(to - 1) == QLatin1Char('\t')))
        --to;
    return text.mid(from, to - from);
}

// The ISO code of a currency text: currencyCode for the region, else the text upper-cased when
// it has three characters, else the fallback.
QString isoOr(const QString &text, const QString &region, const QString &fallback)
{
    if (const auto code = currencyCode(text, region))
        return *code;
    if (text.size() == 3)
        return text.toUpper();
    return fallback;
}

int minorDigits(const QString &code)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string iso = code.toStdU16String();
    if (iso.size() != 3)
        return 2;
    const int32_t digits = ucurr_getDefaultFractionDigits(iso.c_str(), &status);
    return U_SUCCESS(status) ? digits : 2;
}

QDateTime startOfToday(const QDateTime &now)
{
    return now.toLocalTime().date().startOfDay();
}

} // namespace

qint64 EpochTimes::operator()(const QDateTime &when)
{
    if (when.timeSpec() != Qt::LocalTime)
        return when.toMSecsSinceEpoch();
    if (!m_zone)
        m_zone = QTimeZone::systemTimeZone();
    const QDate date = when.date();
    auto found = m_days.constFind(date.toJulianDay());
    if (found == m_days.cend()) {
        Day day;
        if (m_zone->isValid()) {
            // The zone's offset 14 hours either side of the day: the same at both ends, no clock
            // change touches any local time of that day.
            const QDateTime from = QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(-14 * 3600);
            const QDateTime to = QDateTime(date.addDays(1), QTime(0, 0), Qt::UTC).addSecs(14 * 3600);
            const int before = m_zone->offsetFromUtc(from);
            day.offset = qint64(before) * 1000;
            day.changes = before != m_zone->offsetFromUtc(to) || !m_zone->transitions(from, to).isEmpty();
        } else {
            day.changes = true;
        }
        found = m_days.insert(date.toJulianDay(), day);
    }
    if (found->changes)
        return when.toMSecsSinceEpoch();
    return QDateTime(date, when.time(), Qt::UTC).toMSecsSinceEpoch() - found->offset;
}

void sortByTimeNewestFirst(QList<Expense> &records)
{
    EpochTimes epoch;
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i)
        keys.emplace_back(records[i].date.isValid() ? epoch(records[i].date) : std::numeric_limits<qint64>::min(), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Expense> sorted;
    sorted.reserve(records.size());
    for (const auto &k : keys)
        sorted << std::move(records[k.second]);
    records = std::move(sorted);
}

QString HomeRegion::homeCurrency() const
{
    return regionCurrency(region, currency);
}

HomeRegion homeRegion(SettingsStore &settings)
{
    HomeRegion home;
    const QString stored = settings.stringValue(QStringLiteral("life.region")).trimmed();
    if (!stored.isEmpty())
        home.region = stored.toUpper();
    else {
        const QString name = QLocale().name(); // "it_IT"
        const qsizetype cut = name.indexOf(QLatin1Char('_'));
        if (cut > 0)
            home.region = name.mid(cut + 1);
    }
    return home;
}

HomeRegion homeRegion(SettingsStore &settings, const MoneyStore &ledger, const QDateTime &now)
{
    HomeRegion home = homeRegion(settings);
    if (settings.stringValue(QStringLiteral("life.region")).trimmed().isEmpty())
        home.currency = usualSpendingCurrency(ledger, now);
    return home;
}

std::optional<QString> usualSpendingCurrency(const MoneyStore &ledger, const QDateTime &now)
{
    struct Kept {
        std::optional<QString> currency;
        QDateTime at;
    };
    static QMutex lock;
    static QHash<const MoneyStore *, Kept> kept;
    {
        QMutexLocker locker(&lock);
        const auto it = kept.constFind(&ledger);
        if (it != kept.cend() && it->at.isValid() && it->at.secsTo(now) < 600)
            return it->currency;
    }
    // Worked out without the lock: the ledger takes its own.
    const QList<Expense> newest = ledger.all().mid(0, 400);
    QHash<QString, int> counts;
    QString best;
    int most = 0;
    for (const Expense &e : newest) {
        const QString code = currencyCode(e.currency).value_or(e.currency.trimmed().toUpper());
        const int n = ++counts[code];
        if (n > most) {
            most = n;
            best = code;
        }
    }
    std::optional<QString> result = newest.isEmpty() || best.isEmpty() ? std::nullopt : std::optional<QString>(best);
    QMutexLocker locker(&lock);
    kept.insert(&ledger, Kept{result, now});
    return result;
}

namespace {

// An amount with its currency: `decimals` fraction digits, or none for whole amounts and two
// otherwise when not given; never more than the currency's own.
QString moneyText(double amount, const QString &currency, std::optional<int> decimals, const QString &region,
                  const QLocale &locale)
{
    const QString code = isoOr(trimmedSpacesTabs(currency), region, regionCurrency(region));
    const double shown = std::isfinite(amount) ? roundedToCents(amount) : 0.0;
    const double size = std::fabs(shown);
    const bool whole = std::fabs(size - std::round(size)) < 0.005;
    const int digits = std::min(decimals ? std::clamp(*decimals, 0, 2) : whole ? 0 : 2, minorDigits(code));
    const QString symbol = symbolForCurrencyCode(code);
    // A sign of one character goes where the locale puts it ("€12.50", "12,50 €"), in front under
    // the C locale, whose currency format puts it behind ("59.99$"); a code is written after the
    // number ("1,250 EGP").
    QString text = symbol.size() != 1 ? locale.toString(size, 'f', digits) + QLatin1Char(' ') + symbol
                   : locale.language() == QLocale::C ? symbol + locale.toString(size, 'f', digits)
                                                     : locale.toCurrencyString(size, symbol, digits);
    if (shown < 0)
        text.prepend(QChar(0x2212));
    return text;
}

} // namespace

QString moneyString(double amount, const QString &currency, const QString &region, const QLocale &locale)
{
    return moneyText(amount, currency, std::nullopt, region, locale);
}

QString moneyStringFixed(double amount, const QString &currency, int decimals, const QString &region,
                         const QLocale &locale)
{
    return moneyText(amount, currency, decimals, region, locale);
}

namespace MoneyWatch {

std::optional<Balance> Balance::fromStatement(const MailSense::Reading &reading, const std::optional<QDateTime> &latest,
                                              const QDateTime &now)
{
    if (reading.kind != QLatin1String("statement") || !reading.balance || !reading.currency)
        return std::nullopt;
    if (!std::isfinite(*reading.balance))
        return std::nullopt;
    Balance balance;
    balance.amount = *reading.balance;
    balance.currency = *reading.currency;
    if (const auto day = parseDay(reading.due))
        balance.date = *day;
    else if (latest && latest->isValid())
        balance.date = *latest;
    else
        balance.date = now;
    balance.source = QStringLiteral("statement");
    return balance;
}

QString kindRaw(Outgoing::Kind kind)
{
    switch (kind) {
    case Outgoing::Kind::Subscription:
        return QStringLiteral("subscription");
    case Outgoing::Kind::Bill:
        return QStringLiteral("bill");
    case Outgoing::Kind::Expected:
        return QStringLiteral("expected");
    }
    return {};
}

std::optional<Outgoing::Kind> kindFromRaw(const QString &text)
{
    for (const auto kind : {Outgoing::Kind::Subscription, Outgoing::Kind::Bill, Outgoing::Kind::Expected})
        if (kindRaw(kind) == text)
            return kind;
    return std::nullopt;
}

bool keepNewerBalance(std::optional<Balance> &stored, const Balance &candidate)
{
    if (stored && stored->date > candidate.date)
        return false;
    stored = candidate;
    return true;
}

bool sameMoney(const QString &a, const QString &b, const QString &region)
{
    if (a == b)
        return true;
    const auto left = currencyCode(trimmedSpacesTabs(a), region);
    const auto right = currencyCode(trimmedSpacesTabs(b), region);
    return left && right && *left == *right;
}

QList<Outgoing> expected(const QList<Expense> &expenses, const QDateTime &now, const HomeRegion &home)
{
    // Times as numbers, each converted once: a local date-time converts through the time zone on
    // every comparison.
    const qint64 since = now.toMSecsSinceEpoch() - kHistorySpan * 1000;
    struct Charge {
        const Expense *expense;
        qint64 at;
    };
    std::map<QString, std::vector<Charge>> groups;
    QHash<QString, QString> keyOf; // merchant text → group key
    EpochTimes epoch;
    for (const Expense &e : expenses) {
        if (!(e.amount < 0) || e.category != ExpenseCategory::Bills || !e.date.isValid())
            continue;
        const qint64 at = epoch(e.date);
        if (!(at > since))
            continue;
        auto found = keyOf.constFind(e.merchant);
        if (found == keyOf.cend()) {
            const QString cleaned = merchantKey(e.merchant);
            found = keyOf.insert(e.merchant, payeeKey(cleaned.isEmpty() ? e.merchant : cleaned));
        }
        groups[*found].push_back({&e, at});
    }

    const qint64 overdueLimit = now.toMSecsSinceEpoch() - kOverdueSpan * 1000;
    QList<Outgoing> out;
    for (auto &[key, charges] : groups) {
        if (charges.size() < 2)
            continue;
        std::stable_sort(charges.begin(), charges.end(), [](const Charge &a, const Charge &b) { return a.at < b.at; });
        std::vector<double> gaps;
        gaps.reserve(charges.size() - 1);
        for (size_t i = 0; i + 1 < charges.size(); ++i)
            gaps.push_back(double(charges[i + 1].at - charges[i].at) / 1000.0 / double(kDay));
        std::sort(gaps.begin(), gaps.end());
        const double m = gaps[gaps.size() / 2];
        const bool steady = std::fabs(m - 30.4) <= 6 || std::fabs(m - 61) <= 6 || std::fabs(m - 91) <= 6;
        if (!steady)
            continue;
        const Charge &last = charges.back();
        const qint64 step = qint64(std::llround(m * double(kDay) * 1000.0));
        if (!(last.at + step > overdueLimit))
            continue;
        const Expense &latest = *last.expense;
        const size_t take = std::min<size_t>(3, charges.size());
        double sum = 0;
        for (size_t i = charges.size() - take; i < charges.size(); ++i)
            sum += -charges[i].expense->amount;

        Outgoing payment;
        payment.id = QStringLiteral("exp:") + key;
        const QString cleaned = merchantKey(latest.merchant);
        payment.name = merchantName(cleaned.isEmpty() ? latest.merchant : cleaned);
        payment.amount = roundedToCents(sum / double(take));
        payment.currency = isoOr(latest.currency, home.region, home.homeCurrency());
        payment.date = latest.date.addMSecs(step);
        payment.kind = Outgoing::Kind::Expected;
        if (const auto brand = Brand::match(latest.merchant))
            payment.brand = brand->id;
        out.append(payment);
    }
    return out;
}

QList<Outgoing> outgoing(qint64 days, const QDateTime &now, const QList<Expense> &expenses,
                         const QList<SubscriptionDue> &subscriptions, const std::vector<Bill> &bills,
                         const HomeRegion &home)
{
    days = std::clamp<qint64>(days, -kLongestWindow, kLongestWindow);
    const QDateTime today = startOfToday(now);
    // Whole calendar days: a window across a daylight-saving change still ends at midnight.
    const QDateTime end = today.date().addDays(days).startOfDay();
    const auto inWindow = [&](const QDateTime &date) { return date.isValid() && today <= date && date <= end; };
    const QString homeCurrency = home.homeCurrency();

    QList<Outgoing> list;
    for (const SubscriptionDue &s : subscriptions) {
        if (!inWindow(s.next))
            continue;
        Outgoing payment;
        payment.id = QStringLiteral("sub:") + s.id.toString(QUuid::WithoutBraces).toUpper();
        payment.name = s.name;
        payment.amount = s.amount;
        payment.currency = isoOr(s.currency, home.region, homeCurrency);
        payment.date = s.next;
        payment.kind = Outgoing::Kind::Subscription;
        payment.brand = s.brand;
        list.append(payment);
    }
    for (const Bill &b : bills) {
        if (b.isPaid() || !b.due || !inWindow(*b.due))
            continue;
        Outgoing payment;
        payment.id = QStringLiteral("bill:") + b.id.toString(QUuid::WithoutBraces).toUpper();
        payment.name = b.payee;
        payment.amount = b.amount;
        payment.currency = isoOr(b.currency.value_or(homeCurrency), home.region, homeCurrency);
        payment.date = *b.due;
        payment.kind = Outgoing::Kind::Bill;
        payment.brand = b.brand;
        list.append(payment);
    }

    // The stored bills as (key, reference date), for the duplicate check.
    struct BillMark {
        QString key;
        QDateTime date;
    };
    std::vector<BillMark> billMarks;
    billMarks.reserve(bills.size());
    for (const Bill &b : bills) {
        QString key;
        if (b.brand && !b.brand->isEmpty())
            key = *b.brand;
        else if (const auto brand = Brand::match(b.payee))
            key = brand->id;
        else
            key = payeeKey(b.payee);
        billMarks.push_back({key, b.due ? *b.due : b.issued ? *b.issued : QDateTime()});
    }
    const auto near = [](const QDateTime &a, const QDateTime &b) {
        if (!a.isValid() || !b.isValid())
            return false;
        return std::llabs(a.secsTo(b)) < kDuplicateSpan;
    };

    QHash<QString, QString> listedKeys; // name → payeeKey, for the payments listed so far
    const auto keyOfName = [&](const QString &name) {
        auto found = listedKeys.constFind(name);
        if (found == listedKeys.cend())
            found = listedKeys.insert(name, payeeKey(name));
        return *found;
    };
    for (const Outgoing &e : expected(expenses, now, home)) {
        if (!inWindow(e.date))
            continue;
        const QString key = payeeKey(e.name);
        const bool listed = std::any_of(list.cbegin(), list.cend(), [&](const Outgoing &o) {
            return keyOfName(o.name) == key && near(o.date, e.date);
        });
        if (listed)
            continue;
        const bool billed = std::any_of(billMarks.cbegin(), billMarks.cend(),
                                        [&](const BillMark &m) { return m.key == key && near(m.date, e.date); });
        if (billed)
            continue;
        list.append(e);
    }

    std::stable_sort(list.begin(), list.end(), [](const Outgoing &a, const Outgoing &b) { return a.date < b.date; });
    return list;
}

QList<std::pair<QString, double>> totals(const QList<Outgoing> &payments)
{
    QList<std::pair<QString, double>> sums;
    for (const Outgoing &p : payments) {
        if (!p.amount)
            continue;
        // One currency is one total however its payments wrote it ("€", "EUR").
        const QString code = isoOr(trimmedSpacesTabs(p.currency), QString(), p.currency);
        auto at = std::find_if(sums.begin(), sums.end(), [&](const auto &s) { return s.first == code; });
        if (at == sums.end())
            sums.append({code, *p.amount});
        else
            at->second += *p.amount;
    }
    std::stable_sort(sums.begin(), sums.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return sums;
}

std::optional<double> leftAfter(const QList<Outgoing> &payments, const std::optional<Balance> &balance,
                                const QString &region)
{
    if (!balance)
        return std::nullopt;
    double left = balance->amount;
    for (const Outgoing &p : payments)
        if (p.date >= balance->date && sameMoney(p.currency, balance->currency, region))
            left -= p.amount.value_or(0);
    return left;
}

Stores::Stores(const QString &folder)
    : m_balance(folder.isEmpty() ? std::nullopt : std::optional<QString>(QDir(folder).filePath(QStringLiteral("balance.json"))),
                std::optional<Balance>{})
    , m_ok(folder.isEmpty() ? std::nullopt
                            : std::optional<QString>(QDir(folder).filePath(QStringLiteral("money-flags-ok.json"))),
           QStringList{})
{
}

std::expected<void, QString> Stores::takeStatementBalance(const MailSense::Reading &reading,
                                                          const QList<Expense> &expenses, const QDateTime &now)
{
    std::optional<QDateTime> latest;
    for (const Expense &e : expenses)
        if (e.date.isValid() && (!latest || e.date > *latest))
            latest = e.date;
    const std::optional<Balance> candidate = Balance::fromStatement(reading, latest, now);
    if (!candidate)
        return {};
    m_balance.modify([&](std::optional<Balance> &stored) { keepNewerBalance(stored, *candidate); });
    return m_balance.save();
}

std::expected<void, QString> Stores::setTypedBalance(double amount, const QString &currency, const QDateTime &now)
{
    if (!std::isfinite(amount))
        return std::unexpected(QStringLiteral("That balance isn't a number Mivel can keep."));
    m_balance.modify([&](std::optional<Balance> &stored) {
        stored = Balance{amount, currency, now, QStringLiteral("you")};
    });
    return m_balance.save();
}

std::expected<void, QString> Stores::acknowledge(const QString &flagId)
{
    m_ok.modify([&](QStringList &ids) {
        ids.append(flagId);
        if (ids.size() > kAcknowledgedKept)
            ids.remove(0, ids.size() - kAcknowledgedKept);
    });
    return m_ok.save();
}

std::optional<double> typedBalance(const QString &typed, const QLocale &locale)
{
    QString rest = typed;
    rest.remove(QLatin1Char('-'));
    rest.remove(QChar(0x2212)); // the minus sign a keyboard layout or a paste may give
    const std::optional<double> amount = parseTypedAmount(rest, locale);
    if (!amount)
        return std::nullopt;
    const QString trimmed = trimmedSpacesTabs(typed);
    const bool negative = trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QChar(0x2212));
    return negative ? -*amount : *amount;
}

} // namespace MoneyWatch
} // namespace mivel
