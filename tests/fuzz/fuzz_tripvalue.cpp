// fuzz-sources: trips/tripvalue.cpp trips/trip.cpp mail/subjects.cpp trips/tripsmail.cpp trips/tripstore.cpp signals/signaltypes.cpp trips/stays.cpp trips/airports.cpp trips/tripslog.cpp mail/mailsense.cpp mail/mailsensecheck.cpp mail/mailsensefinding.cpp mail/senderdomain.cpp mail/mailheader.cpp mail/understanding/featurehandlers.cpp app/privatelog.cpp app/jsoncodec.cpp app/privatestore.cpp app/log.cpp app/settingsstore.cpp app/environment.cpp platform/trash.cpp app/wallclock.cpp platform/procfs.cpp app/graphemes.cpp app/clocktext.cpp app/desktopclock.cpp app/skeletondate.cpp
// fuzz-packages: Qt6Core Qt6Concurrent libpsl icu-uc icu-i18n gio-2.0
// fuzz-libs: -lQCoro6Core
// fuzz-moc: app/settingsstore.h
// fuzz-options: -max_len=8192
//
// libFuzzer target for what the trip views read from outside: a trip card's value as a saved
// chat brings it back (JSON), and mail subjects. The first byte picks which. A value that reads
// as a trip has a valid departure and writes a value that reads back to the same trip; a
// cleaned subject is never longer than the subject, and cleaning it again changes nothing
// unless it came back unchanged.
#include "mail/subjects.h"
#include "trips/tripvalue.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel;
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    if (data[0] % 2 == 0) {
        const QVariant value = QJsonDocument::fromJson(bytes).toVariant();
        const std::optional<Trip> trip = tripFromValue(value);
        if (!trip)
            return 0;
        if (!trip->departs.isValid() || (trip->arrives && !trip->arrives->isValid()))
            std::abort();
        const std::optional<Trip> again = tripFromValue(tripValue(*trip));
        if (!again || again->departs != trip->departs || again->arrives != trip->arrives || again->number != trip->number
            || again->from != trip->from || again->to != trip->to || again->kind != trip->kind)
            std::abort();
        return 0;
    }
    const QString subject = QString::fromUtf8(bytes);
    const QString cleaned = cleanSubject(subject);
    if (cleaned.size() > subject.size())
        std::abort();
    if (cleaned != subject && cleanSubject(cleaned) != cleaned)
        std::abort();
    return 0;
}
