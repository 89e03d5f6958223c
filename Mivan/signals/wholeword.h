#pragma once

// Finding a word or phrase in a text as a whole word, without regard to case or diacritics: the
// voice input finds a spoken trigger phrase in a transcript with it. Pure functions, any thread.

#include <QList>
#include <QString>

#include <optional>

namespace mivel {

// A found stretch of a text, in UTF-16 offsets of that text.
struct TextRange {
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const TextRange &) const = default;
};

// A text folded for comparing (case and diacritics folded away, no particular locale; no-break
// and narrow no-break spaces made spaces; the right single quotation mark made an apostrophe)
// and, for each of its UTF-16 units, where the character it came from starts in the original
// (one entry more for the end). Characters that fold to nothing belong to the unit after.
struct FoldedText {
    QString text;
    QList<qsizetype> origin;
};
[[nodiscard]] FoldedText foldKeepingPlaces(const QString &text);

// The first place where `word` stands in `text` as a whole word: a word beginning with a letter
// must not follow a letter or digit; one ending in a letter must not be followed by a letter (a
// digit may follow). A word beginning or ending with anything else gets no test at that end
// ("c++" is found in "learn c++ today", "3pm" in "13pm"). The range is in the offsets of `text`
// as given. None for an empty word or no match.
[[nodiscard]] std::optional<TextRange> wholeWordRange(const QString &word, const QString &text);

} // namespace mivel
