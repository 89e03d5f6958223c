// fuzz-sources: monitor/devserverrows.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=16384
//
// libFuzzer target: docker's "{{json .}}" rows of "ps" and "stats" as the dev-server watcher reads
// them. The input is a ps text and a stats text split at the first NUL byte. Nothing may crash,
// and every container holds together: an id docker can be asked to stop (12 to 64 hex digits),
// a finite CPU figure, names without control characters.
#include "monitor/devserverrows.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace mivel;

namespace {

void plain(const QString &text)
{
    if (text.size() > 200)
        std::abort();
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = bytes.indexOf('\0');
    const QString ps = QString::fromUtf8(nul >= 0 ? bytes.left(nul) : bytes);
    const QString stats = nul >= 0 ? QString::fromUtf8(bytes.mid(nul + 1)) : QString();
    for (const Container &c : parseDockerRows(ps, parseDockerStats(stats))) {
        if (!isContainerId(c.id) || !std::isfinite(c.cpu))
            std::abort();
        plain(c.name);
        plain(c.image);
        plain(c.memory);
        plain(c.ports);
        plain(c.status);
    }
    if (!std::isfinite(dockerPercent(ps)))
        std::abort();
    return 0;
}
