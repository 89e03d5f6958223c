// fuzz-sources: work/workcommand.cpp promises/briefpromise.cpp memory/insights/relativedaytime.cpp app/skeletondate.cpp app/jsoncodec.cpp memory/textfold.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n
// fuzz-options: -max_len=4096
//
// libFuzzer target: a meeting's join link as the calendar holds it (anyone who sends an
// invitation writes it), read as the address the work page's Join opens. Nothing may crash; what
// opens is an http(s) address with a host, or a scheme the desktop says it handles, and never a
// file, data or script link.
#include "work/workcommand.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace mivel::work;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto handled = [](const QString &scheme) { return scheme == QLatin1String("zoommtg") || scheme == QLatin1String("file"); };
    for (const bool withHandler : {false, true}) {
        const std::optional<QUrl> url = withHandler ? joinUrl(text, handled) : joinUrl(text);
        if (!url)
            continue;
        const QString scheme = url->scheme().toLower();
        const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
        if (web && url->host().isEmpty())
            std::abort();
        if (!web && (!withHandler || scheme != QLatin1String("zoommtg")))
            std::abort();
    }
    return 0;
}
