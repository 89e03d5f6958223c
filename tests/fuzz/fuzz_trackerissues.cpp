// fuzz-sources: work/trackerissues.cpp
// fuzz-packages: Qt6Core
// fuzz-libs: -lQCoro6Core
// fuzz-options: -max_len=16384
//
// libFuzzer target: the issue tracker's "list_my_issues" answer as the work queue reads it
// (prose before the JSON, arrays or objects, states and priorities in several shapes). Reading
// never crashes, makes no more items than the answer has objects, scores 45 to 85, links only
// http(s), and every id is the tracker's.
#include "work/trackerissues.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace mivel::work;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    const QList<Item> items = parseIssues(text, now, QLocale::c());
    if (items.size() > text.count(QLatin1Char('{')))
        std::abort();
    for (const Item &item : items) {
        if (item.kind != ItemKind::Issue || !item.id.startsWith(QLatin1String("linear:")) || item.minutes != 45)
            std::abort();
        if (item.score < 45 || item.score > 85)
            std::abort();
        if (item.url && item.url->scheme() != QLatin1String("https") && item.url->scheme() != QLatin1String("http"))
            std::abort();
    }
    return 0;
}
