// fuzz-sources: platform/desktopentries.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=16384
//
// libFuzzer target for the desktop files and mimeapps.list files any program may install or
// write: an application entry read from one has a name, and its id is the one it was read
// under; the defaults of a MIME type are distinct ids, none empty, none holding a separator or
// the blanks around one.
#include "platform/desktopentries.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<mivel::DesktopEntry> entry = mivel::DesktopEntries::parse(text, QStringLiteral("app"), QStringLiteral("de_DE")))
        if (entry->name.isEmpty() || entry->id != QLatin1String("app"))
            std::abort();
    for (const QString &mime : {QStringLiteral("text/calendar"), QStringLiteral("x-scheme-handler/mailto")}) {
        const QStringList ids = mivel::DesktopEntries::defaultsIn(text, mime);
        for (qsizetype i = 0; i < ids.size(); ++i)
            if (ids[i].isEmpty() || ids[i].contains(QLatin1Char(';')) || ids[i] != ids[i].trimmed() || ids.indexOf(ids[i]) != i)
                std::abort();
    }
    return 0;
}
