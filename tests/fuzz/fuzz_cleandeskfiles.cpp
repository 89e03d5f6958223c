// fuzz-sources: intake/cleandesk/cleandeskformats.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=65536
//
// libFuzzer target: any bytes as the head of a PNG picture on the Desktop (its "Software" text)
// and as GNOME Shell's "application_state" (when each app was last seen), as the clean desk
// reads them. Whatever comes in: no crash, a software text comes only from a PNG, and every app
// read has an id and a time a desktop could have recorded.
#include "intake/cleandesk/cleandeskformats.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> software = pngSoftware(bytes);
    if (software && !bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        std::abort();
    // The same bytes behind a PNG signature reach the chunk reader too.
    (void)pngSoftware(QByteArray("\x89PNG\r\n\x1a\n", 8) + bytes);
    const QHash<QString, QDateTime> seen = applicationLastSeen(bytes);
    for (auto it = seen.begin(); it != seen.end(); ++it) {
        if (it.key().isEmpty() || it.key().endsWith(QLatin1String(".desktop")) || !it.value().isValid())
            std::abort();
        if (it.value().toSecsSinceEpoch() <= 0 || it.value().date().year() > 9999)
            std::abort();
    }
    return 0;
}
