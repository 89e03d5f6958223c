#pragma once

// LG webOS: the second-screen service, JSON over a TLS web socket on port 3001. A client
// registers (the first time the TV asks the user, then with the client key it was given) and
// then sends requests one at a time, each answered under its own id.

#include "home/tv/tvdriver.h"
#include "home/tv/tvtransport.h"

#include <QJsonObject>
#include <QList>

namespace mivel::tv {

class LGDriver final : public TVDriver
{
public:
    struct Request {
        QString uri; // without "ssap://"
        QJsonObject payload;
    };
    // The TV's reply to one request: its payload, and whether it came as an error.
    struct Answer {
        QJsonObject payload;
        bool error = false;
        [[nodiscard]] QString errorText() const;
    };
    struct Paired {
        QString clientKey;
        std::optional<QString> pin;
    };

    QCoro::Task<TVResult<TVState>> state(TVConnection tv, TVContext context) const override;
    QCoro::Task<TVResult<TVDone>> send(TVChange change, TVConnection tv, TVContext context) const override;

    // Registers without a key while the TV asks the user ("Look at your TV and choose Allow.").
    // `stop` ends it at once (refused).
    [[nodiscard]] static QCoro::Task<TVResult<Paired>> pair(TVConnection tv, std::chrono::milliseconds timeout,
                                                            TVContext context, std::shared_ptr<PairingStop> stop = {});
    // One connection: registers with the stored key, then each request in turn.
    [[nodiscard]] static QCoro::Task<TVResult<QList<Answer>>> call(TVConnection tv, QList<Request> requests,
                                                                   TVContext context);

    [[nodiscard]] static QJsonObject registerMessage(const std::optional<QString> &clientKey);
    // The state read from the answers to the power, volume and input-list requests.
    [[nodiscard]] static TVState stateFrom(const QList<Answer> &answers);
};

} // namespace mivel::tv
