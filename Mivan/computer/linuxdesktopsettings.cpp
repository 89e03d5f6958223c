#include "computer/linuxdesktopsettings.h"

#include "app/childprocess.h"
#include "platform/dbuscall.h"
#include "platform/windowcontrol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace mivel {
namespace {

using namespace std::chrono_literals;

constexpr auto kProgramTime = 10s;
constexpr auto kBusTime = 5s;
const QString kNetworkManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNetworkManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");

// Runs a program found on PATH; the error names what failed for the user.
QCoro::Task<std::expected<QString, QString>> runProgram(QString name, QStringList arguments, QString what)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        co_return std::unexpected(QStringLiteral("Mivel can't reach %1: %2 isn't installed.").arg(what, name));
    const ChildProcess::TextResult result = co_await ChildProcess::runText(program, arguments, kProgramTime);
    if (result.status != 0) {
        const QString said = result.output.trimmed().section(QLatin1Char('\n'), 0, 0);
        co_return std::unexpected(QStringLiteral("Mivel can't reach %1: %2")
                                      .arg(what, said.isEmpty() ? QStringLiteral("%1 failed.").arg(name) : said));
    }
    co_return result.output;
}

const QString kSound = QStringLiteral("the sound settings");
const QString kAppearance = QStringLiteral("the appearance settings");

} // namespace

LinuxDesktopSettings::LinuxDesktopSettings(QDBusConnection network, WindowControl *windows)
    : m_network(std::move(network))
    , m_windows(windows)
{
}

QCoro::Task<std::expected<bool, QString>> LinuxDesktopSettings::darkMode()
{
    const QString program = QStringLiteral("gsettings");
    const QStringList arguments{QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                                QStringLiteral("color-scheme")};
    auto read = co_await runProgram(program, arguments, kAppearance);
    if (!read)
        co_return std::unexpected(read.error());
    // GVariant text: 'prefer-dark'
    co_return read->trimmed() == QLatin1String("'prefer-dark'");
}

QCoro::Task<std::expected<void, QString>> LinuxDesktopSettings::setDarkMode(bool dark)
{
    const QString program = QStringLiteral("gsettings");
    const QString scheme = dark ? QStringLiteral("prefer-dark") : QStringLiteral("default");
    const QStringList arguments{QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                                QStringLiteral("color-scheme"), scheme};
    auto written = co_await runProgram(program, arguments, kAppearance);
    if (!written)
        co_return std::unexpected(written.error());
    co_return std::expected<void, QString>{};
}

std::optional<DesktopSettings::Sound> LinuxDesktopSettings::soundOf(const QByteArray &sinksJson, const QString &sinkName)
{
    const QJsonArray sinks = QJsonDocument::fromJson(sinksJson).array();
    for (const QJsonValue &value : sinks) {
        const QJsonObject sink = value.toObject();
        if (sink.value(QLatin1String("name")).toString() != sinkName)
            continue;
        // Each channel's raw volume, where 65536 is 100%; the loudest channel is the level.
        double loudest = -1;
        const QJsonObject channels = sink.value(QLatin1String("volume")).toObject();
        for (auto it = channels.begin(); it != channels.end(); ++it) {
            const QJsonValue raw = it.value().toObject().value(QLatin1String("value"));
            if (raw.isDouble())
                loudest = std::max(loudest, raw.toDouble());
        }
        if (loudest < 0 || !std::isfinite(loudest))
            return std::nullopt;
        Sound sound;
        sound.level = int(std::lround(std::clamp(loudest * 100.0 / 65536.0, 0.0, 1000.0)));
        sound.muted = sink.value(QLatin1String("mute")).toBool();
        return sound;
    }
    return std::nullopt;
}

QCoro::Task<std::expected<DesktopSettings::Sound, QString>> LinuxDesktopSettings::sound()
{
    const QString program = QStringLiteral("pactl");
    const QStringList nameArguments{QStringLiteral("get-default-sink")};
    auto name = co_await runProgram(program, nameArguments, kSound);
    if (!name)
        co_return std::unexpected(name.error());
    const QStringList listArguments{QStringLiteral("--format=json"), QStringLiteral("list"), QStringLiteral("sinks")};
    auto sinks = co_await runProgram(program, listArguments, kSound);
    if (!sinks)
        co_return std::unexpected(sinks.error());
    const std::optional<Sound> sound = soundOf(sinks->toUtf8(), name->trimmed());
    if (!sound)
        co_return std::unexpected(QStringLiteral("Mivel can't find the sound output in use."));
    co_return *sound;
}

QCoro::Task<std::expected<void, QString>> LinuxDesktopSettings::setVolume(int level)
{
    const int clamped = std::clamp(level, 0, 100);
    const QString program = QStringLiteral("pactl");
    const QStringList arguments{QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"),
                                QStringLiteral("%1%").arg(clamped)};
    auto written = co_await runProgram(program, arguments, kSound);
    if (!written)
        co_return std::unexpected(written.error());
    co_return std::expected<void, QString>{};
}

QCoro::Task<std::expected<void, QString>> LinuxDesktopSettings::setMuted(bool muted)
{
    const QString program = QStringLiteral("pactl");
    const QString flag = muted ? QStringLiteral("1") : QStringLiteral("0");
    const QStringList arguments{QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"), flag};
    auto written = co_await runProgram(program, arguments, kSound);
    if (!written)
        co_return std::unexpected(written.error());
    co_return std::expected<void, QString>{};
}

QCoro::Task<std::expected<bool, QString>> LinuxDesktopSettings::wifiEnabled()
{
    const QString property = QStringLiteral("WirelessEnabled");
    auto value = co_await dbus::property(m_network, kNetworkManager, kNetworkManagerPath, kNetworkManager, property,
                                         kBusTime);
    if (!value || !value->canConvert<bool>())
        co_return std::unexpected(QStringLiteral("Mivel can't reach Wi-Fi: NetworkManager doesn't answer."));
    co_return value->toBool();
}

QCoro::Task<std::expected<void, QString>> LinuxDesktopSettings::setWifiEnabled(bool on)
{
    const QString property = QStringLiteral("WirelessEnabled");
    const QVariant wanted(on);
    auto set = co_await dbus::setProperty(m_network, kNetworkManager, kNetworkManagerPath, kNetworkManager, property,
                                          wanted, kBusTime);
    if (!set) {
        if (set.error().contains(QLatin1String("AccessDenied")) || set.error().contains(QLatin1String("PermissionDenied"))
            || set.error().contains(QLatin1String("NotAuthorized")))
            co_return std::unexpected(QStringLiteral("NetworkManager didn't let Mivel change Wi-Fi."));
        co_return std::unexpected(QStringLiteral("Mivel can't change Wi-Fi: NetworkManager doesn't answer."));
    }
    if (on) {
        const QString switchProperty = QStringLiteral("WirelessHardwareEnabled");
        auto hardware = co_await dbus::property(m_network, kNetworkManager, kNetworkManagerPath, kNetworkManager,
                                                switchProperty, kBusTime);
        if (hardware && hardware->canConvert<bool>() && !hardware->toBool())
            co_return std::unexpected(QStringLiteral("Wi-Fi stays off: its hardware switch is off."));
    }
    co_return std::expected<void, QString>{};
}

QCoro::Task<std::expected<void, QString>> LinuxDesktopSettings::showDesktop()
{
    if (!m_windows)
        co_return std::unexpected(QStringLiteral("Mivel can't reach the desktop's windows here."));
    if (const QString why = m_windows->unavailable(); !why.isEmpty())
        co_return std::unexpected(why);
    if (!m_windows->setShowingDesktop(true))
        co_return std::unexpected(QStringLiteral("The window manager has no \"show desktop\" that Mivel can ask for."));
    co_return std::expected<void, QString>{};
}

} // namespace mivel
