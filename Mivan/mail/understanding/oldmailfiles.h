#pragma once

// Once per installation (guard "understanding.oldFilesGone", set before anything is removed):
// removes old mail files from the data folder and old settings keys. Files the mail reading
// still uses ("files-waiting.json", the file queue; "mail-searches.json", the local mail
// store's cached searches) are kept. Nothing is reported; a missing file is no failure.

#include <QString>
#include <QStringList>

namespace mivel {

class SettingsStore;

inline constexpr auto kOldFilesGoneKey = "understanding.oldFilesGone";

[[nodiscard]] const QStringList &oldMailFileNames();
[[nodiscard]] const QStringList &oldMailSettingsKeys();

// `dataFolder`: the folder the files lie in (the test-run folder in a test run).
void removeOldMailFiles(SettingsStore &settings, const QString &dataFolder);

} // namespace mivel
