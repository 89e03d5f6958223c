// HTML to text through parser events against the earlier tree-walking conversion (a libxml2 document
// walked node by node, then tidied line by line): both must give exactly the same text.

#include "mail/gmail/gmailtext.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <climits>

using namespace mivel::gmail;

namespace {

// ---- The earlier conversion, kept as it was.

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

QString treeTidy(const QString &text, bool collapse)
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

struct TreeOut {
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
                text += decodeBodyText(QByteArray(1, char(u)), QStringLiteral("windows-1252"));
            } else if (u == 0xA0) {
                addSpace();
            } else {
                text.push_back(c);
            }
        }
    }
};

void walk(xmlNode *node, TreeOut &out, int depth)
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
        if (depth < 256)
            walk(n->children, out, depth + 1);
        if (role != Role::Break)
            out.act(role, false);
    }
}

QString treeHtmlToText(const QString &html)
{
    if (html.trimmed().isEmpty())
        return {};
    QString source = html;
    static const QRegularExpression reference(QStringLiteral("&([A-Za-z][A-Za-z0-9]{0,31});"));
    auto references = reference.globalMatch(html);
    while (references.hasNext()) {
        const auto match = references.next();
        const QByteArray name = match.captured(1).toLatin1();
        if (htmlEntityLookup(reinterpret_cast<const xmlChar *>(name.constData())))
            continue;
        const QByteArray lower = name.toLower();
        if (!htmlEntityLookup(reinterpret_cast<const xmlChar *>(lower.constData())))
            continue;
        source.replace(match.capturedStart(1), name.size(), QString::fromLatin1(lower));
    }
    const QByteArray bytes = source.toUtf8();
    htmlDocPtr document = htmlReadMemory(bytes.constData(), int(std::min<qsizetype>(bytes.size(), INT_MAX)), nullptr,
                                         "UTF-8",
                                         HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING
                                             | HTML_PARSE_NONET | HTML_PARSE_COMPACT);
    if (!document)
        return treeTidy(html, true);
    TreeOut out;
    walk(xmlDocGetRootElement(document), out, 0);
    xmlFreeDoc(document);
    return treeTidy(out.text, true);
}

// ---- The inputs.

QStringList trickyInputs()
{
    QStringList inputs = {
        // Entities, known, unknown, upper case, numeric, cut, in attributes.
        "&copy; &AMP; &Eacute; &eacute; &EACUTE; &#8217;&#x2019; &#150; &#x9d; &#128;&#159; &nbsp;x &nbspx &amp",
        "&notanentity; &ThisNameIsFarTooLongToBeAnEntityReference; &NBSP; &LT;b&GT; &#0; &#xD800; &#1114112;",
        "<a title=\"&QUOT;&quot;\" href='?a=1&AMP;b=2&copy'>q&QUOT;</a> &Amp; &aMP;",
        // Nested tables, lists and blocks.
        "<table><tr><td>a<table><tr><td>b</td><td>c</td></tr></table></td><td>d</td></tr><tr><th>e</th></tr></table>",
        "<ul><li>one<ul><li>two</li><li>three<ol><li>four</ol></ul><li>five</ul><dl><dt>t<dd>d</dl>",
        "<div><div><p>x</p></div><p>y<p>z</div><blockquote>q<br>r<br/><br></blockquote><hr>end",
        "<h1>Title</h1><h2> Sub  title </h2><pre>  keep\n   me  </pre><center>c</center>",
        // Scripts, styles and other skipped content.
        "<head><title>T</title><style>p{}</style><script>x<y</script></head><body>Hi<script>if (a<b) {}</script>"
        "<style>b{}</style><noscript>ns</noscript><template><p>t</p></template><svg><text>s</text></svg>!</body>",
        "<script>document.write('<p>not</p>')</script>after<style><!-- x --></style>",
        "<body><title>late</title>text<head>h</head>more</body>",
        // Broken markup.
        "<p>unclosed <b>bold <i>both</b> italic</i> <td>stray cell</td> <li>stray item",
        "</p></div>closing first<p>then <tr>row</tr></table></ul>",
        "<a href=\"x>y\" title='>'>link</a> <img src=x alt=\"<b>\"> text <br/ > <p/> <<>> < p>",
        "1 < 2 and <3 but 3 > 2 & 4 &&& ; <!-> <! x> <? pi ?> <!DOCTYPE html>",
        "<html><body>one</body></html> after the end <p>and a paragraph",
        "<html><head></head><frameset><frame src=x></frameset><body>body",
        "text before<html>inside</html>",
        "<table>loose text<tr>row text<td>cell</td>between</tr></table>",
        "<select><option>a<option>b</select><textarea> t  a </textarea><button>b</button>",
        // Comments and CDATA.
        "a<!-- comment <p>x</p> -->b<!---->c<!-- unclosed",
        "<p>x<![CDATA[ raw <b>text</b> ]]>y</p><svg><![CDATA[hidden]]></svg>",
        "<!-- only a comment -->",
        "<![CDATA[top level]]>",
        // Whitespace and line breaks.
        "<div>  lots   of\n\n spaces </div>\r\n\r\n\t<p>\r\nline\rbreaks\r\n</p>",
        "\t \n<p>&nbsp;</p><p> </p><br><br><br>text<br><br><br><br><p></p><p></p>end<br><br>",
        "a\xc2\xa0\xc2\xa0b\xe2\x80\x83\xe3\x80\x80c\xe2\x80\x8bd\xc2\xad" "e\xef\xbb\xbf" "f\xe2\x80\xaf g",
        "<td> cell </td><td>\xe2\x80\x8b</td><td></td>x",
        // Non-ASCII.
        "<p>caf\xc3\xa9 na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x98\x80 \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a</p>",
        "<p lang=\"el\">\xce\xb5\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac</p>e\xcc\x81 \xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb",
        "<meta charset=\"iso-8859-1\"><p>caf\xc3\xa9 declared otherwise</p>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\xe2\x80\x9cq\xe2\x80\x9d",
        // Odd elements.
        "a <custom-tag>inside</custom-tag> b <X-Y>upper</X-Y> <DIV>UPPER</DIV> <Br>c",
        "<form><fieldset><legend>L</legend><input value=v><label>lab</label></fieldset></form><figure>f<figcaption>c</figure>",
        "<section><article><header>h</header><nav>n</nav><aside>a</aside><main>m</main><footer>f</footer></article></section>",
        "<address>addr</address><caption>cap</caption><tr><td>x",
        "<p>one</p>\n\n\n<p>two</p>   <p>  three  </p>",
        "<li><li><li>x",
        "<br>",
        "   ",
        "",
        "plain text only",
    };
    // Very long lines and many of them.
    inputs.push_back(QString(200000, u'x'));
    QString longLine;
    for (int i = 0; i < 20000; ++i)
        longLine += QStringLiteral("word&nbsp;%1 &amp; <b>b</b> ").arg(i);
    inputs.push_back(longLine);
    QString manyBreaks;
    for (int i = 0; i < 3000; ++i)
        manyBreaks += QStringLiteral("<br>");
    manyBreaks += QStringLiteral("x");
    for (int i = 0; i < 3000; ++i)
        manyBreaks += QStringLiteral("<p></p>");
    inputs.push_back(manyBreaks);
    // Deep nesting, past the depth where the walk stops, in several shapes.
    for (int depth : {250, 255, 256, 257, 258, 300, 5000}) {
        QString deep;
        for (int i = 0; i < depth; ++i)
            deep += i % 3 == 0 ? QStringLiteral("<div>a") : i % 3 == 1 ? QStringLiteral("<span>b") : QStringLiteral("<li>c");
        deep += QStringLiteral("deep<p>x</p>");
        for (int i = 0; i < depth / 2; ++i)
            deep += QStringLiteral("</span></div>tail");
        inputs.push_back(deep);
        QString plainDeep;
        for (int i = 0; i < depth; ++i)
            plainDeep += QStringLiteral("<div>");
        plainDeep += QStringLiteral("deep<script>s</script><br>end");
        inputs.push_back(plainDeep);
    }
    return inputs;
}

// Pseudo-random markup from pieces that stress the conversion's state, with a fixed seed.
QStringList mixedInputs()
{
    static const char *const pieces[] = {
        "<p>", "</p>", "<br>", "<div>", "</div>", "<li>", "</li>", "<ul>", "</ul>", "<td>", "</td>", "<tr>", "</tr>",
        "<table>", "</table>", "<script>", "</script>", "<style>", "</style>", "<title>", "<!-- c -->", "<![CDATA[d]]>",
        " ", "  ", "\n", "\r\n", "\t", "&nbsp;", "&AMP;", "&amp;", "&#150;", "&#x2003;", "&zwnj;", "&shy;", "word",
        "caf\xc3\xa9", "\xf0\x9f\x98\x80", "\xe2\x80\x8b", "<b>", "</b>", "<span>", "</span>", "<", ">", "&", "</",
        "<a href=\"x\">", "</a>", "<head>", "<body>", "</body>", "<html>", "</html>", "<hr>", "<h1>", "</h1>",
        "<pre>", "</pre>", "<svg>", "</svg>", "<noscript>", "</noscript>", "<textarea>", "</textarea>", "<!--", "-->",
    };
    const int count = int(std::size(pieces));
    QRandomGenerator random(20261218);
    QStringList inputs;
    for (int n = 0; n < 400; ++n) {
        QByteArray html;
        const int length = 1 + random.bounded(60);
        for (int i = 0; i < length; ++i)
            html += pieces[random.bounded(count)];
        inputs.push_back(QString::fromUtf8(html));
    }
    return inputs;
}

} // namespace

TEST(GmailTextDifferential, EventsGiveTheTreeWalksText)
{
    const QStringList tricky = trickyInputs();
    for (const QString &html : tricky)
        EXPECT_EQ(htmlToText(html).toStdString(), treeHtmlToText(html).toStdString()) << html.left(300).toStdString();
    const QStringList mixed = mixedInputs();
    for (const QString &html : mixed)
        EXPECT_EQ(htmlToText(html), treeHtmlToText(html)) << html.toStdString();
}

TEST(GmailTextDifferential, OnePassTidyingGivesTheLineByLineText)
{
    QStringList inputs = trickyInputs() + mixedInputs();
    inputs += {QString::fromUtf16(u"a\u00A0\u00A0b\t\t\nc  \t \n\n\n\u200B\n\u3000x\u2009\u2009y"), QString::fromUtf16(u"\r\r\n\r\n\n"),
               QString::fromUtf16(u"\n\n a \n\n\n b \n\n"), QString::fromUtf16(u"\U0001F600\u00AD\U0001F600  "),
               // Unpaired surrogates, which only a malformed UTF-16 source can hold.
               QString(QChar(0xD800)) + "a" + QChar(0xDC00) + QChar(0xDBFF), QString::fromUtf16(u"\t\t"), QString()};
    for (const QString &text : inputs)
        for (bool collapse : {true, false})
            EXPECT_EQ(tidyPlainText(text, collapse), treeTidy(text, collapse))
                << "collapse=" << collapse << " " << text.left(300).toStdString();
}

namespace {

// Where two long texts first differ, with a little of each around it.
std::string firstDifference(const QString &got, const QString &want)
{
    qsizetype at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    if (at == got.size() && at == want.size())
        return {};
    return QStringLiteral("at %1: got \"%2\", want \"%3\"")
        .arg(at)
        .arg(got.mid(std::max<qsizetype>(0, at - 40), 80), want.mid(std::max<qsizetype>(0, at - 40), 80))
        .toStdString();
}

// Long documents (read in pieces on several threads) made of top-level blocks chosen at random,
// among them blocks that leave elements open, comments and scripts that run across block ends,
// block ends inside attribute values, cells and spaces right at block ends, and the name of the
// element that marks a piece's end.
QString longDocument(quint32 seed, qsizetype size, const QString &special = {}, const QString &later = {})
{
    static const char *const balanced[] = {
        "<table><tr><td>a</td><td>b </td></tr></table>", "<p>para <b>bold</b>   </p>", "<ul><li>one<li>two  </ul>",
        "<div>  spaced   text  </div>", "<script>var s = '</table><p>';</script>", "<a title=\"</table><p>x\">link</a>",
        "<center>c</center>", "<p>x<br><br></p>", "<h1> Title </h1>", "<div><div>nested</div></div>",
        "&AMP; &nbsp; caf\xc3\xa9 \xf0\x9f\x98\x80", "<mivel-piece-end>inside</mivel-piece-end>", "<pre>  keep  </pre>",
        "<hr>", "<style>p{}</style>", "<blockquote>q</blockquote>", "<ol><li>x</li></ol>", "text between ",
        "<p></p>", "<br>", "<div>\n\n</div>", "<table><tr><th>h</th></tr></table>",
    };
    // Rarer: an element left open for a few blocks, or a comment across blocks.
    static const std::pair<const char *, const char *> unbalanced[] = {
        {"<table><tr><td>left open", "</td></tr></table>"}, {"<p>unclosed paragraph ", ""},
        {"<!-- a comment that runs on ", " and ends here -->"}, {"<td>stray cell</td>", ""},
        {"<li>stray item</li>", ""}, {"<table><tr><th>h</th></tr>", "</table>"}, {"<ul><li>open item", "</ul>"},
    };
    QRandomGenerator random(seed);
    QByteArray html = "<html><head><title>t</title></head><body>";
    const QByteArray middle = special.toUtf8();
    bool placed = middle.isEmpty();
    const QByteArray end = later.toUtf8();
    bool placedLater = end.isEmpty();
    auto anyBalanced = [&] { return balanced[random.bounded(int(std::size(balanced)))]; };
    while (html.size() < size) {
        if (random.bounded(20) == 0) {
            const auto &[opening, closing] = unbalanced[random.bounded(int(std::size(unbalanced)))];
            html += opening;
            for (int n = random.bounded(4); n > 0; --n)
                html += anyBalanced();
            html += closing;
        } else {
            html += anyBalanced();
        }
        if (!placed && html.size() > size / 2) {
            html += middle;
            placed = true;
        }
        if (!placedLater && html.size() > size * 3 / 4) {
            html += end;
            placedLater = true;
        }
    }
    html += "</body></html>";
    return QString::fromUtf8(html);
}

} // namespace

TEST(GmailTextDifferential, LongDocumentsReadInPiecesGiveTheTreeWalksText)
{
    QString deep;
    for (int i = 0; i < 300; ++i)
        deep += QStringLiteral("<div>d");
    struct Case {
        const char *name;
        quint32 seed;
        QString special;
        QString later;
    };
    const Case cases[] = {
        {"blocks", 1, {}},
        {"other blocks", 2, {}},
        {"nested too deep in the middle", 3, deep},
        {"body ended in the middle", 4, QStringLiteral("</body></html>after the end<p>more")},
        {"comment never closed in the middle", 5, QStringLiteral("<!-- runs to the end")},
        {"script never closed in the middle", 6, QStringLiteral("<script>var x = 1;")},
        {"skipped element left open in the middle", 7, QStringLiteral("<noscript>")},
        {"another skipped element left open", 8, QStringLiteral("<template><p>t")},
        {"all inside one block", 9, {}},
        {"block ends where a piece's first element must add a line", 10, {}},
        // Open in the body, a title can't be made up by its start tag alone (the parser would put it
        // in a head): the pieces after it must not be read as if it could.
        {"title left open in the body for a while", 11, QStringLiteral("<title>"), QStringLiteral("</title>text right after the title")},
    };
    for (const Case &c : cases) {
        QString html = longDocument(c.seed, 1536 * 1024, c.special, c.later);
        if (c.seed == 9) // every block inside one element: no piece ends with only html and body open
            html = QStringLiteral("<div>") + html;
        if (c.seed == 10) { // every place a piece may start is "</div><p>": the paragraph's blank line
            html.clear();   // must come after the division's line break
            while (html.size() < 1536 * 1024)
                html += QStringLiteral("<div>x</div><p>y</p>text ");
        }
        const QString got = htmlToText(html);
        const QString want = treeHtmlToText(html);
        EXPECT_FALSE(want.isEmpty()) << c.name;
        EXPECT_TRUE(got == want) << c.name << ": " << firstDifference(got, want);
    }
}
