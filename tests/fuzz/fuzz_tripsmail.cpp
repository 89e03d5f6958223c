// fuzz-sources: trips/tripsmail.cpp trips/trip.cpp trips/tripstore.cpp signals/signaltypes.cpp trips/stays.cpp trips/airports.cpp trips/tripslog.cpp mail/mailsense.cpp mail/mailsensecheck.cpp mail/mailsensefinding.cpp mail/senderdomain.cpp mail/mailheader.cpp mail/understanding/featurehandlers.cpp app/privatelog.cpp app/jsoncodec.cpp app/privatestore.cpp app/log.cpp app/settingsstore.cpp app/environment.cpp platform/trash.cpp app/wallclock.cpp platform/procfs.cpp app/graphemes.cpp app/clocktext.cpp app/desktopclock.cpp app/skeletondate.cpp
// fuzz-packages: Qt6Core Qt6Concurrent libpsl icu-uc icu-i18n gio-2.0
// fuzz-libs: -lQCoro6Core
// fuzz-moc: app/settingsstore.h
// fuzz-options: -max_len=16384
//
// libFuzzer target for trips read from mail: the stored reading of one booking mail (JSON, as
// the AI's answer becomes it), a zero byte, then the mail's sender and, after a second zero
// byte, its subject. Whatever the reading holds, every trip it makes has a valid departure and
// a stored form that reads back the same; reading the same mail again changes nothing; and the
// flight-number finder over the subject gives a known airline's number or nothing.
#include "app/jsoncodec.h"
#include "mail/mailitem.h"
#include "trips/stays.h"
#include "trips/tripsmail.h"
#include "trips/tripstore.h"

#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = input.split('\0');
    const QString subject = parts.size() > 2 ? QString::fromUtf8(parts[2]) : QString();
    if (const auto number = flightNumberIn(subject)) {
        const QString designator = number->first.section(u' ', 0, 0);
        if (airlineNames().value(designator) != number->second)
            std::abort();
    }
    const json::Result<MailSense::Reading> reading = json::decode<MailSense::Reading>(parts[0]);
    if (!reading)
        return 0;
    MailItem mail;
    mail.header.sender = parts.size() > 1 ? QString::fromUtf8(parts[1]) : QString();
    mail.header.received = QDateTime::fromSecsSinceEpoch(1'772'000'000, QTimeZone::utc());
    mail.subject = subject;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'772'100'000, QTimeZone::utc());
    TripStore trips(std::nullopt);
    Stays stays(std::nullopt);
    TripsFromMail into;
    into.trips = &trips;
    into.stays = &stays;
    into.zone = QTimeZone("Europe/Rome");
    addFromMail(*reading, mail, now, into, QStringLiteral("Mail · ") + subject.left(60));
    const QList<Trip> made = trips.store.value();
    for (const Trip &t : made) {
        if (!t.departs.isValid() || t.score < 0.6 || t.score > 0.8)
            std::abort();
        const json::Result<QByteArray> encoded = json::encode(t);
        if (!encoded)
            std::abort();
        const json::Result<Trip> back = json::decode<Trip>(*encoded);
        if (!back || back->id() != t.id())
            std::abort();
    }
    if (!reading->cancelled.value_or(false) && addFromMail(*reading, mail, now, into, QStringLiteral("Mail · ") + subject.left(60)) && !reading->stay)
        std::abort();
    return 0;
}
