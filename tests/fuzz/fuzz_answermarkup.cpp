// fuzz-sources: agent/panel/richblock.cpp agent/panel/markdowntext.cpp agent/panel/markdowninline.cpp agent/panel/codecardtext.cpp agent/panel/codeline.cpp
// fuzz-packages: Qt6Core Qt6Gui
// fuzz-options: -max_len=8192
//
// libFuzzer target: an answer (the model's output) made into the rich text the panel draws.
// Whatever the answer holds, the markup that comes out holds only the tags the views draw
// (a, b, br, code, em, i, p, span, strong), each whole, with its attributes' values quoted and
// no quote of the answer's breaking out of them: the answer's own "<" and "&" are text.
#include "agent/panel/codecardtext.h"
#include "agent/panel/markdowninline.h"
#include "agent/panel/markdowntext.h"
#include "agent/panel/richblock.h"

#include <QByteArray>
#include <QColor>
#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

// Every tag of `html` is a known one, and inside a tag every attribute value is in double
// quotes with no "<", ">" or quote of its own.
void mustBeOwnMarkup(const QString &html)
{
    static const QSet<QString> tags{QStringLiteral("a"),  QStringLiteral("b"),    QStringLiteral("br"),
                                    QStringLiteral("code"), QStringLiteral("em"), QStringLiteral("i"),
                                    QStringLiteral("p"),  QStringLiteral("span"), QStringLiteral("strong")};
    qsizetype i = 0;
    while (i < html.size()) {
        if (html[i] == QLatin1Char('>'))
            std::abort(); // a ">" outside a tag: the answer's own, left unescaped
        if (html[i] != QLatin1Char('<')) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        if (j < html.size() && html[j] == QLatin1Char('/'))
            ++j;
        const qsizetype nameStart = j;
        while (j < html.size() && html[j].isLetter())
            ++j;
        if (!tags.contains(html.mid(nameStart, j - nameStart)))
            std::abort();
        // Attributes: name="value" pairs up to the closing ">".
        bool quoted = false;
        for (; j < html.size(); ++j) {
            const QChar c = html[j];
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (c == QLatin1Char('<'))
                std::abort();
            else if (c == QLatin1Char('>') && !quoted)
                break;
            else if (c == QLatin1Char('>'))
                std::abort();
        }
        if (j >= html.size())
            std::abort(); // a tag left open
        i = j + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const mivel::MarkdownText::Style style;
    for (const mivel::RichBlock &block : mivel::RichBlock::parse(answer)) {
        if (block.kind == mivel::RichBlock::Kind::Prose) {
            mustBeOwnMarkup(mivel::MarkdownText::html(block.text, style));
            for (const QStringView line : mivel::RichBlock::lines(block.text))
                mustBeOwnMarkup(mivel::MarkdownInline::commonMarkHtml(mivel::MarkdownInline::parse(line)));
            continue;
        }
        if (const auto commands = mivel::CodeCardText::commandLines(block.lang, block.text))
            for (const mivel::CodeLine &command : *commands)
                mustBeOwnMarkup(mivel::CodeCardText::highlightedHtml(command.text, style.accent));
    }
    return 0;
}
