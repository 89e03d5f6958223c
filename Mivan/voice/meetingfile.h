#pragma once

// The name of a meeting's transcript file: "yyyy-MM-dd HH.mm <title>.txt", with " (n)" before
// ".txt" for the n-th meeting of that name (n from 2). The title comes from the agent or the
// user: "/" is made "-", control characters become spaces, it is trimmed ("Meeting" when
// nothing is left), and cut at a character's end so the whole name takes at most 247 bytes of
// UTF-8: a Linux file system takes 255, and the checked writer's temporary name (".<name>.XXXXXX")
// is 8 bytes longer than the file's.

#include <QDateTime>
#include <QString>

namespace mivel {

inline constexpr int kMeetingNameBytes = 255 - 8;

[[nodiscard]] QString meetingFileName(const QDateTime &started, const QString &title, int number = 1);

} // namespace mivel
