// fuzz-sources: work/agentsessions.cpp monitor/devserverrows.cpp platform/procfs.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc
// fuzz-options: -max_len=131072
//
// libFuzzer target: the tail of a coding agent's transcript (JSON lines written by another
// program, cut anywhere), read for what the agent said last. Nothing may crash, and what comes
// back is at most 220 characters (or "Wants to use " and a tool's name) without control
// characters. The first byte says whether the tail starts at the file's beginning.
#include "work/agentsessions.h"

#include <QByteArray>
#include <QTextBoundaryFinder>

#include <cstdint>
#include <cstdlib>

using namespace mivel::work;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray tail(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const auto said = lastAgentMessage(tail, (data[0] & 1) != 0);
    if (!said)
        return 0;
    if (said->isEmpty())
        std::abort();
    for (const QChar c : *said)
        if (c.category() == QChar::Other_Control)
            std::abort();
    if (!said->startsWith(QStringLiteral("Wants to use "))) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, *said);
        int count = 0;
        while (finder.toNextBoundary() >= 0)
            ++count;
        if (count > 220)
            std::abort();
    }
    return 0;
}
