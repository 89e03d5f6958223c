#pragma once

// Keeping time in the calendar: one busy event "<title> · Mivel" with a reminder five minutes
// before, written into the default calendar folder, and one undo journal entry that takes it out
// again ("Kept 90 min for deep work"). Blocking file work; the caller's thread.
//
//   const auto kept = keepTime(journal, KeepTarget::fromSettings(settings), {"Deep work", start, 90, {}});
//   if (!kept) show(kept.error()); // nothing was written

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <expected>
#include <functional>
#include <optional>

namespace mivel {
class SettingsStore;
class UndoJournal;
struct NewEvent;
} // namespace mivel

namespace mivel::work {

// Where kept time goes.
struct KeepTarget {
    std::optional<QString> folder; // the default folder for new events; none: no writable calendar
    bool allowed = false;          // "apps.calendarAccess" is true
    QTimeZone zone = QTimeZone::systemTimeZone();
    [[nodiscard]] static KeepTarget fromSettings(const SettingsStore &settings);
};

struct KeepRequest {
    QString title; // what the time is for: "Deep work", a slot's title
    QDateTime start;
    int minutes = 0;
    QString detail; // a line for the notes; empty: none
};

inline constexpr qint64 kKeptAlarmSeconds = 300;
inline constexpr auto kKeepNoAccess = "Mivel doesn't have access to Calendars. Turn on \u201cLet Mivel use your "
                                      "calendars\u201d in Settings \u203A General \u203A Calendars & Reminders.";

// Writes a new event (never over another; a second keep is a second event), then records its UID
// in the journal. The entry's id, or why nothing was written.
using KeepWriter = std::function<std::expected<QString, QString>(const QString &, const NewEvent &, const QTimeZone &)>;
[[nodiscard]] std::expected<QUuid, QString> keepTime(UndoJournal &journal, const KeepTarget &target,
                                                     const KeepRequest &request, const KeepWriter &write = {});

// The event as it is written: "<title> · Mivel", the span, the notes (the detail, then "Kept free
// by Mivel from your Work page."), busy, a reminder five minutes before.
[[nodiscard]] NewEvent keptEvent(const KeepRequest &request);
// The notes' last line of every event kept this way.
inline constexpr auto kKeptLine = "Kept free by Mivel from your Work page.";
// Whether an event read from the calendar is time kept this way: its notes end with that line.
[[nodiscard]] inline bool isKeptTime(const QString &notes)
{
    const QStringList lines = notes.trimmed().split(u'\n');
    return !lines.isEmpty() && lines.last().trimmed() == QLatin1String(kKeptLine);
}
// "Kept 90 min for deep work".
[[nodiscard]] QString keptTitle(const KeepRequest &request);

} // namespace mivel::work
