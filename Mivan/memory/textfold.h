#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Text helpers shared by the search parser and the snippets: folding that agrees with the
// full-text tokenizer ("unicode61 remove_diacritics 2"), the word-character class, and lengths
// in user-perceived characters.
namespace mivel::textfold {

// Calls `each(codePoint, start, end)` for every code point of `text` (positions in UTF-16 units);
// a lone surrogate counts as a code point of its own.
template<class Each>
void forEachCodePoint(QStringView text, Each each)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype start = i;
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        ++i;
        each(c, start, i);
    }
}

// Case-folds and lower-cases every character and strips the diacritics of Latin letters the way
// the tokenizer does: "Café" and "cafe" fold alike, "İ" folds to "i", "ẞ" to "ß"; letters without
// a canonical decomposition to a plain Latin letter ("ø", "ł", Greek with accents) are kept.
[[nodiscard]] QString fold(const QString &text);

// Letters, marks and numbers: what counts as part of a word.
[[nodiscard]] bool isWordCharacter(char32_t c);
[[nodiscard]] bool isLetter(char32_t c);

// Whether every character of the text is a letter (false for the empty text).
[[nodiscard]] bool allLetters(const QString &text);
[[nodiscard]] bool allDigits(const QString &text); // decimal digits; false for the empty text
[[nodiscard]] bool hasLetter(const QString &text);

// The user-perceived characters (grapheme clusters) of a text.
[[nodiscard]] QStringList graphemes(const QString &text);
[[nodiscard]] qsizetype graphemeCount(const QString &text);

// The set of the given ASCII texts, for fixed tables of names.
[[nodiscard]] QSet<QString> asciiSet(std::initializer_list<const char *> texts);

} // namespace mivel::textfold
