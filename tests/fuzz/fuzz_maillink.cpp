// fuzz-sources: mail/maillinks.cpp
// fuzz-packages: Qt6Core
// fuzz-libs: -lQCoro6Core
// fuzz-options: -max_len=4096
//
// libFuzzer target for the app's link to one mail of the mail store: a Message-ID out of a mail
// header goes into "mivel://mail?mid=…" and must come back whole from the link's text, and any
// link text read as such a link gives either nothing or a Message-ID a "mid:" link is made of.
#include "mail/maillinks.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QUrl link = mivel::mailProgramLink(text);
    const std::optional<QString> back = mivel::mailProgramLinkMessage(QUrl(link.toString(QUrl::FullyEncoded)));
    if (mivel::messageURL(text)) {
        if (!back || mivel::messageURL(*back) != mivel::messageURL(text))
            std::abort();
    } else if (back) {
        std::abort();
    }
    if (const std::optional<QString> read = mivel::mailProgramLinkMessage(QUrl(text)))
        if (!mivel::messageURL(*read))
            std::abort();
    return 0;
}
