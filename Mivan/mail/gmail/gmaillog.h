#pragma once

// "gmail.log" in the data folder: the Gmail connector's sign-in and API events, one line each
// ("<local date and time>  <message>"). Lines are written in call order on one background
// thread, so callers never wait for the disk. Past 1,000,000 bytes the file becomes
// "gmail.old.log" (one generation). The file is created 0600.

#include <QString>

namespace mivel::gmail {

// Queues one line; returns at once and never fails.
void log(const QString &message);

// Appends `text` to `file`, first moving a file larger than 1,000,000 bytes to "<name>.old.log"
// (an older one is replaced). Creates the file 0600. Errors are ignored.

// "gmail.log" in the data folder.
[[nodiscard]] QString logFile();

// Waits until every queued line is written (tests, shutdown).
void flushLog();

// " (<account>)" for a further account, empty for the first.
[[nodiscard]] QString accountSuffix(const QString &account);

} // namespace mivel::gmail
