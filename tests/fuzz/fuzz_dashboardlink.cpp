// fuzz-sources: dashboard/dashboardlink.cpp agent/sidechat/dashboardsection.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=1024
//
// libFuzzer target: any bytes as the query of a "mivel://dashboard" link (and as a whole link),
// read as the dashboard reads links. Whatever comes in, the reading ends, names one of the seven
// sections, gives a focus key only when it is not empty, names back a word that names no page
// (over Today), and reads a page word the same in any letter case.
#include "dashboard/dashboardlink.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

namespace {

void check(const DashboardLinkTarget &target)
{
    if (!allDashboardSections().contains(target.section))
        std::abort();
    if (target.focus && target.focus->isEmpty())
        std::abort();
    // A word that names no page is said back as it came, over Today.
    if (target.unknownWord
        && (target.unknownWord->isEmpty() || target.section != DashboardSection::Today || dashboardPageForWord(*target.unknownWord)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(dashboardLinkTarget(QUrl::fromEncoded(QByteArrayLiteral("mivel://dashboard?") + bytes)));
    check(dashboardLinkTarget(QUrl(QString::fromUtf8(bytes))));
    const QString word = QString::fromUtf8(bytes);
    const std::optional<DashboardPageWord> page = dashboardPageForWord(word);
    if (page != dashboardPageForWord(word.toLower()))
        std::abort();
    return 0;
}
