#include "money/moneysummary.h"

#include "money/moneystore.h"
#include "money/moneytext.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace mivel {
namespace {

QDateTime startOfDay(const QDateTime &d) { return d.date().startOfDay(d.timeZone()); }
QDateTime startOfMonth(const QDateTime &d)
{
    return QDate(d.date().year(), d.date().month(), 1).startOfDay(d.timeZone());
}

bool isMonthStart(const QDateTime &d)
{
    return d == startOfMonth(d);
}

QList<Expense> spending(QList<Expense> records, std::optional<ExpenseCategory> category,
                        const std::optional<QString> &merchant)
{
    const QString filter = merchant ? merchant->toLower() : QString();
    records.removeIf([&](const Expense &e) {
        if (!(e.amount < 0) || !isSpending(e.category))
            return true;
        if (category && e.category != *category)
            return true;
        return merchant && !e.merchant.toLower().contains(filter);
    });
    return records;
}

QString mainCurrency(const QList<Expense> &records)
{
    struct Group {
        QString currency;
        int count = 0;
        double out = 0;
    };
    QList<Group> groups;
    QHash<QString, qsizetype> at;
    for (const Expense &e : records) {
        auto it = at.constFind(e.currency);
        if (it == at.cend()) {
            at.insert(e.currency, groups.size());
            groups << Group{e.currency, 1, e.moneyOut()};
        } else {
            ++groups[*it].count;
            groups[*it].out += e.moneyOut();
        }
    }
    const Group *best = nullptr;
    for (const Group &g : groups)
        if (!best || g.count > best->count || (g.count == best->count && g.out > best->out))
            best = &g;
    return best ? best->currency : QString();
}

QList<MoneySummary::CurrencyLine> byCurrency(const QList<Expense> &records)
{
    QList<MoneySummary::CurrencyLine> lines;
    QHash<QString, qsizetype> at;
    for (const Expense &e : records) {
        auto it = at.constFind(e.currency);
        if (it == at.cend()) {
            at.insert(e.currency, lines.size());
            lines << MoneySummary::CurrencyLine{e.currency, e.moneyOut()};
        } else {
            lines[*it].spent += e.moneyOut();
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.spent > b.spent; });
    return lines;
}

QString formattedList(const QList<MoneySummary::CurrencyLine> &lines)
{
    QStringList parts;
    for (const auto &l : lines)
        parts << formatMoney(l.spent, l.currency);
    return parts.join(QStringLiteral(", "));
}

} // namespace

QStringList MoneySummary::notableChanges() const
{
    QStringList out;
    for (const CategoryLine &line : byCategory) {
        if (out.size() == 3)
            break;
        const double difference = line.spent - line.previous;
        if (line.previous < 20 || std::fabs(difference) < 15 || std::fabs(difference) / line.previous < 0.25)
            continue;
        const long long percent = std::llround(difference / line.previous * 100.0);
        out << QStringLiteral("%1 %2%3%").arg(categoryTitle(line.category), percent >= 1 ? QStringLiteral("+") : QString(),
                                              QString::number(percent));
    }
    return out;
}

std::optional<QString> MoneySummary::currencyNote() const
{
    QStringList parts;
    if (!converted.isEmpty())
        parts << QStringLiteral("Includes ") + formattedList(converted) + QStringLiteral(" at the day's rate");
    if (!others.isEmpty())
        parts << (parts.isEmpty() ? QStringLiteral("Also ") : QStringLiteral("also ")) + formattedList(others);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

namespace money {

std::pair<QDateTime, QDateTime> period(const std::optional<QString> &keyword, const QDateTime &now)
{
    const QDateTime d = now.toLocalTime();
    const QString k = keyword.value_or(QString());
    if (k == QLatin1String("today"))
        return {startOfDay(d), d};
    if (k == QLatin1String("this_week")) {
        const int first = int(QLocale().firstDayOfWeek());
        const int back = (d.date().dayOfWeek() - first + 7) % 7;
        return {d.date().addDays(-back).startOfDay(d.timeZone()), d};
    }
    if (k == QLatin1String("last_30_days"))
        return {d.addDays(-30), d};
    if (k == QLatin1String("last_month"))
        return {startOfMonth(d).addMonths(-1), startOfMonth(d)};
    if (k == QLatin1String("this_year"))
        return {QDate(d.date().year(), 1, 1).startOfDay(d.timeZone()), d};
    return {startOfMonth(d), d};
}

std::pair<QDateTime, QDateTime> previousPeriod(const QDateTime &from, const QDateTime &to)
{
    if (isMonthStart(from)) {
        // A period from the start of a year that runs past its first month is compared with the
        // same span a year before, never with months it overlaps.
        const bool yearSpan = from.date().month() == 1 && to > from.addMonths(1);
        const int months = yearSpan ? 12 : 1;
        return {from.addMonths(-months), to.addMonths(-months)};
    }
    const qint64 length = from.secsTo(to);
    return {from.addSecs(-length), from};
}

double spent(const QList<Expense> &records)
{
    double total = 0;
    for (const Expense &e : records)
        total += e.moneyOut();
    return total;
}

std::pair<QList<Expense>, QList<Expense>> convert(const QList<Expense> &records, const QString &main,
                                                  const QList<RatesDay> &days)
{
    QList<Expense> inMain, unconverted;
    inMain.reserve(records.size());
    const auto mainCode = rateCode(main);
    for (const Expense &e : records) {
        if (e.currency == main) {
            inMain.append(e);
            continue;
        }
        const auto code = rateCode(e.currency);
        if (!code || !mainCode) {
            unconverted << e;
            continue;
        }
        double amount = e.amount;
        if (*code != *mainCode) {
            if (days.isEmpty()) {
                unconverted << e;
                continue;
            }
            const RatesDay *nearest = nullptr;
            qint64 distance = 0;
            for (const RatesDay &day : days) {
                const qint64 d = std::llabs(day.date.secsTo(e.date));
                if (!nearest || d < distance) {
                    nearest = &day;
                    distance = d;
                }
            }
            const auto rate = [&](const QString &c) -> std::optional<double> {
                if (c == QLatin1String("EUR"))
                    return 1.0;
                const auto it = nearest->perEuro.constFind(c);
                if (it == nearest->perEuro.cend())
                    return std::nullopt;
                return *it;
            };
            const auto from = rate(*code), to = rate(*mainCode);
            if (!from || !to || !(*from > 0) || !std::isfinite(*from) || !std::isfinite(*to)) {
                unconverted << e;
                continue;
            }
            amount = amount / *from * *to;
        }
        Expense copy = e;
        copy.amount = roundedToCents(amount);
        copy.currency = main;
        inMain << copy;
    }
    return {inMain, unconverted};
}

MoneySummary summary(const QDateTime &from, const QDateTime &to, const MoneyStore &ledger, RateSource *rates,
                     std::optional<ExpenseCategory> category, const std::optional<QString> &merchant,
                     const QDateTime &now)
{
    MoneySummary s;
    s.from = from;
    s.to = to;
    QList<Expense> current = spending(ledger.expenses(from, to), category, merchant);
    const auto [prevFrom, prevTo] = previousPeriod(from, to);
    QList<Expense> previous = spending(ledger.expenses(prevFrom, prevTo), category, merchant);

    s.currency = mainCurrency(current);
    if (s.currency.isEmpty())
        s.currency = mainCurrency(previous);
    if (s.currency.isEmpty()) {
        s.currency = QLocale().currencySymbol(QLocale::CurrencySymbol);
        if (s.currency.isEmpty())
            s.currency = QStringLiteral("€");
    }

    QList<RatesDay> days;
    if (rates) {
        rates->refreshIfStale(now);
        days = rates->days();
    }
    // Records already in the main currency move on as they are; only the others are converted.
    QList<Expense> foreign;
    QList<Expense> inMain = std::move(current);
    inMain.removeIf([&](const Expense &e) {
        if (e.currency == s.currency)
            return false;
        foreign.append(e);
        return true;
    });
    auto [foreignInMain, unconverted] = convert(foreign, s.currency, days);
    inMain.append(foreignInMain);
    QList<Expense> prevInMain = std::move(previous);
    QList<Expense> prevForeign;
    prevInMain.removeIf([&](const Expense &e) {
        if (e.currency == s.currency)
            return false;
        prevForeign.append(e);
        return true;
    });
    prevInMain.append(convert(prevForeign, s.currency, days).first);

    s.spent = spent(inMain);
    s.previous = spent(prevInMain);
    s.count = int(inMain.size());
    s.others = byCurrency(unconverted);

    QSet<QUuid> left;
    for (const Expense &e : unconverted)
        left.insert(e.id);
    QList<Expense> convertedRecords;
    for (const Expense &e : foreign)
        if (!left.contains(e.id))
            convertedRecords << e;
    s.converted = byCurrency(convertedRecords);

    double now_[14] = {}, before[14] = {};
    for (const Expense &e : inMain)
        now_[int(e.category)] += e.moneyOut();
    for (const Expense &e : prevInMain)
        before[int(e.category)] += e.moneyOut();
    for (ExpenseCategory c : allCategories()) {
        if (!isSpending(c))
            continue;
        const int i = int(c);
        if (now_[i] > 0 || before[i] > 0)
            s.byCategory << MoneySummary::CategoryLine{c, now_[i], before[i]};
    }
    std::stable_sort(s.byCategory.begin(), s.byCategory.end(),
                     [](const auto &a, const auto &b) { return a.spent > b.spent; });

    QHash<QString, QString> cleaned;
    QHash<QString, qsizetype> at;
    std::vector<qint64> newest; // per merchant line: its newest record's time, which names it
    for (const Expense &e : inMain) {
        auto c = cleaned.constFind(e.merchant);
        if (c == cleaned.cend())
            c = cleaned.insert(e.merchant, merchantName(e.merchant).toLower());
        const qint64 when = e.date.toMSecsSinceEpoch();
        auto it = at.constFind(*c);
        if (it == at.cend()) {
            at.insert(*c, s.merchants.size());
            s.merchants << MoneySummary::MerchantLine{e.merchant, e.moneyOut(), 1};
            newest.push_back(when);
        } else {
            MoneySummary::MerchantLine &line = s.merchants[*it];
            line.spent += e.moneyOut();
            ++line.count;
            if (when > newest[size_t(*it)]) {
                newest[size_t(*it)] = when;
                line.name = e.merchant;
            }
        }
    }
    std::stable_sort(s.merchants.begin(), s.merchants.end(), [](const auto &a, const auto &b) { return a.spent > b.spent; });
    if (s.merchants.size() > 8)
        s.merchants.resize(8);
    return s;
}

} // namespace money
} // namespace mivel
