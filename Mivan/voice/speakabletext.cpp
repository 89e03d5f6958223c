#include "voice/speakabletext.h"

#include "agent/panel/richblock.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace mivel {

namespace {

using Re = QRegularExpression;

const Re &re(const char *pattern)
{
    // Patterns are string literals, each compiled once per call site's literal.
    static thread_local QHash<const char *, Re> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end())
        it = compiled.insert(pattern, Re(QString::fromUtf8(pattern), Re::UseUnicodePropertiesOption));
    return *it;
}

// Markdown links and pictures keep their text; reference marks and footnotes go.
QString linkTexts(QString line)
{
    line.replace(re(R"(!\[([^\]]*)\]\([^)]*\))"), QStringLiteral("\\1"));
    line.replace(re(R"(\[([^\]]*)\]\([^)]*\))"), QStringLiteral("\\1"));
    line.replace(re(R"(\[([^\]]+)\]\[[^\]]*\])"), QStringLiteral("\\1"));
    line.replace(re(R"(\[\^?\d{1,3}\])"), QString());
    return line;
}

QString withoutAddresses(QString line)
{
    line.replace(re(R"(<(?:https?|ftp|mailto):[^>\s]*>)"), QString());
    line.replace(re(R"((?:(?:https?|ftp)://|\bwww\.)[^\s<>()\[\]]*(?:\([^\s()]*\)[^\s<>()\[\]]*)*)"), QString());
    return line;
}

QString withoutListMark(const QString &line)
{
    QString t = line.trimmed();
    t.remove(re(R"(^(?:>\s*)+)"));
    t.remove(re(R"(^(?:[-*+\x{2022}]|\d{1,3}[.)])\s+)"));
    t.remove(re(R"(^\[[ xX]\]\s+)"));
    return t;
}

bool isListItem(const QString &line)
{
    return re(R"(^\s*(?:[-*+\x{2022}]|\d{1,3}[.)])\s+)").match(line).hasMatch();
}

bool hasAddress(const QString &line)
{
    return re(R"(\]\([^)]*\)|(?:https?|ftp)://|\bwww\.)").match(line).hasMatch();
}

// A line made only of links, addresses and separators.
bool onlyLinks(const QString &line)
{
    if (!hasAddress(line))
        return false;
    QString t = withoutListMark(line);
    t.remove(re(R"(!?\[[^\]]*\]\([^)]*\))"));
    t = withoutAddresses(t);
    t.remove(re(R"(\[\^?\d{1,3}\])"));
    return !re(R"([\p{L}\p{N}])").match(t).hasMatch();
}

bool isSourcesHeading(const QString &line)
{
    QString t = withoutListMark(line);
    t.remove(re(R"(^#{1,6}\s*)"));
    t.remove(re(R"([*_]+)"));
    return re(R"(^(?:sources?|references?|links?|citations?|further reading|read more|learn more)\s*:?$)")
        .match(t.trimmed().toLower())
        .hasMatch();
}

// Drops a trailing list of sources: a sources heading whose every line below is a list item or
// carries an address, and after that any trailing lines of only links.
void cutTrailingSources(QStringList &lines)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (!isSourcesHeading(lines[i]))
            continue;
        bool list = true;
        for (qsizetype j = i + 1; j < lines.size() && list; ++j)
            list = lines[j].trimmed().isEmpty() || isListItem(lines[j]) || hasAddress(lines[j]);
        if (list)
            lines.resize(i);
        break;
    }
    while (!lines.isEmpty() && (lines.last().trimmed().isEmpty() || onlyLinks(lines.last())))
        lines.removeLast();
}

QString cleanLine(const QString &raw)
{
    QString line = raw.trimmed();
    if (re(R"(^(?:[-*_]\s*){3,}$)").match(line).hasMatch())
        return {};
    // A table's separator row, then its rows read cell by cell.
    if (re(R"(^\|?\s*:?-{2,}:?\s*(?:\|\s*:?-{2,}:?\s*)*\|?$)").match(line).hasMatch())
        return {};
    line.remove(re(R"(^#{1,6}\s+)"));
    line.remove(re(R"(\s+#+$)"));
    line = withoutListMark(line);
    if (line.startsWith(QLatin1Char('|'))) {
        QStringList cells;
        for (const QString &cell : line.split(QLatin1Char('|'))) {
            if (!cell.trimmed().isEmpty())
                cells << cell.trimmed();
        }
        line = cells.join(QStringLiteral(", "));
    }
    line = linkTexts(line);
    line = withoutAddresses(line);
    line.replace(re(R"(</?[A-Za-z][A-Za-z0-9-]*(?:\s[^<>]*)?/?>)"), QStringLiteral(" "));
    line.replace(re(R"(`+([^`]*)`+)"), QStringLiteral("\\1"));
    line.remove(QLatin1Char('`'));
    line.remove(re(R"(\*+|~~)"));
    line.remove(re(R"((?<![\p{L}\p{N}])_+|_+(?![\p{L}\p{N}]))"));
    // Closing up spaces may join pieces into an address again ("https :" + "//x"): until none.
    for (QString before; before != line;) {
        before = line;
        line = withoutAddresses(line);
        line.remove(re(R"(\(\s*\)|\[\s*\])"));
        line.replace(re(R"(\s+)"), QStringLiteral(" "));
        line.replace(re(R"(\s+([.,;:!?]))"), QStringLiteral("\\1"));
    }
    return line.trimmed();
}

bool endsSentence(const QString &text)
{
    static const QString stops = QString::fromUtf8(".!?:;\u2026\u3002\uff01\uff1f");
    return !text.isEmpty() && stops.contains(text.back());
}

} // namespace

QString speakableText(const QString &reply)
{
    // Control characters (a NUL among them) never reach the synthesizer.
    QString text = reply;
    text.replace(re(R"([\x{0}-\x{8}\x{b}\x{c}\x{e}-\x{1f}\x{7f}])"), QStringLiteral(" "));
    QStringList lines;
    for (const RichBlock &block : RichBlock::parse(text)) {
        if (block.kind == RichBlock::Kind::Prose)
            lines << block.text.split(QLatin1Char('\n'));
    }
    cutTrailingSources(lines);
    QStringList spoken;
    for (const QString &line : lines) {
        QString t = cleanLine(line);
        // What's left of a line of marks only ("- **", "|") says nothing.
        if (!re(R"([\p{L}\p{N}])").match(t).hasMatch())
            continue;
        if (!endsSentence(t))
            t += QLatin1Char('.');
        spoken << t;
    }
    return spoken.join(QLatin1Char(' '));
}

QStringList speechChunks(const QString &text, int limit)
{
    limit = qMax(limit, 1);
    QStringList sentences;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QString s = text.mid(start, end - start).simplified();
        if (!s.isEmpty())
            sentences << s;
        start = end;
    }
    QStringList chunks;
    QString current;
    auto flush = [&] {
        if (!current.isEmpty())
            chunks << current;
        current.clear();
    };
    for (const QString &sentence : sentences) {
        if (sentence.size() > limit) {
            flush();
            // Cut at the last space that fits, else hard at the limit.
            QString rest = sentence;
            while (rest.size() > limit) {
                qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), limit);
                if (cut <= 0)
                    cut = limit;
                chunks << rest.left(cut).trimmed();
                rest = rest.mid(cut).trimmed();
            }
            current = rest;
            continue;
        }
        if (!current.isEmpty() && current.size() + 1 + sentence.size() > limit)
            flush();
        current = current.isEmpty() ? sentence : current + QLatin1Char(' ') + sentence;
    }
    flush();
    return chunks;
}

QString speechLanguage(const QString &localeName)
{
    const QString code = localeName.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    if (code.isEmpty() || code == QLatin1String("c") || code == QLatin1String("posix"))
        return QStringLiteral("en");
    return code;
}

} // namespace mivel
