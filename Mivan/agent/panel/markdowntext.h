#pragma once

// The prose of an answer, line by line: a small fixed set of line prefixes (headings, quotes,
// task items, bullets) becomes a styled line, and the rest of every line is inline Markdown
// (MarkdownInline). The result is one run of styled text: as runs for tests and as the HTML
// subset that Qt's rich text draws, for the views.
//
//   MarkdownText::lines(u"## Plan\n- [x] pack")  -> a 16-point bold heading, a done task

#include "agent/panel/markdowninline.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

namespace mivel {

// One line, classified by its prefix (after the leading spaces and tabs).
struct MarkdownLine {
    enum class Rule { Heading, Quote, OpenTask, DoneTask, Bullet, Plain };
    enum class Colour { Base, Accent, Secondary };

    Rule rule = Rule::Plain;
    QString indent;        // the leading spaces and tabs, kept in front unstyled
    QString marker;        // "▎ ", "☐ ", "☑︎ ", "• " or empty
    Colour markerColour = Colour::Base;
    QString body;          // what is read as inline Markdown
    int pointSize = 0;     // headings: 18, 16 or 15; 0 for the base size
    Colour bodyColour = Colour::Base;

    [[nodiscard]] bool bold() const { return rule == Rule::Heading; }
    // The rule that matches `line` first (heading, quote, open task, done task, bullet, plain).
    [[nodiscard]] static MarkdownLine classify(QStringView line);
    bool operator==(const MarkdownLine &) const = default;
};

// A stretch of characters with one style.
struct MarkdownRun {
    QString text;
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    QString link;          // the address of a link, else empty
    int pointSize = 0;     // 0: the view's base size (14)
    bool bold = false;     // the line's own weight (headings)
    MarkdownLine::Colour colour = MarkdownLine::Colour::Base;
    bool operator==(const MarkdownRun &) const = default;
};

class MarkdownText
{
public:
    // The colours a view draws with: the accent of markers and links, the secondary text colour.
    struct Style {
        QColor accent = QColor(0x8B, 0x5C, 0xF6);
        QColor secondary = QColor(60, 60, 67, 153);
    };

    // The lines of a prose text (split at "\n", a "\r" before it dropped, empty lines kept).
    [[nodiscard]] static QList<MarkdownLine> lines(QStringView text);
    // The whole text as runs; lines are separated by a run holding "\n" (none after the last).
    [[nodiscard]] static QList<MarkdownRun> attributed(QStringView text);

    // One line as Qt rich-text HTML (no paragraph around it).
    [[nodiscard]] static QString lineHtml(const MarkdownLine &line, const Style &style);
    // Lines as one paragraph that keeps white space, lines separated by "<br/>".
    [[nodiscard]] static QString paragraphHtml(const QStringList &lineHtml);
    // A prose text as one paragraph.
    [[nodiscard]] static QString html(QStringView text, const Style &style);
};

} // namespace mivel
