#include "morning/yourday.h"

#include "agent/chat/daysuggestions.h"
#include "app/settingsstore.h"
#include "app/skeletondate.h"
#include "app/wallclock.h"
#include "money/subscription.h"
#include "trips/airports.h"
#include "money/moneywatch.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <array>
#include <map>

namespace mivel::morning {

namespace {

const QString kStarted = QStringLiteral("engine.started");
const QString kLive = QStringLiteral("engine.live");

// The outcome store as the choice reads it: each question one locked reading.
class StoredOutcomes final : public SuggestionOutcomes
{
public:
    explicit StoredOutcomes(const Outcomes *outcomes)
        : m_outcomes(outcomes)
    {
    }
    [[nodiscard]] bool isMuted(const QString &kind) const override
    {
        return m_outcomes && m_outcomes->muted().contains(kind);
    }
    [[nodiscard]] bool lastSkipped(const QString &key) const override
    {
        return m_outcomes && m_outcomes->latest(key) == Outcomes::Choice::Skipped;
    }
    [[nodiscard]] int skipStreak(const QString &kind) const override
    {
        return m_outcomes ? m_outcomes->skipStreak(kind) : 0;
    }

private:
    const Outcomes *m_outcomes;
};

// "today", "tomorrow", else the weekday and day ("Fri 3 Jul" in the locale's words).
QString dayWords(const QDateTime &when, const QDateTime &now)
{
    const QDate day = when.toTimeZone(now.timeZone()).date();
    const qint64 days = now.date().daysTo(day);
    if (days == 0)
        return QStringLiteral("today");
    if (days == 1)
        return QStringLiteral("tomorrow");
    return skeletonText(day, QTime(12, 0), "EEEdMMM", QLocale()).value_or(QLocale().toString(day, QLocale::ShortFormat));
}

// "Remind me": a reminder titled `title` due at 9:00 on the first of `days` (in `now`'s zone)
// whose 9:00 is still ahead; no due time when none is.
LifeSuggestion::Step reminderStep(const QString &title, const QList<QDate> &days, const QDateTime &now)
{
    QJsonObject arguments{{QStringLiteral("title"), title}};
    for (const QDate &day : days) {
        const std::optional<QDateTime> at = wallClockTime(day, QTime(9, 0), now.timeZone());
        if (at && *at > now) {
            // Local wall-clock words, as the tool reads them in the desktop's zone.
            arguments.insert(QStringLiteral("due"), day.toString(Qt::ISODate) + QStringLiteral("T09:00:00"));
            break;
        }
    }
    return {QStringLiteral("create_reminder"), QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))};
}

QList<LifeSuggestion> billSuggestions(const DayInput &in)
{
    QList<LifeSuggestion> out;
    for (const Bill &bill : in.bills) {
        if (!bill.due)
            continue;
        const qint64 days = in.now.date().daysTo(bill.due->toTimeZone(in.now.timeZone()).date());
        LifeSuggestion s;
        s.key = QStringLiteral("bill:") + bill.id.toString(QUuid::WithoutBraces);
        s.kind = QStringLiteral("bill");
        s.area = LifeSuggestion::Area::Money;
        s.title = QStringLiteral("Pay ") + bill.payee;
        const QString amount = bill.amount && std::isfinite(*bill.amount)
            ? moneyString(*bill.amount, bill.currency.value_or(QString())) + u' '
            : QString();
        s.why = (amount.isEmpty() ? QStringLiteral("Due ") : amount + QStringLiteral("due ")) + dayWords(*bill.due, in.now)
            + QStringLiteral(", from the bills Mivel found in your mail.");
        s.symbol = QStringLiteral("creditcard.fill");
        s.level = LifeSuggestion::Level::Prepare;
        s.actions = {reminderStep(s.title, {bill.due->toTimeZone(in.now.timeZone()).date()}, in.now)};
        s.actionLabel = QStringLiteral("Remind me");
        s.when = bill.due;
        s.benefit = 0.6;
        s.confidence = 0.85;
        s.urgency = days <= 0 ? 0.6 : days == 1 ? 0.4 : 0.2;
        s.effort = 0.1;
        s.goals = {QStringLiteral("money")};
        out << s;
    }
    return out;
}

QList<LifeSuggestion> returnSuggestions(const DayInput &in)
{
    QList<LifeSuggestion> out;
    for (const Order &order : in.returns) {
        const std::optional<QDateTime> deadline = order.returnDeadline();
        if (!deadline || !order.isReturnOpen(in.now))
            continue;
        const qint64 days = in.now.date().daysTo(deadline->toTimeZone(in.now.timeZone()).date());
        if (days > kReturnDays)
            continue;
        LifeSuggestion s;
        s.key = QStringLiteral("return:") + order.id.toString(QUuid::WithoutBraces);
        s.kind = QStringLiteral("return");
        s.area = LifeSuggestion::Area::Home;
        const QString shop = order.shop.value_or(order.merchant);
        s.title = QStringLiteral("Send back the ") + shop + QStringLiteral(" order?");
        s.why = QStringLiteral("Its return window closes ") + dayWords(*deadline, in.now)
            + (order.mightReturn.value_or(false) ? QStringLiteral(", and you thought of returning it.") : QStringLiteral("."));
        s.symbol = QStringLiteral("shippingbox.fill");
        s.level = LifeSuggestion::Level::Prepare;
        const QDate last = deadline->toTimeZone(in.now.timeZone()).date();
        s.actions = {reminderStep(QStringLiteral("Send back the ") + shop + QStringLiteral(" order"), {last.addDays(-1), last}, in.now)};
        s.actionLabel = QStringLiteral("Remind me");
        s.when = deadline;
        s.benefit = 0.5;
        // Sure when the user said it might go back or the window closes within three days;
        // else only for review.
        s.confidence = order.mightReturn.value_or(false) || days <= 3 ? 0.8 : 0.6;
        s.urgency = days <= 1 ? 0.5 : 0.2;
        s.effort = 0.3;
        s.goals = {QStringLiteral("money")};
        out << s;
    }
    return out;
}

QString dayKey(const QDateTime &now)
{
    return now.date().toString(Qt::ISODate);
}

// An hour count after midnight as a time of the desktop's clock format ("22:45", "10:45 PM").
QString hourText(double hours)
{
    const int minutes = int(std::lround(hours * 60)) % (24 * 60);
    return clockText(QTime(minutes / 60, minutes % 60));
}

QString hoursWords(double hours)
{
    const int minutes = int(std::lround(hours * 60));
    return minutes % 60 ? QStringLiteral("%1 h %2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'))
                        : QStringLiteral("%1 h").arg(minutes / 60);
}

// After a night at least half an hour short of the need: bed half an hour before the usual
// time tonight, unless a bedtime for tonight is already set.
QList<LifeSuggestion> bedtimeSuggestions(const DayInput &in)
{
    if (!in.slept || !in.sleepNeed || !in.usualBed || !std::isfinite(*in.slept) || !std::isfinite(*in.sleepNeed)
        || !std::isfinite(*in.usualBed) || *in.slept > *in.sleepNeed - 0.5)
        return {};
    if (in.bedtime && *in.bedtime > in.now && in.now.secsTo(*in.bedtime) < 86400)
        return {};
    // Half an hour earlier, on the quarter hour.
    const double target = std::floor((*in.usualBed - 0.5) * 4) / 4;
    LifeSuggestion s;
    s.key = QStringLiteral("bedtime:") + dayKey(in.now);
    s.kind = QStringLiteral("bedtime");
    s.area = LifeSuggestion::Area::Sleep;
    s.title = QStringLiteral("Bed by ") + hourText(target) + QStringLiteral(" tonight");
    s.why = QStringLiteral("You slept ") + hoursWords(*in.slept) + QStringLiteral(" last night against the ")
        + hoursWords(*in.sleepNeed) + QStringLiteral(" you need; you usually go to bed around ") + hourText(*in.usualBed)
        + u'.';
    s.symbol = QStringLiteral("bed.double.fill");
    s.level = LifeSuggestion::Level::Do;
    s.benefit = 0.7;
    s.confidence = *in.slept <= *in.sleepNeed - 1 ? 0.85 : 0.65;
    s.urgency = 0.2;
    s.effort = 0.2;
    s.goals = {QStringLiteral("sleep"), QStringLiteral("energy")};
    s.tags = {QStringLiteral("earlyBed"), QStringLiteral("bedtimeTonight")};
    return {s};
}

// On the usual grocery day (or the day before) a list, unless one was made within six days.
QList<LifeSuggestion> grocerySuggestions(const DayInput &in)
{
    if (!in.groceryDay || in.groceriesListed)
        return {};
    const int today = in.now.date().dayOfWeek() % 7 + 1; // Qt: Monday 1 … Sunday 7
    const bool isToday = *in.groceryDay == today;
    if (!isToday && *in.groceryDay != today % 7 + 1)
        return {};
    const QString weekday = QLocale().standaloneDayName(*in.groceryDay == 1 ? 7 : *in.groceryDay - 1, QLocale::LongFormat);
    LifeSuggestion s;
    s.key = QStringLiteral("groceries:") + dayKey(in.now);
    s.kind = QStringLiteral("groceries");
    s.area = LifeSuggestion::Area::Food;
    s.title = isToday ? QStringLiteral("Make a grocery list for today's shop") : QStringLiteral("Make a grocery list for tomorrow");
    s.why = QStringLiteral("Most of your grocery shopping in the last two months was on ") + weekday + QStringLiteral("s.");
    s.symbol = QStringLiteral("cart.fill");
    s.level = LifeSuggestion::Level::Prepare;
    s.benefit = 0.4;
    s.confidence = 0.8;
    s.urgency = isToday ? 0.3 : 0.1;
    s.effort = 0.2;
    s.goals = {QStringLiteral("money")};
    return {s};
}

QList<LifeSuggestion> flagSuggestions(const DayInput &in)
{
    QList<LifeSuggestion> out;
    for (const MoneyWatch::Flag &flag : in.flags) {
        LifeSuggestion s;
        s.key = QStringLiteral("flag:") + flag.id;
        s.kind = QStringLiteral("flag.") + MoneyWatch::kindRaw(flag.kind);
        s.area = LifeSuggestion::Area::Money;
        s.title = flag.title;
        s.why = flag.detail;
        s.symbol = QStringLiteral("exclamationmark.triangle.fill");
        s.level = LifeSuggestion::Level::Tell;
        s.when = flag.date;
        s.benefit = 0.6;
        s.confidence = 0.8;
        s.urgency = flag.kind == MoneyWatch::Flag::Kind::Refund ? 0.2 : 0.4;
        s.effort = 0.2;
        s.goals = {QStringLiteral("money")};
        out << s;
    }
    return out;
}

// The day planner takes it over ("Plan it" opens the plan) while the day has no planned block.
QList<LifeSuggestion> dayPlanSuggestions(const DayInput &in)
{
    if (!in.plan || in.planned || in.plan->blocks.isEmpty())
        return {};
    const qsizetype n = in.plan->blocks.size();
    LifeSuggestion s;
    s.key = QStringLiteral("dayPlan:") + dayKey(in.now);
    s.kind = QStringLiteral("dayPlan");
    s.area = LifeSuggestion::Area::Focus;
    s.title = n == 1 ? QStringLiteral("Give “") + in.plan->blocks.first().item.title + QStringLiteral("” a slot today")
                     : QStringLiteral("Fit %1 open things into today's gaps").arg(n);
    const qint64 freeMinutes = qint64(in.plan->free / 60);
    s.why = QStringLiteral("Your calendar has %1 free today; ").arg(hoursWords(freeMinutes / 60.0))
        + (n == 1 ? QStringLiteral("it fits there.") : QStringLiteral("they fit there."));
    s.symbol = QStringLiteral("calendar.badge.plus");
    s.level = LifeSuggestion::Level::Do;
    s.handle = LifeSuggestion::Handle::DayPlan;
    s.benefit = 0.5;
    s.confidence = 0.8;
    s.urgency = 0.3;
    s.effort = 0.3;
    return {s};
}

// The oldest mails still waiting for an answer, up to three.
QList<LifeSuggestion> replySuggestions(const DayInput &in)
{
    QList<LooseEnd> waiting = in.waiting;
    std::stable_sort(waiting.begin(), waiting.end(), [](const LooseEnd &a, const LooseEnd &b) { return a.received < b.received; });
    QList<LifeSuggestion> out;
    for (const LooseEnd &end : std::as_const(waiting)) {
        if (out.size() >= kRepliesShown)
            break;
        const qint64 days = end.received.isValid() ? end.received.toTimeZone(in.now.timeZone()).date().daysTo(in.now.date()) : 0;
        LifeSuggestion s;
        s.key = QStringLiteral("reply:") + end.id;
        s.kind = QStringLiteral("reply");
        s.area = LifeSuggestion::Area::Admin;
        const QString who = end.person.isEmpty() ? end.address : end.person;
        s.title = QStringLiteral("Answer ") + who;
        s.why = (end.question.isEmpty() ? QStringLiteral("“") + end.subject + QStringLiteral("”") : end.question)
            + (days >= 2 ? QStringLiteral(" has waited %1 days for you.").arg(days)
               : days == 1 ? QStringLiteral(" has waited since yesterday.")
                           : QStringLiteral(" came in today."));
        s.symbol = QStringLiteral("arrowshape.turn.up.left.fill");
        s.level = LifeSuggestion::Level::Do;
        s.when = end.received;
        s.benefit = 0.4;
        s.confidence = days >= 2 ? 0.8 : 0.6;
        s.urgency = days >= 4 ? 0.4 : 0.2;
        s.effort = 0.3;
        out << s;
    }
    return out;
}

// Today's movement as the coach planned it; the movement card books it.
QList<LifeSuggestion> moveSuggestions(const DayInput &in)
{
    if (!in.move || !in.move->start.isValid() || in.move->minutes <= 0)
        return {};
    const health::MovePlan &plan = *in.move;
    LifeSuggestion s;
    s.key = QStringLiteral("move:") + dayKey(in.now);
    s.kind = QStringLiteral("move");
    s.area = LifeSuggestion::Area::Training;
    s.title = UserProfile::shownName(plan.activity) + QStringLiteral(" · %1 min at ").arg(plan.minutes)
        + clockText(plan.start.toTimeZone(in.now.timeZone()).time());
    s.why = plan.reason;
    s.symbol = UserProfile::symbol(plan.activity);
    s.level = LifeSuggestion::Level::Do;
    s.handle = LifeSuggestion::Handle::Coach;
    s.when = plan.start;
    s.benefit = 0.6;
    s.confidence = 0.8;
    s.urgency = 0.2;
    s.effort = plan.activity == health::Movement::Walk || plan.activity == health::Movement::Mobility
                       || plan.activity == health::Movement::Breathing || plan.activity == health::Movement::Yoga
                   ? 0.3
                   : 0.6;
    s.goals = {QStringLiteral("fitness"), QStringLiteral("energy")};
    if (s.effort >= 0.6)
        s.tags = {QStringLiteral("hardTraining")};
    return {s};
}

QList<LifeSuggestion> dinnerSuggestions(const DayInput &in)
{
    if (!in.dinner)
        return {};
    LifeSuggestion s;
    s.key = QStringLiteral("dinner:") + dayKey(in.now);
    s.kind = QStringLiteral("dinner");
    s.area = LifeSuggestion::Area::Food;
    s.title = in.dinner->title;
    s.why = in.dinner->detail;
    s.symbol = QStringLiteral("fork.knife");
    s.level = LifeSuggestion::Level::Tell;
    s.benefit = 0.4;
    s.confidence = 0.8;
    s.urgency = 0.3;
    s.effort = 0.3;
    s.goals = {QStringLiteral("fitness"), QStringLiteral("strength"), QStringLiteral("weight")};
    return {s};
}

bool sureTrip(const Trip &trip, const QDateTime &now)
{
    return trip.confidence == Confidence::High && trip.departs.isValid() && trip.departs > now;
}

// A flight that leaves tomorrow before 9:00 on its airport's clock: an early night tonight.
QList<LifeSuggestion> earlyFlightSuggestions(const DayInput &in)
{
    QList<LifeSuggestion> out;
    const QDate tomorrow = in.now.date().addDays(1);
    for (const Trip &trip : in.trips) {
        if (trip.kind != Trip::Kind::Flight || !sureTrip(trip, in.now))
            continue;
        const QDateTime there = trip.departs.toTimeZone(placeZone(trip.from, in.now.timeZone()));
        if (there.date() != tomorrow || there.time().hour() >= kEarlyFlightHour)
            continue;
        LifeSuggestion s;
        s.key = QStringLiteral("earlyFlight:") + trip.id();
        s.kind = QStringLiteral("earlyFlight");
        s.area = LifeSuggestion::Area::Travel;
        s.title = QStringLiteral("An early night before your flight");
        s.why = trip.title() + QStringLiteral(" leaves at ") + clockText(there.time())
            + QStringLiteral(" tomorrow.");
        s.symbol = QStringLiteral("airplane.departure");
        s.level = LifeSuggestion::Level::Do;
        s.when = trip.departs;
        s.benefit = 0.6;
        s.confidence = 0.85;
        s.urgency = 0.5;
        s.effort = 0.2;
        s.goals = {QStringLiteral("sleep"), QStringLiteral("energy")};
        s.tags = {QStringLiteral("earlyFlight"), QStringLiteral("bedtimeTonight")};
        out << s;
        break; // one early night
    }
    return out;
}

// A sure trip within three days without a packing list.
QList<LifeSuggestion> packSuggestions(const DayInput &in)
{
    QList<LifeSuggestion> out;
    for (const Trip &trip : in.trips) {
        if (!sureTrip(trip, in.now) || in.now.date().daysTo(trip.departs.toTimeZone(in.now.timeZone()).date()) > kPackDays
            || in.packed.contains(trip.id()))
            continue;
        LifeSuggestion s;
        s.key = QStringLiteral("pack:") + trip.id();
        s.kind = QStringLiteral("pack");
        s.area = LifeSuggestion::Area::Travel;
        s.title = QStringLiteral("Pack for ") + trip.title();
        s.why = QStringLiteral("It leaves ") + dayWords(trip.departs, in.now)
            + QStringLiteral(", and there's no packing list for it yet.");
        s.symbol = QStringLiteral("suitcase");
        s.level = LifeSuggestion::Level::Prepare;
        s.when = trip.departs;
        s.benefit = 0.5;
        s.confidence = 0.8;
        s.urgency = 0.4;
        s.effort = 0.4;
        out << s;
    }
    return out;
}

// Tonight's step of the jet-lag plan of the next trip that has one.
QList<LifeSuggestion> jetLagSuggestions(const DayInput &in)
{
    const double bedtime = in.usualSleep.bedtime.value_or(JetLag::kDefaultBedtime);
    const double hours = in.usualSleep.hours.value_or(JetLag::kDefaultSleepHours);
    for (const Trip &trip : in.trips) {
        if (!sureTrip(trip, in.now))
            continue;
        const std::optional<JetLag::Plan> plan = JetLag::plan(trip, in.now, in.now.timeZone(), bedtime, hours);
        if (!plan)
            continue;
        for (const JetLag::Night &night : plan->nights) {
            if (night.day != in.now.date())
                continue;
            LifeSuggestion s;
            s.key = QStringLiteral("jetlag:") + dayKey(in.now);
            s.kind = QStringLiteral("jetlag");
            s.area = LifeSuggestion::Area::Sleep;
            const QString bed = clockText(night.bed.toTimeZone(in.now.timeZone()).time());
            s.title = QStringLiteral("Bed by ") + bed + QStringLiteral(" tonight");
            s.why = QStringLiteral("It moves your body clock toward ") + (trip.to.city.isEmpty() ? trip.to.code : trip.to.city)
                + QStringLiteral(" (") + JetLag::clockLabel(plan->hours) + QStringLiteral(") before ") + trip.title()
                + QStringLiteral(" leaves ") + dayWords(trip.departs, in.now) + u'.';
            s.symbol = QStringLiteral("moon.stars.fill");
            s.level = LifeSuggestion::Level::Do;
            s.when = night.bed;
            s.benefit = 0.6;
            s.confidence = 0.8;
            s.urgency = 0.3;
            s.effort = 0.3;
            s.goals = {QStringLiteral("sleep"), QStringLiteral("energy")};
            s.tags = {QStringLiteral("bedtimeTonight")};
            return {s};
        }
    }
    return {};
}

QList<LifeSuggestion> renewSuggestions(const DayInput &in)
{
    QList<LifeSuggestion> out;
    for (const LifeDocument &doc : in.renewals) {
        if (!doc.expires)
            continue;
        const qint64 days = in.now.date().daysTo(doc.expires->toTimeZone(in.now.timeZone()).date());
        LifeSuggestion s;
        s.key = QStringLiteral("renew:") + doc.id.toString(QUuid::WithoutBraces);
        s.kind = QStringLiteral("renew");
        s.area = LifeSuggestion::Area::Admin;
        s.title = QStringLiteral("Renew: ") + doc.title;
        s.why = days < 0 ? QStringLiteral("It expired ") + QLocale().toString(doc.expires->toTimeZone(in.now.timeZone()).date(), QLocale::LongFormat) + u'.'
                         : QStringLiteral("It expires ") + dayWords(*doc.expires, in.now) + QStringLiteral(" — in %1 days.").arg(days);
        if (days == 0 || days == 1)
            s.why = QStringLiteral("It expires ") + dayWords(*doc.expires, in.now) + u'.';
        s.symbol = QStringLiteral("doc.badge.clock.fill");
        s.level = LifeSuggestion::Level::Prepare;
        s.when = doc.expires;
        s.benefit = 0.5;
        s.confidence = 0.8;
        s.urgency = days <= 14 ? 0.4 : 0.1;
        s.effort = 0.4;
        out << s;
    }
    return out;
}

std::optional<QDateTime> storedDate(const SettingsStore &settings)
{
    const std::optional<QVariant> value = settings.object(kStarted);
    if (!value || value->typeId() != QMetaType::QDateTime)
        return std::nullopt;
    const QDateTime date = value->toDateTime();
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

struct KindLabel {
    const char *kind;
    const char *label;
};
constexpr std::array kKindLabels{
    KindLabel{"bedtime", "Bedtimes"},
    KindLabel{"move", "Workouts"},
    KindLabel{"dinner", "Dinner ideas"},
    KindLabel{"groceries", "Grocery lists"},
    KindLabel{"checkIn", "Check-in"},
    KindLabel{"earlyFlight", "Early nights before flights"},
    KindLabel{"pack", "Packing"},
    KindLabel{"jetlag", "Jet lag"},
    KindLabel{"bill", "Bills"},
    KindLabel{"return", "Returns"},
    KindLabel{"dayPlan", "Plan my day"},
    KindLabel{"reply", "Replies"},
    KindLabel{"renew", "Renewals"},
    KindLabel{"habit.lateCaffeine", "Late coffee"},
    KindLabel{"habit.caffeine", "Coffee"},
    KindLabel{"habit.lateMeal", "Late dinners"},
    KindLabel{"habit.lateScreen", "Late nights on the computer"},
    KindLabel{"habit.bedtime", "Late nights"},
    KindLabel{"habit.lateOut", "Nights out"},
    KindLabel{"habit.eatingOut", "Eating out"},
    KindLabel{"habit.lateMeetings", "Late meetings"},
};

std::optional<Outcomes::Choice> choiceNamed(const QString &text)
{
    return Outcomes::choiceFromText(text);
}

} // namespace

int busyMinutes(const QList<brief::Event> &events, const UserProfile &profile, const QDateTime &now, const QTimeZone &zone)
{
    const QDate day = now.toTimeZone(zone).date();
    if (profile.workStart < 0 || profile.workEnd > 24 || profile.workEnd <= profile.workStart)
        return 0;
    const std::optional<QDateTime> from = wallClockTime(day, QTime(profile.workStart, 0), zone);
    const std::optional<QDateTime> to = profile.workEnd == 24 ? wallClockTime(day.addDays(1), QTime(0, 0), zone)
                                                              : wallClockTime(day, QTime(profile.workEnd, 0), zone);
    if (!from || !to || *to <= *from)
        return 0;
    // The busy spans inside the working hours, merged where they overlap.
    std::vector<std::pair<qint64, qint64>> spans;
    const qint64 start = from->toSecsSinceEpoch();
    const qint64 end = to->toSecsSinceEpoch();
    for (const brief::Event &event : events) {
        if (event.allDay || !event.busy || !event.start.isValid() || !event.end.isValid())
            continue;
        const qint64 a = std::max(start, event.start.toSecsSinceEpoch());
        const qint64 b = std::min(end, event.end.toSecsSinceEpoch());
        if (b > a)
            spans.emplace_back(a, b);
    }
    std::sort(spans.begin(), spans.end());
    qint64 covered = 0;
    qint64 reach = start;
    for (const auto &[a, b] : spans) {
        const qint64 from = std::max(a, reach);
        if (b > from) {
            covered += b - from;
            reach = b;
        }
    }
    return int(covered / 60);
}

QList<LifeSuggestion> dayCandidates(const DayInput &input)
{
    QList<LifeSuggestion> out = bedtimeSuggestions(input);
    out << moveSuggestions(input);
    out << dinnerSuggestions(input);
    out << grocerySuggestions(input);
    out << earlyFlightSuggestions(input);
    out << packSuggestions(input);
    out << jetLagSuggestions(input);
    out << flagSuggestions(input);
    out << billSuggestions(input);
    out << returnSuggestions(input);
    out << dayPlanSuggestions(input);
    out << replySuggestions(input);
    out << renewSuggestions(input);
    return out;
}

QList<MoneyWatch::Flag> recentFlags(const QList<MoneyWatch::Flag> &flags, const QDateTime &now)
{
    QList<MoneyWatch::Flag> out;
    for (const MoneyWatch::Flag &f : flags)
        if (f.date.isValid() && f.date.secsTo(now) < kFlagSeconds)
            out << f;
    return out;
}

std::optional<double> usualBedtime(const QList<LifeDay> &days)
{
    std::vector<double> beds;
    for (const LifeDay &d : days)
        if (const auto it = d.values.find(DayFeature::Bedtime); it != d.values.end() && std::isfinite(it->second))
            beds.push_back(it->second);
    if (beds.size() < 7)
        return std::nullopt;
    std::sort(beds.begin(), beds.end());
    const size_t mid = beds.size() / 2;
    return beds.size() % 2 ? beds[mid] : (beds[mid - 1] + beds[mid]) / 2;
}

std::optional<double> lastNightSleep(const QList<LifeDay> &days, const QDateTime &now)
{
    for (const LifeDay &d : days)
        if (d.day.toTimeZone(now.timeZone()).date() == now.date())
            if (const auto it = d.values.find(DayFeature::Sleep); it != d.values.end() && std::isfinite(it->second))
                return it->second;
    return std::nullopt;
}

bool groceriesListed(const QList<Outcomes::Entry> &entries, const QDateTime &now)
{
    return std::any_of(entries.begin(), entries.end(), [&now](const Outcomes::Entry &e) {
        return e.kind == QLatin1String("groceries") && e.choice == QLatin1String("done") && e.date.isValid()
            && e.date.secsTo(now) < kListedSeconds;
    });
}

QDateTime engineStart(SettingsStore &settings, const QDateTime &now)
{
    if (const std::optional<QDateTime> stored = storedDate(settings))
        return *stored;
    settings.setValue(kStarted, now);
    return now;
}

int learningDaysLeft(SettingsStore &settings, const QDateTime &now)
{
    const QDate start = engineStart(settings, now).toTimeZone(now.timeZone()).date();
    const qint64 passed = start.daysTo(now.date());
    return int(std::clamp<qint64>(kLearningDays - passed, 0, kLearningDays));
}

std::optional<bool> liveOverride(const SettingsStore &settings)
{
    const std::optional<QVariant> value = settings.object(kLive);
    if (!value || value->typeId() != QMetaType::Bool)
        return std::nullopt;
    return value->toBool();
}

bool suggestionsLive(SettingsStore &settings, const QDateTime &now)
{
    if (const std::optional<bool> set = liveOverride(settings))
        return *set;
    return learningDaysLeft(settings, now) == 0;
}

QString mutedKindLabel(const QString &kind)
{
    for (const KindLabel &k : kKindLabels)
        if (kind == QLatin1String(k.kind))
            return QString::fromUtf8(k.label);
    if (kind.startsWith(QStringLiteral("flag.")))
        return QStringLiteral("Money checks");
    return kind;
}

QString areaHex(LifeSuggestion::Area area)
{
    switch (area) {
    case LifeSuggestion::Area::Sleep: return QStringLiteral("#6366F1");
    case LifeSuggestion::Area::Training: return QStringLiteral("#F97316");
    case LifeSuggestion::Area::Food: return QStringLiteral("#22C55E");
    case LifeSuggestion::Area::Travel: return QStringLiteral("#06B6D4");
    case LifeSuggestion::Area::Money: return QStringLiteral("#10B981");
    case LifeSuggestion::Area::Focus: return QStringLiteral("#0EA5E9");
    case LifeSuggestion::Area::Admin: return QStringLiteral("#64748B");
    case LifeSuggestion::Area::Home: return QStringLiteral("#F59E0B");
    }
    return QStringLiteral("#64748B");
}

std::optional<int> usualGroceryDay(const QList<GroceryExpense> &expenses, const QDateTime &now)
{
    constexpr qint64 kWindow = 5184000; // 60 days
    QList<int> kept;
    for (const GroceryExpense &e : expenses)
        if (e.groceries && e.amount <= -25 && e.date <= now && e.date.secsTo(now) < kWindow)
            kept << e.date.toTimeZone(now.timeZone()).date().dayOfWeek() % 7 + 1; // Qt: Monday 1 … Sunday 7
    if (kept.size() < 4)
        return std::nullopt;
    // Counts per weekday in the order first seen; a stable sort by count keeps that order.
    QList<std::pair<int, int>> counts;
    for (int day : std::as_const(kept)) {
        auto it = std::find_if(counts.begin(), counts.end(), [day](const auto &p) { return p.first == day; });
        if (it == counts.end())
            counts.append({day, 1});
        else
            ++it->second;
    }
    std::stable_sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    if (counts.first().second * 3 < kept.size())
        return std::nullopt;
    if (counts.size() == 1 || counts.at(1).second < counts.first().second)
        return counts.first().first;
    return std::nullopt;
}

std::optional<int> usualGroceryDay(const QList<Expense> &expenses, const QDateTime &now)
{
    QList<GroceryExpense> kept;
    for (const Expense &e : expenses)
        if (e.category == Expense::Category::Groceries)
            kept.append({e.date, e.amount, true});
    return usualGroceryDay(kept, now);
}

// ---- the model ----

YourDayModel::YourDayModel(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    if (m_parts.settings)
        m_profile = UserProfile::load(*m_parts.settings);
    useOutcomes(m_parts.outcomes);
}

void YourDayModel::useOutcomes(Outcomes *outcomes)
{
    if (m_parts.outcomes)
        disconnect(m_parts.outcomes, nullptr, this, nullptr);
    m_parts.outcomes = outcomes;
    if (outcomes)
        connect(outcomes, &Outcomes::changed, this, &YourDayModel::mutedChanged);
}

YourDayModel::~YourDayModel()
{
    shutDown();
}

void YourDayModel::useRunner(Runner runner)
{
    m_runner = std::move(runner);
    Q_EMIT dayChanged();
}

void YourDayModel::shutDown()
{
    m_down = true;
    for (RunState &state : m_runs)
        if (state.waiting)
            state.waiting->settle(false);
}

QVariantMap YourDayModel::runState(const QString &key) const
{
    const RunState state = m_runs.value(key);
    QVariantMap question;
    if (state.question)
        question = {{QStringLiteral("title"), state.question->title},
                    {QStringLiteral("detail"), state.question->detail},
                    {QStringLiteral("items"), state.question->items},
                    {QStringLiteral("confirm"), state.question->confirmLabel.isEmpty() ? QStringLiteral("Allow")
                                                                                       : state.question->confirmLabel}};
    return {{QStringLiteral("running"), state.running},
            {QStringLiteral("progress"), state.progress},
            {QStringLiteral("problem"), state.problem},
            {QStringLiteral("undoable"), state.undo.has_value() && !state.running},
            {QStringLiteral("undoing"), state.undoing},
            {QStringLiteral("question"), question}};
}

QVariantMap YourDayModel::row(const LifeSuggestion &s) const
{
    const bool done = m_parts.outcomes && m_parts.outcomes->latest(s.key) == Outcomes::Choice::Done;
    QVariantMap out{{QStringLiteral("key"), s.key},
                    {QStringLiteral("kind"), s.kind},
                    {QStringLiteral("handle"), s.handle ? suggestionHandleRaw(*s.handle) : QString()},
                    {QStringLiteral("title"), s.title},
                    {QStringLiteral("why"), s.why},
                    {QStringLiteral("symbol"), s.symbol},
                    {QStringLiteral("tint"), areaHex(s.area)},
                    {QStringLiteral("done"), done},
                    {QStringLiteral("action"), m_runner && !s.actions.isEmpty() && s.actionLabel ? *s.actionLabel : QString()}};
    const QVariantMap state = runState(s.key);
    for (auto it = state.begin(); it != state.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QVariantList YourDayModel::items() const
{
    QVariantList rows;
    for (const LifeSuggestion &s : m_day.items)
        rows << row(s);
    return rows;
}

QVariantList YourDayModel::reviewRows() const
{
    QVariantList rows = items();
    for (const LifeSuggestion &s : m_day.unsure)
        rows << row(s);
    return rows;
}

bool YourDayModel::live() const
{
    return m_parts.settings && suggestionsLive(*m_parts.settings, m_parts.clock());
}

int YourDayModel::daysLeft() const
{
    return m_parts.settings ? learningDaysLeft(*m_parts.settings, m_parts.clock()) : kLearningDays;
}

bool YourDayModel::liveSet() const
{
    return m_parts.settings && liveOverride(*m_parts.settings).has_value();
}

void YourDayModel::refresh(bool force)
{
    refreshAt(m_parts.clock(), force);
}

void YourDayModel::refreshAt(const QDateTime &now, bool force)
{
    if (!force && m_updated && m_updated->secsTo(now) < kRefreshSeconds)
        return;
    if (m_working)
        return;
    m_working = true;
    if (!m_parts.ledger) {
        finishRefresh(now, std::nullopt);
        return;
    }
    // The ledger's part on a worker; the rest, and the answers, are read once it is in.
    auto *watcher = new QFutureWatcher<LedgerPart>(m_runContext.get());
    connect(watcher, &QFutureWatcher<LedgerPart>::finished, this, [this, watcher, now] {
        watcher->deleteLater();
        const QFuture<LedgerPart> future = watcher->future();
        finishRefresh(now, future.isValid() && future.resultCount() > 0 ? std::optional(future.result()) : std::nullopt);
    });
    watcher->setFuture(m_parts.ledger(now));
}

void YourDayModel::finishRefresh(const QDateTime &now, std::optional<LedgerPart> ledger)
{
    if (m_down) {
        m_working = false;
        return;
    }
    DayInput input = m_parts.input ? m_parts.input(now) : DayInput{.now = now};
    if (ledger) {
        input.groceryDay = ledger->groceryDay;
        input.flags = std::move(ledger->flags);
    }
    input.flags = recentFlags(input.flags, now);
    if (m_parts.outcomes)
        input.groceriesListed = input.groceriesListed || groceriesListed(m_parts.outcomes->entries(), now);
    const QList<LifeSuggestion> candidates = dayCandidates(input);
    QList<QString> goals;
    for (UserProfile::Goal g : input.profile.goals)
        goals << UserProfile::rawValue(g);
    const bool busy = isBusyDay(input.busyMinutes, input.profile.workStart * 60, input.profile.workEnd * 60);
    // The answers are read now, after the sources: none given meanwhile is missed.
    const StoredOutcomes outcomes(m_parts.outcomes);
    const DayChoice<LifeSuggestion> chosen = chooseYourDay(candidates, goals, outcomes, busy);
    const YourDay day{chosen.items, chosen.unsure, chosen.busy};
    m_updated = now;
    // What the user did learns its next-day effect from the recorded days (a failed save keeps
    // the effects in memory and is tried with the next answer's save).
    if (m_parts.outcomes && m_parts.days)
        (void)m_parts.outcomes->fillEffects(m_parts.days(), now.timeZone());
    m_working = false;
    if (day != m_day) {
        m_day = day;
        Q_EMIT dayChanged();
    }
    Q_EMIT liveChanged();
    Q_EMIT refreshed();
}

const LifeSuggestion *YourDayModel::find(const QString &key, bool withUnsure) const
{
    for (const LifeSuggestion &s : m_day.items)
        if (s.key == key)
            return &s;
    if (withUnsure)
        for (const LifeSuggestion &s : m_day.unsure)
            if (s.key == key)
                return &s;
    return nullptr;
}

void YourDayModel::setProblem(QString problem)
{
    if (problem == m_problem)
        return;
    m_problem = std::move(problem);
    Q_EMIT problemChanged();
}

void YourDayModel::recordAnswer(const LifeSuggestion &s, Outcomes::Choice choice)
{
    if (!m_parts.outcomes)
        return;
    const std::expected<void, QString> saved = m_parts.outcomes->record(s.key, s.kind, choice, m_parts.clock());
    setProblem(saved ? QString() : QStringLiteral("Your answer couldn't be saved: ") + saved.error());
}

bool YourDayModel::choose(const QString &key, const QString &choice)
{
    const std::optional<Outcomes::Choice> c = choiceNamed(choice);
    const LifeSuggestion *found = find(key, false);
    if (!found || !c || *c == Outcomes::Choice::WouldDo)
        return false;
    // Not while its steps run or are taken back: the run records its own answer.
    if (const auto it = m_runs.constFind(key); it != m_runs.cend() && (it->running || it->undoing))
        return false;
    const LifeSuggestion s = *found;
    recordAnswer(s, *c);
    refresh(true);
    Q_EMIT dayChanged(); // a done row keeps its place with its check
    return true;
}

bool YourDayModel::answer(const QString &key, const QString &choice)
{
    const std::optional<Outcomes::Choice> c = choiceNamed(choice);
    const LifeSuggestion *found = find(key, true);
    if (!found || (c != Outcomes::Choice::WouldDo && c != Outcomes::Choice::NotForMe))
        return false;
    recordAnswer(*found, *c);
    return true;
}

void YourDayModel::setStartNow(bool on)
{
    if (!m_parts.settings)
        return;
    if (on)
        m_parts.settings->setValue(kLive, true);
    else
        m_parts.settings->remove(kLive);
    Q_EMIT liveChanged();
}

void YourDayModel::setLive(bool on)
{
    if (!m_parts.settings)
        return;
    m_parts.settings->setValue(kLive, on);
    Q_EMIT liveChanged();
}

void YourDayModel::reload()
{
    if (m_parts.settings)
        m_profile = UserProfile::load(*m_parts.settings);
    Q_EMIT profileChanged();
    Q_EMIT liveChanged();
    Q_EMIT mutedChanged();
}

QVariantList YourDayModel::aims() const
{
    static constexpr std::array kGoals{UserProfile::Goal::Energy, UserProfile::Goal::Fitness, UserProfile::Goal::Strength,
                                       UserProfile::Goal::Weight, UserProfile::Goal::Sleep,   UserProfile::Goal::Stress,
                                       UserProfile::Goal::Money};
    static const std::map<UserProfile::Goal, QString> symbols{
        {UserProfile::Goal::Energy, QStringLiteral("bolt.fill")},     {UserProfile::Goal::Fitness, QStringLiteral("figure.run")},
        {UserProfile::Goal::Strength, QStringLiteral("dumbbell.fill")}, {UserProfile::Goal::Weight, QStringLiteral("scalemass.fill")},
        {UserProfile::Goal::Sleep, QStringLiteral("moon.zzz.fill")},  {UserProfile::Goal::Stress, QStringLiteral("leaf.fill")},
        {UserProfile::Goal::Money, QStringLiteral("banknote.fill")}};
    const bool full = m_profile.goals.size() >= 3;
    QVariantList out;
    for (UserProfile::Goal g : kGoals) {
        const bool chosen = m_profile.goals.contains(g);
        out << QVariantMap{{QStringLiteral("goal"), UserProfile::rawValue(g)},
                           {QStringLiteral("title"), UserProfile::shownName(g)},
                           {QStringLiteral("symbol"), symbols.at(g)},
                           {QStringLiteral("chosen"), chosen},
                           {QStringLiteral("open"), chosen || !full},
                           {QStringLiteral("help"), chosen ? QStringLiteral("Aimed at")
                                                    : full ? QStringLiteral("Up to three: take one off first")
                                                           : QStringLiteral("Aim at this")}};
    }
    return out;
}

void YourDayModel::toggleGoal(const QString &goal)
{
    if (!m_parts.settings)
        return;
    m_profile = UserProfile::load(*m_parts.settings);
    for (UserProfile::Goal g : {UserProfile::Goal::Energy, UserProfile::Goal::Fitness, UserProfile::Goal::Strength,
                                UserProfile::Goal::Weight, UserProfile::Goal::Sleep, UserProfile::Goal::Stress,
                                UserProfile::Goal::Money}) {
        if (UserProfile::rawValue(g) != goal)
            continue;
        if (const qsizetype at = m_profile.goals.indexOf(g); at >= 0)
            m_profile.goals.removeAt(at);
        else if (m_profile.goals.size() < 3)
            m_profile.goals.append(g);
    }
    m_profile.save(*m_parts.settings);
    Q_EMIT profileChanged();
}

void YourDayModel::setProfileFlag(const QString &which, bool on)
{
    if (!m_parts.settings)
        return;
    m_profile = UserProfile::load(*m_parts.settings);
    std::optional<bool> *field = which == QLatin1String("hideWeight")     ? &m_profile.hideWeight
                               : which == QLatin1String("hideCalories") ? &m_profile.hideCalories
                               : which == QLatin1String("noDiet")       ? &m_profile.noDiet
                                                                        : nullptr;
    if (!field)
        return;
    *field = on ? std::optional<bool>(true) : std::nullopt;
    m_profile.save(*m_parts.settings);
    Q_EMIT profileChanged();
}

QVariantList YourDayModel::muted() const
{
    QVariantList out;
    if (!m_parts.outcomes)
        return out;
    for (const QString &kind : m_parts.outcomes->muted())
        out << QVariantMap{{QStringLiteral("kind"), kind}, {QStringLiteral("label"), mutedKindLabel(kind)}};
    return out;
}

bool YourDayModel::run(const QString &key)
{
    const LifeSuggestion *found = find(key, false);
    if (!found || found->actions.isEmpty() || !found->actionLabel || !m_runner || m_down)
        return false;
    RunState &state = m_runs[key];
    if (state.running || state.undoing)
        return false;
    state = RunState{};
    state.running = true;
    const LifeSuggestion pick = *found;
    const qsizetype steps = pick.actions.size();
    QPointer<YourDayModel> self(this);
    PickRunParts parts{m_runner->registry, m_runner->journal, {}, m_runner->undo, {}, {}};
    parts.ask = [self, key](ConfirmRequest request) { return askUser(self, key, std::move(request)); };
    parts.progress = [self, key, steps](int index, const QString &text) {
        if (!self)
            return;
        self->m_runs[key].progress = steps > 1 ? QStringLiteral("Step %1 of %2: %3…").arg(index + 1).arg(steps).arg(text)
                                               : text + QStringLiteral("…");
        Q_EMIT self->dayChanged();
    };
    parts.stopped = [self] { return !self || self->m_down; };
    Q_EMIT dayChanged();
    QCoro::connect(runAndRecord(self, pick, std::move(parts)), m_runContext.get(), [] {});
    return true;
}

QCoro::Task<void> YourDayModel::runAndRecord(QPointer<YourDayModel> self, LifeSuggestion pick, PickRunParts parts)
{
    QCoro::Task<PickRun> running = runPick(pick, std::move(parts));
    const PickRun run = co_await std::move(running);
    if (!self)
        co_return;
    RunState &state = self->m_runs[pick.key];
    state.running = false;
    state.progress.clear();
    state.question.reset();
    state.waiting.reset();
    state.undo = run.undo;
    state.problem = pickProblem(run);
    if (!run.failed) {
        // Recorded only when every step went through; the day is picked again.
        state.recordedDone = true;
        self->recordAnswer(pick, Outcomes::Choice::Done);
        if (!self->m_down)
            self->refresh(true);
    }
    Q_EMIT self->dayChanged();
}

QCoro::Task<bool> YourDayModel::askUser(QPointer<YourDayModel> self, QString key, ConfirmRequest request)
{
    if (!self || self->m_down)
        co_return false;
    auto question = std::make_shared<PickQuestion>();
    RunState &state = self->m_runs[key];
    if (state.waiting)
        state.waiting->settle(false);
    state.question = std::move(request);
    state.waiting = question;
    Q_EMIT self->dayChanged();
    const std::optional<bool> yes = co_await qCoro(question.get(), &PickQuestion::answered, kAskTimeout);
    if (self) {
        RunState &now = self->m_runs[key];
        if (now.waiting == question) {
            now.waiting.reset();
            now.question.reset();
            Q_EMIT self->dayChanged();
        }
    }
    co_return yes.value_or(false);
}

void YourDayModel::answerQuestion(const QString &key, bool yes)
{
    const auto it = m_runs.find(key);
    if (it == m_runs.end() || !it->waiting)
        return;
    const std::shared_ptr<PickQuestion> waiting = it->waiting;
    waiting->settle(yes);
}

void YourDayModel::undoRun(const QString &key)
{
    const auto it = m_runs.find(key);
    if (it == m_runs.end() || !it->undo || it->running || it->undoing || !m_runner || !m_runner->undo)
        return;
    const LifeSuggestion *found = find(key, true);
    LifeSuggestion pick;
    if (found)
        pick = *found;
    pick.key = key;
    it->undoing = true;
    Q_EMIT dayChanged();
    QCoro::connect(undoAndReopen(QPointer<YourDayModel>(this), pick, *it->undo, m_runner->undo), m_runContext.get(), [] {});
}

QCoro::Task<void> YourDayModel::undoAndReopen(QPointer<YourDayModel> self, LifeSuggestion pick, QUuid entry,
                                              std::function<QCoro::Task<std::optional<QString>>(QUuid)> undo)
{
    QCoro::Task<std::optional<QString>> undoing = undo(entry);
    const std::optional<QString> stayed = co_await std::move(undoing);
    if (!self)
        co_return;
    RunState &state = self->m_runs[pick.key];
    state.undoing = false;
    if (stayed) {
        state.problem = QStringLiteral("Couldn't undo it: ") + *stayed;
        Q_EMIT self->dayChanged();
        co_return;
    }
    state.undo.reset();
    state.problem.clear();
    if (state.recordedDone) {
        // Taken back: no longer done, still wanted (the record keeps one answer per pick).
        state.recordedDone = false;
        if (!pick.kind.isEmpty())
            self->recordAnswer(pick, Outcomes::Choice::WouldDo);
        if (!self->m_down)
            self->refresh(true);
    }
    Q_EMIT self->dayChanged();
}

void YourDayModel::suggestAgain(const QString &kind)
{
    if (!m_parts.outcomes)
        return;
    if (!m_parts.outcomes->unmute(kind))
        setProblem(QStringLiteral("“") + mutedKindLabel(kind) + QStringLiteral("” couldn't be offered again: the answers didn't save."));
    Q_EMIT mutedChanged();
}

} // namespace mivel::morning
