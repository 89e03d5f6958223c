#pragma once

#include <QHostAddress>
#include <QString>
#include <QUrl>

namespace mivel {

// A server on this computer: "localhost", or an address of the loopback (a stand-in's host).
inline bool onThisComputer(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace mivel
