#pragma once

// The small text rules by which dictation decides what the user meant: which words to show after
// the user cut in over the assistant, whether they cut in at all, whether a draft is only an echo
// of the assistant's own speech, whether a reply closes the spoken conversation, and how long a
// pause must last before the user counts as done. Pure functions of their arguments, any thread;
// the word lists are fixed English lists.
//
// "Characters" are user-perceived characters (grapheme clusters), so no cut splits a letter and
// its accent or the two halves of a surrogate pair.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel::dictation {

// The text folded for comparing: case and diacritics folded away (no particular locale),
// no-break and narrow no-break spaces made spaces, the right single quotation mark made an
// apostrophe, spaces and tabs trimmed at both ends (newlines stay).
[[nodiscard]] QString fold(const QString &text);

// The content words of a text, in order, repeats kept: the folded text split at every character
// that is neither a letter nor a digit, keeping the pieces of more than two characters.
[[nodiscard]] QStringList contentWords(const QString &text);

// Whether a draft is only the assistant's own words: at least 80 % of its content words
// (repeats counted) are among the content words of what the assistant was saying. False when
// either has no content words.
[[nodiscard]] bool isOwnWords(const QString &draft, const QString &saying);

// The interrupt words, in the order they are tried.
[[nodiscard]] const QStringList &interruptWords();

// The interrupt word the user said over the assistant's speech (the list's own lower-case word),
// or none. `saying` is the folded text being spoken; a word the assistant says itself never
// counts.
[[nodiscard]] std::optional<QString> interruptWord(const QString &heard, const QString &saying);

// The part of `text` after the first whole-word `keyword`, its leading and trailing spaces,
// commas, full stops, exclamation marks and dashes trimmed, its first character upper-cased;
// the text unchanged when the keyword isn't there.
[[nodiscard]] QString afterKeyword(const QString &keyword, const QString &text);

// Whether a reply ends the spoken conversation ("thanks, that's all", "okay, bye then", "no").
[[nodiscard]] bool isClosingPhrase(const QString &text);

// How many seconds the user must be quiet before the words shown so far count as finished.
[[nodiscard]] double settleTime(const QString &words);

// How the shown words are taken from a recognized text.
struct Cut {
    enum class Kind { None, Keyword, Count };
    Kind kind = Kind::None;
    QString keyword;     // Keyword: the interrupting word
    qsizetype count = 0; // Count: characters dropped from the start

    [[nodiscard]] static Cut none() { return {}; }
    [[nodiscard]] static Cut atKeyword(const QString &word) { return {Kind::Keyword, word, 0}; }
    [[nodiscard]] static Cut dropping(qsizetype characters) { return {Kind::Count, {}, characters}; }
    bool operator==(const Cut &) const = default;
};

// The words to show of a recognized text under a cut: after the keyword, the text without its
// first `count` characters (nothing when it is shorter) trimmed of spaces and tabs, or the text.
[[nodiscard]] QString shownWords(const Cut &cut, const QString &text);

// The number of characters of a text, as `Cut::dropping` counts them.
[[nodiscard]] qsizetype characterCount(const QString &text);

// The letters in a text (by code point): a draft with too few is not sent.
[[nodiscard]] int letterCount(const QString &text);

} // namespace mivel::dictation
