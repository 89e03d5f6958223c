#pragma once

// The file router's texts: what a routed file's notice says, where a file came from, the key a
// password is remembered under (read from a mail's sender, outside text), the kinds routed and
// a CSV file's text. Pure: no files, no settings (built into the fuzz target too).

#include "mail/filereading.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace mivel {

// What a notice about a routed file says, before the queue gets it.
struct FileNotice {
    QString key;   // "file." + title + "|" + body
    QString title;
    QString body;
    std::optional<NoticePrompt> prompt; // what clicking it asks the assistant
    bool operator==(const FileNotice &) const = default;
};

namespace FileRouterText {
// "from Downloads" without a mail, else "from the email “<first 50 characters of the subject>”".
[[nodiscard]] QString origin(const std::optional<FileOrigin> &mail);
// The key a password is remembered under: "Downloads" without a mail, else the lower-cased
// domain of the sender's address (a display name with the address in angle brackets, or a bare
// address); a sender without "@" gives the whole trimmed, lower-cased text.
[[nodiscard]] QString sourceKey(const std::optional<FileOrigin> &mail);
// The title and body telling an outcome; none for Locked and Nothing. `file` is the file's path.
[[nodiscard]] std::optional<std::pair<QString, QString>> notice(const FileRouteOutcome &outcome, const QString &file,
                                                               const std::optional<FileOrigin> &mail);
// The locked file's notice body.
[[nodiscard]] QString lockedBody(const QString &file, const std::optional<FileOrigin> &mail);
} // namespace FileRouterText

// The lower-case extensions the router reads: pdf, csv, jpg, jpeg, png, heic.
[[nodiscard]] const QSet<QString> &routedFileKinds();
// A CSV file's bytes as text: UTF-8, else ISO Latin-1 when they aren't valid UTF-8.
[[nodiscard]] QString csvTextOf(const QByteArray &bytes);
// The sender an unlocked copy is routed with, so that its source key is `from` again: none for
// "Downloads" (or empty), else subject `name` and sender "<x@" + from + ">".
[[nodiscard]] std::optional<FileOrigin> originOfKey(const QString &from, const QString &name);

} // namespace mivel
