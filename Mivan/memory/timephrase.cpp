#include "memory/timephrase.h"

#include "app/wallclock.h"

#include <QRegularExpression>

#include <cmath>

namespace mivel {
namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Trims spaces and tabs, but not line breaks.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

std::optional<QDateTime> startOfDay(QDate date, const QTimeZone &zone)
{
    return wallClockTime(date, QTime(0, 0), zone);
}

bool inRange(const QDateTime &moment)
{
    static const QDateTime first(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    static const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    return moment.isValid() && moment >= first && moment <= last;
}

// A plain decimal or exponent number ("3", "-1.5", "2e1"); never "inf", "nan" or hex.
std::optional<double> decimalNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QDateTime> relativeAmount(const QString &s, const QDateTime &now)
{
    const QStringList pieces = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() < 3 || pieces.last() != QLatin1String("ago"))
        return std::nullopt;
    const std::optional<double> amount = decimalNumber(pieces.first());
    if (!amount)
        return std::nullopt;
    static const std::pair<const char *, double> units[] = {
        {"min", 60}, {"hour", 3600}, {"hr", 3600}, {"day", 86400}, {"week", 604800}};
    for (const auto &[prefix, seconds] : units) {
        if (!pieces.at(1).startsWith(QLatin1String(prefix)))
            continue;
        const double back = *amount * seconds * 1000.0;
        const double target = double(now.toMSecsSinceEpoch()) - back;
        if (!std::isfinite(target) || std::fabs(target) > 4.0e14)
            return std::nullopt;
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(target)), Qt::UTC);
        if (!inRange(moment))
            return std::nullopt;
        return moment;
    }
    return std::nullopt;
}

std::optional<QDateTime> weekday(QString s, const QDateTime &now, const QTimeZone &zone)
{
    s.remove(QStringLiteral("last "));
    static const char *const names[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    int wanted = 0; // Qt's numbering: Monday 1 ... Sunday 7
    for (int i = 0; i < 7; ++i)
        if (s == QLatin1String(names[i]))
            wanted = i == 0 ? 7 : i;
    if (wanted == 0)
        return std::nullopt;
    const QDate today = now.toTimeZone(zone).date();
    for (int back = 1; back <= 7; ++back) {
        const QDate day = today.addDays(-back);
        if (day.dayOfWeek() == wanted)
            return startOfDay(day, zone);
    }
    return std::nullopt;
}

std::optional<QDate> dateOf(const QRegularExpressionMatch &m)
{
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> timeOf(const QString &hours, const QString &minutes, const QString &seconds = {},
                            const QString &fraction = {})
{
    int ms = 0;
    if (!fraction.isEmpty())
        ms = (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(hours.toInt(), minutes.toInt(), seconds.isEmpty() ? 0 : seconds.toInt(), ms);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// "Z", or "+01:00" / "-05:30": the offset from UTC in seconds.
std::optional<int> zoneOffset(const QString &designator)
{
    if (designator == QLatin1String("Z"))
        return 0;
    const int hours = designator.mid(1, 2).toInt();
    const int minutes = designator.mid(4, 2).toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    const int offset = hours * 3600 + minutes * 60;
    return designator.startsWith(QLatin1Char('-')) ? -offset : offset;
}

std::optional<QDateTime> isoDateTime(const QString &s, const QTimeZone &zone)
{
    static const QRegularExpression withZone(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|[+-]\\d{2}:\\d{2})$"));
    static const QRegularExpression withFraction(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})\\.(\\d+)(Z|[+-]\\d{2}:\\d{2})$"));
    static const QRegularExpression local(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})$"));

    if (const auto m = withZone.match(s); m.hasMatch()) {
        const auto date = dateOf(m);
        const auto time = timeOf(m.captured(4), m.captured(5), m.captured(6));
        const auto offset = zoneOffset(m.captured(7));
        if (date && time && offset)
            return QDateTime(*date, *time, Qt::OffsetFromUTC, *offset).toUTC();
    }
    if (const auto m = withFraction.match(s); m.hasMatch()) {
        const auto date = dateOf(m);
        const auto time = timeOf(m.captured(4), m.captured(5), m.captured(6), m.captured(7));
        const auto offset = zoneOffset(m.captured(8));
        if (date && time && offset)
            return QDateTime(*date, *time, Qt::OffsetFromUTC, *offset).toUTC();
    }
    if (const auto m = local.match(s); m.hasMatch()) {
        const auto date = dateOf(m);
        const auto time = timeOf(m.captured(4), m.captured(5), m.captured(6));
        if (date && time)
            return wallClockTime(*date, *time, zone);
    }
    return std::nullopt;
}

std::optional<QDateTime> fixedPattern(const QString &s, const QTimeZone &zone)
{
    // "yyyy-MM-dd'T'HH:mm:ss" is read by the ISO rule before this one.
    static const QRegularExpression minutesT(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2})$"));
    static const QRegularExpression minutesSpace(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2})$"));
    static const QRegularExpression dateOnly(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    for (const QRegularExpression *re : {&minutesT, &minutesSpace}) {
        if (const auto m = re->match(s); m.hasMatch()) {
            const auto date = dateOf(m);
            const auto time = timeOf(m.captured(4), m.captured(5));
            if (date && time)
                return wallClockTime(*date, *time, zone);
        }
    }
    if (const auto m = dateOnly.match(s); m.hasMatch())
        if (const auto date = dateOf(m))
            return startOfDay(*date, zone);
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> parseWhen(const std::optional<QString> &text, const QDateTime &now, const QTimeZone &zone)
{
    if (!text)
        return std::nullopt;
    const QString s = trimBlanks(*text).toLower();
    if (s.isEmpty())
        return std::nullopt;
    if (s == QLatin1String("now"))
        return now;
    if (s == QLatin1String("today"))
        return startOfDay(now.toTimeZone(zone).date(), zone);
    if (s == QLatin1String("yesterday"))
        return startOfDay(now.toTimeZone(zone).date().addDays(-1), zone);
    if (auto moment = relativeAmount(s, now))
        return moment;
    if (auto moment = weekday(s, now, zone))
        return moment;
    const QString upper = s.toUpper();
    if (auto moment = isoDateTime(upper, zone))
        return moment;
    return fixedPattern(upper, zone);
}

} // namespace mivel
