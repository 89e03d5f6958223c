#include "work/focusweek.h"

#include "healthcoach/readiness.h"
#include "monitor/monitortexts.h"
#include "work/workplan.h"

#include <QColor>
#include <QHash>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace mivel::work {
namespace {

constexpr double kStreakSeconds = 7200;
constexpr int kShownDays = 7;
constexpr int kFirstHour = 7;
constexpr int kLastHour = 21;

double finite(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

QString hours(double seconds)
{
    return health::hoursText(finite(seconds) / 3600.0);
}

QDate dateOf(const day::WorkDay &day, const QTimeZone &zone)
{
    return day.day.toTimeZone(zone).date();
}

// Totals by name over the days, largest first (names met first go first among equal totals).
QList<std::pair<QString, double>> totals(const QList<day::WorkDay> &days, QList<day::StatItem> day::DayStats::*list)
{
    QList<std::pair<QString, double>> out;
    QHash<QString, qsizetype> at;
    for (const day::WorkDay &d : days) {
        if (!d.stats)
            continue;
        for (const day::StatItem &item : (*d.stats).*list) {
            const auto found = at.constFind(item.name);
            if (found == at.constEnd()) {
                at.insert(item.name, out.size());
                out.push_back({item.name, finite(item.seconds)});
            } else {
                out[*found].second += finite(item.seconds);
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return out;
}

// Outside names on one line, without control characters.
QString plain(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) ? QChar(u' ') : c;
    return out.simplified();
}

QString heatColour(double v)
{
    if (v <= 0.02)
        return QStringLiteral("#0dffffff");
    const double f = std::min(v, 1.0);
    const QColor from(QStringLiteral("#1E3A8A"));
    const QColor to(QStringLiteral("#7DD3FC"));
    QColor mixed = QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * f),
                                    float(from.greenF() + (to.greenF() - from.greenF()) * f),
                                    float(from.blueF() + (to.blueF() - from.blueF()) * f));
    mixed.setAlphaF(float(0.35 + 0.65 * f));
    return mixed.name(QColor::HexArgb);
}

// A weekday's narrow name, the letter under its building. The C locale's narrow names are the
// days' numbers ("1" for Monday): there the short name's first letter stands in.
QString narrowDay(const QLocale &locale, int dow)
{
    const QString narrow = locale.dayName(dow, QLocale::NarrowFormat);
    if (!narrow.isEmpty() && !narrow.front().isDigit())
        return narrow;
    const QString shortName = locale.dayName(dow, QLocale::ShortFormat);
    return shortName.isEmpty() || shortName.front().isDigit() ? narrow : shortName.left(1);
}

QString spanWords(int span)
{
    return span == 7 ? QStringLiteral("this week") : QStringLiteral("in the last %1 days").arg(span);
}

} // namespace

std::optional<std::pair<int, int>> bestFocusStretch(const QList<day::WorkDay> &days)
{
    QList<DayHours> week;
    for (const day::WorkDay &d : days)
        if (d.stats)
            week << DayHours{d.day.date(), d.stats->hours};
    return bestStretch(week);
}

int focusStreakDays(const QList<day::WorkDay> &days, const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    int count = 0;
    for (auto it = days.crbegin(); it != days.crend(); ++it) {
        if (it->stats && finite(it->stats->focus) >= kStreakSeconds) {
            ++count;
            continue;
        }
        if (dateOf(*it, zone) >= today)
            continue; // today (or a day still to come) isn't over yet
        break;
    }
    return count;
}

QString focusSummary(const day::WorkDay *best, double active, double focus, const QLocale &locale)
{
    if (!(finite(active) > 0))
        return QStringLiteral("Your focus shows here once memory has seen a few days of work.");
    const double share = std::round(finite(focus) / active * 100);
    QString text = QString::number(qint64(share)) + QStringLiteral("% of ") + hours(active) + QStringLiteral(" at work");
    if (best && best->stats && finite(best->stats->focus) > 0)
        text += QStringLiteral(" · most on ") + locale.dayName(best->day.date().dayOfWeek(), QLocale::LongFormat);
    return text;
}

QList<day::StatItem> weekProjectTime(const QList<day::WorkDay> &days)
{
    QList<day::StatItem> out;
    for (const auto &[name, seconds] : totals(days, &day::DayStats::projects))
        out << day::StatItem{name, seconds, std::nullopt};
    return out;
}

QHash<QString, QList<double>> hoursByDay(const QList<day::WorkDay> &days)
{
    QHash<QString, QList<double>> out;
    for (qsizetype i = 0; i < days.size(); ++i) {
        if (!days[i].stats)
            continue;
        for (const day::StatItem &item : days[i].stats->projects) {
            QList<double> &hours = out[projectKey(item.name)];
            if (hours.isEmpty())
                hours = QList<double>(days.size(), 0.0);
            hours[i] += finite(item.seconds) / 3600.0;
        }
    }
    return out;
}

QVariantMap focusMap(const FocusInput &input)
{
    const QList<day::WorkDay> &days = input.days;
    double active = 0;
    double focus = 0;
    double distracted = 0;
    const day::WorkDay *best = nullptr;
    for (const day::WorkDay &d : days) {
        const double f = d.stats ? finite(d.stats->focus) : 0;
        if (!best || f > (best->stats ? finite(best->stats->focus) : 0))
            best = &d;
        if (!d.stats)
            continue;
        active += finite(d.stats->active);
        focus += f;
        distracted += finite(d.stats->distracted);
    }
    QVariantMap map;
    map.insert(QStringLiteral("title"), input.span == 7 ? QStringLiteral("Focus this week")
                                                        : QStringLiteral("Focus in the last %1 days").arg(input.span));
    map.insert(QStringLiteral("empty"), active < kFocusLeast);
    map.insert(QStringLiteral("figure"), hours(focus));
    map.insert(QStringLiteral("summary"), focusSummary(best, active, focus, input.locale));

    // Against the span before, when it had any work.
    double activeBefore = 0;
    double focusBefore = 0;
    for (const day::WorkDay &d : input.before)
        if (d.stats) {
            activeBefore += finite(d.stats->active);
            focusBefore += finite(d.stats->focus);
        }
    QString compare;
    if (activeBefore >= kFocusLeast) {
        const QString before = QStringLiteral(" the %1 days before").arg(input.span);
        const double delta = focus - focusBefore;
        if (std::abs(delta) < 30)
            compare = QStringLiteral("As much deep focus as") + before;
        else
            compare = hoursDeltaText(delta / 3600.0) + (delta > 0 ? QStringLiteral(" more") : QStringLiteral(" less")) +
                      QStringLiteral(" than") + before;
    }
    map.insert(QStringLiteral("compare"), compare);

    const int streak = focusStreakDays(days, input.now, input.zone);
    map.insert(QStringLiteral("streak"), QVariantMap{{QStringLiteral("days"), streak},
                                                     {QStringLiteral("text"), streak == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(streak)},
                                                     {QStringLiteral("warm"), streak >= 3},
                                                     {QStringLiteral("glow"), streak >= 3 ? 2 * std::min(streak, 7) + 4 : 0}});

    const std::optional<std::pair<int, int>> stretch = bestFocusStretch(days);
    map.insert(QStringLiteral("stretch"),
               QVariantMap{{QStringLiteral("shown"), stretch.has_value()},
                           {QStringLiteral("start"), stretch ? stretch->first : 0},
                           {QStringLiteral("end"), stretch ? stretch->second : 0},
                           {QStringLiteral("text"), QStringLiteral("Your strongest hours %1. Keep them for deep work.").arg(spanWords(input.span))}});

    // The last seven days as buildings: a floor for each twelfth of the best day (an hour at
    // least), two lit windows for each hour with more than half an hour at work.
    const QList<day::WorkDay> shown = days.size() > kShownDays ? days.mid(days.size() - kShownDays) : days;
    const QDate today = input.now.toTimeZone(input.zone).date();
    double scale = 3600;
    for (const day::WorkDay &d : shown)
        if (d.stats)
            scale = std::max(scale, finite(d.stats->focus));
    QVariantList skyline;
    for (const day::WorkDay &d : shown) {
        const double f = d.stats ? finite(d.stats->focus) : 0;
        const int floors = std::clamp(int(std::round(f / scale * 12)), 1, 12);
        int litHours = 0;
        if (d.stats)
            for (const double seconds : d.stats->hours)
                litHours += finite(seconds) > 1800 ? 1 : 0;
        const int dow = d.day.date().dayOfWeek();
        skyline << QVariantMap{{QStringLiteral("letter"), narrowDay(input.locale, dow)},
                               {QStringLiteral("label"), hours(f)},
                               {QStringLiteral("tip"), input.locale.dayName(dow, QLocale::LongFormat) + QStringLiteral(": ") + hours(f) +
                                                           QStringLiteral(" of deep focus")},
                               {QStringLiteral("today"), dateOf(d, input.zone) == today},
                               {QStringLiteral("floors"), floors},
                               {QStringLiteral("lit"), std::min(2 * litHours, 3 * floors)}};
    }
    map.insert(QStringLiteral("skyline"), skyline);

    // What pulled the user away: the three largest by name, the total all of it.
    map.insert(QStringLiteral("distracted"), hours(distracted));
    const QList<std::pair<QString, double>> leaks = totals(days, &day::DayStats::distractions);
    double most = 1;
    for (const auto &leak : leaks)
        most = std::max(most, leak.second);
    QVariantList leakRows;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, leaks.size()); ++i)
        leakRows << QVariantMap{{QStringLiteral("name"), plain(leaks[i].first)},
                                {QStringLiteral("time"), hours(leaks[i].second)},
                                {QStringLiteral("size"), 12 + 18 * leaks[i].second / most}};
    map.insert(QStringLiteral("leaks"), leakRows);
    map.insert(QStringLiteral("leaksEmpty"), QStringLiteral("Nothing pulled you away ") + spanWords(input.span));

    // The last seven days hour by hour, 7:00 to 22:00.
    QVariantList heatRows;
    for (const day::WorkDay &d : shown) {
        const int dow = d.day.date().dayOfWeek();
        const QString weekday = input.locale.dayName(dow, QLocale::LongFormat);
        QVariantList cells;
        for (int hour = kFirstHour; hour <= kLastHour; ++hour) {
            const double v = d.stats ? std::min(finite(d.stats->hours[std::size_t(hour)]) / 3600.0, 1.0) : 0;
            cells << QVariantMap{{QStringLiteral("colour"), heatColour(v)},
                                 {QStringLiteral("tip"), QStringLiteral("%1 %2:00 · %3 min at work").arg(weekday).arg(hour).arg(qint64(std::round(v * 60)))}};
        }
        heatRows << QVariantMap{{QStringLiteral("day"), input.locale.dayName(dow, QLocale::ShortFormat)}, {QStringLiteral("cells"), cells}};
    }
    QStringList hourLabels;
    for (int hour = kFirstHour; hour <= kLastHour; ++hour)
        hourLabels << (hour % 3 == 0 ? QString::number(hour) : QString());
    map.insert(QStringLiteral("heat"), QVariantMap{{QStringLiteral("rows"), heatRows},
                                                   {QStringLiteral("hours"), hourLabels},
                                                   {QStringLiteral("legend"), QStringList{heatColour(0.15), heatColour(0.4), heatColour(0.7), heatColour(1)}}});

    // Where it went: the six largest projects, against the largest.
    const QList<std::pair<QString, double>> spent = totals(days, &day::DayStats::projects);
    double largest = 1;
    for (const auto &project : spent)
        largest = std::max(largest, project.second);
    QVariantList projectRows;
    for (qsizetype i = 0; i < std::min<qsizetype>(6, spent.size()); ++i) {
        const QString &name = spent[i].first;
        const auto known = std::find_if(input.projects.begin(), input.projects.end(), [&](const Project &p) { return p.name == name; });
        const QString tint = known != input.projects.end() ? known->tint() : QString::fromLatin1(kPalette[nameHash(name, 0) % 8]);
        const QString shownName = plain(name);
        projectRows << QVariantMap{{QStringLiteral("name"), shownName},
                                   {QStringLiteral("letter"), shownName.left(1).toUpper()},
                                   {QStringLiteral("tint"), tint},
                                   {QStringLiteral("time"), hours(spent[i].second)},
                                   {QStringLiteral("share"), spent[i].second / largest}};
    }
    map.insert(QStringLiteral("projects"), projectRows);
    return map;
}

} // namespace mivel::work
