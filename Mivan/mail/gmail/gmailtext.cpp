#include "mail/gmail/gmailtext.h"

#include "mail/gmail/gmailkeys.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace mivel::gmail {

namespace {

// Decodes with ICU's converter of `name`, stopping at the first byte sequence it can't read.
std::optional<QString> convert(const QByteArray &bytes, const char *name)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(name, &status);
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    std::unique_ptr<UConverter, void (*)(UConverter *)> owned(converter, ucnv_close);
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    QString out;
    out.resize(bytes.size() * 2 + 16);
    const char *source = bytes.constData();
    const char *sourceEnd = source + bytes.size();
    UChar *target = reinterpret_cast<UChar *>(out.data());
    UChar *targetEnd = target + out.size();
    ucnv_toUnicode(converter, &target, targetEnd, &source, sourceEnd, nullptr, true, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(target - reinterpret_cast<UChar *>(out.data()));
    return out;
}

std::optional<QString> utf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString latin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

bool invisible(char32_t c)
{
    switch (c) {
    case 0x00AD: case 0x034F: case 0x180E: case 0x200B: case 0x200C: case 0x200D: case 0x200E: case 0x200F:
    case 0x2060: case 0xFEFF:
        return true;
    default:
        return false;
    }
}

bool spaceLike(char32_t c)
{
    return c == u'\t' || c == u' ' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x3000;
}

// ---- HTML

enum class Role { Skip, Break, Paragraph, Item, Cell, Block, None };

Role roleOf(const QByteArray &name)
{
    static const QSet<QByteArray> skipped{"script", "style", "head", "title", "template", "noscript", "svg"};
    static const QSet<QByteArray> blocks{"div", "tr", "table", "ul", "ol", "dl", "dt", "dd", "h1", "h2", "h3",
                                         "h4", "h5", "h6", "hr", "blockquote", "section", "article", "header",
                                         "footer", "nav", "aside", "main", "address", "pre", "center", "form",
                                         "fieldset", "figure", "figcaption", "caption"};
    if (skipped.contains(name))
        return Role::Skip;
    if (name == "br")
        return Role::Break;
    if (name == "p")
        return Role::Paragraph;
    if (name == "li")
        return Role::Item;
    if (name == "td" || name == "th")
        return Role::Cell;
    if (blocks.contains(name))
        return Role::Block;
    return Role::None;
}

struct TextOut {
    QString text;

    void dropTrailingBlanks()
    {
        while (text.endsWith(u' '))
            text.chop(1);
    }
    void addSpace()
    {
        if (!text.isEmpty() && !text.endsWith(u' ') && !text.endsWith(u'\n'))
            text.push_back(u' ');
    }
    void endWithLineBreaks(int n)
    {
        dropTrailingBlanks();
        if (text.isEmpty())
            return;
        int have = 0;
        for (qsizetype i = text.size() - 1; i >= 0 && text[i] == u'\n'; --i)
            ++have;
        for (; have < n; ++have)
            text.push_back(u'\n');
    }
    void act(Role role, bool opening)
    {
        switch (role) {
        case Role::Break: dropTrailingBlanks(); text.push_back(u'\n'); break;
        case Role::Paragraph: endWithLineBreaks(2); break;
        case Role::Item:
            endWithLineBreaks(1);
            if (opening)
                text += QStringLiteral("• ");
            break;
        case Role::Cell: addSpace(); break;
        case Role::Block: endWithLineBreaks(1); break;
        default: break;
        }
    }
    void appendText(const QString &piece)
    {
        for (QChar c : piece) {
            const char16_t u = c.unicode();
            if (u == u'\t' || u == u'\n' || u == u'\f' || u == u'\r' || u == u' ') {
                addSpace();
            } else if (u >= 0x80 && u <= 0x9F) {
                // A numeric reference to 128..159 means the Windows-1252 character.
                const QByteArray byte(1, char(u));
                text += convert(byte, "windows-1252").value_or(QString(c));
            } else if (u == 0xA0) {
                addSpace();
            } else {
                text.push_back(c);
            }
        }
    }
};

void walk(xmlNode *node, TextOut &out, int depth)
{
    for (xmlNode *n = node; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            out.appendText(QString::fromUtf8(reinterpret_cast<const char *>(n->content)));
            continue;
        }
        if (n->type != XML_ELEMENT_NODE)
            continue;
        const QByteArray name = QByteArray(reinterpret_cast<const char *>(n->name)).toLower();
        const Role role = roleOf(name);
        if (role == Role::Skip)
            continue;
        out.act(role, true);
        if (depth < 256) // deeper trees are cut rather than recursed into
            walk(n->children, out, depth + 1);
        if (role != Role::Break)
            out.act(role, false);
    }
}

QString decodePending(const QByteArray &bytes, const QString &charset)
{
    return decodeBodyText(bytes, charset);
}

} // namespace

QString decodeBodyText(const QByteArray &bytes, const std::optional<QString> &charset)
{
    QString name = charset.value_or(QString());
    while (!name.isEmpty() && QStringLiteral("\"' \t").contains(name.front()))
        name.remove(0, 1);
    while (!name.isEmpty() && QStringLiteral("\"' \t").contains(name.back()))
        name.chop(1);
    name = name.toLower();
    static const QSet<QString> utf8Names{"", "utf-8", "utf8", "us-ascii", "ascii"};
    static const QSet<QString> latinNames{"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1",
                                          "windows-1252", "cp1252", "x-cp1252"};
    if (!utf8Names.contains(name) && !latinNames.contains(name)) {
        const QByteArray ascii = name.toLatin1();
        UErrorCode status = U_ZERO_ERROR;
        const char *canonical = ucnv_getCanonicalName(ascii.constData(), "IANA", &status);
        if (U_SUCCESS(status) && canonical)
            if (auto text = convert(bytes, ascii.constData()))
                return *text;
    }
    if (!latinNames.contains(name))
        if (auto text = utf8(bytes))
            return *text;
    if (auto text = convert(bytes, "windows-1252"))
        return *text;
    return latin1(bytes);
}

QString tidyPlainText(const QString &text, bool collapse)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    QStringList lines;
    for (const QString &line : unified.split(u'\n')) {
        QString cleaned;
        bool inRun = false;
        for (char32_t c : line.toUcs4()) {
            if (invisible(c))
                continue;
            if (collapse && spaceLike(c)) {
                if (!inRun)
                    cleaned.push_back(u' ');
                inRun = true;
                continue;
            }
            inRun = false;
            if (!collapse && c == 0xA0)
                c = u' ';
            cleaned += QString::fromUcs4(&c, 1);
        }
        while (cleaned.endsWith(u' ') || cleaned.endsWith(u'\t'))
            cleaned.chop(1);
        if (collapse)
            while (cleaned.startsWith(u' '))
                cleaned.remove(0, 1);
        lines.push_back(cleaned);
    }
    QStringList kept;
    for (const QString &line : lines) {
        if (line.isEmpty() && (kept.isEmpty() || kept.last().isEmpty()))
            continue;
        kept.push_back(line);
    }
    while (!kept.isEmpty() && kept.last().isEmpty())
        kept.removeLast();
    return kept.join(u'\n');
}

QString htmlToText(const QString &html)
{
    if (html.trimmed().isEmpty())
        return {};
    // A named reference the parser doesn't know as written ("&AMP;") is read in lower case.
    QString source = html;
    static const QRegularExpression reference(QStringLiteral("&([A-Za-z][A-Za-z0-9]{0,31});"));
    qsizetype shift = 0;
    auto references = reference.globalMatch(html);
    while (references.hasNext()) {
        const auto match = references.next();
        const QByteArray name = match.captured(1).toLatin1();
        if (htmlEntityLookup(reinterpret_cast<const xmlChar *>(name.constData())))
            continue;
        const QByteArray lower = name.toLower();
        if (!htmlEntityLookup(reinterpret_cast<const xmlChar *>(lower.constData())))
            continue;
        source.replace(match.capturedStart(1) + shift, name.size(), QString::fromLatin1(lower));
    }
    const QByteArray bytes = source.toUtf8();
    htmlDocPtr document = htmlReadMemory(bytes.constData(), int(std::min<qsizetype>(bytes.size(), INT_MAX)), nullptr, "UTF-8",
                                         HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET
                                             | HTML_PARSE_COMPACT);
    if (!document)
        return tidyPlainText(html, true);
    TextOut out;
    out.text.reserve(bytes.size() / 4);
    walk(xmlDocGetRootElement(document), out, 0);
    xmlFreeDoc(document);
    return tidyPlainText(out.text, true);
}

QByteArray decodeQEncoding(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '_') {
            out.push_back(' ');
        } else if (c == '=' && i + 2 < bytes.size() && hex(bytes[i + 1]) >= 0
                   && hex(bytes[i + 2]) >= 0) {
            out.push_back(char(hex(bytes[i + 1]) * 16 + hex(bytes[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

QString decodeWords(const QString &text)
{
    if (!text.contains(QStringLiteral("=?")))
        return text.trimmed();
    static const QRegularExpression word(QStringLiteral(R"(=\?([^?\s]+)\?([BbQq])\?([^?\s]*)\?=)"));
    QString result;
    std::optional<std::pair<QByteArray, QString>> pending;
    qsizetype previousEnd = 0;
    auto flush = [&] {
        if (pending)
            result += decodePending(pending->first, pending->second);
        pending.reset();
    };
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString gap = text.mid(previousEnd, match.capturedStart() - previousEnd);
        const QString charset = match.captured(1).section(u'*', 0, 0);
        const QChar letter = match.captured(2).front().toUpper();
        std::optional<QByteArray> decoded;
        if (letter == u'B')
            decoded = base64URLDecoded(match.captured(3));
        else
            decoded = decodeQEncoding(match.captured(3));
        if (!decoded) {
            flush();
            result += gap + match.captured(0);
        } else if (!pending) {
            result += gap;
            pending = std::pair{*decoded, charset};
        } else if (gap.trimmed().isEmpty() && charset.compare(pending->second, Qt::CaseInsensitive) == 0) {
            pending->first += *decoded;
        } else {
            flush();
            if (!gap.trimmed().isEmpty())
                result += gap;
            pending = std::pair{*decoded, charset};
        }
        previousEnd = match.capturedEnd();
    }
    flush();
    result += text.mid(previousEnd);
    return result.trimmed();
}

qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString leadingCharacters(const QString &text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype at = 0;
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        at = next;
    }
    return text.left(at);
}

} // namespace mivel::gmail
