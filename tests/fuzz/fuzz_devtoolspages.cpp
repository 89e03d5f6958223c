// fuzz-sources: app/devtoolsanswers.cpp memory/devtoolstab.cpp memory/memoryfilters.cpp memory/textfold.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc
// fuzz-options: -max_len=65536
//
// libFuzzer target for what a program listening on a Chromium browser's debugging port answers
// the screen memory and the browser tools: the profile's "DevToolsActivePort" file, "/json/list"
// with its tabs and the window's tab, "/json/version" with the browser's own endpoint, and the
// messages of that endpoint and of a page's. The input is those parts and the window's title,
// split at zero bytes. Nothing may crash or hang; a port is between 1 and 65535; only page targets
// are listed, and the window's tab is one of them; the endpoint asked is on 127.0.0.1 at the port
// asked, however its path was named, with nothing in its request line but the path; only the
// calls made are read as answers, each message as the answer to one call at most.
#include "app/devtoolsanswers.h"
#include "memory/devtoolstab.h"

#include <QJsonDocument>

#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel;
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const auto part = [&parts](qsizetype i) { return i < parts.size() ? parts.at(i) : QByteArray(); };

    if (const std::optional<int> port = devtools::activePort(part(0)); port && (*port < 1 || *port > 65535))
        std::abort();

    const QString title = QString::fromUtf8(part(1));
    const std::optional<devtools::Tab> tab = devtools::tabFromList(part(2), title);
    const std::optional<QList<devtools::Page>> pages = devtools::pagesFromList(part(2));
    if (pages) {
        if (pages->size() > QJsonDocument::fromJson(part(2)).array().size())
            std::abort();
        if (tab && !std::ranges::any_of(*pages, [&tab](const devtools::Page &page) {
                       return page.id == tab->id && page.url == tab->url;
                   }))
            std::abort(); // the window's tab isn't one of the listed pages
    } else if (tab) {
        std::abort();
    }

    constexpr int port = 9222;
    const QUrl endpoint = devtools::browserEndpoint(port, part(3));
    if (!endpoint.isEmpty()) {
        if (endpoint.scheme() != QLatin1String("ws") || endpoint.host() != QLatin1String("127.0.0.1") || endpoint.port() != port
            || !endpoint.userInfo().isEmpty() || endpoint.hasQuery() || endpoint.hasFragment())
            std::abort();
        const QUrl again(endpoint.toString(QUrl::FullyEncoded), QUrl::StrictMode);
        if (!again.isValid() || again.host() != endpoint.host() || again.port() != port)
            std::abort(); // the path, written out, named another place
        const QByteArray line = endpoint.path(QUrl::FullyEncoded).toLatin1();
        if (!line.startsWith("/devtools/browser/"))
            std::abort();
        for (const char c : line)
            if (uchar(c) <= ' ' || uchar(c) >= 0x7f)
                std::abort(); // would break the handshake's request line
    }

    for (qsizetype i = 4; i < parts.size(); ++i) {
        const QString message = QString::fromUtf8(parts.at(i));
        const std::optional<devtools::Evaluated> first = devtools::evaluateReply(message, 1);
        const std::optional<devtools::Evaluated> other = devtools::evaluateReply(message, 7);
        if (first && other)
            std::abort(); // one message answered two calls
        if (first && first->failed && !first->value.isEmpty())
            std::abort();
    }
    QJsonObject replies[3];
    for (qsizetype i = 4; i < parts.size(); ++i)
        if (const auto reply = devtools::callReply(QString::fromUtf8(parts.at(i)))) {
            if (reply->first != devtools::kContextsCall && reply->first != devtools::kTargetsCall)
                std::abort();
            replies[reply->first] = reply->second;
        }
    const QString id = tab ? tab->id : QString();
    if (devtools::inPrivateContext(replies[devtools::kContextsCall], replies[devtools::kTargetsCall], id) && id.isEmpty())
        std::abort();
    return 0;
}
