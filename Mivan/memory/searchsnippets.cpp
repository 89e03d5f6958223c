#include "memory/searchsnippets.h"
#include "app/graphemes.h"

#include "memory/textfold.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace mivel {
namespace {

bool startsWord(QStringView grapheme)
{
    if (grapheme.isEmpty())
        return false;
    char32_t first = grapheme.front().unicode();
    if (grapheme.size() > 1 && grapheme[0].isHighSurrogate() && grapheme[1].isLowSurrogate())
        first = QChar::surrogateToUcs4(grapheme[0], grapheme[1]);
    return QChar::isLetter(first) || QChar::isNumber(first);
}

QString normalizedWord(QStringView word)
{
    bool ascii = true;
    for (QChar c : word)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    return ascii ? word.toString().toLower() : textfold::fold(word.toString());
}

} // namespace

WordMatches matchWords(const QString &text, const SearchQuery &query)
{
    WordMatches result;
    GraphemeFinder finder(text);
    qsizetype start = 0;
    qsizetype wordStart = -1;
    auto closeWord = [&](qsizetype end) {
        if (wordStart >= 0) {
            result.words.append({wordStart, end, normalizedWord(QStringView(text).mid(wordStart, end - wordStart))});
            wordStart = -1;
        }
    };
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end <= start)
            continue;
        if (startsWord(QStringView(text).mid(start, end - start))) {
            if (wordStart < 0)
                wordStart = start;
        } else {
            closeWord(start);
        }
        start = end;
    }
    closeWord(text.size());

    result.marks = QList<int>(result.words.size(), -1);
    for (int g = 0; g < query.groups.size(); ++g) {
        const SearchQuery::Group &group = query.groups.at(g);
        if (group.tokens.size() == 1) {
            const QList<SearchQuery::Variant> variants = group.variants();
            for (qsizetype i = 0; i < result.words.size(); ++i) {
                if (result.marks[i] >= 0)
                    continue;
                const QString &word = result.words[i].normalized;
                for (const SearchQuery::Variant &variant : variants) {
                    if (word == variant.text || (variant.prefix && word.startsWith(variant.text))) {
                        result.marks[i] = g;
                        break;
                    }
                }
            }
            continue;
        }
        const qsizetype run = group.tokens.size();
        for (qsizetype i = 0; i + run <= result.words.size(); ++i) {
            bool same = true;
            for (qsizetype k = 0; k < run && same; ++k)
                same = result.words[i + k].normalized == group.tokens[k];
            if (!same)
                continue;
            for (qsizetype k = 0; k < run; ++k)
                if (result.marks[i + k] < 0)
                    result.marks[i + k] = g;
        }
    }
    return result;
}

QString snippetWindow(int wordCount, SnippetMarks marks, const QString &text, const WordMatches &matches)
{
    const QList<TextWord> &words = matches.words;
    if (words.isEmpty())
        return firstGraphemes(text, 240);
    const qsizetype count = words.size();
    const qsizetype width = std::min<qsizetype>(std::max(wordCount, 1), count);

    qsizetype first = 0;
    int bestScore = -1;
    for (qsizetype g = 0; g < count; ++g) {
        if (matches.marks[g] < 0)
            continue;
        const qsizetype s = std::clamp<qsizetype>(g - 2, 0, count - width);
        QSet<int> groups;
        int marked = 0;
        for (qsizetype i = s; i < s + width; ++i) {
            if (matches.marks[i] >= 0) {
                groups.insert(matches.marks[i]);
                ++marked;
            }
        }
        const int score = 1000 * int(groups.size()) + marked;
        if (score > bestScore) {
            bestScore = score;
            first = s;
        }
    }

    QString out;
    if (first > 0)
        out += QStringLiteral("…");
    const qsizetype lastWord = first + width - 1;
    for (qsizetype i = first; i <= lastWord; ++i) {
        if (i > first)
            out += QStringView(text).mid(words[i - 1].end, words[i].start - words[i - 1].end);
        const QStringView word = QStringView(text).mid(words[i].start, words[i].end - words[i].start);
        if (marks == SnippetMarks::Guillemets && matches.marks[i] >= 0)
            out += QStringLiteral("«") + word.toString() + QStringLiteral("»");
        else
            out += word;
    }
    if (lastWord + 1 < count)
        out += QStringLiteral("…");
    else
        out += QStringView(text).mid(words[lastWord].end);
    return out;
}

int editDistance(const QString &a, const QString &b, int bound)
{
    const QStringList x = textfold::graphemes(a);
    const QStringList y = textfold::graphemes(b);
    const qsizetype n = x.size();
    const qsizetype m = y.size();
    if (n == 0)
        return int(m);
    if (m == 0)
        return int(n);
    if (std::abs(n - m) > bound)
        return bound + 1;

    std::vector<int> before(m + 1, 0), previous(m + 1), current(m + 1);
    for (qsizetype j = 0; j <= m; ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        current[0] = int(i);
        int rowBest = current[0];
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
            int value = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i >= 2 && j >= 2 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                value = std::min(value, before[j - 2] + 1);
            current[j] = value;
            rowBest = std::min(rowBest, value);
        }
        if (rowBest > bound)
            return bound + 1;
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return std::min(previous[m], bound + 1);
}

} // namespace mivel
