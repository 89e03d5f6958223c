#pragma once

// Reading a wallet pass (".pkpass"): a zip archive holding "pass.json", pictures and a
// signature. Only "pass.json" is read, in memory: nothing is unpacked to disk, and an archive
// that is too large, has too many entries, or whose "pass.json" is (or would unpack to) more
// than a small description can be, is refused before anything is inflated beyond that size.
// Office documents (docx, xlsx) are zip archives too; without "pass.json" they give no pass.

#include "trips/passes/boardingpass.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QStringList>

#include <optional>

namespace mivel {

inline constexpr qsizetype kMaxWalletPassBytes = 20 * 1024 * 1024;
inline constexpr qint64 kMaxWalletEntries = 1000;
inline constexpr qint64 kMaxPassJsonBytes = 1024 * 1024;

// The bytes of the archive's "pass.json", or none (not a zip, over a cap, no such entry, damaged).
[[nodiscard]] std::optional<QByteArray> unzipPassJSON(const QByteArray &archive);

// The first display field whose key (lower case) contains one of `words` (words tried in order
// for each field): its value as text, or none when that field has no value; none when no key
// matches.
[[nodiscard]] std::optional<QString> walletFieldValue(const QStringList &words, const QJsonArray &fields);

// An RFC 3339 date and time with an offset ("2026-02-14T09:40:00+01:00", "…Z"); none otherwise.
[[nodiscard]] std::optional<QDateTime> readInternetDateTime(const QString &text);
// The calendar day such a time is written in (its own offset's day: the airport's, for a
// boarding pass), whatever the computer's zone; none when it doesn't read.
[[nodiscard]] std::optional<QDate> writtenDay(const QString &text);

} // namespace mivel
