// fuzz-sources: app/vdircalendar.cpp app/wallclock.cpp
// fuzz-packages: Qt6Core libical
// fuzz-options: -max_len=32768 
//
// libFuzzer target for reading a calendar file (.ics, from a synced vdir folder or a mail's
// invitation): its events over a year and its tasks. Every event given overlaps the year asked
// for, starts no later than it ends, and a file gives no more occurrences and alarm times than
// the reader's caps per file allow, however many events repeat in it.
//
// libical keeps a ring of temporary buffers that it frees only as the ring comes round (every
// repeating rule's iterator takes one): emptied after each input, so that no input looks to
// libFuzzer like one that leaks (it would run each of them twice more, with a leak search).
#include "app/vdircalendar.h"

#include <libical/ical.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QTimeZone zone("Europe/Berlin");
    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0), zone);
    const QDateTime to(QDate(2025, 1, 1), QTime(0, 0), zone);
    const QList<mivel::CalendarEvent> events = mivel::VdirCalendar::parse(text, from, to, zone);
    // Each single event once, and the repeating ones no more than the file's cap together.
    const qsizetype items = text.toUpper().count("VEVENT") + 1;
    if (events.size() > items + mivel::VdirCalendar::kMostOccurrences)
        std::abort();
    qsizetype alarms = 0;
    for (const auto &event : events)
        alarms += event.alarms.size();
    if (alarms > mivel::VdirCalendar::kMostAlarmTimes)
        std::abort();
    for (const auto &event : events) {
        if (!event.start.isValid() || !event.end.isValid() || event.start > event.end)
            std::abort();
        if (event.end < from || event.start > to)
            std::abort();
    }
    (void)mivel::VdirCalendar::parseTasks(text, zone);
    icalmemory_free_ring();
    return 0;
}
