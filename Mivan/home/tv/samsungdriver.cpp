#include "home/tv/samsungdriver.h"

#include "platform/signalwait.h"

namespace mivel::tv {

namespace {

constexpr auto kHttpTime = std::chrono::milliseconds(2500);
const char kRendering[] = "urn:schemas-upnp-org:service:RenderingControl:1";

QString httpBase(const TVConnection &tv, const TVContext &context, int port)
{
    if (const auto test = context.testHTTPPort(tv))
        return QStringLiteral("http://127.0.0.1:%1").arg(*test);
    return QStringLiteral("http://") + urlHost(tv.host) + QStringLiteral(":%1").arg(port);
}

} // namespace

QString SamsungDriver::channelAddress(const TVConnection &tv, const QString &host, const TVContext &context)
{
    QString base;
    if (const auto port = context.testPort(tv))
        base = QStringLiteral("ws://127.0.0.1:%1").arg(*port);
    else
        base = QStringLiteral("wss://") + urlHost(host) + QStringLiteral(":8002");
    QString address = base + QStringLiteral("/api/v2/channels/samsung.remote.control?name=")
                      + QString::fromLatin1(QByteArrayLiteral("Mivel").toBase64());
    if (tv.token)
        address += QStringLiteral("&token=") + *tv.token;
    return address;
}

QJsonObject SamsungDriver::keyMessage(const QString &key)
{
    return QJsonObject{{"method", "ms.remote.control"},
                       {"params", QJsonObject{{"Cmd", "Click"},
                                              {"DataOfCmd", key},
                                              {"Option", "false"},
                                              {"TypeOfRemote", "SendRemoteKey"}}}};
}

QCoro::Task<TVResult<SamsungDriver::Connected>> SamsungDriver::connect(TVConnection tv, std::chrono::milliseconds timeout,
                                                                        TVContext context, std::shared_ptr<PairingStop> stop)
{
    QString host = QStringLiteral("127.0.0.1");
    if (!context.testPort(tv)) {
        const TVResult<QString> resolved = co_await resolveHomeHost(tv.host, context.policy);
        if (!resolved)
            co_return std::unexpected(resolved.error());
        host = *resolved;
    }
    const QUrl url(channelAddress(tv, host, context));
    if (!url.isValid() || !isLocalNetworkHost(url.host(), context.policy))
        co_return std::unexpected(TVError::notLocal());
    const bool pairing = timeout > std::chrono::seconds(10);
    // Only pairing trusts a certificate on first use; afterwards the pin is required.
    if (!pairing && !tv.pin && url.scheme() == QLatin1String("wss"))
        co_return std::unexpected(TVError::pairAgain());
    auto socket = std::make_unique<TVWebSocket>(url, tv.pin, context.policy);
    const PairingStop::Watch watch(stop, *socket);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const auto message = co_await socket->receive(left);
        if (!message) {
            socket->close();
            co_return std::unexpected(pairing ? TVError::refused() : TVError::notAnswering());
        }
        const QJsonValue event = message->value(QLatin1String("event"));
        if (!event.isString())
            continue;
        if (event.toString() == QLatin1String("ms.channel.connect")) {
            const QJsonValue token = message->value(QLatin1String("data")).toObject().value(QLatin1String("token"));
            Connected connected{std::move(socket), token.isString() ? std::optional(token.toString()) : std::nullopt};
            co_return connected;
        }
        if (event.toString() == QLatin1String("ms.channel.unauthorized") || event.toString() == QLatin1String("ms.channel.timeOut")) {
            socket->close();
            co_return std::unexpected(TVError::refused());
        }
    }
    socket->close();
    co_return std::unexpected(TVError::refused());
}

QCoro::Task<TVResult<void>> SamsungDriver::press(QStringList keys, TVConnection tv, TVContext context)
{
    TVResult<Connected> connected = co_await connect(tv, std::chrono::seconds(3), context);
    if (!connected)
        co_return std::unexpected(connected.error());
    std::unique_ptr<TVWebSocket> socket = std::move(connected->socket);
    for (const QString &key : keys) {
        const auto sent = co_await socket->send(keyMessage(key));
        if (!sent) {
            socket->close();
            co_return std::unexpected(TVError::notAnswering());
        }
        co_await SignalWait::after(std::chrono::milliseconds(150));
    }
    socket->close();
    co_return {};
}

QByteArray SamsungDriver::soapBody(const QString &action, const QString &arguments)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>")
            + QStringLiteral("<u:%1 xmlns:u=\"%2\">").arg(action, QLatin1String(kRendering))
            + QStringLiteral("<InstanceID>0</InstanceID><Channel>Master</Channel>") + arguments
            + QStringLiteral("</u:%1></s:Body></s:Envelope>").arg(action))
        .toUtf8();
}

QCoro::Task<TVResult<TVAnswer>> SamsungDriver::renderingControl(QString action, QString arguments, TVConnection tv,
                                                                  TVContext context)
{
    const QUrl url(httpBase(tv, context, 9197) + QStringLiteral("/upnp/control/RenderingControl1"));
    if (!url.isValid() || url.host().isEmpty())
        co_return std::unexpected(TVError::notLocal());
    const QList<std::pair<QByteArray, QByteArray>> headers{
        {"Content-Type", "text/xml; charset=utf-8"},
        {"SOAPAction", '"' + QByteArray(kRendering) + '#' + action.toUtf8() + '"'}};
    const QByteArray body = soapBody(action, arguments);
    const TVResult<TVAnswer> answer = co_await tvRequest(url, "POST", body, headers, kHttpTime, context.policy);
    if (!answer)
        co_return std::unexpected(answer.error());
    if (answer->status != 200)
        co_return std::unexpected(TVError::cant(QStringLiteral("This TV only takes volume up and down.")));
    co_return *answer;
}


QCoro::Task<TVResult<TVState>> SamsungDriver::state(TVConnection tv, TVContext context) const
{
    const QUrl url(httpBase(tv, context, 8001) + QStringLiteral("/api/v2/"));
    if (!url.isValid() || url.host().isEmpty())
        co_return std::unexpected(TVError::notLocal());
    const QList<std::pair<QByteArray, QByteArray>> none;
    const TVResult<TVAnswer> info = co_await tvRequest(url, "GET", QByteArray(), none, kHttpTime, context.policy);
    if (!info || info->status != 200)
        co_return std::unexpected(TVError::notAnswering());
    TVState state;
    state.on = powerOn(info->body);
    if (!*state.on)
        co_return state;
    const QString action = QStringLiteral("GetVolume");
    const TVResult<TVAnswer> volume = co_await renderingControl(action, QString(), tv, context);
    if (volume)
        state.volume = currentVolume(volume->body);
    co_return state;
}

QCoro::Task<TVResult<TVDone>> SamsungDriver::send(TVChange change, TVConnection tv, TVContext context) const
{
    switch (change.kind) {
    case TVChange::Kind::power: {
        const TVResult<TVState> now = co_await state(tv, context);
        if (!now) {
            if (!change.on) // a TV that doesn't answer was not turned off by us: say so
                co_return std::unexpected(TVError::notAnswering());
            const TVResult<void> woken = co_await wakeTV(tv, std::chrono::seconds(8), context);
            if (!woken)
                co_return std::unexpected(woken.error());
            co_return TVDone{};
        }
        if (now->on == change.on)
            co_return TVDone{};
        const QStringList keys{QStringLiteral("KEY_POWER")};
        const TVResult<void> pressed = co_await press(keys, tv, context);
        if (!pressed)
            co_return std::unexpected(pressed.error());
        co_return TVDone{};
    }
    case TVChange::Kind::volume: {
        const auto whole = roundedWhole(change.number);
        if (!whole || *whole < 0 || *whole > 100)
            co_return std::unexpected(TVError::cant(QStringLiteral("Volume is 0 to 100.")));
        const QString action = QStringLiteral("SetVolume");
        const QString arguments = QStringLiteral("<DesiredVolume>%1</DesiredVolume>").arg(*whole);
        const TVResult<TVAnswer> set = co_await renderingControl(action, arguments, tv, context);
        if (!set)
            co_return std::unexpected(set.error());
        co_return TVDone{};
    }
    case TVChange::Kind::volumeStep: {
        const qint64 n = change.steps == 0 ? 0 : std::min<qint64>(change.steps > 0 ? change.steps : -(change.steps + 1) + 1, 10);
        const QStringList keys(qsizetype(n), change.steps > 0 ? QStringLiteral("KEY_VOLUP") : QStringLiteral("KEY_VOLDOWN"));
        const TVResult<void> pressed = co_await press(keys, tv, context);
        if (!pressed)
            co_return std::unexpected(pressed.error());
        co_return TVDone{};
    }
    case TVChange::Kind::input: {
        const QStringList keys{QStringLiteral("KEY_SOURCE")};
        const TVResult<void> pressed = co_await press(keys, tv, context);
        if (!pressed)
            co_return std::unexpected(pressed.error());
        // The remote has no key for a named input: say what was done instead. No name is the
        // page's "Change on TV": the Source button, so the TV shows its inputs.
        if (change.text.isEmpty())
            co_return TVDone{QStringLiteral("Pressed the TV's Source button once: choose the input on the TV's screen.")};
        co_return TVDone{QStringLiteral("Pressed the TV's Source button once; this TV can't be switched to %1 by name, "
                                        "so choose it on the TV's screen.")
                             .arg(change.text)};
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
