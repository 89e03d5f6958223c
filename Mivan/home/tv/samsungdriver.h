#pragma once

// Samsung: key presses over the remote-control web socket (TLS, port 8002), the power state
// from the device-information endpoint (HTTP, port 8001), the volume by UPnP RenderingControl
// (SOAP over HTTP, port 9197).

#include "home/tv/tvdriver.h"
#include "home/tv/tvtransport.h"

#include <QStringList>

#include <memory>

namespace mivel::tv {

class SamsungDriver final : public TVDriver
{
public:
    struct Connected {
        std::unique_ptr<TVWebSocket> socket; // open; the caller closes it
        std::optional<QString> token;
    };

    QCoro::Task<TVResult<TVState>> state(TVConnection tv, TVContext context) const override;
    QCoro::Task<TVResult<TVDone>> send(TVChange change, TVConnection tv, TVContext context) const override;

    // Opens the remote channel and waits for the TV's "ms.channel.connect" (60 s while the user
    // accepts on the TV; 3 s before key presses).
    // `stop` ends a pairing's wait at once (refused).
    [[nodiscard]] static QCoro::Task<TVResult<Connected>> connect(TVConnection tv, std::chrono::milliseconds timeout,
                                                                  TVContext context, std::shared_ptr<PairingStop> stop = {});
    [[nodiscard]] static QCoro::Task<TVResult<void>> press(QStringList keys, TVConnection tv, TVContext context);
    [[nodiscard]] static QCoro::Task<TVResult<TVAnswer>> renderingControl(QString action, QString arguments,
                                                                            TVConnection tv, TVContext context);

    [[nodiscard]] static QString channelAddress(const TVConnection &tv, const QString &host, const TVContext &context);
    [[nodiscard]] static QByteArray soapBody(const QString &action, const QString &arguments);
    [[nodiscard]] static QJsonObject keyMessage(const QString &key);
    // The <CurrentVolume> of a GetVolume answer.
    [[nodiscard]] static std::optional<double> currentVolume(const QByteArray &answer);
    // false only when device.PowerState is "standby" (any case).
    [[nodiscard]] static bool powerOn(const QByteArray &deviceInfo);
};

} // namespace mivel::tv
