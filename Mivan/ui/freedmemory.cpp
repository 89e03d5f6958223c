#include "ui/freedmemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <malloc.h>
#include <sys/mman.h>

namespace mivel {

void giveBackFreedMemory()
{
    static bool pending = false;
    if (pending || !QCoreApplication::instance())
        return;
    pending = true;
    // What the window's deferred deletions free is freed by then too.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        pending = false;
        malloc_trim(0);
        releaseProgramCode();
    });
}

std::size_t releaseProgramCode()
{
    const QByteArray program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (program.isEmpty() || !smaps.open(QIODevice::ReadOnly))
        return 0;
    struct Range {
        quintptr start = 0;
        quintptr end = 0;
        bool code = false; // the program's own code or read-only data
        bool privateCopy = false;
    };
    QList<Range> ranges;
    // Each mapping: "start-end perms offset dev inode path", then its "Key: value kB" lines.
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int space = int(line.indexOf(' '));
        if (space <= 0)
            continue;
        const QByteArray first = line.left(space);
        if (first.endsWith(':')) {
            // Private pages in memory or in swap.
            if ((first == "Anonymous:" || first == "Swap:") && !ranges.isEmpty()
                && line.mid(space).trimmed().split(' ').value(0).toLongLong() > 0)
                ranges.last().privateCopy = true;
            continue;
        }
        Range range;
        const int dash = int(first.indexOf('-'));
        bool startRead = false;
        bool endRead = false;
        range.start = first.left(dash).toULongLong(&startRead, 16);
        range.end = first.mid(dash + 1).toULongLong(&endRead, 16);
        const int path = int(line.indexOf('/'));
        const QByteArray permissions = line.mid(space + 1, 4);
        range.code = dash > 0 && startRead && endRead && (permissions == "r-xp" || permissions == "r--p") && path > 0
            && line.mid(path) == program;
        ranges.append(range);
    }
    std::size_t released = 0;
    for (const Range &range : ranges) {
        if (range.code && !range.privateCopy && range.end > range.start
            && madvise(reinterpret_cast<void *>(range.start), range.end - range.start, MADV_DONTNEED) == 0)
            released += range.end - range.start;
    }
    return released;
}

} // namespace mivel
