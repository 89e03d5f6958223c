// fuzz-sources: healthui/healthlink.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=2048
//
// libFuzzer target: the health page's link as another program or a chat row hands it over.
// Properties besides not crashing: the dashboard link names the health section once and no other
// item but a focus, its focus decodes back to the link's own, and the sync is asked exactly when
// the decoded query holds "sync=1". Qt's query decoding turns a noncharacter (U+BFFFF, say) into
// U+FFFD, so a focus holding one is checked only for being there.
#include "healthui/healthlink.h"

#include <QUrlQuery>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace mivel::health;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QUrl url(QStringLiteral("mivel://health?") + text);
    const HealthLink link = healthLink(url);
    const QUrlQuery given(url);
    const QUrlQuery made(link.dashboard);
    if (link.dashboard.scheme() != QLatin1String("mivel") || link.dashboard.host() != QLatin1String("dashboard"))
        std::abort();
    const auto items = made.queryItems(QUrl::FullyDecoded);
    if (items.isEmpty() || items.first() != qMakePair(QStringLiteral("section"), QStringLiteral("health")))
        std::abort();
    const QString focus = given.queryItemValue(QStringLiteral("focus"), QUrl::FullyDecoded);
    if (focus.isEmpty()) {
        if (items.size() != 1)
            std::abort();
    } else {
        const QList<uint> points = focus.toUcs4();
        const bool ordinary = std::none_of(points.begin(), points.end(), [](uint c) { return QChar::isNonCharacter(c); });
        if (items.size() != 2 || items.at(1).first != QLatin1String("focus")
            || (ordinary && made.queryItemValue(QStringLiteral("focus"), QUrl::FullyDecoded) != focus))
            std::abort();
    }
    if (link.sync != url.query(QUrl::FullyDecoded).contains(QLatin1String("sync=1")))
        std::abort();
    return 0;
}
