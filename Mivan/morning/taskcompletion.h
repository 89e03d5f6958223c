#pragma once

// A to-do ticked off in the morning window: marked done in the task list that holds it (the
// vdir folders' VTODO, `VdirCalendar::completeTask`), with the way back: the file as it was
// before, put back while it is still as the tick left it (another change meanwhile is kept, and
// the undo says so). Main thread or any; one file write each.
//
//   std::expected<Undoable, QString> done = morning::completeTask(folders, uid, QDateTime::currentDateTime());

#include "agent/tools/undoable.h"

#include <QDateTime>
#include <QStringList>

#include <expected>

namespace mivel::morning {

[[nodiscard]] std::expected<Undoable, QString> completeTask(const QStringList &collections, const QString &uid,
                                                           const QDateTime &at);

} // namespace mivel::morning
