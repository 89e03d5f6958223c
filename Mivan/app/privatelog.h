#pragma once

// The app's private log files ("voice.log", "gmail.log", "trips.log"): lines appended on one
// thread of their own, in order, to files only the user can read, each moved aside to
// "<name>.old.log" once it grows past its limit.

#include <QString>

#include <expected>

class QThreadPool;

namespace mivel {

// Appends `line` (already ended by "\n") to `file` (made 0600, never written through a link),
// first moving a file larger than `rotateAbove` bytes to "<base>.old.log". The reason in words
// when it couldn't be written whole.
std::expected<void, QString> appendPrivateLogLine(const QString &line, const QString &file,
                                                  qint64 rotateAbove = 1'000'000);

// The one thread the private logs are written on; lives to the end of the process.
[[nodiscard]] QThreadPool &privateLogQueue();

} // namespace mivel
