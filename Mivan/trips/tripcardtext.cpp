#include "trips/tripcardtext.h"

#include "agent/chat/savedchatform.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace mivel {
namespace {

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// One formatter per locale for the weekday-day-month skeleton: the views' ticks reuse it.
QString formatSkeleton(const QDateTime &when, const QLocale &locale)
{
    static QMutex lock;
    static QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formats;
    const QString name = locale.name();
    std::shared_ptr<icu::SimpleDateFormat> format;
    {
        QMutexLocker locked(&lock);
        format = formats.value(name);
        if (!format) {
            UErrorCode status = U_ZERO_ERROR;
            const icu::Locale place(name.toLatin1().constData());
            std::unique_ptr<icu::DateTimePatternGenerator> generator(
                icu::DateTimePatternGenerator::createInstance(place, status));
            if (U_FAILURE(status) || !generator)
                return {};
            const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"EEEdMMM"), status);
            if (U_FAILURE(status))
                return {};
            format = std::make_shared<icu::SimpleDateFormat>(pattern, place, status);
            if (U_FAILURE(status))
                return {};
            format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
            formats.insert(name, format);
        }
    }
    // The formatter works in UTC on the local wall-clock time, so a zone changed since it was
    // made (the user travels; a test's zone) never reaches it late.
    const QDateTime local = when.toLocalTime();
    const QDateTime wall(local.date(), local.time(), Qt::UTC);
    QMutexLocker locked(&lock);
    icu::UnicodeString text;
    format->format(UDate(wall.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

} // namespace

QString tripNameLine(const Trip &trip)
{
    QStringList parts;
    for (const QString &part : {trip.carrier, trip.number})
        if (!part.isEmpty())
            parts << part;
    return parts.isEmpty() ? trip.title() : parts.join(QStringLiteral(" \u00B7 "));
}

QString tripStatusText(const Trip &trip, const QDateTime &now, const QLocale &locale)
{
    const double p = trip.progress(now);
    if (p >= 1)
        return QStringLiteral("Arrived");
    if (p > 0)
        return trip.arrives ? QStringLiteral("Arrives ") + shortTimeText(*trip.arrives, locale)
                            : QStringLiteral("On the way");
    const qint64 m = now.secsTo(trip.departs) / 60;
    if (m <= 59)
        return QStringLiteral("Leaves in %1 min").arg(std::max<qint64>(m, 1));
    if (m <= 1439)
        return QStringLiteral("In %1 h %2 min").arg(m / 60).arg(m % 60);
    const qint64 d = now.toLocalTime().date().daysTo(trip.departs.toLocalTime().date());
    return d == 1 ? QStringLiteral("Tomorrow") : QStringLiteral("In %1 days").arg(d);
}

QList<TripFact> tripFacts(const Trip &trip, const std::optional<QString> &stayName)
{
    const QList<TripFact> candidates{{QStringLiteral("Terminal"), trip.terminal},
                                     {QStringLiteral("Gate"), trip.gate},
                                     {QStringLiteral("Seat"), trip.seat},
                                     {QStringLiteral("Booking"), trip.confirmation},
                                     {QStringLiteral("Staying at"), stayName.value_or(QString())}};
    QList<TripFact> kept;
    for (const TripFact &fact : candidates)
        if (!fact.second.isEmpty())
            kept << fact;
    return kept;
}

QString tripPlaceLabel(const Trip::Place &place)
{
    if (!place.code.isEmpty())
        return place.code;
    if (!place.city.isEmpty())
        return place.city;
    return QStringLiteral("\u2014");
}

QString shortTimeText(const QDateTime &when, const QLocale &locale)
{
    // Hours and minutes only, also where the locale's short style shows seconds (the C locale).
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return locale.toString(when.toLocalTime().time(), format);
}

QString weekdayDayMonthText(const QDateTime &when, const QLocale &locale)
{
    if (!when.isValid())
        return {};
    const QString text = formatSkeleton(when, locale);
    return text.isEmpty() ? locale.toString(when.toLocalTime().date(), QStringLiteral("ddd d MMM")) : text;
}

bool sameLocalDate(const QDateTime &a, const QDateTime &b)
{
    return a.toLocalTime().date() == b.toLocalTime().date();
}

QString tripLeaveByText(const Trip &trip, int airportMinutes, const QDateTime &now, const QLocale &locale)
{
    const QDateTime leave = trip.departs.addSecs(-qint64(airportMinutes) * 60);
    QString when = shortTimeText(leave, locale);
    if (!sameLocalDate(trip.departs, now))
        when = abbreviatedDate(leave, WithTime::No, locale) + QLatin1Char(' ') + when;
    return QStringLiteral("Be at the ") + (trip.kind == Trip::Kind::Flight ? QStringLiteral("airport") : QStringLiteral("station"))
           + QStringLiteral(" by ") + when;
}

QString tripSourceHead(const Trip &trip)
{
    const qsizetype cut = trip.source.indexOf(QStringLiteral(" \u00B7 "));
    return cut < 0 ? trip.source : trip.source.left(cut);
}

RouteEndText routeEnd(const Trip::Place &place, const std::optional<QDateTime> &time, bool dayFlag, bool hero,
                      const QLocale &locale)
{
    RouteEndText end;
    end.codeShown = !place.code.isEmpty();
    end.label = tripPlaceLabel(place);
    end.labelSize = end.codeShown ? (hero ? 44 : 34) : (hero ? 30 : 24);
    end.letterSpacing = end.codeShown ? -0.8 : -0.4;
    if (hero && end.codeShown)
        end.city = place.city;
    end.time = time ? shortTimeText(*time, locale) : QStringLiteral(" ");
    if (time && (dayFlag || hero))
        end.bottom = weekdayDayMonthText(*time, locale);
    else if (!hero && end.codeShown)
        end.bottom = place.city;
    return end;
}

RouteEndText routeDeparture(const Trip &trip, bool hero, const QLocale &locale)
{
    return routeEnd(trip.from, trip.departs, true, hero, locale);
}

RouteEndText routeArrival(const Trip &trip, bool hero, const QLocale &locale)
{
    const bool otherDay = trip.arrives && !sameLocalDate(*trip.arrives, trip.departs);
    return routeEnd(trip.to, trip.arrives, otherDay, hero, locale);
}

TripLineGeometry tripLineGeometry(double width, double progress)
{
    TripLineGeometry g;
    if (progress <= 0 || std::isnan(progress))
        g.symbolX = 22;
    else if (progress >= 1)
        g.symbolX = width - 28;
    else
        g.symbolX = (width - 8) * progress + 4;
    g.aheadFrom = std::min(g.symbolX + 13, width - 4);
    g.aheadTo = width - 9;
    g.doneFrom = 8;
    g.doneTo = std::max(8.0, g.symbolX - 13);
    g.doneSolid = progress > 0;
    return g;
}

QString tripLineLabel(double progress)
{
    if (progress >= 1)
        return QStringLiteral("Arrived");
    if (progress > 0)
        return QString::number(qint64(std::trunc(progress * 100))) + QStringLiteral("% of the way");
    return QStringLiteral("Not left yet");
}

} // namespace mivel
