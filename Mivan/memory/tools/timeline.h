#pragma once

// Sessions of the screen memory made readable: runs of sessions on one thing joined into
// blocks, short interruptions absorbed and fragments dropped, and the one-line text of a block
// that the timeline and recent-activity tools, the system prompt and the recaps share.

#include "agent/tools/card.h"
#include "app/desktopclock.h"
#include "memory/insights/memorychatcards.h"
#include "memory/memorytypes.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace mivel {

class MemoryStore;

using TimelineBlock = TimelineCard::Block;

// What keys a session's block besides its app: its project (a repository, a site, an editor's
// project); none when it belongs to none. The app's project keys in the app.
using ProjectLabel = std::function<std::optional<QString>(const MemorySession &)>;

// The blocks of `sessions` (in start order). A session joins the last block when it has the
// same app and project (else title) and starts within `gap` seconds of its end; a lone block of
// less than `blip` seconds between two of one key is dropped and the two are joined when the
// second starts within gap + blip; sessions under a second are ignored; blocks with less than
// `minimum` seconds in all are left out. Each block shows its longest session's title, document
// and address.
[[nodiscard]] QList<TimelineBlock> timelineBlocks(const QList<MemorySession> &sessions, double gap, double minimum,
                                                  double blip, const ProjectLabel &label);

// "9:00 AM–9:45 AM (40m) Notes — Budget [~/Budget.ods] <https://…>" with the times on the clock
// of `hours` (clockText) in `zone`; the home folder written as "~".
[[nodiscard]] QString timelineLine(const TimelineBlock &block, const QLocale &locale, const QTimeZone &zone,
                                   const QString &home, HourCycle hours = desktopHourCycle());
[[nodiscard]] QStringList timelineLines(const QList<TimelineBlock> &blocks, const QLocale &locale,
                                        const QTimeZone &zone, const QString &home,
                                        HourCycle hours = desktopHourCycle());

// The last `minutes` of the memory as at most 8 lines for the system prompt; none when nothing
// was recorded or the memory can't be read (logged). Awaits the memory's queue, never blocking the caller.
struct RecentActivityOptions {
    QLocale locale;
    QTimeZone zone = QTimeZone::systemTimeZone();
    QString home;
    ProjectLabel label;
    // The clock's hours; none: the desktop's clock format.
    std::optional<HourCycle> hours;
};
[[nodiscard]] QCoro::Task<std::optional<QString>> recentActivityText(MemoryStore *store, int minutes, QDateTime now,
                                                                     RecentActivityOptions options);
// The lines of recentActivityText from the sessions already read.
[[nodiscard]] std::optional<QString> recentActivityLines(const QList<MemorySession> &sessions,
                                                         const RecentActivityOptions &options);

} // namespace mivel
