#include "agent/panel/markdowntext.h"

#include "agent/panel/richblock.h"

namespace mivel {
namespace {

using Rule = MarkdownLine::Rule;
using Colour = MarkdownLine::Colour;

QString colourCss(const QColor &colour)
{
    return colour.alpha() == 255 ? colour.name(QColor::HexRgb) : colour.name(QColor::HexArgb);
}

QString colourOf(Colour c, const MarkdownText::Style &style)
{
    switch (c) {
    case Colour::Accent: return colourCss(style.accent);
    case Colour::Secondary: return colourCss(style.secondary);
    case Colour::Base: break;
    }
    return {};
}

void appendRuns(QList<MarkdownRun> &runs, const QList<MarkdownNode> &nodes, MarkdownRun style)
{
    for (const MarkdownNode &n : nodes) {
        MarkdownRun run = style;
        switch (n.type) {
        case MarkdownNode::Type::Text:
            run.text = n.text;
            runs << run;
            break;
        case MarkdownNode::Type::Code:
            run.text = n.text;
            run.code = true;
            runs << run;
            break;
        case MarkdownNode::Type::Emphasis:
            run.emphasis = true;
            appendRuns(runs, n.children, run);
            break;
        case MarkdownNode::Type::Strong:
            run.strong = true;
            appendRuns(runs, n.children, run);
            break;
        case MarkdownNode::Type::Link:
            run.link = n.href;
            appendRuns(runs, n.children, run);
            break;
        }
    }
}

QString nodesHtml(const QList<MarkdownNode> &nodes, const MarkdownText::Style &style)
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
            out += QLatin1String("<i>") + nodesHtml(n.children, style) + QLatin1String("</i>");
            break;
        case MarkdownNode::Type::Strong:
            out += QLatin1String("<b>") + nodesHtml(n.children, style) + QLatin1String("</b>");
            break;
        case MarkdownNode::Type::Link:
            out += QLatin1String("<a href=\"") + n.href.toHtmlEscaped() + QLatin1String("\" style=\"color:")
                + colourCss(style.accent) + QLatin1String("\">") + nodesHtml(n.children, style) + QLatin1String("</a>");
            break;
        }
    }
    return out;
}

} // namespace

MarkdownLine MarkdownLine::classify(QStringView line)
{
    MarkdownLine out;
    qsizetype i = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
        ++i;
    out.indent = line.left(i).toString();
    const QStringView rest = line.mid(i);

    qsizetype hashes = 0;
    while (hashes < rest.size() && rest[hashes] == u'#')
        ++hashes;
    if (hashes > 0 && hashes < rest.size() && rest[hashes] == u' ') {
        out.rule = Rule::Heading;
        out.body = rest.mid(hashes + 1).toString();
        out.pointSize = hashes == 1 ? 18 : hashes == 2 ? 16 : 15;
        return out;
    }
    if (rest == u">" || rest.startsWith(u"> ")) {
        out.rule = Rule::Quote;
        out.marker = QStringLiteral("\u258E ");
        out.markerColour = Colour::Accent;
        out.body = rest.mid(2).toString();
        out.bodyColour = Colour::Secondary;
        return out;
    }
    if (rest.startsWith(u"- [ ] ") || rest.startsWith(u"* [ ] ")) {
        out.rule = Rule::OpenTask;
        out.marker = QStringLiteral("\u2610 ");
        out.body = rest.mid(6).toString();
        return out;
    }
    if (rest.startsWith(u"- [x] ") || rest.startsWith(u"- [X] ") || rest.startsWith(u"* [x] ")) {
        out.rule = Rule::DoneTask;
        out.marker = QStringLiteral("\u2611\uFE0E ");
        out.markerColour = Colour::Accent;
        out.body = rest.mid(6).toString();
        out.bodyColour = Colour::Secondary;
        return out;
    }
    if (rest.startsWith(u"- ") || rest.startsWith(u"* ") || rest.startsWith(u"\u2022 ")) {
        out.rule = Rule::Bullet;
        out.marker = QStringLiteral("\u2022 ");
        out.markerColour = Colour::Accent;
        out.body = rest.mid(2).toString();
        return out;
    }
    out.body = rest.toString();
    return out;
}

QList<MarkdownLine> MarkdownText::lines(QStringView text)
{
    QList<MarkdownLine> out;
    for (QStringView line : RichBlock::lines(text))
        out << MarkdownLine::classify(line);
    return out;
}

QList<MarkdownRun> MarkdownText::attributed(QStringView text)
{
    QList<MarkdownRun> runs;
    MarkdownRun lineBreak;
    lineBreak.text = QStringLiteral("\n");
    const QList<MarkdownLine> all = lines(text);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const MarkdownLine &line = all[i];
        if (!line.indent.isEmpty()) {
            MarkdownRun indent;
            indent.text = line.indent;
            runs << indent;
        }
        if (!line.marker.isEmpty()) {
            MarkdownRun marker;
            marker.text = line.marker;
            marker.colour = line.markerColour;
            runs << marker;
        }
        MarkdownRun body;
        body.pointSize = line.pointSize;
        body.bold = line.bold();
        body.colour = line.bodyColour;
        appendRuns(runs, MarkdownInline::parse(line.body), body);
        if (i + 1 < all.size())
            runs << lineBreak;
    }
    return runs;
}

QString MarkdownText::lineHtml(const MarkdownLine &line, const Style &style)
{
    QString out = line.indent.toHtmlEscaped();
    if (!line.marker.isEmpty()) {
        const QString colour = colourOf(line.markerColour, style);
        out += colour.isEmpty() ? line.marker.toHtmlEscaped()
                                : QLatin1String("<span style=\"color:") + colour + QLatin1String("\">")
                + line.marker.toHtmlEscaped() + QLatin1String("</span>");
    }
    QString body = nodesHtml(MarkdownInline::parse(line.body), style);
    QString css;
    if (line.pointSize > 0)
        css += QStringLiteral("font-size:%1px;").arg(line.pointSize);
    if (line.bold())
        css += QLatin1String("font-weight:700;");
    if (const QString colour = colourOf(line.bodyColour, style); !colour.isEmpty())
        css += QLatin1String("color:") + colour + u';';
    if (!css.isEmpty() && !body.isEmpty())
        body = QLatin1String("<span style=\"") + css + QLatin1String("\">") + body + QLatin1String("</span>");
    return out + body;
}

QString MarkdownText::paragraphHtml(const QStringList &lineHtml)
{
    return QLatin1String("<p style=\"white-space:pre-wrap;margin:0px;\">") + lineHtml.join(QLatin1String("<br/>"))
        + QLatin1String("</p>");
}

QString MarkdownText::html(QStringView text, const Style &style)
{
    QStringList out;
    for (const MarkdownLine &line : lines(text))
        out << lineHtml(line, style);
    return paragraphHtml(out);
}

} // namespace mivel
