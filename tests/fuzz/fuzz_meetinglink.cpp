// fuzz-sources: brief/meetinglink.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=4096
//
// libFuzzer target over a calendar event's URL, location and notes (any calendar file's text)
// as the brief reads its meeting link. The input, split at NUL bytes, gives the three fields.
// Properties checked besides not crashing: a link is found only when it is an https address
// whose host is a meeting service's domain or a sub-domain of one, with no user part; it is a
// run of the fields' own text; and finding it again in the link alone gives the same link.

#include "app/eventsource.h"
#include "brief/briefevent.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray all(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = all.split('\0');
    mivel::CalendarEvent event;
    event.url = QString::fromUtf8(parts.value(0));
    event.location = QString::fromUtf8(parts.value(1));
    event.notes = QString::fromUtf8(parts.value(2));
    const std::optional<QString> link = mivel::brief::meetingLink(event);
    if (!link)
        return 0;
    const QUrl url(*link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        std::abort();
    if (!url.userInfo().isEmpty() || !mivel::brief::isMeetingHost(url.host()))
        std::abort();
    if (!event.url.contains(*link) && !event.location.contains(*link) && !event.notes.contains(*link))
        std::abort();
    mivel::CalendarEvent alone;
    alone.notes = *link;
    if (mivel::brief::meetingLink(alone) != link)
        std::abort();
    return 0;
}
