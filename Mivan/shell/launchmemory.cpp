#include "shell/launchmemory.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace mivel {

void reportResidentAfter(const QString &what)
{
    static const bool wanted = qEnvironmentVariableIsSet("MIVEL_REPORT_READY");
    if (!wanted)
        return;
    // The second number of statm is the resident size in pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return;
    const double megabytes = double(fields[1].toLongLong()) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    std::fprintf(stderr, "Mivel: resident after %s: %.1f MB\n", qPrintable(what), megabytes);
    std::fflush(stderr);
}

} // namespace mivel
