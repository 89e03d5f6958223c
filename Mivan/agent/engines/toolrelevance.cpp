#include "agent/engines/toolrelevance.h"

#include "agent/engines/enginetext.h"
#include "app/graphemes.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace mivel {

namespace {

// Calls `visit(start, length)` for every grapheme cluster of `text`.
template<class F>
void forEachGrapheme(const QString &text, F &&visit)
{
    GraphemeFinder finder(text);
    qsizetype start = 0;
    while (start < text.size()) {
        finder.setPosition(start);
        qsizetype end = finder.toNextBoundary();
        if (end <= start)
            end = text.size();
        visit(start, end - start);
        start = end;
    }
}

char32_t firstCodePoint(const QString &text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    return c.unicode();
}

} // namespace

const QSet<QString> &coreToolNames()
{
    static const QSet<QString> names{
        QStringLiteral("find_files"),      QStringLiteral("open"),          QStringLiteral("storage_info"),
        QStringLiteral("memory_search"),   QStringLiteral("recent_activity"), QStringLiteral("memory_timeline"),
        QStringLiteral("system_settings"), QStringLiteral("calendar_events"), QStringLiteral("reminders"),
        QStringLiteral("mail_search"),     QStringLiteral("mail_draft"),    QStringLiteral("run_mode"),
        QStringLiteral("daily_brief"),     QStringLiteral("read_file"),     QStringLiteral("trash_files"),
    };
    return names;
}

QStringList promptWords(const QString &text)
{
    QStringList words;
    qsizetype wordStart = -1;
    forEachGrapheme(text, [&](qsizetype start, qsizetype) {
        const bool letter = u_hasBinaryProperty(UChar32(firstCodePoint(text, start)), UCHAR_ALPHABETIC);
        if (letter) {
            if (wordStart < 0)
                wordStart = start;
        } else if (wordStart >= 0) {
            words.append(text.mid(wordStart, start - wordStart));
            wordStart = -1;
        }
    });
    if (wordStart >= 0)
        words.append(text.mid(wordStart));
    return words;
}

int toolRelevance(const ToolSpec &tool, const QSet<QString> &words, const QSet<QString> &coreNames)
{
    QString name = tool.name;
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QString haystack = (name + QLatin1Char(' ') + tool.description).toLower();
    int score = 0;
    for (const QString &word : words)
        if (haystack.contains(word))
            ++score;
    if (coreNames.contains(tool.name))
        score += 2;
    return score;
}

QList<ToolSpec> relevantTools(const QList<ToolSpec> &tools, const QString &prompt, qsizetype limit)
{
    QSet<QString> words;
    for (const QString &word : promptWords(prompt.toLower()))
        if (graphemeCount(word) > 3)
            words.insert(word);

    struct Scored {
        qsizetype index;
        int score;
    };
    std::vector<Scored> scored;
    for (qsizetype i = 0; i < tools.size(); ++i)
        if (const int s = toolRelevance(tools[i], words, coreToolNames()); s > 0)
            scored.push_back({i, s});
    std::stable_sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) { return a.score > b.score; });

    QList<ToolSpec> out;
    for (const Scored &s : scored) {
        if (out.size() >= limit)
            break;
        out.append(tools[s.index]);
    }
    return out;
}

} // namespace mivel
