#pragma once

// The inline part of Markdown, as the answer views read one line of prose: code spans,
// emphasis and strong emphasis with "*" and "_", inline links "[text](address "title")",
// autolinks "<https://…>" and "<name@host>", and backslash escapes; everything else is text,
// white space kept as written. Block syntax (headings, lists, quotes) is the caller's concern:
// a line is never read as anything but inline content. Raw HTML is not interpreted: "<b>" stays
// the four characters. Emphasis follows CommonMark's delimiter rules, so `cmark` reads a line
// that uses only these constructs the same way.
//
//   MarkdownInline::parse(u"**Big** and `code`") == {Strong{"Big"}, Text{" and "}, Code{"code"}}

#include <QList>
#include <QString>
#include <QStringView>

namespace mivel {

struct MarkdownNode {
    enum class Type { Text, Code, Emphasis, Strong, Link };

    Type type = Type::Text;
    QString text;  // Text and Code: the characters shown
    QString href;  // Link: the address as written, escapes resolved
    QString title; // Link: its title, possibly empty
    QList<MarkdownNode> children; // Emphasis, Strong, Link

    [[nodiscard]] static MarkdownNode plain(QString text) { return {Type::Text, std::move(text), {}, {}, {}}; }
    bool operator==(const MarkdownNode &other) const
    {
        return type == other.type && text == other.text && href == other.href && title == other.title
            && children == other.children;
    }
};

class MarkdownInline
{
public:
    // The nodes of one line; adjacent text is merged and nothing is empty. Never fails: what
    // doesn't form a construct is text.
    [[nodiscard]] static QList<MarkdownNode> parse(QStringView line);

    // The HTML CommonMark's reference renderer writes for the nodes (inside its "<p>").
    [[nodiscard]] static QString commonMarkHtml(const QList<MarkdownNode> &nodes);
    // The characters the nodes show, without any styling.
    [[nodiscard]] static QString plainText(const QList<MarkdownNode> &nodes);
};

} // namespace mivel
