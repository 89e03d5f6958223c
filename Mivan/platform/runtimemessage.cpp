#include "platform/runtimemessage.h"

#include <QList>

namespace mivel {

QString runtimeMessage(const QByteArray &written)
{
    const QList<QByteArray> lines = written.split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        QByteArray line = it->trimmed();
        if (line.isEmpty())
            continue;
        // "<file>:<function>:<line> message": the location has no spaces, two colons at least,
        // and ends in the line number.
        const qsizetype space = line.indexOf(' ');
        if (space > 0) {
            const QByteArray head = line.left(space);
            const qsizetype colon = head.lastIndexOf(':');
            if (colon > 0 && colon + 1 < head.size() && head.indexOf(':') < colon) {
                bool number = false;
                (void)head.mid(colon + 1).toLongLong(&number);
                if (number)
                    line = line.mid(space + 1).trimmed();
            }
        }
        return QString::fromUtf8(line);
    }
    return {};
}

} // namespace mivel
