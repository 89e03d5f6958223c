#pragma once

// The lists of mail accounts the user keeps out of reading: "mail.skippedAccounts" (local and
// online account names) and "understanding.skippedGmail" (Gmail addresses). A list holds an
// entry at most once when written from here; a key holding no list reads as an empty list.

#include <QString>
#include <QStringList>

namespace mivel {

class SettingsStore;

inline constexpr auto kSkippedAccountsKey = "mail.skippedAccounts";
inline constexpr auto kSkippedGmailListKey = "understanding.skippedGmail";

namespace skiplist {

// The stored list; empty when the key is missing or holds anything but a list.
[[nodiscard]] QStringList read(const SettingsStore &settings, const QString &key);
// Whether `entry` is read: not in the list.
[[nodiscard]] bool included(const SettingsStore &settings, const QString &key, const QString &entry);
// On: every copy of `entry` leaves the list (the others keep their order). Off: `entry` is
// appended when it isn't in it already. Written at once.
void setIncluded(SettingsStore &settings, const QString &key, const QString &entry, bool included);

} // namespace skiplist
} // namespace mivel
