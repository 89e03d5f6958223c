#pragma once

// Roku's external control protocol: plain HTTP to port 8060, answers in XML read by plain text
// searches (names are taken as the device writes them).

#include "home/tv/tvdriver.h"
#include "home/tv/tvtransport.h"

#include <QList>

namespace mivel::tv {

class RokuDriver final : public TVDriver
{
public:
    struct App {
        QString id;
        QString name;
        bool operator==(const App &) const = default;
    };

    QCoro::Task<TVResult<TVState>> state(TVConnection tv, TVContext context) const override;
    QCoro::Task<TVResult<TVDone>> send(TVChange change, TVConnection tv, TVContext context) const override;

    // The device's own name (user-set, else friendly), for the pairing sheet; none when it has neither.
    [[nodiscard]] static QCoro::Task<TVResult<std::optional<QString>>> deviceName(TVConnection tv, TVContext context);
    [[nodiscard]] static QCoro::Task<TVResult<TVAnswer>> request(QString path, TVConnection tv, QByteArray method,
                                                                    TVContext context);
    [[nodiscard]] static QString url(const QString &path, const TVConnection &tv, const TVContext &context);

    // The inputs ("tvinput." ids) of a "query/apps" answer, in answer order.
    [[nodiscard]] static QList<App> apps(const QString &answer);
    // `on` of a "query/device-info" answer: false only for a power mode other than "PowerOn".
    [[nodiscard]] static bool powerOn(const QString &deviceInfo);
    // The text between the first <element> and the first </element>, when both are there in order.
    [[nodiscard]] static std::optional<QString> element(const QString &text, const QString &name);
};

} // namespace mivel::tv
