#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

// A memory-search question turned into word groups that all (or any) must match.
struct SearchQuery {
    struct Variant {
        QString text;
        bool prefix = false; // also matches words that start with `text`
        bool operator==(const Variant &) const = default;
    };

    struct Group {
        // Folded words made only of letters, marks and digits. One token is a word; two or more
        // are a phrase whose words follow each other.
        QStringList tokens;
        // The final group of a parsed query, when it is a single word: a short final word or
        // number may also match as a prefix (the user may still be typing it).
        bool last = false;
        // Match the token literally: no stem, no prefix.
        bool exact = false;

        // The texts a single-word group matches (none for a phrase).
        [[nodiscard]] QList<Variant> variants() const;
        // The group as a full-text MATCH expression, e.g. ("meetings" OR "meet"*).
        [[nodiscard]] QString expression() const;
        bool operator==(const Group &) const = default;
    };

    QList<Group> groups;

    // Reads the user's text: folds case and diacritics, drops stop words and lone letters, and
    // keeps hyphenated or dotted words ("e-mail", "node.js") as phrases.
    [[nodiscard]] static SearchQuery parse(const QString &text);
    // A crude English stem ("meetings" -> "meet", "invoices" -> "invoic"), or none.
    [[nodiscard]] static std::optional<QString> stem(const QString &word);

    // All groups joined with AND (`all`) or OR. Tokens are quoted, so nothing the user typed
    // is ever read as query syntax.
    [[nodiscard]] QString expression(bool all) const;
    // `text` as one full-text string (a word or a phrase), whatever it holds.
    [[nodiscard]] static QString quoted(const QString &text);
    [[nodiscard]] bool isEmpty() const { return groups.isEmpty(); }
    bool operator==(const SearchQuery &) const = default;
};

// The English and Italian words the parser drops.
[[nodiscard]] const QSet<QString> &searchStopWords();

} // namespace mivel
