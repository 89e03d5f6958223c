#pragma once

#include "trips/trip.h"

#include <QDateTime>
#include <QTimeZone>

#include <ostream>

namespace mivel::test {

inline QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

inline Trip flight(const QString &number, const char *departs, const QString &toCode = {}, const QString &toCity = {})
{
    Trip t;
    t.kind = Trip::Kind::Flight;
    t.number = number;
    t.departs = utc(departs);
    t.to = {toCode, toCity};
    return t;
}

} // namespace mivel::test

namespace mivel {
inline void PrintTo(const Trip &trip, std::ostream *os)
{
    *os << trip.id().toStdString() << " [" << trip.source.toStdString() << " " << trip.score << "]";
}
} // namespace mivel
