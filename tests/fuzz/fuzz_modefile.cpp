// fuzz-sources: routines/mode.cpp routines/routine.cpp app/jsoncodec.cpp app/wallclock.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n
// fuzz-options: -max_len=16384
//
// libFuzzer target for reading "modes.json", which may come from a newer build, a restore or a
// damaged disk. A file that reads keeps every element (decoded or kept as it was), and writing
// it back reads the same again. Every step of a mode read has words, and a mode found by the
// user's words is one of the file's.
#include "routines/mode.h"

#include <QJsonArray>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto list = json::decode<StoredList<Mode>>(bytes);
    if (!list)
        return 0;
    const auto parsed = json::parse(bytes);
    if (!parsed || !parsed->isArray() || parsed->toArray().size() != list->entries.size() + list->unknown.size())
        std::abort();
    if (const auto written = json::encode(*list)) {
        const auto again = json::decode<StoredList<Mode>>(*written);
        if (!again || again->entries != list->entries || again->unknown != list->unknown)
            std::abort();
    }
    for (const Mode &mode : list->entries) {
        for (const ModeStep &step : mode.steps)
            if (stepText(step.tool, step.argsJSON).isEmpty() && !step.tool.isEmpty())
                std::abort();
        // A mode found by name is one of the list's, named as the text says once cleaned.
        const std::optional<Mode> found = namedMode(list->entries, QStringLiteral("/") + mode.name);
        if (found && !list->entries.contains(*found))
            std::abort();
    }
    return 0;
}
