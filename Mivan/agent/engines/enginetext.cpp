#include "agent/engines/enginetext.h"

#include "app/graphemes.h"

namespace mivel {

QString trimmedOf(const QString &text, QStringView characters, TrimEnds ends)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (ends == TrimEnds::Both && start < end && characters.contains(text.at(start)))
        ++start;
    while (end > start && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

qsizetype graphemeCount(const QString &text)
{
    GraphemeFinder finder(text);
    qsizetype n = 0;
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

} // namespace mivel
