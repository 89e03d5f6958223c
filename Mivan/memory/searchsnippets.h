#pragma once

#include "memory/searchquery.h"

#include <QList>
#include <QString>

// The text side of search results: which words of a text match a query, the windows cut around
// the matches, and the edit distance used by the spelling correction.
namespace mivel {

struct TextWord {
    qsizetype start = 0; // position in the text (UTF-16 units)
    qsizetype end = 0;
    QString normalized; // lower-cased, folded like the tokenizer
};

struct WordMatches {
    QList<TextWord> words;
    // Per word: -1 for no match, otherwise the index of the first query group it matched.
    QList<int> marks;
};

// The words of `text` (runs of letters and digits) and which group of `query` each matches.
[[nodiscard]] WordMatches matchWords(const QString &text, const SearchQuery &query);

enum class SnippetMarks { None, Guillemets };

// A window of `wordCount` words around the densest cluster of matches: "…" where the window
// cuts the text, matched words between « and » with SnippetMarks::Guillemets. A text without
// words gives its first 240 characters.
[[nodiscard]] QString snippetWindow(int wordCount, SnippetMarks marks, const QString &text, const WordMatches &matches);

// The optimal-string-alignment distance of two texts in user-perceived characters (insertions,
// deletions, substitutions and swaps of neighbours cost 1), or `bound` + 1 once it exceeds `bound`.
[[nodiscard]] int editDistance(const QString &a, const QString &b, int bound);

} // namespace mivel
