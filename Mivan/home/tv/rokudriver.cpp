#include "home/tv/rokudriver.h"

#include "home/tv/tvtransport.h"
#include "platform/signalwait.h"

namespace mivel::tv {

namespace {
constexpr auto kRequestTime = std::chrono::milliseconds(2500);
const QString kDeviceInfo = QStringLiteral("query/device-info");
const QString kApps = QStringLiteral("query/apps");
}

QString RokuDriver::url(const QString &path, const TVConnection &tv, const TVContext &context)
{
    if (const auto port = context.testHTTPPort(tv))
        return QStringLiteral("http://127.0.0.1:%1/").arg(*port) + path;
    return QStringLiteral("http://") + urlHost(tv.host) + QStringLiteral(":8060/") + path;
}

QCoro::Task<TVResult<TVAnswer>> RokuDriver::request(QString path, TVConnection tv, QByteArray method, TVContext context)
{
    const QUrl address(url(path, tv, context), QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty())
        co_return std::unexpected(TVError::notLocal());
    const QList<std::pair<QByteArray, QByteArray>> none;
    const TVResult<TVAnswer> answer = co_await tvRequest(address, method, QByteArray(), none, kRequestTime, context.policy);
    if (!answer)
        co_return std::unexpected(answer.error());
    if (answer->status == 403)
        co_return std::unexpected(TVError::cant(QStringLiteral(
            "Turn on Control by mobile apps in the Roku's settings (Settings \u203a System \u203a Advanced system settings).")));
    if (answer->status < 200 || answer->status > 299)
        co_return std::unexpected(TVError::notAnswering());
    co_return *answer;
}


QCoro::Task<TVResult<TVState>> RokuDriver::state(TVConnection tv, TVContext context) const
{
    const TVResult<TVAnswer> info = co_await request(kDeviceInfo, tv, "GET", context);
    if (!info)
        co_return std::unexpected(info.error());
    TVState state;
    state.on = powerOn(QString::fromUtf8(info->body));
    const TVResult<TVAnswer> apps = co_await request(kApps, tv, "GET", context);
    if (apps) {
        QStringList names;
        for (const App &app : RokuDriver::apps(QString::fromUtf8(apps->body)))
            names << app.name;
        if (!names.isEmpty())
            state.inputs = names;
    }
    co_return state;
}

QCoro::Task<TVResult<std::optional<QString>>> RokuDriver::deviceName(TVConnection tv, TVContext context)
{
    const TVResult<TVAnswer> info = co_await request(kDeviceInfo, tv, "GET", context);
    if (!info)
        co_return std::unexpected(info.error());
    const QString text = QString::fromUtf8(info->body);
    if (auto name = element(text, QStringLiteral("user-device-name")))
        co_return name;
    co_return element(text, QStringLiteral("friendly-device-name"));
}

QCoro::Task<TVResult<TVDone>> RokuDriver::send(TVChange change, TVConnection tv, TVContext context) const
{
    switch (change.kind) {
    case TVChange::Kind::power: {
        if (change.on && !context.testHTTPPort(tv)) {
            const bool awake = co_await portIsOpen(tv.host, 8060, std::chrono::seconds(1), context.policy);
            if (!awake) {
                const TVResult<void> woken = co_await wakeTV(tv, std::chrono::seconds(8), context);
                if (!woken)
                    co_return std::unexpected(woken.error());
            }
        }
        const QString key = change.on ? QStringLiteral("keypress/PowerOn") : QStringLiteral("keypress/PowerOff");
        const TVResult<TVAnswer> sent = co_await request(key, tv, "POST", context);
        if (!sent)
            co_return std::unexpected(sent.error());
        co_return TVDone{};
    }
    case TVChange::Kind::volume:
        co_return std::unexpected(TVError::cant(QStringLiteral("A Roku only takes volume up and down.")));
    case TVChange::Kind::volumeStep: {
        if (change.steps == 0)
            co_return TVDone{};
        const QString key = change.steps > 0 ? QStringLiteral("keypress/VolumeUp") : QStringLiteral("keypress/VolumeDown");
        const qint64 presses = std::min<qint64>(change.steps > 0 ? change.steps : -(change.steps + 1) + 1, 10);
        for (qint64 i = 0; i < presses; ++i) {
            const TVResult<TVAnswer> sent = co_await request(key, tv, "POST", context);
            if (!sent)
                co_return std::unexpected(sent.error());
            co_await SignalWait::after(std::chrono::milliseconds(120));
        }
        co_return TVDone{};
    }
    case TVChange::Kind::input: {
        const TVResult<TVAnswer> answer = co_await request(kApps, tv, "GET", context);
        if (!answer)
            co_return std::unexpected(answer.error());
        const QList<App> inputs = apps(QString::fromUtf8(answer->body));
        const auto match = std::find_if(inputs.begin(), inputs.end(), [&](const App &a) { return a.name == change.text; });
        if (match == inputs.end())
            co_return std::unexpected(TVError::cant(noInputCalled(change.text)));
        const QString launch = QStringLiteral("launch/") + match->id;
        const TVResult<TVAnswer> sent = co_await request(launch, tv, "POST", context);
        if (!sent)
            co_return std::unexpected(sent.error());
        co_return TVDone{};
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
