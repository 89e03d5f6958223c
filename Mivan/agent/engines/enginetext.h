#pragma once

#include <QString>

namespace mivel {

// Which ends of a text to trim.
enum class TrimEnds { Both, TrailingOnly };

// `text` without any of `characters` at the chosen ends ("/" from an address, " ," from a prompt).
[[nodiscard]] QString trimmedOf(const QString &text, QStringView characters, TrimEnds ends = TrimEnds::Both);

// The number of user-perceived characters (extended grapheme clusters) of `text`.
[[nodiscard]] qsizetype graphemeCount(const QString &text);

} // namespace mivel
