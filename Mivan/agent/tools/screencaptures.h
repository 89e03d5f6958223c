#pragma once

// The folder of look_at_screen's screenshots: kept small (the newest files only), private to the
// user, and never handed on unless the file was really written.

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace mivel {

// "screens" in the data folder: where look_at_screen keeps its screenshots (0700, files 0600),
// and the one folder besides the user's choice that command-line engines may read.
[[nodiscard]] QString screenCapturesFolder();

// How many earlier screenshots stay when a new one is saved.
inline constexpr qsizetype kKeptCaptures = 4;
// The widest a saved screenshot is.
inline constexpr int kSavedWidth = 1600;

// Whether `a` was modified later than `b`. A file whose date can't be read (missing, unreadable)
// counts as older than any other; two such files are equal. Never fails.
[[nodiscard]] bool modifiedLater(const QString &a, const QString &b);

// Puts the paths in newest-first order by modifiedLater, keeping the order of equal ones. Each
// file's date is read once, so a file that changes during the sort can't upset it.
void sortNewestFirst(QStringList &paths);

// Creates the folder (owner-only) when missing, then deletes every entry after the newest four
// (hidden ones included). Failures are ignored: a failed listing deletes nothing.
void pruneCaptures(const QString &folder);

// The size a capture of `captured` pixels is saved at: at most kSavedWidth wide, the height
// scaled alike and cut to a whole number.
[[nodiscard]] QSize savedSize(QSize captured);

// Prunes the folder and writes the image, scaled to savedSize, as "screen-<seconds since
// 1970>.png" (owner-only), replacing a file of that name. Answers the file's path, or why it
// couldn't be written.
[[nodiscard]] std::expected<QString, QString> saveCapture(const QString &folder, const QImage &image,
                                                          const QDateTime &now);

// The most bytes of a capture sent to a model along with the reply: the Messages API takes
// images of up to 5 MB, and base64 makes 3.75 MB into 5.
inline constexpr qsizetype kMostSentCaptureBytes = 3'750'000;

// The bytes of a saved capture, when the file can be read and holds at most `maxBytes`.
[[nodiscard]] std::optional<QByteArray> readCapture(const QString &path, qsizetype maxBytes);

} // namespace mivel
