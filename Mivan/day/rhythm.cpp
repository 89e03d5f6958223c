#include "day/rhythm.h"

#include "app/clocktext.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace mivel::day {

std::optional<int> usualStartMinutes(const QList<MemorySession> &sessions, const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = localDate(now, zone);
    const QDate first = today.addDays(-kUsualStartDays);
    QMap<QDate, int> earliest;
    for (const MemorySession &s : sessions) {
        if (!s.start.isValid() || !s.end.isValid() || s.start.secsTo(s.end) < kUsualStartSessionSeconds)
            continue;
        const QDateTime local = s.start.toTimeZone(zone);
        const QDate date = local.date();
        if (date < first || date >= today)
            continue;
        const int hour = local.time().hour();
        if (hour < 4 || hour > 12)
            continue;
        const int minutes = hour * 60 + local.time().minute();
        auto it = earliest.find(date);
        if (it == earliest.end())
            earliest.insert(date, minutes);
        else
            *it = std::min(*it, minutes);
    }
    if (earliest.size() < kUsualStartLeast)
        return std::nullopt;
    QList<int> starts = earliest.values();
    std::ranges::sort(starts);
    return starts.at(starts.size() / 2);
}

std::optional<int> usualStartMinutes(const SessionReader &read, const QDateTime &now, const QTimeZone &zone)
{
    if (!read)
        return std::nullopt;
    const QDate today = localDate(now, zone);
    const std::optional<QList<MemorySession>> sessions = read(dayStart(today.addDays(-kUsualStartDays), zone),
                                                              dayStart(today, zone));
    if (!sessions)
        return std::nullopt;
    return usualStartMinutes(*sessions, now, zone);
}

QMap<QDate, QDateTime> lastUseByNight(const QList<MemorySession> &sessions, const QTimeZone &zone)
{
    QMap<QDate, QDateTime> nights;
    for (const MemorySession &s : sessions) {
        if (!s.start.isValid() || !s.end.isValid() || s.start.secsTo(s.end) < kLateSessionSeconds)
            continue;
        const QDateTime end = s.end.toTimeZone(zone);
        const int hour = end.time().hour();
        if (hour >= 4 && hour <= 17)
            continue;
        const QDate evening = hour <= 3 ? end.date().addDays(-1) : end.date();
        auto it = nights.find(evening);
        if (it == nights.end())
            nights.insert(evening, s.end);
        else if (*it < s.end)
            *it = s.end;
    }
    return nights;
}

std::optional<QString> lateScreenSentence(QList<LateNight> nights, const QDateTime &now, const TripClock &clock)
{
    std::ranges::stable_sort(nights, {}, &LateNight::minutes);
    const qsizetype n = nights.size();
    if (n < kLateScreenLeast)
        return std::nullopt;
    const qsizetype half = n / 2;
    double early = 0;
    double late = 0;
    for (qsizetype i = 0; i < n; ++i)
        (i < half ? early : late) += nights.at(i).recovery;
    early /= double(half);
    late /= double(n - half);
    // A non-finite score makes no sentence.
    if (!std::isfinite(early) || !std::isfinite(late) || !(early - late >= kLateScreenGap))
        return std::nullopt;
    const QTimeZone zone = clock.userZone();
    const QDateTime cut = dayStart(localDate(now, zone), zone).addSecs(nights.at(half - 1).minutes * 60);
    return QStringLiteral("On nights you're off the computer by %1, your recovery averages %2% — %3% when you stay on later.")
        .arg(clockText(cut, clock))
        .arg(qint64(std::trunc(early)))
        .arg(qint64(std::trunc(late)));
}

std::optional<QString> lateScreenInsight(const QList<MemorySession> &sessions, const QMap<QDate, double> &recovery,
                                         const QDateTime &now, const TripClock &clock)
{
    const QTimeZone zone = clock.userZone();
    const QDate first = localDate(now, zone).addDays(-kLateScreenDays);
    QList<LateNight> nights;
    const QMap<QDate, QDateTime> last = lastUseByNight(sessions, zone);
    for (auto it = last.begin(); it != last.end(); ++it) {
        if (it.key() < first || it.value() > now)
            continue;
        const auto next = recovery.find(it.key().addDays(1));
        if (next == recovery.end() || !std::isfinite(*next))
            continue;
        nights.append({dayStart(it.key(), zone).secsTo(it.value()) / 60, *next});
    }
    return lateScreenSentence(std::move(nights), now, clock);
}

QMap<QDate, double> valuesByDate(const QList<std::pair<QDate, double>> &values)
{
    QMap<QDate, double> table;
    for (const auto &[date, value] : values)
        if (!table.contains(date))
            table.insert(date, value);
    return table;
}

QString isoUtcText(const QDateTime &at)
{
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

} // namespace mivel::day
