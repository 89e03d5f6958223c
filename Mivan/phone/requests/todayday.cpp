#include "phone/requests/todayday.h"

#include "coach/userprofile.h"
#include "food/mealstore.h"
#include "healthstore/healthstore.h"
#include "money/moneystore.h"
#include "money/moneysummary.h"
#include "money/rates.h"
#include "morning/yourday.h"
#include "phone/requests/healthsnapshot.h"
#include "phone/requests/moneysnapshot.h"
#include "proactive/outcomes.h"
#include "promises/briefpromise.h"

#include <QLocale>

#include <cmath>

namespace mivel::phone {

namespace {

std::optional<double> finite(const std::optional<double> &value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// Money out in [from, to) in `currency`: records in it as they are, others at the day's rates;
// those that can't be converted are left out, as the life page leaves them out of its total.
double spentIn(const MoneyStore &ledger, const QDateTime &from, const QDateTime &to, const QString &currency,
               const QList<RatesDay> &days)
{
    QList<Expense> records = ledger.expenses(from, to);
    records.removeIf([](const Expense &e) { return !(e.amount < 0) || !isSpending(e.category); });
    return money::spent(money::convert(records, currency, days).first);
}

} // namespace

void fillFigures(TodaySnapshot &snapshot, const FigureSources &sources, const QDateTime &now)
{
    snapshot.readinessTint = readinessWords(health::Readiness::Tier::Unknown).tint;
    if (sources.health) {
        const health::Readiness readiness = health::Readiness::assess(*sources.health, now);
        const ReadinessWords words = readinessWords(readiness.tier);
        snapshot.readiness = words.label;
        snapshot.readinessTint = words.tint;
        snapshot.recovery = readiness.recovery ? wholeNumber(*readiness.recovery, false) : std::nullopt;
        snapshot.sleepHours = finite(readiness.sleep);
    }

    if (sources.settings) {
        const UserProfile profile = UserProfile::load(*sources.settings);
        const food::NutritionGoals goals = food::NutritionGoals::load(*sources.settings, sources.health, profile, now);
        snapshot.calorieGoal = wholeNumber(goals.calories, false).value_or(Whole(0));
        snapshot.proteinGoal = wholeNumber(goals.protein, false).value_or(Whole(0));
        if (sources.meals && !sources.meals->meals(now).isEmpty()) {
            const food::Nutrients eaten = sources.meals->totals(now);
            if (!profile.hideCalories.value_or(false))
                snapshot.calories = wholeNumber(eaten.calories, false);
            snapshot.protein = wholeNumber(eaten.protein, false);
        }
    }

    if (sources.ledger) {
        const auto [monthFrom, monthTo] = spendingSoFar(QStringLiteral("this_month"), now);
        const MoneySummary month = money::summary(monthFrom, monthTo, *sources.ledger, sources.rates, std::nullopt,
                                                  std::nullopt, now);
        const auto [dayFrom, dayTo] = spendingSoFar(QStringLiteral("today"), now);
        const QList<RatesDay> days = sources.rates ? sources.rates->days() : QList<RatesDay>{};
        snapshot.currency = currencyAsCode(month.currency, sources.home);
        snapshot.spentMonth = finite(month.spent);
        const double today = spentIn(*sources.ledger, dayFrom, dayTo, month.currency, days);
        snapshot.spentToday = std::isfinite(today) ? std::optional<double>(today) : std::nullopt;
    }
}

QString todoText(const brief::Promise &promise)
{
    if (promise.clear && !promise.clear->trimmed().isEmpty())
        return *promise.clear;
    return brief::taskText(promise.text, promise.to);
}

void fillBrief(TodaySnapshot &snapshot, const brief::Brief &brief)
{
    snapshot.greeting = brief.greeting;
    if (brief.date.isValid())
        snapshot.date = Instant::of(brief.date);
    snapshot.events.clear();
    for (const brief::Event &e : brief.events)
        snapshot.events << TodaySnapshot::Event{e.id, e.title, Instant::of(e.start), Instant::of(e.end), e.allDay, e.place, e.join};
    snapshot.todo.clear();
    for (const brief::Reminder &r : brief.reminders)
        snapshot.todo << r.title;
    for (const brief::Promise &p : brief.promises)
        snapshot.todo << todoText(p);
    if (brief.weather)
        snapshot.weather = QString::number(brief.weather->now) + QStringLiteral("° ") + brief.weather->summary.toLower();
    else
        snapshot.weather.reset();
    snapshot.bedtime.reset();
    snapshot.wake.reset();
    snapshot.bedtimeReason.reset();
    if (brief.evening) {
        if (brief.evening->bedtime.isValid())
            snapshot.bedtime = Instant::of(brief.evening->bedtime);
        if (brief.evening->wake.isValid())
            snapshot.wake = Instant::of(brief.evening->wake);
        if (!brief.evening->reason.isEmpty())
            snapshot.bedtimeReason = brief.evening->reason;
    }
}

QList<TodaySnapshot::DayItem> dayItems(const QList<LifeSuggestion> &picks, const Outcomes *outcomes)
{
    QList<TodaySnapshot::DayItem> items;
    for (const LifeSuggestion &pick : picks) {
        TodaySnapshot::DayItem item{pick.key, pick.symbol, pick.title, pick.why, morning::areaHex(pick.area), std::nullopt};
        if (outcomes && outcomes->latest(pick.key) == Outcomes::Choice::Done)
            item.done = true;
        items << item;
    }
    return items;
}

void fillSections(TodaySnapshot &snapshot, const overview::Inputs &in)
{
    const QList<overview::Tile> tiles = overview::tiles(in);
    const QLocale &locale = in.clock.locale;
    snapshot.headline = overview::summaryLine(tiles, locale);
    QList<TodaySnapshot::SectionCard> cards;
    for (const overview::Summary &summary : overview::summaries(tiles, locale)) {
        const overview::Tile &tile = summary.primary;
        TodaySnapshot::SectionCard card;
        card.section = overview::sectionName(summary.section);
        card.ready = tile.state == overview::Tile::State::Ready;
        card.label = tile.title;
        card.value = tile.displayValue(locale);
        card.unit = tile.unit;
        card.detail = tile.detail;
        card.progress = finite(tile.progress);
        card.route = tile.route;
        for (const overview::Chip &chip : summary.chips)
            card.chips << TodaySnapshot::SectionCard::Chip{chip.symbol, chip.text, chip.tint};
        cards << card;
    }
    snapshot.sections = cards;
}

QString todayFoodLine(const food::Nutrients &eaten, const food::NutritionGoals &goals, bool hideCalories,
                      const QLocale &locale)
{
    const auto number = [&](double v) { return locale.toString(std::isfinite(v) ? qint64(std::trunc(v)) : qint64(0)); };
    const QString protein = number(eaten.protein) + QStringLiteral(" of ") + number(goals.protein) + QStringLiteral(" g protein");
    if (hideCalories)
        return QStringLiteral("Today: ") + protein;
    return QStringLiteral("Today: ") + number(eaten.calories) + QStringLiteral(" of ") + number(goals.calories)
        + QStringLiteral(" kcal · ") + protein;
}

} // namespace mivel::phone
