// fuzz-sources: work/agentlog.cpp work/workcommand.cpp work/worklimits.cpp monitor/monitortexts.cpp app/bytesizes.cpp promises/briefpromise.cpp memory/insights/relativedaytime.cpp app/skeletondate.cpp app/jsoncodec.cpp memory/textfold.cpp app/clocktext.cpp app/desktopclock.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n gio-2.0
// fuzz-options: -max_len=16384
//
// libFuzzer target: the stored "work.agentRuns" value (today's finished agent runs), which a
// damaged settings file or another build may have written. Nothing may crash; runs that read are
// written back and read again as the same runs, with finite dates.
#include "work/agentlog.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace mivel::work;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QList<AgentRun>> runs = decodeRuns(bytes);
    if (!runs)
        return 0;
    for (const AgentRun &run : *runs)
        if (!std::isfinite(run.started) || !std::isfinite(run.ended))
            std::abort();
    const std::optional<QList<AgentRun>> again = decodeRuns(encodeRuns(*runs));
    if (!again || again->size() != runs->size())
        std::abort();
    for (qsizetype i = 0; i < runs->size(); ++i) {
        const AgentRun &a = (*runs)[i], &b = (*again)[i];
        if (a.pid != b.pid || a.kind != b.kind || a.folder != b.folder || a.folderPath != b.folderPath ||
            std::abs(a.started - b.started) > 1e-3 || std::abs(a.ended - b.ended) > 1e-3)
            std::abort();
    }
    return 0;
}
