// fuzz-sources: work/gitstate.cpp monitor/devserverrows.cpp monitor/programrunner.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc
// fuzz-options: -max_len=16384
//
// libFuzzer target: what git prints in a repository that isn't trusted, as the work page reads
// it: "status --porcelain=v1 -z" (a count no larger than its records), "log -1
// --format=%ct%x00%s" (a subject without control characters, a time that is valid) and "config
// --list -z --show-scope" (never crashes). The first byte picks the reader.
#include "work/gitstate.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace mivel::work;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        if (countChanged(bytes) < 0 || countChanged(bytes) > bytes.count('\0') + 1)
            std::abort();
        break;
    case 1:
        if (const auto commit = parseLastCommit(bytes)) {
            if (!commit->at.isValid() || commit->subject.size() > 200)
                std::abort();
            for (const QChar c : commit->subject)
                if (c.category() == QChar::Other_Control)
                    std::abort();
        }
        break;
    default:
        (void)namesProgram(bytes);
        break;
    }
    return 0;
}
