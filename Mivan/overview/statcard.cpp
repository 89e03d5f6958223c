#include "overview/statcard.h"

#include "agent/sidechat/dashboardsection.h"
#include "app/daytime.h"
#include "day/todaymodel.h"
#include "healthcoach/readiness.h"
#include "life/cards/comingup.h"
#include "trips/airports.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace mivel::day {
namespace {

constexpr qint64 kRenewalWindow = 604800; // 7 days
const QString kMinus = QStringLiteral("\u2212");

QString stateName(overview::Tile::State state)
{
    switch (state) {
    case overview::Tile::State::Loading:
        return QStringLiteral("loading");
    case overview::Tile::State::Empty:
        return QStringLiteral("empty");
    case overview::Tile::State::Ready:
        break;
    }
    return QStringLiteral("ready");
}

std::optional<double> finiteNumber(const overview::Tile &tile)
{
    if (tile.number && std::isfinite(*tile.number))
        return tile.number;
    return std::nullopt;
}

QString sectionTitle(overview::Section section)
{
    if (const std::optional<DashboardSection> named = dashboardSectionNamed(overview::sectionName(section)))
        return dashboardSectionTitle(*named);
    return overview::sectionName(section);
}

// The cards' own tints for the four sections; any other takes its dashboard section's.
QString sectionTint(overview::Section section)
{
    switch (section) {
    case overview::Section::Health:
        return QStringLiteral("#F43F5E");
    case overview::Section::Work:
        return QStringLiteral("#38BDF8");
    case overview::Section::Life:
        return QStringLiteral("#10B981");
    case overview::Section::Trips:
        return QStringLiteral("#EC4899");
    case overview::Section::Today:
        break;
    }
    return dashboardSectionTint(dashboardSectionNamed(overview::sectionName(section)).value_or(DashboardSection::Today));
}

QString monthName(const QDateTime &at, const TripClock &clock)
{
    return clock.locale.standaloneMonthName(at.toTimeZone(clock.userZone()).date().month(), QLocale::LongFormat);
}

QString figure(const overview::Tile &tile, const QLocale &locale)
{
    if (const std::optional<double> number = finiteNumber(tile))
        return tile.format.text(*number, locale);
    return tile.value;
}

} // namespace

FocusWeek focusComparison(const std::optional<QList<WorkDay>> &week)
{
    FocusWeek out;
    if (!week || week->isEmpty())
        return out;
    if (week->last().stats && std::isfinite(week->last().stats->focus))
        out.today = week->last().stats->focus;
    double sum = 0;
    int counted = 0;
    for (qsizetype i = 0; i + 1 < week->size(); ++i) {
        // Only days with some focus count: a day away from the computer, or one of nothing but
        // short bursts, isn't a usual one.
        const std::optional<DayStats> &stats = (*week)[i].stats;
        if (!stats || !std::isfinite(stats->focus) || !(stats->focus > 0))
            continue;
        sum += stats->focus;
        ++counted;
    }
    if (counted >= 2)
        out.usual = sum / counted;
    return out;
}

std::optional<double> usualRecovery(const QList<double> &recoveryWeek)
{
    if (recoveryWeek.size() < 2)
        return std::nullopt;
    QList<double> before = recoveryWeek.first(recoveryWeek.size() - 1);
    before.removeIf([](double v) { return !std::isfinite(v); });
    if (before.size() < 3)
        return std::nullopt;
    std::ranges::sort(before);
    const qsizetype n = before.size();
    return n % 2 == 1 ? before[n / 2] : (before[n / 2 - 1] + before[n / 2]) / 2;
}

std::optional<Trip> nextTrip(const std::optional<QList<Trip>> &trips, const QDateTime &now)
{
    std::optional<Trip> best;
    if (!trips)
        return best;
    for (const Trip &t : *trips)
        if (t.departs.isValid() && tripEnd(t) > now && (!best || t.departs < best->departs))
            best = t;
    return best;
}

QStringList lifeLines(const overview::Inputs &in, const std::optional<BillDue> &bill)
{
    QStringList lines;
    // Every charge up to a week from now, one whose date has gone by too.
    const QDateTime until = in.now.addSecs(kRenewalWindow);
    const auto renewing = std::ranges::count_if(in.upcoming, [&](const Subscription &s) {
        return s.next.isValid() && s.next <= until;
    });
    if (renewing > 0)
        lines << QStringLiteral("%1 to renew").arg(renewing);
    if (bill && bill->due.isValid())
        lines << (bill->payee.trimmed().isEmpty() ? QStringLiteral("A bill") : bill->payee.trimmed()) + QStringLiteral(" due ")
                     + relativeDayLabel(bill->due, in.now, in.clock.locale);
    return lines;
}

QString StatCardText::headlineText() const
{
    QString text;
    for (const Piece &p : headline)
        text += p.text;
    return text;
}

QString StatCardText::comparisonText() const
{
    QString text;
    for (const Piece &p : comparison)
        text += p.text;
    return text;
}

QVariantMap StatCardText::toMap() const
{
    auto pieces = [](const QList<Piece> &list) {
        QVariantList out;
        for (const Piece &p : list)
            out << QVariantMap{{QStringLiteral("text"), p.text}, {QStringLiteral("tone"), p.tone}};
        return out;
    };
    return {{QStringLiteral("section"), section},
            {QStringLiteral("name"), name},
            {QStringLiteral("tint"), tint},
            {QStringLiteral("title"), title},
            {QStringLiteral("state"), state},
            {QStringLiteral("headline"), pieces(headline)},
            {QStringLiteral("headlineText"), headlineText()},
            {QStringLiteral("comparison"), pieces(comparison)},
            {QStringLiteral("comparisonText"), comparisonText()},
            {QStringLiteral("extra"), extra},
            {QStringLiteral("tripProgress"), tripProgress ? *tripProgress : -1.0},
            {QStringLiteral("flight"), flight},
            {QStringLiteral("detail"), detail}};
}

StatCardText statCard(const overview::Summary &summary, const overview::Inputs &in, const std::optional<BillDue> &bill)
{
    using overview::Section;
    const overview::Tile &tile = summary.primary;
    const QLocale &locale = in.clock.locale;
    StatCardText card;
    card.section = overview::sectionName(summary.section);
    card.name = sectionTitle(summary.section);
    card.tint = sectionTint(summary.section);
    card.state = stateName(tile.state);
    card.detail = tile.detail;

    const bool money = summary.section == Section::Life && tile.id == QLatin1String("money");
    const bool recovery = summary.section == Section::Health && tile.id == QLatin1String("recovery");
    if (money)
        card.title = QStringLiteral("Spent in ") + monthName(in.now, in.clock);
    else if (summary.section == Section::Work)
        card.title = QStringLiteral("Focus today");
    else if (recovery)
        card.title = QStringLiteral("Recovery");
    else
        card.title = tile.title;

    const FocusWeek focus = summary.section == Section::Work ? focusComparison(in.week) : FocusWeek{};
    if (summary.section == Section::Work && focus.today) {
        const qint64 minutes = overview::rounded(*focus.today / 60.0);
        card.headline = {{QString::number(minutes / 60), QStringLiteral("plain")},
                         {QStringLiteral(" h "), QStringLiteral("muted")},
                         {QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0')), QStringLiteral("plain")}};
    } else {
        // Only a number gathers from stardust, and never the trip's.
        const bool dust = finiteNumber(tile) && summary.section != Section::Trips;
        card.headline = {{figure(tile, locale), dust ? QStringLiteral("text") : QStringLiteral("plain")}};
    }

    const std::optional<Trip> next = summary.section == Section::Trips ? nextTrip(in.trips, in.now) : std::nullopt;
    const auto versusUsual = [](QString sign, QString amount, QString tone) {
        return QList<Piece>{{sign + amount, tone}, {QStringLiteral(" vs your usual"), QStringLiteral("muted")}};
    };
    if (const std::optional<double> number = finiteNumber(tile); recovery && number) {
        if (const std::optional<double> usual = usualRecovery(in.recoveryWeek)) {
            const qint64 d = overview::rounded(*number - *usual);
            card.comparison = d >= 0 ? versusUsual(QStringLiteral("+"), QString::number(d), QStringLiteral("good"))
                                     : versusUsual(kMinus, QString::number(-d), QStringLiteral("bad"));
        }
    } else if (summary.section == Section::Work && focus.today && focus.usual) {
        const qint64 d = overview::rounded((*focus.today - *focus.usual) / 60.0);
        const qint64 m = std::abs(d);
        const QString amount = m < 60 ? QStringLiteral("%1 min").arg(m) : health::hoursText(double(m) / 60.0);
        card.comparison = d >= 0 ? versusUsual(QStringLiteral("+"), amount, QStringLiteral("good"))
                                 : versusUsual(kMinus, amount, QStringLiteral("warn"));
    } else if (money && in.money && in.money->previous > 0 && std::isfinite(in.money->spent)
               && std::isfinite(in.money->previous)) {
        const qint64 p = overview::rounded((in.money->spent - in.money->previous) / in.money->previous * 100.0);
        const QDateTime before = in.now.toTimeZone(in.clock.userZone()).addMonths(-1);
        const QString month = before.isValid() ? monthName(before, in.clock) : QStringLiteral("last month");
        card.comparison = {p > 0 ? Piece{QStringLiteral("\u2191 %1%").arg(p), QStringLiteral("warn")}
                                 : Piece{QStringLiteral("\u2193 %1%").arg(-p), QStringLiteral("good")},
                           {QStringLiteral(" vs ") + month, QStringLiteral("muted")}};
    } else if (summary.section == Section::Trips && tile.route.size() == 2) {
        QString line = tile.route[0] + QStringLiteral(" \u2192 ") + tile.route[1];
        if (next) {
            // The weekday on the clock the time is written in: the place's, named when it differs.
            const QDateTime there = next->departs.toTimeZone(placeZone(next->from, in.clock.userZone()));
            line += QStringLiteral(" \u00B7 ") + locale.dayName(there.date().dayOfWeek(), QLocale::ShortFormat) + u' '
                    + placeTime(next->departs, next->from, in.clock);
        }
        card.comparison = {{line, QStringLiteral("tertiary")}};
    }
    if (card.comparison.isEmpty() && !tile.detail.isEmpty())
        card.comparison = {{tile.detail, QStringLiteral("muted")}};

    switch (summary.section) {
    case Section::Health:
    case Section::Work:
        break;
    case Section::Trips:
        if (next) {
            card.tripProgress = std::clamp(next->progress(in.now), 0.0, 1.0);
            card.flight = next->kind == Trip::Kind::Flight;
        }
        break;
    case Section::Life:
        card.extra = lifeLines(in, bill).value(0);
        break;
    case Section::Today: {
        QStringList chips;
        for (const overview::Chip &chip : summary.chips.first(std::min<qsizetype>(2, summary.chips.size())))
            chips << chip.text;
        card.extra = chips.join(QStringLiteral(" \u00B7 "));
        break;
    }
    }
    return card;
}

double statArtWidth(double cardWidth)
{
    if (!std::isfinite(cardWidth))
        return 78;
    return std::clamp(0.33 * cardWidth, 78.0, 112.0);
}

} // namespace mivel::day
