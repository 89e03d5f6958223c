#include "trips/checkin.h"

#include <QStringList>

namespace mivel {

const QHash<QString, AirlineCheckIn> &airlineCheckInTable()
{
    // Online check-in windows as the airlines publish them.
    static const QHash<QString, AirlineCheckIn> table{
        {QStringLiteral("AA"), {24, QStringLiteral("https://www.aa.com/reservation/flightCheckInViewReservationsAccess.do")}},
        {QStringLiteral("AF"), {30, QStringLiteral("https://wwws.airfrance.fr/check-in")}},
        {QStringLiteral("AY"), {36, QStringLiteral("https://www.finnair.com/en/check-in")}},
        {QStringLiteral("AZ"), {48, QStringLiteral("https://www.ita-airways.com/en_gb/check-in-search.html")}},
        {QStringLiteral("BA"), {24, QStringLiteral("https://www.britishairways.com/travel/olcilandingpageauthreq/public/en_gb")}},
        {QStringLiteral("DL"), {24, QStringLiteral("https://www.delta.com/mytrips/")}},
        {QStringLiteral("EK"), {48, QStringLiteral("https://www.emirates.com/english/manage-booking/online-check-in/")}},
        {QStringLiteral("EW"), {72, QStringLiteral("https://www.eurowings.com/en/manage/check-in.html")}},
        {QStringLiteral("EY"), {30, QStringLiteral("https://www.etihad.com/en/manage/check-in")}},
        {QStringLiteral("FR"), {24, QStringLiteral("https://www.ryanair.com/gb/en/check-in")}},
        {QStringLiteral("IB"), {24, QStringLiteral("https://www.iberia.com/us/online-checkin/")}},
        {QStringLiteral("KL"), {30, QStringLiteral("https://www.klm.com/check-in")}},
        {QStringLiteral("LH"), {23, QStringLiteral("https://www.lufthansa.com/de/en/online-check-in")}},
        {QStringLiteral("LX"), {23, QStringLiteral("https://www.swiss.com/ch/en/prepare/check-in")}},
        {QStringLiteral("OS"), {23, QStringLiteral("https://www.austrian.com/at/en/check-in")}},
        {QStringLiteral("QR"), {48, QStringLiteral("https://www.qatarairways.com/en/manage-booking/online-check-in.html")}},
        {QStringLiteral("SK"), {22, QStringLiteral("https://www.flysas.com/en/check-in/")}},
        {QStringLiteral("SN"), {30, QStringLiteral("https://www.brusselsairlines.com/en-be/check-in")}},
        {QStringLiteral("TK"), {24, QStringLiteral("https://www.turkishairlines.com/en-int/flights/manage-booking/")}},
        {QStringLiteral("TP"), {36, QStringLiteral("https://www.flytap.com/en-us/check-in")}},
        {QStringLiteral("U2"), {720, QStringLiteral("https://www.easyjet.com/en/check-in")}},
        {QStringLiteral("UA"), {24, QStringLiteral("https://www.united.com/en/us/checkin")}},
        {QStringLiteral("VY"), {168, QStringLiteral("https://www.vueling.com/en/manage-my-booking/check-in")}},
        {QStringLiteral("W6"), {48, QStringLiteral("https://wizzair.com/en-gb/check-in")}},
    };
    return table;
}

namespace TripAutopilot {

std::optional<QString> airlineCode(const Trip &trip)
{
    if (trip.kind != Trip::Kind::Flight)
        return std::nullopt;
    const QStringList words = trip.number.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty() && words.first().size() == 2)
        return words.first().toUpper();
    return trip.number.left(2).toUpper();
}

std::optional<QDateTime> checkInOpens(const Trip &trip)
{
    if (trip.kind != Trip::Kind::Flight || trip.number.isEmpty())
        return std::nullopt;
    const std::optional<QString> code = airlineCode(trip);
    const auto entry = code ? airlineCheckInTable().constFind(*code) : airlineCheckInTable().constEnd();
    const qint64 hours = entry != airlineCheckInTable().constEnd() ? entry->hours : 24;
    return trip.departs.addSecs(-hours * 3600);
}

} // namespace TripAutopilot

} // namespace mivel
