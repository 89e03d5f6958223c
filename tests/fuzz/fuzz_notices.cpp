// fuzz-sources: proactive/notices.cpp signals/signalmarks.cpp app/settingsstore.cpp app/log.cpp platform/procfs.cpp platform/desktopnotifications.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=4096
//
// libFuzzer target: the notice queue's held list as read back from the settings ("notices.pending",
// a JSON array of notices). Reading must never crash; every notice read has a kind of the five
// and moments that are valid; a stored prompt comes back only when the program names it or it is
// exactly a blood test report's request around a link of the lab inbox; and what was read,
// written again, reads back the same and undamaged.
#include "proactive/notices.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto prompts = [](const QString &text) -> std::optional<mivel::NoticePrompt> {
        if (text == QLatin1String("mivel:plan-my-day"))
            return mivel::NoticePrompt("mivel:plan-my-day");
        const std::optional<mivel::NoticePrompt> lab = mivel::NoticePrompt::labReportRequestOf(text);
        if (lab && lab->text() != text)
            std::abort();
        return lab;
    };
    const mivel::Notices::Decoded read = mivel::Notices::decodePending(bytes, prompts);
    for (const mivel::Notice &n : read.notices) {
        const int kind = static_cast<int>(n.kind);
        if (kind < 0 || kind > 4)
            std::abort();
        if ((n.queued && !n.queued->isValid()) || (n.validUntil && !n.validUntil->isValid()))
            std::abort();
        if (n.prompt && n.prompt->text() != QLatin1String("mivel:plan-my-day")) {
            // A report's request: one line, its link an absolute path in a "lab-inbox" folder.
            const QString text = n.prompt->text();
            const qsizetype in = text.indexOf(QLatin1String(" in /"));
            const qsizetype to = text.lastIndexOf(QLatin1String(" to my health dashboard"));
            if (text.contains(QLatin1Char('\n')) || in < 0 || to < in
                || !text.mid(in + 4, to - in - 4).contains(QLatin1String("/lab-inbox/")))
                std::abort();
        }
    }
    const QByteArray again = mivel::Notices::encodePending(read.notices);
    const mivel::Notices::Decoded back = mivel::Notices::decodePending(again, prompts);
    if (back.damaged || back.notices != read.notices)
        std::abort();
    return 0;
}
