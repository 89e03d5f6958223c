#pragma once

// What every file tool shares: path arguments, the home folder in short, byte counts in words.

#include <QString>
#include <QStringList>

#include <optional>

namespace mivel::filepaths {

// A path argument: a leading "~" is the home folder, a relative path is taken inside the home
// folder, "." and ".." are removed. Links are not resolved (the protection checks do that).
[[nodiscard]] QString fromArgument(const QString &text);

// The path with the home folder written as "~".
[[nodiscard]] QString tilde(const QString &path);

// Something (a link too) is at the path.
[[nodiscard]] bool existsAt(const QString &path);
[[nodiscard]] bool isFolder(const QString &path); // a real folder, links not followed

// A byte count in decimal units, "1.2 GB"; below 1,000 in bytes, "20 bytes".
[[nodiscard]] QString byteText(qint64 bytes);

[[nodiscard]] QString lastComponent(const QString &path);

// The must-ask reason of a call that `verb`s the items at `paths` (path arguments): the first
// secret place one of them is in or, with `contents`, a folder among them holds
// (app/secretplaces.h); none when none touches one.
[[nodiscard]] std::optional<QString> secretReason(const QStringList &paths, const QString &verb, bool contents = true);

} // namespace mivel::filepaths
