#include "money/subscriptionfinder.h"

#include "app/skeletondate.h"

#include "app/log.h"
#include "app/settingsstore.h"
#include "mail/senderdomain.h"
#include "money/bills.h"
#include "money/brands.h"
#include "money/moneytext.h"
#include "money/moneywatch.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

constexpr double kAddScore = 0.75;
constexpr double kAskScore = 0.5;

bool isEveryday(ExpenseCategory c)
{
    using C = ExpenseCategory;
    switch (c) {
    case C::Groceries:
    case C::EatingOut:
    case C::Transport:
    case C::Travel:
    case C::Shopping:
    case C::Cash:
    case C::Transfers:
    case C::Income:
    case C::Delivery:
        return true;
    default:
        return false;
    }
}

qint64 nearestWhole(double x)
{
    return wholeNumber(x); // halves away from zero, bounded
}

std::optional<QString> brandKey(const Subscription &s)
{
    if (s.brand)
        return s.brand;
    if (const std::optional<Brand> b = Brand::match(s.name))
        return b->id;
    return std::nullopt;
}

QString shortDay(const QDateTime &when, const QTimeZone &zone, const QLocale &locale)
{
    return formattedDay(when.toTimeZone(zone).date(), DayForm::DayMonth, locale);
}

} // namespace

QString fromName(const QString &from)
{
    const qsizetype lt = from.indexOf(QLatin1Char('<'));
    QString before = lt < 0 ? from : from.left(lt);
    auto trimmable = [](QChar c) { return c.isSpace() || c == QLatin1Char('"'); };
    qsizetype a = 0, b = before.size();
    while (a < b && trimmable(before[a]))
        ++a;
    while (b > a && trimmable(before[b - 1]))
        --b;
    before = before.mid(a, b - a);
    if (!before.isEmpty())
        return before;
    const qsizetype at = from.lastIndexOf(QLatin1Char('@'));
    QString domain = at < 0 ? QString() : from.mid(at + 1);
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        domain = domain.left(dot);
    if (domain.isEmpty())
        return domain;
    return domain.left(1).toUpper() + domain.mid(1).toLower();
}

SubscriptionFinder::SubscriptionFinder(Services services)
    : m_services(std::move(services))
{
}

std::map<QString, QList<Expense>> SubscriptionFinder::groupPayments(const QList<Expense> &expenses)
{
    std::map<QString, QList<Expense>> groups;
    QHash<QString, QString> keyOfMerchant; // the same merchant text is matched once per pass
    for (const Expense &e : expenses) {
        auto cached = keyOfMerchant.constFind(e.merchant);
        QString key;
        if (cached != keyOfMerchant.cend()) {
            key = *cached;
        } else {
            const std::optional<Brand> brand = Brand::match(e.merchant);
            key = brand ? brand->id : merchantName(e.merchant).toLower();
            keyOfMerchant.insert(e.merchant, key);
        }
        groups[key].append(e);
    }
    return groups;
}

std::vector<double> SubscriptionFinder::dayGaps(const QList<Expense> &charges)
{
    std::vector<double> gaps;
    for (qsizetype i = 1; i < charges.size(); ++i)
        gaps.push_back(double(charges[i - 1].date.msecsTo(charges[i].date)) / 1000.0 / 86400.0);
    return gaps;
}

double SubscriptionFinder::median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::optional<Subscription::Period> SubscriptionFinder::cadence(const std::vector<double> &gaps)
{
    if (gaps.empty())
        return std::nullopt;
    const double m = median(gaps);
    auto fits = [&](double length, double slack) {
        if (std::abs(m - length) > slack)
            return false;
        return std::all_of(gaps.begin(), gaps.end(), [&](double g) {
            const qint64 k = nearestWhole(g / length);
            return k >= 1 && k <= 3 && std::abs(g - length * double(k)) <= slack * double(k);
        });
    };
    if (fits(7, 1.5))
        return Subscription::Period::Weekly;
    if (fits(30.44, 4))
        return Subscription::Period::Monthly;
    if (fits(365.25, 12))
        return Subscription::Period::Yearly;
    return std::nullopt;
}

std::vector<SubscriptionFinding> SubscriptionFinder::fromPayments(const QList<Expense> &expenses, const QDateTime &now,
                                                                  const QTimeZone &zone, const QLocale &locale,
                                                                  const MoneyLookups &lookups)
{
    QList<Expense> outgoing;
    for (const Expense &e : expenses)
        if (e.amount < 0 && e.category != ExpenseCategory::Transfers && e.category != ExpenseCategory::Income)
            outgoing.append(e);

    std::vector<SubscriptionFinding> findings;
    for (auto &[key, group] : groupPayments(outgoing)) {
        std::stable_sort(group.begin(), group.end(), [](const Expense &a, const Expense &b) { return a.date < b.date; });
        QList<Expense> charges;
        QList<QDate> days;
        for (const Expense &e : group) {
            const QDate day = e.date.toTimeZone(zone).date();
            if (days.contains(day))
                continue;
            days.append(day);
            charges.append(e);
        }
        if (charges.size() < 2)
            continue;
        const Expense &last = charges.back();
        const std::optional<Brand> brand = Brand::match(last.merchant);
        if (!brand && isEveryday(last.category))
            continue;
        const std::optional<Subscription::Period> period = cadence(dayGaps(charges));
        if (!period)
            continue;
        std::vector<double> amounts;
        for (const Expense &e : charges)
            amounts.push_back(-e.amount);
        if (brand && brand->kind == Brand::Kind::Phone)
            continue;
        if (last.category == ExpenseCategory::Bills || guessCategory(last.merchant, lookups) == ExpenseCategory::Bills)
            continue;
        const auto [smallest, largest] = std::minmax_element(amounts.begin(), amounts.end());
        if (!brand && *smallest > 0 && *largest / *smallest > 1.2)
            continue;
        const double m = median(amounts);
        if (m <= 0)
            continue;
        const std::size_t from = amounts.size() > 3 ? amounts.size() - 3 : 0;
        bool steadyTail = true;
        for (std::size_t i = from; i < amounts.size(); ++i)
            if (std::abs(amounts[i] - m) > 0.2 * m)
                steadyTail = false;
        if (!steadyTail && !brand)
            continue;
        const double window = 2.0 * double(periodSeconds(*period)) + 604800.0;
        if (double(last.date.secsTo(now)) >= window)
            continue;

        double score = charges.size() == 2 ? 0.45 : 0.65;
        if (brand)
            score += 0.2;
        if (last.category == ExpenseCategory::Subscriptions)
            score += 0.1;
        const qint64 firstCents = nearestWhole(amounts.front() * 100);
        if (std::all_of(amounts.begin(), amounts.end(), [&](double a) { return nearestWhole(a * 100) == firstCents; }))
            score += 0.05;
        if (charges.size() == 2 && !brand)
            score -= 0.05;
        score = std::min(score, 1.0);

        Subscription s;
        s.name = brand ? brand->name : merchantName(last.merchant);
        s.amount = centsRounded(-last.amount);
        s.currency = last.currency;
        // The next charge falls on the day of the month the charges do, not a fixed length on.
        int chargeDay = 0;
        const QDate lastDay = last.date.toTimeZone(zone).date();
        if (lastDay.day() == lastDay.daysInMonth())
            for (const Expense &e : charges)
                chargeDay = std::max(chargeDay, e.date.toTimeZone(zone).date().day());
        s.next = chargeAfter(last.date, *period, zone, chargeDay);
        s.period = *period;
        if (*period != Subscription::Period::Weekly) {
            if (chargeDay >= 29)
                s.chargeDay = chargeDay;
            else
                s.chargeDay = lateChargeDay(last.date, zone);
        }
        if (brand)
            s.brand = brand->id;
        s.source = last.source && last.source->startsWith(QLatin1String("Apple Pay")) ? Subscription::Source::ApplePay
                                                                                         : Subscription::Source::Statement;
        QList<QDateTime> dates;
        for (const Expense &e : charges)
            dates.append(e.date);
        s.charges = dates;
        const double before = -charges[charges.size() - 2].amount;
        if (-last.amount > 1.02 * before)
            s.previousAmount = centsRounded(before);
        s = s.rolledForward(now, zone);

        QStringList shown;
        for (qsizetype i = std::max<qsizetype>(0, charges.size() - 3); i < charges.size(); ++i)
            shown << shortDay(charges[i].date, zone, locale);
        const QString evidence = QString::number(charges.size()) + QStringLiteral(" charges of about ")
                                 + moneyString(*s.amount, s.currency, QString(), locale) + QStringLiteral(", ") + periodRaw(*period)
                                 + QStringLiteral(" (") + shown.join(QStringLiteral(", ")) + QLatin1Char(')');
        findings.push_back(SubscriptionFinding{std::move(s), score, evidence, false});
    }
    std::stable_sort(findings.begin(), findings.end(),
                     [](const SubscriptionFinding &a, const SubscriptionFinding &b) { return a.score > b.score; });
    return findings;
}

std::vector<SubscriptionFinding> SubscriptionFinder::fromMail(const MailSense::Reading &reading, const QString &sender,
                                                              const QDateTime &mailDate, const QDateTime &now,
                                                              const QTimeZone &zone, const QLocale &locale,
                                                              const QString &homeCurrency)
{
    if (reading.kind != QLatin1String("subscription") && reading.kind != QLatin1String("receipt"))
        return {};
    if (reading.ads == true)
        return {};
    if (reading.kind == QLatin1String("receipt") && !reading.period && !reading.renews && !reading.trialEnds)
        return {};
    const QString home = currencySymbol(homeCurrency.isEmpty() ? homeRegion(settingsDefaults()).homeCurrency() : homeCurrency);

    std::optional<Brand> brand = Brand::match(reading.service ? *reading.service : sender);
    if (!brand)
        brand = Brand::match(sender);
    const QString name = brand ? brand->name : (reading.service ? *reading.service : fromName(sender));
    if (name.isEmpty())
        return {};
    QString who = fromName(sender);
    if (who.isEmpty())
        who = name;
    const QString evidence = who + QStringLiteral(", ") + mediumDateText(mailDate.toTimeZone(zone), locale)
                             + QStringLiteral(" — ") + reading.summary;

    if (reading.renewing != false) {
        const std::optional<Subscription::Period> period =
            reading.period ? periodFromRaw(*reading.period) : std::nullopt;
        if (!period)
            return {};
        Subscription s;
        s.name = name;
        s.currency = home;
        s.period = *period;
        if (brand)
            s.brand = brand->id;
        s.source = Subscription::Source::Mail;
        if (const std::optional<double> amount = boundedAmount(reading.amount)) {
            s.amount = *amount;
            s.currency = reading.currency ? currencySymbol(*reading.currency) : home;
        }
        s.trialEnds = parseDay(reading.trialEnds, zone);
        if (const std::optional<QDateTime> renews = parseDay(reading.renews, zone))
            s.next = *renews;
        else if (s.trialEnds)
            s.next = *s.trialEnds;
        else
            s.next = chargeAfter(mailDate, *period, zone);
        if (*period == Subscription::Period::Monthly || *period == Subscription::Period::Yearly)
            s.chargeDay = lateChargeDay(s.next, zone);
        s = s.rolledForward(now, zone);
        double score = reading.certainty == QStringLiteral("unsure") ? 0.6 : 0.8;
        // Anyone can write a mail about any service: one whose sender isn't verified, or isn't
        // the service's own, is asked about, never added outright.
        const bool verified = reading.verifiedFrom && !senderDomain(sender).isEmpty()
                              && senderDomain(*reading.verifiedFrom) == senderDomain(sender);
        if (!verified || !senderMatches(reading.service ? *reading.service : name, sender))
            score = std::min(score, 0.6);
        return {SubscriptionFinding{std::move(s), score, evidence, false}};
    }

    if (!reading.verifiedFrom || !senderMatches(reading.service ? *reading.service : name, sender))
        return {};
    Subscription s;
    s.name = name;
    s.currency = home;
    s.next = mailDate;
    s.period = Subscription::Period::Monthly;
    if (brand)
        s.brand = brand->id;
    return {SubscriptionFinding{std::move(s), 1.0, evidence, true}};
}

bool SubscriptionFinder::senderMatches(const QString &merchant, const QString &sender)
{
    const QString domain = senderDomain(sender);
    if (domain.isEmpty())
        return false;
    // A known brand writes from its own domains only: "spotify.evil" is not Spotify's, whatever
    // the suffix.
    if (const std::optional<Brand> brand = Brand::match(merchant))
        return brand->domains.contains(domain);
    QString label = domain;
    const qsizetype dot = label.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        label = label.left(dot);
    if (label.isEmpty())
        return false;
    // Whole labels only: "acme-deals" is not Acme's.
    const QStringList words = merchantName(merchant).toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.join(QString()) == label)
        return true;
    for (const QString &w : words)
        if (w.size() > 2 && w == label)
            return true;
    return false;
}

bool SubscriptionFinder::sameService(const Subscription &stored, const Subscription &found)
{
    const std::optional<QString> a = brandKey(stored), b = brandKey(found);
    if (a && b)
        return *a == *b;
    return merchantName(stored.name).toLower() == merchantName(found.name).toLower();
}

Subscription SubscriptionFinder::merged(const Subscription &a, const Subscription &b)
{
    Subscription r = a;
    if (!r.brand)
        r.brand = b.brand;
    if (b.charges) {
        QList<QDateTime> all = a.charges.value_or(QList<QDateTime>{});
        all += *b.charges;
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        r.charges = all;
    }
    if (b.amount) {
        const bool fromPayments = b.source == Subscription::Source::Statement || b.source == Subscription::Source::ApplePay;
        if (fromPayments) {
            if (a.amount && *b.amount > 1.02 * *a.amount)
                r.previousAmount = a.amount;
            r.amount = b.amount;
            r.currency = b.currency;
        } else if (!a.amount) {
            r.amount = b.amount;
            r.currency = b.currency;
        }
    }
    if (b.next > a.next)
        r.next = b.next;
    if (b.chargeDay)
        r.chargeDay = b.chargeDay;
    if (b.trialEnds)
        r.trialEnds = b.trialEnds;
    if (!r.source)
        r.source = b.source;
    return r;
}

QString SubscriptionFinder::logLine(const Subscription &s, const QLocale &locale)
{
    return QStringLiteral("\n    ") + s.name + QLatin1Char(' ') + (s.amount ? moneyString(*s.amount, s.currency, QString(), locale) : QString())
           + QLatin1Char(' ') + periodRaw(s.period) + QStringLiteral(" · ") + (s.source ? sourceRaw(*s.source) : QString());
}

void SubscriptionFinder::log(const QString &line) const
{
    if (m_services.log)
        m_services.log(line);
    else
        mivel::logLine(line);
}

FinderResult SubscriptionFinder::apply(std::vector<SubscriptionFinding> findings)
{
    QMutexLocker serial(&m_applying);
    Subscriptions &store = *m_services.subscriptions;

    std::vector<SubscriptionFinding> kept;
    std::vector<QString> keys;
    for (SubscriptionFinding &f : findings) {
        const QString key = f.sub.key();
        const auto at = std::find(keys.begin(), keys.end(), key);
        if (at == keys.end()) {
            keys.push_back(key);
            kept.push_back(std::move(f));
            continue;
        }
        SubscriptionFinding &earlier = kept[std::size_t(at - keys.begin())];
        const bool newerWins = f.score > earlier.score;
        SubscriptionFinding primary = newerWins ? f : earlier;
        const Subscription &other = newerWins ? earlier.sub : f.sub;
        primary.sub = merged(primary.sub, other);
        primary.score = std::min(1.0, std::max(f.score, earlier.score) + 0.1);
        earlier = std::move(primary);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const SubscriptionFinding &a, const SubscriptionFinding &b) { return a.score > b.score; });

    FinderResult result;
    for (SubscriptionFinding &f : kept) {
        const std::vector<Subscription> current = store.current();
        if (f.ended) {
            for (const Subscription &s : current) {
                if (!sameService(s, f.sub) || s.source == Subscription::Source::You)
                    continue;
                store.removeNamed(s.name);
                log(QStringLiteral("subscriptions: ") + s.name + QStringLiteral(" ended"));
            }
            continue;
        }
        const auto match = std::find_if(current.begin(), current.end(),
                                        [&f](const Subscription &s) { return sameService(s, f.sub); });
        if (match != current.end()) {
            const Subscription m = merged(*match, f.sub);
            if (!(m == *match)) {
                store.upsert(m);
                result.updated.push_back(m);
            }
            continue;
        }
        const QString key = f.sub.key();
        const bool dismissed =
            store.store().read([&key](const SubscriptionsKept &k) { return k.dismissed.contains(key); });
        if (dismissed || f.score < kAskScore)
            continue;
        Subscription s = f.sub;
        if (s.note.isEmpty())
            s.note = QStringLiteral("Found in ") + f.evidence + QLatin1Char('.');
        if (f.score >= kAddScore) {
            store.upsert(s);
            result.added.push_back(s);
            continue;
        }
        store.store().modify([&](SubscriptionsKept &k) {
            std::erase_if(k.maybes, [&key](const Subscription &m) { return m.key() == key; });
            k.maybes.push_back(s);
        });
        store.store().save();
        result.toAsk.push_back(s);
    }
    return result;
}

FinderResult SubscriptionFinder::runNow(const QDateTime &now)
{
    bool expected = false;
    if (!m_running.compare_exchange_strong(expected, true)) {
        FinderResult busy;
        busy.busy = true;
        return busy;
    }
    QList<Expense> expenses = m_services.ledger ? m_services.ledger() : QList<Expense>{};
    std::stable_sort(expenses.begin(), expenses.end(), [](const Expense &a, const Expense &b) { return a.date > b.date; });
    std::vector<SubscriptionFinding> findings =
        fromPayments(expenses, now, m_services.zone, m_services.locale, m_services.lookups);
    const std::size_t found = findings.size();
    FinderResult result = apply(std::move(findings));
    QString line = QStringLiteral("subscriptions: %1 found, %2 added, %3 updated, %4 to ask")
                       .arg(found)
                       .arg(result.added.size())
                       .arg(result.updated.size())
                       .arg(result.toAsk.size());
    std::vector<Subscription> shown = result.added;
    shown.insert(shown.end(), result.toAsk.begin(), result.toAsk.end());
    for (std::size_t i = 0; i < shown.size() && i < 8; ++i)
        line += logLine(shown[i], m_services.locale);
    log(line);
    m_running.store(false);
    return result;
}

QCoro::Task<FinderResult> SubscriptionFinder::run(QDateTime now)
{
    if (m_running.load()) {
        FinderResult busy;
        busy.busy = true;
        co_return busy;
    }
    QFuture<FinderResult> work = QtConcurrent::run([this, now] { return runNow(now); });
    m_passes.removeIf([](const QFuture<FinderResult> &pass) { return pass.isFinished(); });
    m_passes.append(work);
    FinderResult result = co_await work;
    co_return result;
}

void SubscriptionFinder::finish()
{
    // A pass not started yet runs here, on this thread, before the wait ends.
    for (QFuture<FinderResult> &pass : m_passes)
        pass.waitForFinished();
    m_passes.clear();
}

} // namespace mivel
