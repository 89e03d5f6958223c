#include "life/weekbrief/weekbrief.h"

#include "app/desktopclock.h"
#include "app/looseends.h"
#include "app/settingsstore.h"
#include "app/skeletondate.h"
#include "healthstore/followups.h"
#include "healthstore/healthfile.h"
#include "healthstore/healthstore.h"
#include "money/bills.h"
#include "money/moneystore.h"
#include "money/moneytext.h"
#include "money/moneywatch.h"
#include "money/subscription.h"
#include "paperwork/document.h"
#include "paperwork/order.h"
#include "paperwork/upkeep.h"
#include "trips/tripcardtext.h"
#include "trips/triptexts.h"

#include <QHash>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

QString dayLabel(const QDateTime &when, const QLocale &locale)
{
    return formattedDay(when.toLocalTime().date(), DayForm::WeekdayDayMonth, locale);
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString joined(const QStringList &parts)
{
    QStringList present;
    for (const QString &part : parts)
        if (!part.isEmpty())
            present << part;
    return present.join(QStringLiteral(" \u00B7 "));
}

// Days before the expiry from which a document is listed (the renewal windows).
int documentWindow(LifeDocument::Kind kind)
{
    return LifeDocument::renewalWindow(kind);
}

bool isMoneyOut(const Expense &e)
{
    return e.amount < 0 && e.category != Expense::Category::Transfers && e.category != Expense::Category::Income;
}

// The currency a record counts under: its ISO code when the text names one, else the text.
QString currencyKey(const QString &text)
{
    return rateCode(text).value_or(text.trimmed());
}

qint64 roundedAway(double value)
{
    return qint64(std::round(value)); // std::round rounds halves away from zero
}

} // namespace

bool WeekBrief::isEmpty() const
{
    return trips.isEmpty() && money.isEmpty() && parcels.isEmpty() && home.isEmpty() && health.isEmpty()
           && waiting.isEmpty() && !spending;
}

int WeekBrief::itemCount() const
{
    return int(trips.size() + money.size() + parcels.size() + home.size() + health.size() + waiting.size());
}

WeekBrief::Item WeekBrief::tripItem(const Trip &trip, const QLocale &locale)
{
    Item item;
    item.id = trip.id();
    item.symbol = trip.kind == Trip::Kind::Train ? QStringLiteral("tram.fill") : QStringLiteral("airplane");
    item.title = trip.title();
    // On the departure airport's clock, as the trip views write it.
    TripClock clock = TripClock::desktop();
    clock.locale = locale;
    item.detail = placeDayText(trip.departs, trip.from, locale) + QStringLiteral(" at ") + placeTime(trip.departs, trip.from, clock);
    if (!trip.number.trimmed().isEmpty())
        item.detail += QStringLiteral(" \u00B7 ") + trip.number.trimmed();
    item.date = trip.departs;
    return item;
}

WeekBrief::Item WeekBrief::billItem(const Bill &bill, const QString &homeCurrency, const QString &region,
                                    const QLocale &locale)
{
    Item item;
    item.id = QStringLiteral("bill:") + uuidText(bill.id);
    item.symbol = QStringLiteral("bolt.fill");
    item.title = bill.payee + QStringLiteral(" bill");
    item.date = bill.due;
    QString amount;
    if (bill.amount && std::isfinite(*bill.amount)) {
        const QString currency = bill.currency && !bill.currency->trimmed().isEmpty() ? *bill.currency : homeCurrency;
        amount = moneyString(*bill.amount, currency, region, locale);
    }
    item.detail = joined({amount, bill.due ? QStringLiteral("due ") + dayLabel(*bill.due, locale) : QString()});
    return item;
}

WeekBrief::Item WeekBrief::renewalItem(const Subscription &subscription, const QLocale &locale)
{
    Item item;
    item.id = QStringLiteral("sub:") + uuidText(subscription.id);
    item.symbol = QStringLiteral("repeat.circle.fill");
    item.title = subscription.name;
    item.date = subscription.next;
    QString amount;
    if (subscription.amount && std::isfinite(*subscription.amount)) {
        amount = moneyString(*subscription.amount, subscription.currency, QString(), locale);
    }
    item.detail = joined({amount, QStringLiteral("renews ") + dayLabel(subscription.next, locale)});
    return item;
}

WeekBrief::Item WeekBrief::appointmentItem(const health::Appointment &appointment, const QLocale &locale)
{
    Item item;
    item.id = QStringLiteral("a:") + uuidText(appointment.id);
    item.symbol = QStringLiteral("stethoscope");
    item.title = appointment.title;
    item.detail = dayLabel(appointment.when, locale);
    if (appointment.isTimed())
        item.detail += QStringLiteral(" at ") + clockText(appointment.when.toLocalTime().time(), locale);
    item.date = appointment.when;
    return item;
}

double WeekBrief::moneyOut(const QDateTime &from, const QDateTime &to, const QList<Expense> &records,
                           const QString &currency)
{
    const QString key = currencyKey(currency);
    double sum = 0;
    for (const Expense &e : records)
        if (isMoneyOut(e) && e.date >= from && e.date < to && currencyKey(e.currency) == key)
            sum -= e.amount;
    return sum;
}

std::optional<QString> WeekBrief::spendingLine(const QDateTime &start, const QList<Expense> &expenses,
                                               const QString &homeCurrency)
{
    // One pass: the records per currency and the five weeks' sums per currency.
    struct PerCurrency {
        qsizetype records = 0;
        double weeks[5] = {0, 0, 0, 0, 0}; // last week, then the four before
    };
    QHash<QString, PerCurrency> currencies;
    const qint64 startMs = start.toMSecsSinceEpoch();
    constexpr qint64 kWeekMs = WeekBrief::kWindowSeconds * 1000;
    QHash<QString, QString> keys; // currency text → its key, worked out once per text
    EpochTimes epoch;             // local times without a time-zone file check each
    for (const Expense &e : expenses) {
        if (!isMoneyOut(e))
            continue;
        auto key = keys.constFind(e.currency);
        if (key == keys.constEnd())
            key = keys.insert(e.currency, currencyKey(e.currency));
        PerCurrency &c = currencies[*key];
        ++c.records;
        if (!e.date.isValid())
            continue;
        const qint64 before = startMs - epoch(e.date); // > 0: before start
        if (before <= 0)
            continue;
        const qint64 week = (before - 1) / kWeekMs; // an expense exactly 7 days before is last week
        if (week < 5)
            c.weeks[week] -= e.amount;
    }
    if (currencies.isEmpty())
        return std::nullopt;

    // The main currency: most records; a tie to the home currency, else the first code.
    const QString home = currencyKey(homeCurrency);
    QString main;
    qsizetype most = -1;
    QStringList codes = currencies.keys();
    std::sort(codes.begin(), codes.end());
    for (const QString &code : codes) {
        const qsizetype n = currencies.value(code).records;
        if (n > most || (n == most && code == home)) {
            most = n;
            main = code;
        }
    }
    const PerCurrency &c = currencies[main];
    const double last = c.weeks[0];
    int earlierWithMoney = 0;
    double earlier = 0;
    for (int k = 1; k < 5; ++k) {
        earlier += c.weeks[k];
        if (c.weeks[k] > 0)
            ++earlierWithMoney;
    }
    if (!(last > 0) || earlierWithMoney < 2)
        return std::nullopt;
    const double usual = earlier / 4;
    const double change = (last - usual) / usual;
    QString comparison;
    if (std::fabs(change) < 0.15)
        comparison = QStringLiteral("about the same as usual");
    else if (change > 0)
        comparison = QString::number(roundedAway(change * 100)) + QStringLiteral("% more than usual");
    else
        comparison = QString::number(roundedAway(change * -100)) + QStringLiteral("% less than usual");
    return formatMoney(last, main) + QStringLiteral(" last week \u2014 ") + comparison;
}

void WeekBrief::sortByDate(QList<Item> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        if (!a.date)
            return false;
        if (!b.date)
            return true;
        return *a.date < *b.date;
    });
}

namespace {

// The supplement doses of the hand logs: when (ms since 1970) and their text case-folded, made
// once per brief so each supplement only scans them.
struct Dose {
    qint64 at = 0;
    QString text;
};

QList<Dose> dosesOf(const QList<health::HealthLog> &logs)
{
    QList<Dose> doses;
    EpochTimes epoch;
    for (const health::HealthLog &log : logs)
        if (log.kind == QLatin1String("supplement") && log.note && log.date.isValid())
            doses.append({epoch(log.date), log.note->toCaseFolded()});
    return doses;
}

std::optional<QDateTime> runsOut(const health::Supplement &supplement, const QList<Dose> &logged, const QDateTime &now)
{
    if (supplement.stopped || !supplement.packSize || !supplement.packStarted || !supplement.packStarted->isValid())
        return std::nullopt;
    const QDateTime &packStart = *supplement.packStarted;
    const double pack = double(*supplement.packSize);
    qint64 doses = 0;
    const QString name = supplement.name.toCaseFolded();
    const qint64 from = packStart.toMSecsSinceEpoch();
    if (!name.trimmed().isEmpty())
        for (const Dose &dose : logged)
            if (dose.at >= from && dose.text.contains(name))
                ++doses;
    const double days = double(packStart.secsTo(now)) / 86'400.0;
    if (doses > 2 && days >= 2) {
        const double pace = double(doses) / days;
        const double left = std::max(pack - double(doses), 0.0);
        return now.addSecs(qint64(left / pace * 86'400.0));
    }
    if (supplement.perDay && *supplement.perDay > 0 && std::isfinite(*supplement.perDay))
        return packStart.addSecs(qint64(pack / *supplement.perDay * 86'400.0));
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> supplementRunsOut(const health::Supplement &supplement, const QList<health::HealthLog> &logs,
                                           const QDateTime &now)
{
    return runsOut(supplement, dosesOf(logs), now);
}

WeekBrief buildWeekBrief(const QDateTime &start, const WeekBriefInputs &in, const QLocale &locale)
{
    WeekBrief brief;
    brief.start = start;
    const QDateTime end = start.addSecs(WeekBrief::kWindowSeconds);

    // Trips: sure ones leaving before the window's end.
    for (const Trip &trip : in.trips)
        if (trip.confidence == Confidence::High && trip.departs.isValid() && trip.departs < end)
            brief.trips << WeekBrief::tripItem(trip, locale);

    // Money: bills (with their switch), then renewals.
    if (in.bills)
        for (const Bill &bill : in.billsDue)
            brief.money << WeekBrief::billItem(bill, in.homeCurrency, in.region, locale);
    for (const Subscription &s : in.renewals)
        brief.money << WeekBrief::renewalItem(s, locale);

    // Parcels.
    if (in.orders) {
        EpochTimes epoch; // the orders' local times without a time-zone file check each
        const qint64 endMs = end.toMSecsSinceEpoch();
        for (const Order &order : in.onTheWay) {
            if (order.eta && !(epoch(*order.eta) < endMs))
                continue;
            WeekBrief::Item item;
            item.id = QStringLiteral("o:") + uuidText(order.id);
            item.symbol = QStringLiteral("shippingbox.fill");
            item.title = order.merchant;
            item.detail = order.eta ? QStringLiteral("arrives ") + dayLabel(*order.eta, locale) : QStringLiteral("on its way");
            item.date = order.eta;
            brief.parcels << item;
        }
        for (const Order &order : in.returnsOpen) {
            if (!order.mightReturn.value_or(false))
                continue;
            const std::optional<QDateTime> deadline = order.returnDeadline();
            if (!deadline || !(epoch(*deadline) < endMs))
                continue;
            WeekBrief::Item item;
            item.id = QStringLiteral("r:") + uuidText(order.id);
            item.symbol = QStringLiteral("arrow.uturn.backward");
            item.title = QStringLiteral("Return to ") + order.merchant;
            item.detail = QStringLiteral("by ") + dayLabel(*deadline, locale);
            item.date = deadline;
            brief.parcels << item;
        }
    }

    // Home: documents, then upkeep.
    QList<LifeDocument> documents = in.documents;
    sortDocumentsByExpiry(documents);
    for (const LifeDocument &doc : documents) {
        if (!doc.expires || !doc.expires->isValid())
            continue;
        const int d = calendarDaysBetween(*doc.expires, start, QTimeZone::systemTimeZone());
        if (d < -30 || d > documentWindow(doc.kind))
            continue;
        WeekBrief::Item item;
        item.id = QStringLiteral("d:") + uuidText(doc.id);
        item.symbol = LifeDocument::symbol(doc.kind);
        item.title = doc.title;
        item.detail = doc.expiryText(start);
        item.date = doc.expires;
        brief.home << item;
    }
    if (in.upkeepOn) {
        const QDateTime upkeepEnd = start.addSecs(2 * WeekBrief::kWindowSeconds);
        for (const UpkeepItem &task : in.upkeep) {
            const std::optional<QDateTime> next = upkeep::nextDue(task, start, in.region);
            if (!next || !(*next < upkeepEnd))
                continue;
            WeekBrief::Item item;
            item.id = QStringLiteral("u:") + uuidText(task.id);
            item.symbol = QStringLiteral("wrench.and.screwdriver.fill");
            item.title = task.title;
            item.detail = QStringLiteral("due ") + dayLabel(*next, locale);
            item.date = next;
            brief.home << item;
        }
    }

    // Health: the appointments of the window, then the supplements that run out within it.
    if (in.followUps) {
        for (const health::Appointment &a : in.appointments)
            if (!a.isCancelled() && a.when.isValid() && a.when < end)
                brief.health << WeekBrief::appointmentItem(a, locale);
        const QList<Dose> doses = in.supplements.isEmpty() ? QList<Dose>() : dosesOf(in.logs);
        for (const health::Supplement &s : in.supplements) {
            const std::optional<QDateTime> out = runsOut(s, doses, start);
            if (!out || !(*out > start) || !(*out < end))
                continue;
            WeekBrief::Item item;
            item.id = QStringLiteral("s:") + uuidText(s.id);
            item.symbol = QStringLiteral("pills.fill");
            item.title = s.name + QStringLiteral(" runs out");
            item.detail = dayLabel(*out, locale);
            item.date = out;
            brief.health << item;
        }
    }

    // Waiting: the first five open loose ends.
    if (in.looseEndsOn)
        for (const LooseEnd &end : in.looseEnds) {
            if (brief.waiting.size() >= WeekBrief::kMostWaiting)
                break;
            WeekBrief::Item item;
            item.id = end.id;
            item.symbol = QStringLiteral("person.crop.circle.badge.questionmark");
            item.title = end.person + QStringLiteral(" is waiting");
            item.detail = end.subject;
            item.date = end.received;
            brief.waiting << item;
        }

    brief.spending = WeekBrief::spendingLine(start, in.expenses, in.homeCurrency);

    const QDateTime weekAgo = start.addSecs(-WeekBrief::kWindowSeconds);
    qsizetype n = 0;
    for (const health::Workout &w : in.workouts)
        if (w.start > weekAgo && w.start <= start)
            ++n;
    if (n > 0)
        brief.workouts = QString::number(n) + (n == 1 ? QStringLiteral(" workout") : QStringLiteral(" workouts"))
                         + QStringLiteral(" last week");
    return brief;
}

WeekBriefInputs WeekBriefStores::gather(const QDateTime &start, QList<Trip> upcoming) const
{
    WeekBriefInputs in;
    in.trips = std::move(upcoming);
    if (settings) {
        in.bills = isLifeFeatureOn(*settings, LifeFeature::Bills);
        in.orders = isLifeFeatureOn(*settings, LifeFeature::Orders);
        in.upkeepOn = isLifeFeatureOn(*settings, LifeFeature::Upkeep);
        in.followUps = isLifeFeatureOn(*settings, LifeFeature::FollowUps);
        in.looseEndsOn = isLifeFeatureOn(*settings, LifeFeature::LooseEnds);
        const HomeRegion home = ledger ? homeRegion(*settings, *ledger, start) : homeRegion(*settings);
        in.region = home.region;
        in.homeCurrency = home.homeCurrency();
    } else {
        in.homeCurrency = regionCurrency(QString());
    }
    if (bills && in.bills)
        in.billsDue = bills->dueSoon(7, start);
    if (subscriptions)
        in.renewals = subscriptions->upcoming(7, start);
    if (orders && in.orders) {
        in.onTheWay = orders->onTheWay(start);
        in.returnsOpen = orders->returnsOpen(start);
    }
    if (documents)
        in.documents = documents->all();
    if (upkeep && in.upkeepOn)
        in.upkeep = upkeep->items();
    if (health::HealthStore *store = health ? health() : nullptr) {
        if (in.followUps) {
            const health::HealthData data = store->data(); // one copy, shared lists
            in.supplements = data.supplements;
            in.logs = data.logs;
        }
        if (const auto chosen = store->chosen(QDateTime::currentDateTime()))
            in.workouts = chosen->workouts;
    }
    if (in.followUps)
        if (const health::Appointments *kept = appointments ? appointments() : nullptr)
            in.appointments = kept->upcoming(start);
    if (looseEnds && in.looseEndsOn)
        in.looseEnds = looseEnds->open();
    if (ledger)
        in.expenses = ledger->stored();
    return in;
}

WeekBriefBuilder::WeekBriefBuilder(WeekBriefStores stores)
    : m_stores(std::make_shared<WeekBriefStores>(std::move(stores)))
    , m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(1);
}

WeekBriefBuilder::~WeekBriefBuilder()
{
    stop();
}

void WeekBriefBuilder::setStores(WeekBriefStores stores)
{
    // Builds under way keep the stores they started with.
    m_stores = std::make_shared<WeekBriefStores>(std::move(stores));
}

void WeekBriefBuilder::stop()
{
    *m_stopped = true;
    m_pool->waitForDone();
}

QCoro::Task<WeekBrief> WeekBriefBuilder::build(QDateTime start)
{
    std::shared_ptr<WeekBriefStores> stores = m_stores;
    std::shared_ptr<bool> stopped = m_stopped;
    if (*stopped) {
        WeekBrief empty;
        empty.start = start;
        co_return empty;
    }
    QList<Trip> trips;
    if (stores->trips)
        trips = co_await stores->trips(start);
    if (*stopped) {
        WeekBrief empty;
        empty.start = start;
        co_return empty;
    }
    const QLocale locale;
    auto work = [stores, start, trips = std::move(trips), locale] {
        return buildWeekBrief(start, stores->gather(start, trips), locale);
    };
    QFuture<WeekBrief> future = QtConcurrent::run(m_pool.get(), std::move(work));
    WeekBrief brief = co_await future;
    co_return brief;
}

} // namespace mivel
