#pragma once

// The user's calendars as the person tool reads them: the events of a span, with their
// attendees' names. Here they are vdir calendar folders (vdircalendar.h); full access means
// the user set such folders up.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

struct CalendarEvent {
    QString title;    // empty when the event has none
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    QString location;
    QString calendarTitle;
    std::optional<QString> calendarColour; // "#RRGGBB"
    QStringList attendees; // display names; empty text for an attendee without one
    QString uid;            // the item's UID; empty when it has none
    QString notes;          // DESCRIPTION; empty when none
    bool free = false;      // TRANSP:TRANSPARENT: shown, but the time stays free
    QString calendarFolder; // the vdir folder it was read from
    QList<QDateTime> alarms; // when this occurrence's display and audio alarms go off
    QString url;             // URL (a call's link); empty when none
    QStringList declined;    // the addresses (lower case, no "mailto:") of attendees who declined
    bool operator==(const CalendarEvent &) const = default;
};

class EventSource
{
public:
    enum class Access { Full, None };

    virtual ~EventSource() = default;
    [[nodiscard]] virtual Access access() const = 0;
    // Every event (each occurrence of a repeating one) that overlaps [from, to], in no set order.
    [[nodiscard]] virtual QList<CalendarEvent> events(const QDateTime &from, const QDateTime &to) const = 0;
};

} // namespace mivel
