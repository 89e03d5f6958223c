#include "home/tv/lgdriver.h"

#include "home/tv/tvtransport.h"

#include <QJsonArray>

namespace mivel::tv {

namespace {

constexpr auto kMessageTime = std::chrono::seconds(3);

// The socket's address: wss://host:3001, or ws://127.0.0.1:<test port> in a test run.
QCoro::Task<TVResult<QUrl>> address(TVConnection tv, TVContext context)
{
    if (const auto port = context.testPort(tv)) {
        const QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(*port));
        if (!url.isValid() || !isLocalNetworkHost(url.host(), context.policy))
            co_return std::unexpected(TVError::notLocal());
        co_return url;
    }
    const TVResult<QString> host = co_await resolveHomeHost(tv.host, context.policy);
    if (!host)
        co_return std::unexpected(host.error());
    const QUrl url(QStringLiteral("wss://") + urlHost(*host) + QStringLiteral(":3001"));
    if (!url.isValid())
        co_return std::unexpected(TVError::notLocal());
    co_return url;
}

QString typeOf(const QJsonObject &m)
{
    return m.value(QLatin1String("type")).isString() ? m.value(QLatin1String("type")).toString() : QString();
}

} // namespace

QString LGDriver::Answer::errorText() const
{
    return payload.value(QLatin1String("errorText")).toString();
}

QJsonObject LGDriver::registerMessage(const std::optional<QString> &clientKey)
{
    const QJsonArray permissions{"CONTROL_AUDIO",         "CONTROL_DISPLAY",        "CONTROL_INPUT_TV",
                                 "CONTROL_POWER",         "CONTROL_TV_SCREEN",      "READ_INPUT_DEVICE_LIST",
                                 "READ_POWER_STATE",      "READ_SETTINGS",          "READ_RUNNING_APPS",
                                 "READ_NETWORK_STATE",    "CONTROL_INPUT_MEDIA_PLAYBACK"};
    QJsonObject payload{{"forcePairing", false},
                        {"pairingType", "PROMPT"},
                        {"manifest", QJsonObject{{"appVersion", "1.1"}, {"manifestVersion", 1}, {"permissions", permissions}}}};
    if (clientKey)
        payload.insert(QLatin1String("client-key"), *clientKey);
    return QJsonObject{{"id", "register"}, {"type", "register"}, {"payload", payload}};
}

QCoro::Task<TVResult<LGDriver::Paired>> LGDriver::pair(TVConnection tv, std::chrono::milliseconds timeout, TVContext context,
                                                       std::shared_ptr<PairingStop> stop)
{
    const TVResult<QUrl> url = co_await address(tv, context);
    if (!url)
        co_return std::unexpected(url.error());
    TVWebSocket socket(*url, std::nullopt, context.policy);
    const PairingStop::Watch watch(stop, socket);
    const auto sent = co_await socket.send(registerMessage(std::nullopt));
    if (!sent) {
        socket.close();
        co_return std::unexpected(TVError::notAnswering());
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const auto message = co_await socket.receive(left);
        if (!message)
            break;
        const QString type = typeOf(*message);
        if (type == QLatin1String("registered")) {
            const QJsonValue key = message->value(QLatin1String("payload")).toObject().value(QLatin1String("client-key"));
            if (!key.isString() || key.toString().isEmpty())
                break;
            Paired paired{key.toString(), socket.seenPin()};
            socket.close();
            co_return paired;
        }
        if (type == QLatin1String("error"))
            break;
    }
    socket.close();
    co_return std::unexpected(TVError::refused());
}

QCoro::Task<TVResult<QList<LGDriver::Answer>>> LGDriver::call(TVConnection tv, QList<Request> requests, TVContext context)
{
    const TVResult<QUrl> url = co_await address(tv, context);
    if (!url)
        co_return std::unexpected(url.error());
    // Without a pin outside a test run there is nothing to hold the TV to: it needs pairing.
    if (!tv.pin && url->scheme() == QLatin1String("wss"))
        co_return std::unexpected(TVError::pairAgain());
    TVWebSocket socket(*url, tv.pin, context.policy);
    const auto registered = co_await socket.send(registerMessage(tv.token));
    if (!registered) {
        socket.close();
        co_return std::unexpected(TVError::notAnswering());
    }
    for (;;) {
        const auto message = co_await socket.receive(kMessageTime);
        if (!message) {
            socket.close();
            co_return std::unexpected(TVError::notAnswering());
        }
        const QString type = typeOf(*message);
        if (type == QLatin1String("registered"))
            break;
        const bool prompt = type == QLatin1String("response")
                            && message->value(QLatin1String("payload")).toObject().contains(QLatin1String("pairingType"));
        if (type == QLatin1String("error") || prompt) {
            socket.close();
            co_return std::unexpected(TVError::pairAgain());
        }
    }
    QList<Answer> answers;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const QString id = QStringLiteral("r%1").arg(i);
        const QJsonObject request{{"id", id},
                                  {"type", "request"},
                                  {"uri", QStringLiteral("ssap://") + requests[i].uri},
                                  {"payload", requests[i].payload}};
        const auto sent = co_await socket.send(request);
        if (!sent) {
            socket.close();
            co_return std::unexpected(TVError::notAnswering());
        }
        for (;;) {
            const auto message = co_await socket.receive(kMessageTime);
            if (!message) {
                socket.close();
                co_return std::unexpected(TVError::notAnswering());
            }
            if (message->value(QLatin1String("id")) != QJsonValue(id))
                continue; // late replies and notifications
            const QJsonValue payload = message->value(QLatin1String("payload"));
            Answer answer;
            answer.payload = payload.isObject() ? payload.toObject() : QJsonObject();
            answer.error = typeOf(*message) == QLatin1String("error")
                           || answer.payload.value(QLatin1String("returnValue")) == QJsonValue(false);
            if (answer.error && !answer.payload.contains(QLatin1String("errorText"))
                && message->value(QLatin1String("error")).isString())
                answer.payload.insert(QLatin1String("errorText"), message->value(QLatin1String("error")));
            answers.append(answer);
            break;
        }
    }
    socket.close();
    co_return answers;
}


QCoro::Task<TVResult<TVState>> LGDriver::state(TVConnection tv, TVContext context) const
{
    const QList<Request> requests{{QStringLiteral("com.webos.service.tvpower/power/getPowerState"), {}},
                                  {QStringLiteral("audio/getVolume"), {}},
                                  {QStringLiteral("tv/getExternalInputList"), {}}};
    const TVResult<QList<Answer>> answers = co_await call(tv, requests, context);
    if (!answers)
        co_return std::unexpected(answers.error());
    co_return stateFrom(*answers);
}

namespace {

// A change the TV answered with an error did not happen.
TVResult<TVDone> doneUnlessRefused(const TVResult<QList<LGDriver::Answer>> &answers)
{
    if (!answers)
        return std::unexpected(answers.error());
    for (const LGDriver::Answer &a : *answers)
        if (a.error) {
            const QString why = a.errorText();
            return std::unexpected(TVError::cant(why.isEmpty() ? QStringLiteral("The TV refused that.")
                                                               : QStringLiteral("The TV refused that: ") + why
                                                                     + (why.endsWith(u'.') ? QString() : QStringLiteral("."))));
        }
    return TVDone{};
}

} // namespace

QCoro::Task<TVResult<TVDone>> LGDriver::send(TVChange change, TVConnection tv, TVContext context) const
{
    switch (change.kind) {
    case TVChange::Kind::power: {
        if (change.on) {
            const QList<Request> on{{QStringLiteral("com.webos.service.tvpower/power/turnOnScreen"), {}}};
            const TVResult<QList<Answer>> answers = co_await call(tv, on, context);
            if (doneUnlessRefused(answers))
                co_return TVDone{};
            const TVResult<void> woken = co_await wakeTV(tv, std::chrono::seconds(8), context);
            if (!woken)
                co_return std::unexpected(woken.error());
            co_return TVDone{};
        }
        const QList<Request> off{{QStringLiteral("system/turnOff"), {}}};
        const TVResult<QList<Answer>> answers = co_await call(tv, off, context);
        co_return doneUnlessRefused(answers);
    }
    case TVChange::Kind::volume: {
        const auto whole = roundedWhole(change.number);
        if (!whole || *whole < 0 || *whole > 100)
            co_return std::unexpected(TVError::cant(QStringLiteral("Volume is 0 to 100.")));
        const QList<Request> set{{QStringLiteral("audio/setVolume"), QJsonObject{{"volume", double(*whole)}}}};
        const TVResult<QList<Answer>> answers = co_await call(tv, set, context);
        co_return doneUnlessRefused(answers);
    }
    case TVChange::Kind::volumeStep: {
        const QString uri = change.steps > 0 ? QStringLiteral("audio/volumeUp") : QStringLiteral("audio/volumeDown");
        const qint64 n = std::min<qint64>(change.steps > 0 ? change.steps : -(change.steps + 1) + 1, 10);
        QList<Request> presses;
        for (qint64 i = 0; i < (change.steps == 0 ? 0 : n); ++i)
            presses.append({uri, {}});
        const TVResult<QList<Answer>> answers = co_await call(tv, presses, context);
        co_return doneUnlessRefused(answers);
    }
    case TVChange::Kind::input: {
        const QList<Request> list{{QStringLiteral("tv/getExternalInputList"), {}}};
        const TVResult<QList<Answer>> listed = co_await call(tv, list, context);
        if (!listed)
            co_return std::unexpected(listed.error());
        QString id;
        const QJsonValue devices = listed->isEmpty() ? QJsonValue() : listed->first().payload.value(QLatin1String("devices"));
        for (const QJsonValue &d : devices.toArray()) {
            const QJsonObject o = d.toObject();
            if (o.value(QLatin1String("label")) == QJsonValue(change.text) && o.value(QLatin1String("id")).isString()) {
                id = o.value(QLatin1String("id")).toString();
                break;
            }
        }
        if (id.isEmpty())
            co_return std::unexpected(TVError::cant(noInputCalled(change.text)));
        const QList<Request> sw{{QStringLiteral("tv/switchInput"), QJsonObject{{"inputId", id}}}};
        const TVResult<QList<Answer>> answers = co_await call(tv, sw, context);
        co_return doneUnlessRefused(answers);
    }
    case TVChange::Kind::level:
    case TVChange::Kind::targetTemp:
    case TVChange::Kind::mode:
    case TVChange::Kind::lock:
        break;
    }
    co_return std::unexpected(TVError::cant(cantDoThat()));
}

} // namespace mivel::tv
