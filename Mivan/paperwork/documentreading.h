#pragma once

// One document's text made into a `LifeDocument` when it carries a machine-readable zone, the
// titles a person can read, and the short digests by which the store knows one document seen
// twice. The document number and the holder's names enter a record only through a digest.

#include "paperwork/document.h"
#include "paperwork/mrz.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

// Files this large or larger are never read for a content digest.
inline constexpr qint64 kLargestDigestedFile = 60'000'000;

// The file-name words that say nothing about a document ("scan", "copy", "front", ...).
[[nodiscard]] const QStringList &fileNameNoise();
// The names of each kind in many languages, lower case, mostly without marks.
[[nodiscard]] const QStringList &kindWords(LifeDocument::Kind kind);

// The document of a text holding a zone; none for a text without one. `name` is the file's
// name without its extension; `file` its path, or none.
[[nodiscard]] std::optional<LifeDocument> readDocument(const QString &text, const QString &name,
                                                       const std::optional<QString> &file);
// "Passport · Anna Rossi" from the holder, else from the file's words, else the kind's title.
[[nodiscard]] QString documentTitle(LifeDocument::Kind kind, const QString &name, const std::optional<QString> &holder);
// The secret the document and holder digests are keyed with (32 random bytes kept in the
// desktop's secret service, see documentdigestkey.h), for the whole process; empty: none yet.
void setDocumentDigestKey(const QByteArray &key);
[[nodiscard]] QByteArray documentDigestKey();
// What every keyed digest starts with; a stored digest without it was made before digests were
// keyed and is dropped when the store loads.
inline constexpr auto kKeyedDigestMark = "k1:";
// "k1:" and 24 lower-case hexadecimal characters of the HMAC-SHA256 under `key` of a fixed word
// and the parts, joined by "|"; none without a key (nobody can then test a guessed number or
// name against what is stored).
[[nodiscard]] std::optional<QString> keyedFingerprint(const QByteArray &key, const QStringList &parts);
// The same under the process's key.
[[nodiscard]] std::optional<QString> makeFingerprint(const QStringList &parts);
[[nodiscard]] bool isKeyedDigest(const std::optional<QString> &digest);
// 24 lower-case hexadecimal characters of the SHA-256 of the file's bytes; none when the file
// can't be measured or read, or has 60,000,000 bytes or more.
[[nodiscard]] std::optional<QString> contentFingerprint(const QString &path);
// The issuing country of a passport's first zone line, as an alpha-2 code.
[[nodiscard]] std::optional<QString> passportCountry(const QString &text);
// Levenshtein distance, counted in characters (UTF-16 surrogate pairs count as one).
[[nodiscard]] int editDistance(const QString &a, const QString &b);
// Case and marks folded, no-break spaces read as spaces, the curly apostrophe as "'", trimmed
// of spaces and tabs, lower case.
[[nodiscard]] QString foldedText(const QString &text);

} // namespace mivel
