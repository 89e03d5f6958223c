#include "overview/overview.h"

#include "app/skeletondate.h"
#include "health/healthkit.h"
#include "healthstore/healthnumbers.h"
#include "money/expense.h"
#include "money/moneywatch.h"
#include "trips/airports.h"
#include "trips/triptexts.h"

#include <algorithm>
#include <cmath>

namespace mivel::overview {

namespace {

const QString kDot = QStringLiteral(" · ");

QString plural(qint64 n, const QString &one, const QString &many)
{
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}

QDateTime inZone(const QDateTime &at, const QTimeZone &zone)
{
    return at.toTimeZone(zone);
}

QDate dayOf(const QDateTime &at, const QTimeZone &zone)
{
    return at.toTimeZone(zone).date();
}

QDateTime startOfToday(const Inputs &in)
{
    return dayOf(in.now, in.clock.userZone()).startOfDay(in.clock.userZone());
}

// A date in a skeleton of the locale, else the fallback format.
QString skeleton(const QDateTime &at, const QTimeZone &zone, const char *pattern, const QLocale &locale,
                 const QString &fallback)
{
    const QDateTime local = inZone(at, zone);
    return skeletonText(local.date(), QTime(), pattern, locale).value_or(locale.toString(local.date(), fallback));
}

QString upperFirst(QString text)
{
    if (text.isEmpty())
        return text;
    const int width = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(width).toUpper() + text.mid(width);
}

QString joined(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(separator);
}

Tile start(const char *id, Section section, const char *title, const char *symbol, const char *tint,
           const char *focus = nullptr)
{
    Tile tile;
    tile.id = QLatin1String(id);
    tile.section = section;
    tile.title = QLatin1String(title);
    tile.symbol = QLatin1String(symbol);
    tile.tint = QLatin1String(tint);
    if (focus)
        tile.focus = QLatin1String(focus);
    return tile;
}

QString pastDayLabelOf(const QDateTime &when, const Inputs &in)
{
    return healthkit::pastDayLabel(when, in.now, in.clock.locale);
}

Tile emptyTile(Tile tile, const QString &detail)
{
    tile.state = Tile::State::Empty;
    tile.detail = detail;
    return tile;
}

Tile loadingTile(Tile tile)
{
    tile.state = Tile::State::Loading;
    return tile;
}

double fraction(double x)
{
    if (!std::isfinite(x))
        return 0;
    return std::clamp(x, 0.0, 1.0);
}

std::optional<double> finite(const std::optional<double> &x)
{
    if (x && std::isfinite(*x))
        return x;
    return std::nullopt;
}

QString moneyText(double amount, const QString &currency, const QLocale &locale)
{
    return Format::money(currency).text(amount, locale);
}

} // namespace

qint64 rounded(double x)
{
    if (!std::isfinite(x))
        return 0;
    return std::llround(x);
}

QString sectionName(Section section)
{
    switch (section) {
    case Section::Today:
        return QStringLiteral("today");
    case Section::Health:
        return QStringLiteral("health");
    case Section::Work:
        return QStringLiteral("work");
    case Section::Life:
        return QStringLiteral("life");
    case Section::Trips:
        return QStringLiteral("trips");
    }
    return QStringLiteral("today");
}

QString Format::text(double number, const QLocale &locale) const
{
    const double x = std::isfinite(number) ? number : 0;
    switch (kind) {
    case Kind::Count:
    case Kind::Kcal:
        return locale.toString(qlonglong(rounded(x)));
    case Kind::Hours:
        return x <= 0 ? QStringLiteral("0 h") : health::hoursText(x);
    case Kind::Percent:
        return QString::number(rounded(x)) + u'%';
    case Kind::Money:
        // Whole from 100 up, the tile's number kept short; else as every money text is written.
        return std::fabs(x) >= 100 ? moneyStringFixed(x, currency, 0, QString(), locale) : moneyString(x, currency, QString(), locale);
    }
    return QString();
}

QString Tile::displayValue(const QLocale &locale) const
{
    return number ? format.text(*number, locale) : value;
}

std::optional<Chip> Tile::chip(const QLocale &locale) const
{
    if (state != State::Ready)
        return std::nullopt;
    const QString shown = displayValue(locale);
    Chip chip;
    chip.symbol = symbol;
    chip.tint = tint;
    chip.help = joined({title, shown, unit}, QStringLiteral(" "));
    if (id == QLatin1String("food")) {
        chip.text = shown + u' ' + (unit == QLatin1String("kcal") ? QStringLiteral("kcal") : QStringLiteral("g"));
    } else if (id == QLatin1String("training")) {
        chip.text = shown;
    } else if (id == QLatin1String("blood") && unit.startsWith(QLatin1String("of "))) {
        const QString rest = unit.mid(3);
        const qsizetype space = rest.indexOf(u' ');
        chip.text = shown + u'/' + (space < 0 ? rest : rest.left(space));
    } else {
        chip.text = joined({shown, unit}, QStringLiteral(" "));
    }
    return chip;
}

// ---- texts ----

QString dueLabel(const std::optional<QDateTime> &due, const QDateTime &reference, const TripClock &clock)
{
    if (!due)
        return QStringLiteral("Any time");
    if (*due < reference)
        return QStringLiteral("Overdue");
    const QTimeZone zone = clock.userZone();
    const QDateTime local = inZone(*due, zone);
    if (local.date() == dayOf(reference, zone)) {
        if (local.time().hour() == 0 && local.time().minute() == 0)
            return QStringLiteral("Today");
        return clockText(*due, clock);
    }
    return skeleton(*due, zone, "EEEd", clock.locale, QStringLiteral("ddd d"));
}

QString expiryPhrase(const LifeDocument &document, const QDateTime &now, const QTimeZone &zone)
{
    if (!document.expires)
        return QStringLiteral("no date");
    const int d = calendarDaysBetween(*document.expires, now, zone);
    if (d == 0)
        return QStringLiteral("today");
    if (d == 1)
        return QStringLiteral("tomorrow");
    if (d == -1)
        return QStringLiteral("yesterday");
    if (d < 0)
        return QString::number(-qint64(d)) + QStringLiteral(" days ago");
    if (d < 60)
        return QStringLiteral("in %1 days").arg(d);
    if (d < 730)
        return QStringLiteral("in %1 months").arg(d / 30);
    return QStringLiteral("in %1 years").arg(d / 365);
}

QString departPhrase(const QDateTime &departs, const QDateTime &now, const QTimeZone &zone)
{
    const double h = double(now.msecsTo(departs)) / 3'600'000.0;
    if (h < 1)
        return QStringLiteral("in %1 min").arg(std::max<qint64>(rounded(h * 60), 1));
    const QDate today = dayOf(now, zone);
    const QDate day = dayOf(departs, zone);
    if (day == today)
        return QStringLiteral("in %1 h").arg(rounded(h));
    if (day == today.addDays(1))
        return QStringLiteral("tomorrow");
    const qint64 days = today.isValid() && day.isValid() ? today.daysTo(day) : 0;
    return QStringLiteral("in %1 days").arg(days);
}

std::optional<QString> summaryPhrase(const QString &id, const QList<Tile> &tiles, const QLocale &locale)
{
    const Tile *t = tile(id, tiles);
    if (!t || t->state != Tile::State::Ready)
        return std::nullopt;
    if (id == QLatin1String("today")) {
        if (!t->number)
            return QStringLiteral("a free day");
        return QString::number(qint64(std::trunc(*t->number))) + u' ' + t->unit;
    }
    if (id == QLatin1String("recovery")) {
        if (!t->number)
            return std::nullopt;
        return t->unit + u' ' + t->format.text(*t->number, locale);
    }
    if (!t->number)
        return QStringLiteral("nothing due");
    return QString::number(qint64(std::trunc(*t->number))) + QStringLiteral(" to do");
}

QString summaryLine(const QList<Tile> &tiles, const QLocale &locale)
{
    QStringList phrases;
    for (const char *id : {"today", "recovery", "todo"})
        if (std::optional<QString> phrase = summaryPhrase(QLatin1String(id), tiles, locale))
            phrases << *phrase;
    if (phrases.isEmpty())
        return QStringLiteral("Everything in one place.");
    return upperFirst(phrases.join(kDot));
}

// ---- lines ----

Line subscriptionLine(const Subscription &subscription, const QDateTime &now, const TripClock &clock)
{
    const QTimeZone zone = clock.userZone();
    Line line;
    line.lead = dayOf(subscription.next, zone) == dayOf(now, zone)
                    ? QStringLiteral("Today")
                    : skeleton(subscription.next, zone, "MMMd", clock.locale, QStringLiteral("d MMM"));
    const QString price =
        subscription.amount ? moneyString(*subscription.amount, subscription.currency, QString(), clock.locale) : QString();
    line.text = joined({subscription.name, price}, kDot);
    line.brand = subscription.name;
    return line;
}

QString promiseText(const brief::Promise &promise)
{
    const QString base = brief::mainText(promise);
    if (promise.to.isEmpty())
        return base;
    return QStringLiteral("To ") + promise.to + kDot + base;
}

Line markerLine(const health::LabMarker &marker, const QLocale &)
{
    const bool below = marker.low && *marker.low > marker.value;
    Line line;
    line.lead = below ? QStringLiteral("Low") : QStringLiteral("High");
    line.tint = below ? QStringLiteral("#0EA5E9") : QStringLiteral("#F97316");
    line.text = marker.name + u' ' + health::numberText(marker.value);
    if (!marker.unit.isEmpty() && marker.unit != QLatin1String("-"))
        line.text += u' ' + marker.unit;
    return line;
}

std::optional<Chip> entryAlert(const QList<Trip> &trips, const QHash<QString, VisaCheck::EntryFlag> &entry)
{
    if (trips.isEmpty())
        return std::nullopt;
    for (const Trip &trip : trips) {
        const auto found = entry.constFind(trip.id());
        if (found == entry.constEnd())
            continue;
        const VisaCheck::EntryFlag &flag = *found;
        const QString word = flag.visa ? QStringLiteral("Visa") : flag.name.value_or(QStringLiteral("Authorisation"));
        const QString place = !trip.to.city.isEmpty() ? trip.to.city : trip.to.code;
        const bool soon = trip.departs < trips.first().departs.addSecs(172800);
        Chip chip;
        chip.text = soon || place.isEmpty() ? word + QStringLiteral(" needed") : word + QStringLiteral(" for ") + place;
        chip.symbol = flag.visa ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("doc.badge.clock.fill");
        chip.tint = flag.visa ? QStringLiteral("#EF4444") : QStringLiteral("#F59E0B");
        chip.help = joined({flag.headline, flag.note}, QStringLiteral(". "));
        return chip;
    }
    return std::nullopt;
}

QMap<QString, QList<brief::Promise>> promisesByArea(const QList<brief::Promise> &promises)
{
    QMap<QString, QList<brief::Promise>> byArea;
    for (const brief::Promise &promise : promises) {
        switch (promise.resolvedArea()) {
        case brief::PromiseArea::Work:
            byArea[QStringLiteral("work")] << promise;
            break;
        case brief::PromiseArea::Life:
            byArea[QStringLiteral("life")] << promise;
            break;
        case brief::PromiseArea::Trip:
            byArea[QStringLiteral("trip")] << promise;
            break;
        }
    }
    return byArea;
}

// ---- the day and health tiles ----

Tile todayTile(const Inputs &in)
{
    Tile tile = start("today", Section::Today, "Today", "calendar", "#F59E0B");
    if (!in.brief)
        return loadingTile(tile);
    const brief::Brief &b = *in.brief;
    if (b.calendarBlocked)
        return emptyTile(tile, QStringLiteral("Allow Mivel to read your calendars in Settings › General to see your day"));
    QList<brief::Event> timed;
    QList<brief::Event> allDay;
    bool anyTimed = false;
    for (const brief::Event &event : b.events) {
        if (!event.busy)
            continue;
        if (event.allDay) {
            allDay << event;
            continue;
        }
        anyTimed = true;
        if (event.end > in.now)
            timed << event;
    }
    std::stable_sort(timed.begin(), timed.end(),
                     [](const brief::Event &a, const brief::Event &c) { return a.start < c.start; });
    if (timed.isEmpty() && allDay.isEmpty()) {
        tile.value = QStringLiteral("Free");
        tile.detail = anyTimed ? QStringLiteral("Nothing more on your calendar today")
                               : QStringLiteral("Nothing on your calendar today");
        return tile;
    }
    if (!timed.isEmpty()) {
        tile.number = double(timed.size());
        tile.unit = timed.size() == 1 ? QStringLiteral("event left") : QStringLiteral("events left");
        const brief::Event &first = timed.first();
        tile.detail = first.start <= in.now ? QStringLiteral("Now · ") + first.title
                                            : QStringLiteral("Next · ") + first.title + QStringLiteral(" at ")
                                                  + clockText(first.start, in.clock);
    } else {
        tile.number = 0;
        tile.unit = QStringLiteral("events left");
        tile.detail = QStringLiteral("Only all-day events left");
    }
    if (!allDay.isEmpty())
        tile.lines << Line{QStringLiteral("All day"), allDay.first().title, allDay.first().tint, std::nullopt};
    for (qsizetype i = 0; i < timed.size() && i < 3; ++i)
        tile.lines << Line{clockText(timed[i].start, in.clock), timed[i].title, timed[i].tint, std::nullopt};
    tile.lines = tile.lines.mid(0, 3);
    return tile;
}

Tile todoTile(const Inputs &in)
{
    Tile tile = start("todo", Section::Today, "To do", "checklist", "#8B5CF6");
    if (!in.brief)
        return loadingTile(tile);
    const brief::Brief &b = *in.brief;
    const qsizetype total = b.reminders.size() + b.promises.size();
    if (total == 0) {
        tile.value = QStringLiteral("All clear");
        tile.detail = QStringLiteral("Nothing due today");
        return tile;
    }
    tile.number = double(total);
    tile.unit = QStringLiteral("to do");
    const QDateTime today = startOfToday(in);
    qsizetype overdue = 0;
    for (const brief::Reminder &reminder : b.reminders) {
        const bool late = reminder.due && *reminder.due < today;
        overdue += late ? 1 : 0;
        if (tile.lines.size() < 3) {
            Line line{dueLabel(reminder.due, today, in.clock), reminder.title, std::nullopt, std::nullopt};
            if (late)
                line.tint = QStringLiteral("#F97316");
            tile.lines << line;
        }
    }
    for (const brief::Promise &promise : b.promises)
        if (tile.lines.size() < 3)
            tile.lines << Line{QStringLiteral("Promise"), brief::mainText(promise), std::nullopt, std::nullopt};
    QStringList parts;
    if (overdue > 0)
        parts << QString::number(overdue) + QStringLiteral(" overdue");
    if (!b.promises.isEmpty())
        parts << plural(b.promises.size(), QStringLiteral("promise"), QStringLiteral("promises"));
    tile.detail = parts.isEmpty() ? QStringLiteral("Due by tonight") : parts.join(kDot);
    return tile;
}

Tile recoveryTile(const Inputs &in)
{
    Tile tile = start("recovery", Section::Health, "Recovery", "heart.fill", "#F43F5E");
    if (in.healthHolding)
        return loadingTile(tile);
    const health::Readiness &r = in.readiness;
    using Tier = health::Readiness::Tier;
    tile.tint = r.tier == Tier::Push ? QStringLiteral("#22C55E")
                : r.tier == Tier::Steady ? QStringLiteral("#F59E0B")
                                         : QStringLiteral("#EF4444");
    if (r.tier == Tier::Unknown)
        return emptyTile(tile, QStringLiteral("Connect WHOOP or Fitbit, or import Apple Health, in Settings → Health"));
    const QString phrase = r.tier == Tier::Push     ? QStringLiteral("Ready to push")
                           : r.tier == Tier::Steady ? QStringLiteral("A steady day")
                                                    : QStringLiteral("Take it easy today");
    QStringList parts;
    if (const std::optional<double> recovery = finite(r.recovery)) {
        tile.number = *recovery;
        tile.format = {Format::Kind::Percent, {}};
        tile.unit = QStringLiteral("recovery");
    } else if (r.score) {
        tile.number = double(*r.score);
        tile.unit = QStringLiteral("readiness");
    }
    if (tile.number) {
        tile.progress = fraction(*tile.number / 100);
        parts << phrase;
    } else {
        tile.value = phrase;
    }
    if (const std::optional<double> sleep = finite(r.sleep))
        parts << QStringLiteral("slept ") + health::hoursText(*sleep);
    tile.detail = parts.join(kDot);
    tile.bars = in.recoveryWeek;
    return tile;
}

Tile trainingTile(const Inputs &in)
{
    Tile tile = start("training", Section::Health, "Training", "figure.run", "#F97316", "training");
    const Training &t = in.training;
    const bool any = std::any_of(t.weeks.begin(), t.weeks.end(), [](const TrainingWeek &w) { return w.sessions > 0; });
    if (!any)
        return emptyTile(tile, QStringLiteral("Workouts from WHOOP, Fitbit or Apple Health show here"));
    const double minutes = t.weeks.last().minutes;
    tile.number = minutes / 60;
    tile.format = {Format::Kind::Hours, {}};
    tile.unit = QStringLiteral("this week");
    tile.detail = plural(t.thisWeek, QStringLiteral("session"), QStringLiteral("sessions"));
    if (const std::optional<double> usual = finite(t.usualMinutes)) {
        tile.detail += QStringLiteral(" · usual ") + (*usual / 60 <= 0 ? QStringLiteral("0 h") : health::hoursText(*usual / 60));
        if (*usual > 0)
            tile.progress = std::min(fraction(minutes / *usual), 1.0);
    }
    for (const TrainingWeek &week : t.weeks)
        tile.bars << week.minutes;
    if (!t.recent.isEmpty()) {
        const Workout &last = t.recent.first();
        tile.lines << Line{upperFirst(pastDayLabelOf(last.start, in)), last.sport, std::nullopt, std::nullopt};
    }
    return tile;
}

Tile foodTile(const Inputs &in)
{
    Tile tile = start("food", Section::Health, "Food", "fork.knife", "#22C55E", "food");
    if (in.meals.isEmpty())
        return emptyTile(tile, QStringLiteral("Nothing logged today — a photo of your plate is enough"));
    double calories = 0;
    double protein = 0;
    for (const food::Meal &meal : in.meals) {
        const food::Nutrients total = meal.total();
        calories += std::isfinite(total.calories) ? total.calories : 0;
        protein += std::isfinite(total.protein) ? total.protein : 0;
    }
    const QLocale &locale = in.clock.locale;
    if (in.hideCalories) {
        tile.number = double(rounded(protein));
        tile.unit = QStringLiteral("g protein");
        tile.detail = plural(in.meals.size(), QStringLiteral("meal"), QStringLiteral("meals")) + QStringLiteral(" logged today");
        if (in.goals.protein > 0)
            tile.progress = fraction(protein / in.goals.protein);
    } else {
        tile.number = calories;
        tile.format = {Format::Kind::Kcal, {}};
        tile.unit = QStringLiteral("kcal");
        if (in.goals.calories > 0)
            tile.detail = QStringLiteral("of ") + locale.toString(qlonglong(std::trunc(in.goals.calories))) + kDot;
        tile.detail += QString::number(rounded(protein)) + QStringLiteral(" g protein");
        if (in.goals.calories > 0)
            tile.progress = fraction(calories / in.goals.calories);
    }
    tile.photo = in.mealPhoto;
    QList<food::Meal> meals = in.meals;
    std::stable_sort(meals.begin(), meals.end(), [](const food::Meal &a, const food::Meal &b) { return a.date > b.date; });
    for (qsizetype i = 0; i < meals.size() && i < 2; ++i)
        tile.lines << Line{upperFirst(food::Meal::kindName(meals[i].kind)), meals[i].title, std::nullopt, std::nullopt};
    return tile;
}

Tile bloodTile(const Inputs &in)
{
    Tile tile = start("blood", Section::Health, "Blood work", "drop.fill", "#E11D48", "reports");
    if (in.markers.isEmpty())
        return emptyTile(tile, QStringLiteral("Drop a blood test PDF on Health. It's read on this computer"));
    const QTimeZone zone = in.clock.userZone();
    QDateTime latest = in.markers.first().date;
    for (const health::LabMarker &marker : in.markers)
        latest = std::max(latest, marker.date);
    const QString reportDate = dayOf(latest, zone).year() == dayOf(in.now, zone).year()
                                   ? skeleton(latest, zone, "MMMd", in.clock.locale, QStringLiteral("d MMM"))
                                   : skeleton(latest, zone, "yMMM", in.clock.locale, QStringLiteral("MMM yyyy"));
    qsizetype ranged = 0;
    QList<health::LabMarker> outside;
    for (const health::LabMarker &marker : in.markers) {
        if (!marker.low && !marker.high)
            continue;
        ++ranged;
        if ((marker.low && marker.value < *marker.low) || (marker.high && marker.value > *marker.high))
            outside << marker;
    }
    if (ranged == 0) {
        tile.number = double(in.markers.size());
        tile.unit = in.markers.size() == 1 ? QStringLiteral("marker") : QStringLiteral("markers");
        tile.tint = QStringLiteral("#94A3B8");
        tile.detail = QStringLiteral("No ranges on this report · ") + reportDate;
        return tile;
    }
    const qsizetype inside = ranged - outside.size();
    tile.number = double(inside);
    tile.unit = QStringLiteral("of %1 in range").arg(ranged);
    tile.progress = double(inside) / double(ranged);
    if (!outside.isEmpty()) {
        tile.tint = QStringLiteral("#F59E0B");
        tile.detail = QString::number(outside.size()) + QStringLiteral(" outside the range") + kDot + reportDate;
    } else {
        tile.tint = QStringLiteral("#22C55E");
        tile.detail = QStringLiteral("All in range") + kDot + reportDate;
    }
    for (qsizetype i = 0; i < outside.size() && i < 3; ++i)
        tile.lines << markerLine(outside[i], in.clock.locale);
    return tile;
}

// ---- the work, life and trip tiles ----

Tile workTile(const Inputs &in)
{
    Tile tile = start("work", Section::Work, "Today", "laptopcomputer", "#0EA5E9");
    if (!in.memoryOn)
        return emptyTile(tile, QStringLiteral("Turn on memory in Settings to see your work day"));
    if (!in.week)
        return loadingTile(tile);
    for (const day::WorkDay &day : *in.week)
        tile.bars << (day.stats ? day.stats->active / 3600 : 0.0);
    if (!in.week->isEmpty() && in.week->last().stats) {
        const day::DayStats &s = *in.week->last().stats;
        tile.number = s.active / 3600;
        tile.format = {Format::Kind::Hours, {}};
        tile.unit = QStringLiteral("active");
        tile.detail = QStringLiteral("Deep focus ") + (s.focus > 0 ? health::hoursText(s.focus / 3600) : QStringLiteral("0 h"))
                      + kDot + QString::number(s.switches) + QStringLiteral(" app switches");
        if (s.active > 0)
            tile.progress = fraction(s.focus / s.active);
        const QList<day::StatItem> &items = s.projects.isEmpty() ? s.apps : s.projects;
        for (qsizetype i = 0; i < items.size() && i < 2; ++i)
            tile.lines << Line{health::hoursText(items[i].seconds / 3600), items[i].name, std::nullopt, std::nullopt};
        return tile;
    }
    double sum = 0;
    for (double bar : tile.bars)
        sum += bar;
    if (sum > 0) {
        tile.value = QStringLiteral("Not started");
        tile.detail = health::hoursText(sum) + QStringLiteral(" active in the last 7 days");
        return tile;
    }
    return emptyTile(tile, QStringLiteral("Your work day shows here once you've used the computer a while"));
}

Tile promisesTile(const Inputs &in)
{
    Tile tile = start("promises", Section::Work, "Promises", "quote.opening", "#8B5CF6", "promises");
    if (!in.promises)
        return loadingTile(tile);
    const QList<brief::Promise> &promises = *in.promises;
    if (promises.isEmpty())
        return emptyTile(tile, QStringLiteral("Nothing you said you'd do is still open"));
    tile.number = double(promises.size());
    tile.unit = promises.size() == 1 ? QStringLiteral("promise") : QStringLiteral("promises");
    tile.detail = promiseText(promises.first());
    const QDateTime today = startOfToday(in);
    for (qsizetype i = 0; i < promises.size() && i < 3; ++i)
        tile.lines << Line{promises[i].due ? dueLabel(promises[i].due, today, in.clock) : QStringLiteral("Open"),
                           brief::mainText(promises[i]), std::nullopt, std::nullopt};
    const QMap<QString, QList<brief::Promise>> byArea = promisesByArea(promises);
    for (auto it = byArea.cbegin(); it != byArea.cend(); ++it)
        tile.counts.insert(it.key(), int(it.value().size()));
    return tile;
}

Tile moneyTile(const Inputs &in)
{
    Tile tile = start("money", Section::Life, "Money", "creditcard.fill", "#10B981");
    if (!in.money)
        return emptyTile(tile, QStringLiteral("Add a bank statement or a receipt. It's read on this computer"));
    const MoneySummary &m = *in.money;
    tile.number = m.spent;
    tile.format = Format::money(m.currency);
    tile.unit = QStringLiteral("this month");
    if (!m.byCategory.isEmpty() && m.byCategory.first().spent > 0) {
        const MoneySummary::CategoryLine &top = m.byCategory.first();
        tile.detail = QStringLiteral("Most on ") + categoryTitle(top.category).toLower() + kDot
                      + moneyText(top.spent, m.currency, in.clock.locale);
    } else {
        tile.detail = QStringLiteral("Nothing spent yet this month");
    }
    for (qsizetype i = 0; i < in.upcoming.size() && i < 2; ++i)
        tile.lines << subscriptionLine(in.upcoming[i], in.now, in.clock);
    return tile;
}

Tile documentsTile(const Inputs &in)
{
    Tile tile = start("documents", Section::Life, "Documents", "doc.text.fill", "#6366F1", "documents");
    if (in.documents.isEmpty())
        return emptyTile(tile, QStringLiteral("Add your passport, ID or insurance — Mivel reminds you before they expire"));
    const QTimeZone zone = in.clock.userZone();
    struct Due {
        const LifeDocument *document;
        int days;
    };
    QList<Due> due;
    for (const LifeDocument &document : in.documents) {
        if (!document.expires)
            continue;
        const int d = calendarDaysBetween(*document.expires, in.now, zone);
        if (d >= -30 && d <= LifeDocument::renewalWindow(document.kind))
            due << Due{&document, d};
    }
    std::stable_sort(due.begin(), due.end(), [](const Due &a, const Due &b) { return a.days < b.days; });
    if (!due.isEmpty()) {
        tile.number = double(due.size());
        tile.unit = QStringLiteral("to renew");
        tile.tint = due.first().days < 0 ? QStringLiteral("#EF4444") : QStringLiteral("#F59E0B");
        tile.detail = due.first().document->title + kDot + expiryPhrase(*due.first().document, in.now, zone);
        for (qsizetype i = 0; i < due.size() && i < 3; ++i)
            tile.lines << Line{expiryPhrase(*due[i].document, in.now, zone), due[i].document->title,
                               LifeDocument::colorHex(due[i].document->kind), std::nullopt};
        return tile;
    }
    tile.value = QStringLiteral("All good");
    const LifeDocument *next = nullptr;
    int nextDays = 0;
    for (const LifeDocument &document : in.documents) {
        if (!document.expires)
            continue;
        const int d = calendarDaysBetween(*document.expires, in.now, zone);
        if (d >= 0 && (!next || d < nextDays)) {
            next = &document;
            nextDays = d;
        }
    }
    tile.detail = next ? QStringLiteral("Next: ") + next->title + kDot + expiryPhrase(*next, in.now, zone)
                       : QString::number(in.documents.size()) + QStringLiteral(" kept · no dates to watch");
    return tile;
}

Tile tripTile(const Inputs &in)
{
    Tile tile = start("trip", Section::Trips, "Next trip", "airplane", "#EC4899");
    if (!in.trips)
        return loadingTile(tile);
    QList<Trip> upcoming;
    for (const Trip &trip : *in.trips)
        if (trip.arrives.value_or(trip.departs.addSecs(3600)) > in.now)
            upcoming << trip;
    std::stable_sort(upcoming.begin(), upcoming.end(), [](const Trip &a, const Trip &b) { return a.departs < b.departs; });
    if (upcoming.isEmpty())
        return emptyTile(tile, QStringLiteral("No flights or trains in the next 60 days"));
    const Trip &next = upcoming.first();
    const QTimeZone zone = in.clock.userZone();
    if (next.kind == Trip::Kind::Train)
        tile.symbol = QStringLiteral("tram.fill");
    tile.route = {next.from.code.isEmpty() ? next.from.city : next.from.code,
                  next.to.code.isEmpty() ? next.to.city : next.to.code};
    tile.value = !next.to.city.isEmpty() ? next.to.city : !next.to.code.isEmpty() ? next.to.code : next.title();
    tile.unit = next.departs <= in.now ? QStringLiteral("on the way") : departPhrase(next.departs, in.now, zone);
    // the departure's day and time on its airport's clock, its zone named where it differs
    tile.detail = skeleton(next.departs, placeZone(next.from, zone), "EEEdMMM", in.clock.locale, QStringLiteral("ddd d MMM"))
                  + u' ' + placeTime(next.departs, next.from, in.clock);
    const QString code = !next.number.isEmpty() ? next.number : next.carrier;
    if (!code.isEmpty())
        tile.detail += kDot + code;
    for (qsizetype i = 1; i < upcoming.size() && i < 3; ++i)
        tile.lines << Line{skeleton(upcoming[i].departs, zone, "MMMd", in.clock.locale, QStringLiteral("d MMM")),
                           upcoming[i].title(), std::nullopt, std::nullopt};
    tile.alert = entryAlert(upcoming, in.entry);
    return tile;
}

QList<Tile> tiles(const Inputs &in)
{
    return {todayTile(in),     todoTile(in),  recoveryTile(in),  trainingTile(in), foodTile(in),  workTile(in),
            moneyTile(in),     documentsTile(in), tripTile(in), promisesTile(in), bloodTile(in)};
}

// ---- summaries ----

const Tile *tile(const QString &id, const QList<Tile> &tiles)
{
    for (const Tile &t : tiles)
        if (t.id == id)
            return &t;
    return nullptr;
}

Tile primaryTile(const QStringList &ids, const QList<Tile> &tiles)
{
    for (const QString &id : ids)
        if (const Tile *t = tile(id, tiles); t && t->state == Tile::State::Ready)
            return *t;
    const Tile *first = ids.isEmpty() ? nullptr : tile(ids.first(), tiles);
    return first ? *first : Tile{};
}

std::optional<Chip> promiseChip(const QString &area, const QList<Tile> &tiles)
{
    const Tile *t = tile(QStringLiteral("promises"), tiles);
    if (!t || t->state != Tile::State::Ready || !t->counts.contains(area))
        return std::nullopt;
    const int n = t->counts.value(area);
    if (n <= 0)
        return std::nullopt;
    Chip chip;
    chip.symbol = QStringLiteral("quote.opening");
    chip.text = plural(n, QStringLiteral("promise"), QStringLiteral("promises"));
    chip.tint = t->tint;
    chip.help = plural(n, QStringLiteral("thing"), QStringLiteral("things")) + QStringLiteral(" you said you'd do, still open");
    return chip;
}

QList<Summary> summaries(const QList<Tile> &tiles, const QLocale &locale)
{
    auto limited = [](QList<std::optional<Chip>> candidates, qsizetype limit) {
        QList<Chip> chips;
        for (const std::optional<Chip> &chip : candidates)
            if (chip && chips.size() < limit)
                chips << *chip;
        return chips;
    };
    auto chipOf = [&](const char *id) -> std::optional<Chip> {
        const Tile *t = tile(QLatin1String(id), tiles);
        return t ? t->chip(locale) : std::nullopt;
    };
    QList<Summary> out;

    Summary health{Section::Health,
                   primaryTile({QStringLiteral("recovery"), QStringLiteral("training"), QStringLiteral("food"),
                                QStringLiteral("blood")},
                               tiles),
                   {}};
    QList<std::optional<Chip>> healthChips;
    for (const char *id : {"recovery", "food", "training", "blood"})
        if (health.primary.id != QLatin1String(id))
            healthChips << chipOf(id);
    health.chips = limited(healthChips, 3);
    out << health;

    const Tile *workTilePtr = tile(QStringLiteral("work"), tiles);
    Summary work{Section::Work, workTilePtr ? *workTilePtr : Tile{}, {}};
    QList<std::optional<Chip>> workChips{promiseChip(QStringLiteral("work"), tiles)};
    if (workTilePtr && workTilePtr->state == Tile::State::Ready)
        for (const Line &line : workTilePtr->lines)
            workChips << Chip{QStringLiteral("folder.fill"), line.text, workTilePtr->tint, QString(), std::nullopt};
    work.chips = limited(workChips, 2);
    out << work;

    Summary life{Section::Life, primaryTile({QStringLiteral("money"), QStringLiteral("documents")}, tiles), {}};
    QList<std::optional<Chip>> lifeChips{promiseChip(QStringLiteral("life"), tiles)};
    if (life.primary.id != QLatin1String("documents"))
        lifeChips << chipOf("documents");
    if (const Tile *money = tile(QStringLiteral("money"), tiles); money && !money->lines.isEmpty())
        lifeChips << Chip{QStringLiteral("calendar.badge.clock"), money->lines.first().text, QStringLiteral("#8B5CF6"),
                          QString(), money->lines.first().brand};
    life.chips = limited(lifeChips, 2);
    out << life;

    const Tile *tripPtr = tile(QStringLiteral("trip"), tiles);
    Summary trips{Section::Trips, tripPtr ? *tripPtr : Tile{}, {}};
    QList<std::optional<Chip>> tripChips;
    if (tripPtr && tripPtr->state == Tile::State::Ready)
        tripChips << tripPtr->alert;
    tripChips << promiseChip(QStringLiteral("trip"), tiles);
    if (tripPtr && !tripPtr->lines.isEmpty())
        tripChips << Chip{QStringLiteral("calendar"), tripPtr->lines.first().lead, tripPtr->tint, QString(), std::nullopt};
    trips.chips = limited(tripChips, 2);
    out << trips;
    return out;
}

} // namespace mivel::overview
