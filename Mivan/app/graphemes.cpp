#include "app/graphemes.h"

#include <QTextBoundaryFinder>

namespace mivel {

QString firstGraphemes(const QString &text, qsizetype count)
{
    // A character is at least one code unit: a text no longer than `count` is whole.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace mivel
