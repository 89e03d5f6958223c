#pragma once

// An assistant answer cut at its "```" fence lines into prose runs and code blocks, in order.
// The answer views draw prose in a bubble and every code block as a code card; the speaker
// reads only the prose.
//
//   RichBlock::parse("Run this:\n```bash\nls -la\n```")
//       == {RichBlock::prose("Run this:"), RichBlock::code("bash", "ls -la")}

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace mivel {

struct RichBlock {
    enum class Kind { Prose, Code };

    Kind kind = Kind::Prose;
    // Prose: the run's lines joined by "\n", trimmed of white space at both ends, never empty.
    // Code: the body, the lines between the fences as written, joined by "\n".
    QString text;
    // Code: the fence's language tag, trimmed and lower-cased; empty without one.
    QString lang;

    [[nodiscard]] static RichBlock prose(QString text) { return {Kind::Prose, std::move(text), {}}; }
    [[nodiscard]] static RichBlock code(QString lang, QString body) { return {Kind::Code, std::move(body), std::move(lang)}; }

    bool operator==(const RichBlock &) const = default;

    // The blocks of an answer. Lines end at "\n"; a "\r" before it belongs to the line end, so
    // text written with CRLF line ends splits as with LF. A line whose trimmed text starts with
    // three backticks opens a block (its language is the rest) or closes the open one (the rest
    // ignored). A block still open at the end shows its lines, one without lines is dropped.
    [[nodiscard]] static QList<RichBlock> parse(QStringView text);

    // The lines of `text` as parse() reads them: split at "\n", one trailing "\r" dropped from
    // each, empty lines kept ("a\n" gives "a" and "").
    [[nodiscard]] static QList<QStringView> lines(QStringView text);

    // A trimmed line starting "```".
    [[nodiscard]] static bool isFence(QStringView line);
    // The language of an opening fence line: the trimmed line less its first three characters,
    // trimmed again and lower-cased.
    [[nodiscard]] static QString fenceLanguage(QStringView line);
    // A prose run's text: its lines joined by "\n" and trimmed; empty when only white space.
    [[nodiscard]] static QString proseText(const QStringList &lines);
};

} // namespace mivel
