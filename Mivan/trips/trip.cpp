#include "trips/trip.h"

#include "trips/airports.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

constexpr qint64 kSecondsPerHour = 3600;
constexpr qint64 kSecondsPerDay = 86400;
constexpr double kRaiseFloor = 0.45;
constexpr double kRaise = 0.15;

// Whole units since 1970, the fraction dropped toward the past (a time before 1970 too).
qint64 wholeSince1970(const QDateTime &time, qint64 unit)
{
    const qint64 seconds = time.toSecsSinceEpoch();
    return seconds >= 0 ? seconds / unit : -((-seconds + unit - 1) / unit);
}

QString placeKey(const Trip::Place &place)
{
    return place.code.isEmpty() ? place.city : place.code;
}

QString placeName(const Trip::Place &place)
{
    return place.city.isEmpty() ? place.code : place.city;
}

} // namespace

QString confidenceWord(Confidence confidence)
{
    switch (confidence) {
    case Confidence::Low:
        return QStringLiteral("low");
    case Confidence::Medium:
        return QStringLiteral("medium");
    case Confidence::High:
        return QStringLiteral("high");
    }
    return QStringLiteral("low");
}


QString Trip::kindText(Kind kind)
{
    return kind == Kind::Train ? QStringLiteral("train") : QStringLiteral("flight");
}

QString Trip::numberKey(const QString &number)
{
    bool plain = true;
    for (const QChar c : number)
        if (c == u' ' || c == QChar(0x00A0) || c == u'\t' || c.isLower()) {
            plain = false;
            break;
        }
    if (plain)
        return number;
    QString compact = number;
    compact.remove(QLatin1Char(' '));
    compact.remove(QChar(0x00A0));
    compact.remove(QLatin1Char('\t'));
    return compact.toUpper();
}

namespace {

bool skipped(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == u'\t';
}

bool hasNumber(const QString &number)
{
    return std::any_of(number.cbegin(), number.cend(), [](QChar c) { return !skipped(c); });
}

// numberKey(a) == numberKey(b), without building either.
bool sameNumber(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        while (i < a.size() && skipped(a[i]))
            ++i;
        while (j < b.size() && skipped(b[j]))
            ++j;
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (a[i].toUpper() != b[j].toUpper())
            return false;
        ++i;
        ++j;
    }
}

} // namespace

// The departure's day on its start airport's calendar (UTC's for an unknown airport, so that no
// id depends on the computer's zone), as whole days since 1970.
static qint64 departureDayNumber(const Trip &trip)
{
    static const QDate epoch(1970, 1, 1);
    return epoch.daysTo(departureDay(trip, QTimeZone::utc()));
}

bool Trip::sameId(const Trip &other) const
{
    if (kind != other.kind)
        return false;
    const qint64 apart = departs.toSecsSinceEpoch() - other.departs.toSecsSinceEpoch();
    // one calendar day in two zones at most 26 hours apart spans under 51 hours
    if (apart >= 3 * kSecondsPerDay || apart <= -3 * kSecondsPerDay)
        return false; // neither the same day nor the same hour
    const bool mine = hasNumber(number);
    if (mine != hasNumber(other.number))
        return false;
    if (mine)
        return departureDayNumber(*this) == departureDayNumber(other) && sameNumber(number, other.number);
    if (apart >= kSecondsPerDay || apart <= -kSecondsPerDay)
        return false;
    return wholeSince1970(departs, kSecondsPerHour) == wholeSince1970(other.departs, kSecondsPerHour)
        && placeKey(from) == placeKey(other.from) && placeKey(to) == placeKey(other.to);
}

QString Trip::id() const
{
    const QString compact = numberKey(number);
    if (!compact.isEmpty())
        return kindText(kind) + u'-' + compact + u'-' + QString::number(departureDayNumber(*this));
    return kindText(kind) + u'-' + placeKey(from) + u'-' + placeKey(to) + u'-'
        + QString::number(wholeSince1970(departs, kSecondsPerHour));
}

std::optional<QString> Trip::formerId() const
{
    const QString compact = numberKey(number);
    if (compact.isEmpty())
        return std::nullopt;
    const QString former = kindText(kind) + u'-' + compact + u'-' + QString::number(wholeSince1970(departs, kSecondsPerDay));
    if (former == id())
        return std::nullopt;
    return former;
}

QStringList Trip::ids() const
{
    QStringList all{id()};
    if (const std::optional<QString> former = formerId())
        all << *former;
    return all;
}

QString Trip::title() const
{
    const QString word = kind == Kind::Train ? QStringLiteral("Train") : QStringLiteral("Flight");
    const QString start = placeName(from);
    const QString end = placeName(to);
    if (!start.isEmpty() && !end.isEmpty())
        return word + QStringLiteral(" to ") + end;
    if (!number.isEmpty())
        return word + u' ' + number;
    return word;
}

double Trip::progress(const QDateTime &now) const
{
    if (now <= departs)
        return 0;
    const QDateTime arrival = arrives.value_or(departs.addSecs(kind == Kind::Flight ? 10800 : 7200));
    const double length = std::max<double>(60.0, double(departs.msecsTo(arrival)) / 1000.0);
    const double elapsed = double(departs.msecsTo(now)) / 1000.0;
    return std::min(1.0, elapsed / length);
}

Trip Trip::merged(const Trip &other) const
{
    Trip t = *this;
    if (t.from.code.isEmpty() && !other.from.code.isEmpty())
        t.from = other.from;
    if (t.to.code.isEmpty() && !other.to.code.isEmpty())
        t.to = other.to;
    if (t.number.isEmpty())
        t.number = other.number;
    if (t.carrier.isEmpty())
        t.carrier = other.carrier;
    if (t.from.code.isEmpty() && t.from.city.isEmpty())
        t.from = other.from;
    if (t.to.code.isEmpty() && t.to.city.isEmpty())
        t.to = other.to;
    if (t.from.city.isEmpty())
        t.from.city = other.from.city;
    if (t.to.city.isEmpty())
        t.to.city = other.to.city;
    if (!t.arrives)
        t.arrives = other.arrives;
    for (auto member : {&Trip::confirmation, &Trip::seat, &Trip::gate, &Trip::terminal})
        if ((t.*member).isEmpty())
            t.*member = other.*member;
    if (!other.source.isEmpty() && !source.contains(other.source))
        t.source = source + (source.isEmpty() ? QString() : QStringLiteral(" · ")) + other.source;
    const double a = score;
    const double b = other.score;
    const bool mine = source.contains(QLatin1String("Calendar"));
    const bool theirs = other.source.contains(QLatin1String("Calendar"));
    if (mine != theirs && a >= kRaiseFloor && b >= kRaiseFloor)
        t.score = std::min(1.0, std::max(a, b) + kRaise);
    else
        t.score = std::max(a, b);
    if (!evidence)
        t.evidence = other.evidence;
    else if (other.score > score && other.evidence)
        t.evidence = other.evidence;
    return t;
}

void Trip::sortByDeparture(QList<Trip> &trips)
{
    std::stable_sort(trips.begin(), trips.end(), [](const Trip &a, const Trip &b) { return a.departs < b.departs; });
}

} // namespace mivel
