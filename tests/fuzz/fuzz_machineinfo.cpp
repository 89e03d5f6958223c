// fuzz-sources: app/computername.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=4096
//
// libFuzzer target: /etc/machine-info as the computer page and the phone link read its pretty
// host name. Nothing may crash, and the name holds together: at most 64 characters, no control
// character, no white space at either end, no half of a surrogate pair at its end.
#include "app/computername.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = prettyHostNameOf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (name.size() > 64)
        std::abort();
    if (!name.isEmpty() && (name.front().isSpace() || name.back().isSpace() || name.back().isHighSurrogate()))
        std::abort();
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            std::abort();
    return 0;
}
