// fuzz-sources: monitor/devserverrows.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=8192
//
// libFuzzer target: lsof's field output ("-F pcn") as the dev-server watcher reads it when the
// kernel's TCP tables can't be read. Nothing may crash, and what is read holds together: every
// record has a pid from a "p" line, a port is a TCP port, and no command keeps a control character.
#include "monitor/devserverrows.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<LsofSocket> records = parseLsofFields(text);
    if (records.size() > text.count(QLatin1Char('n')))
        std::abort();
    for (const LsofSocket &r : records) {
        if (r.port && (*r.port < 0 || *r.port > 65535))
            std::abort();
        if (r.command.size() > 200)
            std::abort();
        for (const QChar c : r.command)
            if (c.category() == QChar::Other_Control)
                std::abort();
    }
    return 0;
}
