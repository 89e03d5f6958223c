#include "agent/panel/markdowntext.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

using Rule = MarkdownLine::Rule;
using Colour = MarkdownLine::Colour;

MarkdownRun run(QString text)
{
    MarkdownRun r;
    r.text = std::move(text);
    return r;
}

// What CommonMark's reference implementation makes of one paragraph, without the <p>.
std::optional<QString> cmarkHtml(const QString &line)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("cmark"));
    if (program.isEmpty())
        return std::nullopt;
    QProcess cmark;
    cmark.start(program, {});
    cmark.write(line.toUtf8());
    cmark.closeWriteChannel();
    if (!cmark.waitForFinished(10000))
        return std::nullopt;
    QString html = QString::fromUtf8(cmark.readAllStandardOutput()).trimmed();
    if (!html.startsWith(QLatin1String("<p>")) || !html.endsWith(QLatin1String("</p>")))
        return QStringLiteral("(not one paragraph) ") + html;
    return html.mid(3, html.size() - 7);
}

} // namespace

TEST(MarkdownLine, ClassifiesByPrefix)
{
    const struct {
        QString line;
        Rule rule;
        QString indent;
        QString marker;
        QString body;
        int size;
    } cases[] = {
        {"# Title", Rule::Heading, "", "", "Title", 18},
        {"## Title", Rule::Heading, "", "", "Title", 16},
        {"###### Six", Rule::Heading, "", "", "Six", 15},
        {"#hashtag", Rule::Plain, "", "", "#hashtag", 0},
        {"#", Rule::Plain, "", "", "#", 0},
        {"> quoted", Rule::Quote, "", "\u258E ", "quoted", 0},
        {">", Rule::Quote, "", "\u258E ", "", 0},
        {">word", Rule::Plain, "", "", ">word", 0},
        {"- [ ] open", Rule::OpenTask, "", "\u2610 ", "open", 0},
        {"* [ ] open", Rule::OpenTask, "", "\u2610 ", "open", 0},
        {"- [x] done", Rule::DoneTask, "", "\u2611\uFE0E ", "done", 0},
        {"- [X] done", Rule::DoneTask, "", "\u2611\uFE0E ", "done", 0},
        {"* [x] done", Rule::DoneTask, "", "\u2611\uFE0E ", "done", 0},
        {"* [X] not a task", Rule::Bullet, "", "\u2022 ", "[X] not a task", 0},
        {"  - nested", Rule::Bullet, "  ", "\u2022 ", "nested", 0},
        {"\t\u2022 dot", Rule::Bullet, "\t", "\u2022 ", "dot", 0},
        {"1. numbered", Rule::Plain, "", "", "1. numbered", 0},
        {"```", Rule::Plain, "", "", "```", 0},
        {"", Rule::Plain, "", "", "", 0},
    };
    for (const auto &c : cases) {
        const MarkdownLine line = MarkdownLine::classify(c.line);
        EXPECT_EQ(line.rule, c.rule) << c.line.toStdString();
        EXPECT_EQ(line.indent, c.indent) << c.line.toStdString();
        EXPECT_EQ(line.marker, c.marker) << c.line.toStdString();
        EXPECT_EQ(line.body, c.body) << c.line.toStdString();
        EXPECT_EQ(line.pointSize, c.size) << c.line.toStdString();
    }
    EXPECT_EQ(MarkdownLine::classify(u"> q").bodyColour, Colour::Secondary);
    EXPECT_EQ(MarkdownLine::classify(u"- [x] d").markerColour, Colour::Accent);
    EXPECT_EQ(MarkdownLine::classify(u"- [ ] o").markerColour, Colour::Base);
}

TEST(MarkdownText, RunsCarryLineAndInlineStyles)
{
    const QList<MarkdownRun> runs = MarkdownText::attributed(u"> *quiet* words\n\n## Head");
    ASSERT_EQ(runs.size(), 6);
    EXPECT_EQ(runs[0].text, "\u258E ");
    EXPECT_EQ(runs[0].colour, Colour::Accent);
    EXPECT_EQ(runs[1].text, "quiet");
    EXPECT_TRUE(runs[1].emphasis);
    EXPECT_EQ(runs[1].colour, Colour::Secondary); // styled text inside a quote is secondary too
    EXPECT_EQ(runs[2].text, " words");
    EXPECT_EQ(runs[3].text, "\n");
    EXPECT_EQ(runs[4].text, "\n");                // the empty middle line
    EXPECT_EQ(runs[5].text, "Head");
    EXPECT_EQ(runs[5].pointSize, 16);
    EXPECT_TRUE(runs[5].bold);

    // No marker at all: the text unchanged apart from inline styling; no break after the end.
    EXPECT_EQ(MarkdownText::attributed(u"plain text"), QList<MarkdownRun>{run("plain text")});
    EXPECT_TRUE(MarkdownText::attributed(u"").isEmpty());
}

TEST(MarkdownText, HtmlNeverCarriesMarkupFromTheText)
{
    MarkdownText::Style style;
    style.secondary = QColor(0, 0, 0, 153);
    const QString html = MarkdownText::html(u"<img src=x onerror=1> & [a](javascript:\"x\")\n> q", style);
    EXPECT_FALSE(html.contains("<img"));
    EXPECT_TRUE(html.contains("&lt;img src=x onerror=1&gt; &amp; "));
    EXPECT_TRUE(html.contains("<a href=\"javascript:&quot;x&quot;\" style=\"color:#8b5cf6\">a</a>"));
    EXPECT_TRUE(html.contains("<span style=\"color:#998b5cf6\">") == false);
    EXPECT_TRUE(html.contains("<span style=\"color:#99000000;\">q</span>"));
    EXPECT_TRUE(html.startsWith("<p style=\"white-space:pre-wrap;margin:0px;\">"));
    EXPECT_TRUE(html.contains("<br/>"));
}

// Where both grammars meet (inline emphasis, code, links on one line), cmark reads the line as
// we do.
TEST(MarkdownInline, AgreesWithCommonMark)
{
    const QString lines[] = {
        "*a* **b** ***c***",
        "_a_ __b__ snake_case_name",
        "**a *b* c**",
        "*a **b***",
        "`code` and ``a`b``",
        "` a ` and `  `",
        "[link](https://x.org) and [t](<a b> \"T\")",
        "\\*not\\* emphasis \\q",
        "*(*foo*)*",
        "foo*bar* and foo_bar_",
        "**foo bar **",
        "*foo`*`",
        "[a *b](c)*",
        "*[a*](b)",
        "[a [b](c) d](e)",
        "see <https://example.com/a?b=c> or <me@example.com>",
        "a * b and 5*6*7",
        "__foo, __bar__, baz__",
        "*foo**bar**baz*",
        "*foo**bar*",
        "**foo*bar*baz**",
        "_foo __bar__ baz_",
        "*foo _bar* baz_",
        "**foo* and *foo**",
        "_(_foo_)_",
        "**Note:** run `ls -la` in [the folder](https://example.org/My%20Docs).",
        "[unclosed](https://x.org and [x] alone and ]",
        "[t](/url 'single') [u](/u (paren))",
        "[a](foo(and(bar)))",
        "café *größe* 日本語 **ok**",
        "unmatched ` tick and ** stars",
    };
    for (const QString &line : lines) {
        const std::optional<QString> expected = cmarkHtml(line);
        if (!expected)
            GTEST_FAIL() << "cmark (Debian package cmark) is not installed";
        EXPECT_EQ(MarkdownInline::commonMarkHtml(MarkdownInline::parse(line)).toStdString(), expected->toStdString());
    }
}

TEST(MarkdownInline, KeepsWhiteSpaceAndTextAsWritten)
{
    const QString line = QStringLiteral("  two  spaces\tand a tab  ");
    EXPECT_EQ(MarkdownInline::parse(line), QList<MarkdownNode>{MarkdownNode::plain(line)});
    EXPECT_EQ(MarkdownInline::plainText(MarkdownInline::parse(u"**a** `b` [c](d)")), "a b c");
}
