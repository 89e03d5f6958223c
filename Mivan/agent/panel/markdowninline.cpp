#include "agent/panel/markdowninline.h"


#include <QRegularExpression>

#include <list>
#include <map>
#include <tuple>
#include <vector>

namespace mivel {
namespace {

bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

bool isPunctuation(QChar c)
{
    return isAsciiPunctuation(c) || c.isPunct();
}

// One node while the line is read: the nodes form a list whose delimiter runs are text nodes
// that emphasis later wraps around.
struct WorkNode {
    MarkdownNode::Type type = MarkdownNode::Type::Text;
    QString text;
    QString href;
    QString title;
    std::list<WorkNode> children;
};
using Nodes = std::list<WorkNode>;

struct Delimiter {
    Nodes::iterator node;
    QChar ch;
    int length = 0;
    int originalLength = 0;
    bool canOpen = false;
    bool canClose = false;
    quint64 seq = 0; // grows along the line, so comparing two tells which comes first
};

struct Bracket {
    Nodes::iterator node;
    size_t delimiterBottom = 0;
    bool active = true;
};

class Reader
{
public:
    explicit Reader(QStringView line)
        : m_s(line)
    {
    }

    Nodes read()
    {
        while (m_i < m_s.size()) {
            const QChar c = m_s[m_i];
            switch (c.unicode()) {
            case u'`':
                codeSpan();
                break;
            case u'\\':
                escape();
                break;
            case u'*':
            case u'_':
                delimiterRun(c);
                break;
            case u'[':
                flush();
                m_nodes.push_back(WorkNode{MarkdownNode::Type::Text, QStringLiteral("["), {}, {}, {}});
                m_brackets.push_back(Bracket{std::prev(m_nodes.end()), m_delimiters.size(), true});
                ++m_i;
                break;
            case u']':
                closeBracket();
                break;
            case u'<':
                if (!autolink())
                    m_text += c, ++m_i;
                break;
            default:
                m_text += c;
                ++m_i;
            }
        }
        flush();
        processEmphasis(0);
        return std::move(m_nodes);
    }

private:
    void flush()
    {
        if (m_text.isEmpty())
            return;
        m_nodes.push_back(WorkNode{MarkdownNode::Type::Text, m_text, {}, {}, {}});
        m_text.clear();
    }

    void codeSpan()
    {
        qsizetype n = 0;
        while (m_i + n < m_s.size() && m_s[m_i + n] == u'`')
            ++n;
        // The closing run has exactly as many backticks.
        qsizetype j = m_i + n;
        while (j < m_s.size()) {
            if (m_s[j] != u'`') {
                ++j;
                continue;
            }
            qsizetype run = 0;
            while (j + run < m_s.size() && m_s[j + run] == u'`')
                ++run;
            if (run == n) {
                QString content = m_s.mid(m_i + n, j - m_i - n).toString();
                const bool allSpaces = std::all_of(content.cbegin(), content.cend(), [](QChar ch) { return ch == u' '; });
                if (content.size() >= 2 && content.front() == u' ' && content.back() == u' ' && !allSpaces)
                    content = content.mid(1, content.size() - 2);
                flush();
                m_nodes.push_back(WorkNode{MarkdownNode::Type::Code, content, {}, {}, {}});
                m_i = j + run;
                return;
            }
            j += run;
        }
        m_text += m_s.mid(m_i, n);
        m_i += n;
    }

    void escape()
    {
        if (m_i + 1 < m_s.size() && isAsciiPunctuation(m_s[m_i + 1])) {
            m_text += m_s[m_i + 1];
            m_i += 2;
            return;
        }
        m_text += u'\\';
        ++m_i;
    }

    void delimiterRun(QChar c)
    {
        qsizetype n = 0;
        while (m_i + n < m_s.size() && m_s[m_i + n] == c)
            ++n;
        // The ends of the line count as white space.
        const QChar before = m_i > 0 ? m_s[m_i - 1] : QChar(u' ');
        const QChar after = m_i + n < m_s.size() ? m_s[m_i + n] : QChar(u' ');
        const bool leftFlanking = !after.isSpace() && (!isPunctuation(after) || before.isSpace() || isPunctuation(before));
        const bool rightFlanking = !before.isSpace() && (!isPunctuation(before) || after.isSpace() || isPunctuation(after));
        bool canOpen = leftFlanking;
        bool canClose = rightFlanking;
        if (c == u'_') {
            canOpen = leftFlanking && (!rightFlanking || isPunctuation(before));
            canClose = rightFlanking && (!leftFlanking || isPunctuation(after));
        }
        flush();
        m_nodes.push_back(WorkNode{MarkdownNode::Type::Text, m_s.mid(m_i, n).toString(), {}, {}, {}});
        m_delimiters.push_back(Delimiter{std::prev(m_nodes.end()), c, int(n), int(n), canOpen, canClose, m_seq++});
        m_i += n;
    }

    static QString unescaped(QStringView text)
    {
        QString out;
        out.reserve(text.size());
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (text[k] == u'\\' && k + 1 < text.size() && isAsciiPunctuation(text[k + 1]))
                ++k;
            out += text[k];
        }
        return out;
    }

    void skipSpaces(qsizetype &p) const
    {
        while (p < m_s.size() && (m_s[p] == u' ' || m_s[p] == u'\t'))
            ++p;
    }

    // "(address "title")" from `p` (at the "("); the position after the ")" or -1.
    qsizetype inlineLink(qsizetype p, QString &href, QString &title) const
    {
        if (p >= m_s.size() || m_s[p] != u'(')
            return -1;
        ++p;
        skipSpaces(p);
        const qsizetype destStart = p;
        if (p < m_s.size() && m_s[p] == u'<') {
            qsizetype q = p + 1;
            while (q < m_s.size() && m_s[q] != u'>') {
                if (m_s[q] == u'<')
                    return -1;
                q += (m_s[q] == u'\\' && q + 1 < m_s.size()) ? 2 : 1;
            }
            if (q >= m_s.size())
                return -1;
            href = unescaped(m_s.mid(p + 1, q - p - 1));
            p = q + 1;
        } else {
            int depth = 0;
            qsizetype q = p;
            while (q < m_s.size()) {
                const QChar ch = m_s[q];
                if (ch == u'\\' && q + 1 < m_s.size() && isAsciiPunctuation(m_s[q + 1])) {
                    q += 2;
                    continue;
                }
                if (ch.isSpace() || ch.unicode() < 0x20)
                    break;
                if (ch == u'(')
                    ++depth;
                if (ch == u')') {
                    if (depth == 0)
                        break;
                    --depth;
                }
                ++q;
            }
            if (depth != 0)
                return -1;
            href = unescaped(m_s.mid(p, q - p));
            p = q;
        }
        const qsizetype beforeTitle = p;
        skipSpaces(p);
        title.clear();
        if (p < m_s.size() && (m_s[p] == u'"' || m_s[p] == u'\'' || m_s[p] == u'(')) {
            // A title needs white space between it and a written address.
            if (p == beforeTitle && p != destStart)
                return -1;
            const QChar close = m_s[p] == u'(' ? QChar(u')') : m_s[p];
            qsizetype q = p + 1;
            while (q < m_s.size() && m_s[q] != close) {
                if (m_s[q] == u'(' && close == u')')
                    return -1;
                q += (m_s[q] == u'\\' && q + 1 < m_s.size()) ? 2 : 1;
            }
            if (q >= m_s.size())
                return -1;
            title = unescaped(m_s.mid(p + 1, q - p - 1));
            p = q + 1;
            skipSpaces(p);
        }
        if (p >= m_s.size() || m_s[p] != u')')
            return -1;
        return p + 1;
    }

    void closeBracket()
    {
        if (m_brackets.empty()) {
            m_text += u']';
            ++m_i;
            return;
        }
        const Bracket opener = m_brackets.back();
        m_brackets.pop_back();
        QString href;
        QString title;
        const qsizetype after = opener.active ? inlineLink(m_i + 1, href, title) : -1;
        if (after < 0) {
            m_text += u']';
            ++m_i;
            return;
        }
        flush();
        processEmphasis(opener.delimiterBottom);
        WorkNode link{MarkdownNode::Type::Link, {}, href, title, {}};
        link.children.splice(link.children.end(), m_nodes, std::next(opener.node), m_nodes.end());
        const auto at = m_nodes.erase(opener.node);
        m_nodes.insert(at, std::move(link));
        // A link holds no link: earlier openers can no longer make one.
        for (Bracket &b : m_brackets)
            b.active = false;
        m_i = after;
    }

    bool autolink()
    {
        static const QRegularExpression uri(QStringLiteral("<([A-Za-z][A-Za-z0-9+.\\-]{1,31}:[^\\x00-\\x20<>]*)>"));
        static const QRegularExpression mail(QStringLiteral(
            "<([a-zA-Z0-9.!#$%&'*+/=?^_`{|}~\\-]+@[a-zA-Z0-9](?:[a-zA-Z0-9\\-]{0,61}[a-zA-Z0-9])?"
            "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9\\-]{0,61}[a-zA-Z0-9])?)*)>"));
        for (const QRegularExpression *re : {&uri, &mail}) {
            const QRegularExpressionMatch m =
                re->match(m_s, m_i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch())
                continue;
            const QString address = m.captured(1);
            flush();
            WorkNode link{MarkdownNode::Type::Link, {}, re == &mail ? QStringLiteral("mailto:") + address : address, {}, {}};
            link.children.push_back(WorkNode{MarkdownNode::Type::Text, address, {}, {}, {}});
            m_nodes.push_back(std::move(link));
            m_i = m.capturedEnd(0);
            return true;
        }
        return false;
    }

    // CommonMark's "process emphasis" over the delimiters from `bottom` on.
    void processEmphasis(size_t bottom)
    {
        // Where the search for an opener stops, per kind of closer (character, whether it can
        // also open, length modulo 3): the sequence number of the lowest opener to consider.
        std::map<std::tuple<char16_t, bool, int>, quint64> openersBottom;
        const quint64 floorSeq = bottom < m_delimiters.size() ? m_delimiters[bottom].seq : m_seq;
        size_t ci = bottom;
        while (ci < m_delimiters.size()) {
            Delimiter &closer = m_delimiters[ci];
            if (!closer.canClose) {
                ++ci;
                continue;
            }
            const auto key = std::make_tuple(closer.ch.unicode(), closer.canOpen, closer.originalLength % 3);
            const auto known = openersBottom.find(key);
            const quint64 lowest = known == openersBottom.end() ? floorSeq : known->second;
            std::ptrdiff_t oi = std::ptrdiff_t(ci) - 1;
            bool found = false;
            for (; oi >= std::ptrdiff_t(bottom) && m_delimiters[size_t(oi)].seq >= lowest; --oi) {
                const Delimiter &opener = m_delimiters[size_t(oi)];
                if (opener.ch != closer.ch || !opener.canOpen)
                    continue;
                const bool oddMatch = (opener.canClose || closer.canOpen)
                    && (opener.originalLength + closer.originalLength) % 3 == 0
                    && !(opener.originalLength % 3 == 0 && closer.originalLength % 3 == 0);
                if (!oddMatch) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                openersBottom[key] = closer.seq;
                if (!closer.canOpen)
                    m_delimiters.erase(m_delimiters.begin() + std::ptrdiff_t(ci));
                else
                    ++ci;
                continue;
            }
            Delimiter &opener = m_delimiters[size_t(oi)];
            const int use = (closer.length >= 2 && opener.length >= 2) ? 2 : 1;
            opener.node->text.chop(use);
            opener.length -= use;
            closer.node->text.remove(0, use);
            closer.length -= use;
            const auto wrap = m_nodes.insert(
                std::next(opener.node),
                WorkNode{use == 2 ? MarkdownNode::Type::Strong : MarkdownNode::Type::Emphasis, {}, {}, {}, {}});
            wrap->children.splice(wrap->children.end(), m_nodes, std::next(wrap), closer.node);
            // Delimiters between the two are inside the wrap now and can match nothing more.
            m_delimiters.erase(m_delimiters.begin() + oi + 1, m_delimiters.begin() + std::ptrdiff_t(ci));
            ci = size_t(oi) + 1;
            if (m_delimiters[size_t(oi)].length == 0) {
                m_nodes.erase(m_delimiters[size_t(oi)].node);
                m_delimiters.erase(m_delimiters.begin() + oi);
                --ci;
            }
            if (m_delimiters[ci].length == 0) {
                m_nodes.erase(m_delimiters[ci].node);
                m_delimiters.erase(m_delimiters.begin() + std::ptrdiff_t(ci));
            }
        }
        m_delimiters.erase(m_delimiters.begin() + std::ptrdiff_t(std::min(bottom, m_delimiters.size())), m_delimiters.end());
    }

    QStringView m_s;
    qsizetype m_i = 0;
    QString m_text;
    Nodes m_nodes;
    std::vector<Delimiter> m_delimiters;
    std::vector<Bracket> m_brackets;
    quint64 m_seq = 0;
};

QList<MarkdownNode> finished(const Nodes &nodes)
{
    QList<MarkdownNode> out;
    for (const WorkNode &n : nodes) {
        if (n.type == MarkdownNode::Type::Text) {
            if (n.text.isEmpty())
                continue;
            if (!out.isEmpty() && out.back().type == MarkdownNode::Type::Text) {
                out.back().text += n.text;
                continue;
            }
        }
        out << MarkdownNode{n.type, n.text, n.href, n.title, finished(n.children)};
    }
    return out;
}

// cmark's escaping of link addresses: safe characters as they are, "&" and "'" as entities,
// everything else percent-encoded as UTF-8.
QString escapeHref(const QString &href)
{
    static const QByteArray safe("-_.+!*(),%#@?=;:/$~");
    QString out;
    for (const char byte : href.toUtf8()) {
        const auto b = static_cast<unsigned char>(byte);
        if (std::isalnum(b) && b < 0x80)
            out += QChar(b);
        else if (b < 0x80 && safe.contains(char(b)))
            out += QChar(b);
        else if (b == '&')
            out += QLatin1String("&amp;");
        else if (b == '\'')
            out += QLatin1String("&#x27;");
        else
            out += QStringLiteral("%%1").arg(b, 2, 16, QChar(u'0')).toUpper();
    }
    return out;
}

} // namespace

QList<MarkdownNode> MarkdownInline::parse(QStringView line)
{
    return finished(Reader(line).read());
}

QString MarkdownInline::commonMarkHtml(const QList<MarkdownNode> &nodes)
{
    QString out;
    for (const MarkdownNode &n : nodes) {
        switch (n.type) {
        case MarkdownNode::Type::Text:
            out += n.text.toHtmlEscaped();
            break;
        case MarkdownNode::Type::Code:
            out += QLatin1String("<code>") + n.text.toHtmlEscaped() + QLatin1String("</code>");
            break;
        case MarkdownNode::Type::Emphasis:
            out += QLatin1String("<em>") + commonMarkHtml(n.children) + QLatin1String("</em>");
            break;
        case MarkdownNode::Type::Strong:
            out += QLatin1String("<strong>") + commonMarkHtml(n.children) + QLatin1String("</strong>");
            break;
        case MarkdownNode::Type::Link:
            out += QLatin1String("<a href=\"") + escapeHref(n.href) + u'"';
            if (!n.title.isEmpty())
                out += QLatin1String(" title=\"") + n.title.toHtmlEscaped() + u'"';
            out += u'>' + commonMarkHtml(n.children) + QLatin1String("</a>");
            break;
        }
    }
    return out;
}

QString MarkdownInline::plainText(const QList<MarkdownNode> &nodes)
{
    QString out;
    for (const MarkdownNode &n : nodes)
        out += n.children.isEmpty() ? n.text : plainText(n.children);
    return out;
}

} // namespace mivel
