#include "computer/systemsettings.h"

#include "agent/tools/toolarguments.h"
#include "platform/desktopsettings.h"

#include <QJsonArray>

#include <cmath>

namespace mivel {
namespace {

const QString kDarkMode = QStringLiteral("dark_mode");
const QString kVolume = QStringLiteral("volume");
const QString kMute = QStringLiteral("mute");
const QString kWifi = QStringLiteral("wifi");
const QString kShowDesktop = QStringLiteral("show_desktop");

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

QString settingValue(const ToolArguments &arguments)
{
    return stringArg(QStringLiteral("value"), arguments).value_or(QStringLiteral("toggle")).toLower();
}

QString settingName(const ToolArguments &arguments)
{
    return stringArg(QStringLiteral("setting"), arguments).value_or(QString());
}

ConfirmRequest wifiOffRequest(bool toggle)
{
    ConfirmRequest request;
    request.title = toggle ? QStringLiteral("Switch Wi-Fi?") : QStringLiteral("Turn Wi-Fi off?");
    request.detail = toggle ? QStringLiteral("If Wi-Fi is on now, this computer goes offline, and Mivel can't answer "
                                             "until it's back on.")
                            : QStringLiteral("This computer goes offline, and Mivel can't answer until it's back on.");
    request.confirmLabel = toggle ? QStringLiteral("Switch") : QStringLiteral("Turn Off");
    request.destructive = true;
    return request;
}

} // namespace

std::optional<Switch> switchValue(const QString &value)
{
    const QString v = value.trimmed().toLower();
    static const QStringList on{QStringLiteral("on"),     QStringLiteral("true"), QStringLiteral("yes"),
                                QStringLiteral("1"),      QStringLiteral("enable"), QStringLiteral("enabled")};
    static const QStringList off{QStringLiteral("off"),     QStringLiteral("false"), QStringLiteral("no"),
                                 QStringLiteral("0"),       QStringLiteral("disable"), QStringLiteral("disabled")};
    if (on.contains(v))
        return Switch::On;
    if (off.contains(v))
        return Switch::Off;
    if (v == QLatin1String("toggle"))
        return Switch::Toggle;
    return std::nullopt;
}

std::optional<int> volumeLevel(const QString &value)
{
    QString plain = value.trimmed();
    plain.remove(QLatin1Char('%'));
    plain = plain.trimmed();
    if (const std::optional<double> number = parseDecimal(plain)) {
        // Limited before the conversion: no double outside int's range is ever cast.
        const double size = std::min(std::fabs(*number), 100.0);
        return int(std::lround(size));
    }
    qsizetype start = 0;
    while (start < value.size() && !value.at(start).isDigit())
        ++start;
    if (start == value.size())
        return std::nullopt;
    int level = 0;
    for (qsizetype i = start; i < value.size() && value.at(i).isDigit(); ++i) {
        level = level * 10 + value.at(i).digitValue();
        if (level > 100)
            return 100;
    }
    return level;
}

SystemSettingsTool::SystemSettingsTool(DesktopSettings &settings)
    : MivanTool(ToolTraits{
          QStringLiteral("system_settings"),
          QStringLiteral("Change a desktop setting: dark mode (on/off/toggle), volume (0-100) or mute/unmute, Wi-Fi "
                         "on/off, or show the desktop. For Focus / Do Not Disturb, use run_shortcut with a Focus "
                         "shortcut if the user has one."),
          Risk::Safe, false})
    , m_settings(settings)
{
}

QJsonObject SystemSettingsTool::schema() const
{
    const QJsonObject properties{
        {QStringLiteral("setting"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                     {QStringLiteral("enum"), QJsonArray{kDarkMode, kVolume, kMute, kWifi, kShowDesktop}}}},
        {QStringLiteral("value"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                     {QStringLiteral("description"), QStringLiteral("on, off, toggle, or 0-100 for volume.")}}}};
    return objectSchema(properties, {QStringLiteral("setting")});
}

std::expected<std::optional<ConfirmRequest>, ToolError>
SystemSettingsTool::confirmation(const ToolArguments &arguments) const
{
    if (settingName(arguments) != kWifi)
        return std::optional<ConfirmRequest>{};
    const std::optional<Switch> wanted = switchValue(settingValue(arguments));
    if (!wanted)
        return std::unexpected(ToolError{QStringLiteral("wifi needs on, off or toggle.")});
    // Whether a toggle turns Wi-Fi off can't be known without asking the system, which this
    // synchronous check mustn't wait for: every toggle is put to the user.
    if (*wanted == Switch::On)
        return std::optional<ConfirmRequest>{};
    return std::optional<ConfirmRequest>(wifiOffRequest(*wanted == Switch::Toggle));
}

QCoro::Task<QList<UndoJournal::SettingRestore>> SystemSettingsTool::currentValues(QString setting) const
{
    QList<UndoJournal::SettingRestore> values;
    if (setting == kDarkMode) {
        auto dark = co_await m_settings.darkMode();
        if (dark)
            values << UndoJournal::SettingRestore{kDarkMode, onOff(*dark)};
    } else if (setting == kVolume || setting == kMute) {
        auto sound = co_await m_settings.sound();
        if (sound) {
            values << UndoJournal::SettingRestore{kVolume, QString::number(sound->level)};
            values << UndoJournal::SettingRestore{kMute, onOff(sound->muted)};
        }
    } else if (setting == kWifi) {
        auto wifi = co_await m_settings.wifiEnabled();
        if (wifi)
            values << UndoJournal::SettingRestore{kWifi, onOff(*wifi)};
    }
    co_return values;
}

QString SystemSettingsTool::summary(const QString &setting, const QList<UndoJournal::SettingRestore> &values)
{
    const QString first = values.isEmpty() ? QString() : values.first().value;
    if (setting == kDarkMode)
        return QStringLiteral("Dark mode %1").arg(first);
    if (setting == kVolume)
        return QStringLiteral("Volume %1%").arg(first);
    if (setting == kMute) {
        for (const UndoJournal::SettingRestore &value : values)
            if (value.setting == kMute)
                return value.value == QLatin1String("on") ? QStringLiteral("Sound muted") : QStringLiteral("Sound on");
        return QStringLiteral("Sound on");
    }
    if (setting == kWifi)
        return QStringLiteral("Wi-Fi %1").arg(first);
    return QStringLiteral("Setting changed");
}

QCoro::Task<std::expected<QJsonObject, ToolError>> SystemSettingsTool::apply(QString setting, QString value,
                                                                             bool offApproved) const
{
    auto failed = [](const QString &message) { return std::unexpected(ToolError{message}); };
    if (setting == kDarkMode) {
        const std::optional<Switch> wanted = switchValue(value);
        if (!wanted)
            co_return failed(QStringLiteral("dark_mode needs on, off or toggle."));
        bool dark = *wanted == Switch::On;
        if (*wanted == Switch::Toggle) {
            auto now = co_await m_settings.darkMode();
            if (!now)
                co_return failed(now.error());
            dark = !*now;
        }
        auto set = co_await m_settings.setDarkMode(dark);
        if (!set)
            co_return failed(set.error());
        auto after = co_await m_settings.darkMode();
        if (!after)
            co_return failed(after.error());
        co_return QJsonObject{{QStringLiteral("dark_mode"), *after}};
    }
    if (setting == kVolume) {
        const std::optional<int> level = volumeLevel(value);
        if (!level)
            co_return failed(QStringLiteral("volume needs a number 0-100."));
        auto set = co_await m_settings.setVolume(*level);
        if (!set)
            co_return failed(set.error());
        // Setting a level makes it heard.
        auto unmuted = co_await m_settings.setMuted(false);
        if (!unmuted)
            co_return failed(unmuted.error());
        co_return QJsonObject{{QStringLiteral("volume"), *level}};
    }
    if (setting == kMute) {
        bool muted = true; // "toggle", and no value, mute
        if (value == QLatin1String("unmute"))
            muted = false;
        else if (value != QLatin1String("mute")) {
            const std::optional<Switch> wanted = switchValue(value);
            if (!wanted)
                co_return failed(QStringLiteral("mute needs on or off."));
            muted = *wanted != Switch::Off;
        }
        auto set = co_await m_settings.setMuted(muted);
        if (!set)
            co_return failed(set.error());
        co_return QJsonObject{{QStringLiteral("muted"), muted}};
    }
    if (setting == kWifi) {
        const std::optional<Switch> wanted = switchValue(value);
        if (!wanted)
            co_return failed(QStringLiteral("wifi needs on, off or toggle."));
        bool on = *wanted == Switch::On;
        if (*wanted == Switch::Toggle) {
            auto now = co_await m_settings.wifiEnabled();
            if (!now)
                co_return failed(now.error());
            on = !*now;
        }
        // Going offline is never done on a request the user didn't see.
        if (!on && !offApproved)
            co_return failed(QStringLiteral("Turning Wi-Fi off needs the user's OK, and it wasn't asked."));
        auto set = co_await m_settings.setWifiEnabled(on);
        if (!set)
            co_return failed(set.error());
        co_return QJsonObject{{QStringLiteral("wifi"), onOff(on)}};
    }
    if (setting == kShowDesktop) {
        auto shown = co_await m_settings.showDesktop();
        if (!shown)
            co_return failed(shown.error());
        co_return QJsonObject{{QStringLiteral("shown"), QStringLiteral("desktop")}};
    }
    co_return failed(QStringLiteral("Unknown setting."));
}

QCoro::Task<std::expected<ToolReply, ToolError>> SystemSettingsTool::run(ToolArguments arguments,
                                                                         ToolContext &context) const
{
    const QString setting = settingName(arguments);
    const QString value = settingValue(arguments);
    const bool offApproved = context.approvedRequest().has_value();
    const QList<UndoJournal::SettingRestore> before = co_await currentValues(setting);
    auto applied = co_await apply(setting, value, offApproved);
    if (!applied)
        co_return std::unexpected(applied.error());
    const QList<UndoJournal::SettingRestore> after = co_await currentValues(setting);
    if (!before.isEmpty() && before != after) {
        const QString title = summary(setting, after);
        const QUuid undo = context.journal().recordSettings(title, before);
        context.madeUndoEntry(undo);
        Card done{Card::Done{title, QStringLiteral("Desktop setting"), undo, {}}};
        co_await context.show(std::move(done));
    }
    co_return jsonReply(*applied);
}

DesktopSettingRestorer::DesktopSettingRestorer(DesktopSettings &settings)
    : m_settings(settings)
{
}

QCoro::Task<std::expected<void, QString>> DesktopSettingRestorer::restore(QString setting, QString value)
{
    const bool on = value == QLatin1String("on");
    if (setting == kDarkMode) {
        auto set = co_await m_settings.setDarkMode(on);
        if (!set)
            co_return std::unexpected(set.error());
        auto now = co_await m_settings.darkMode();
        if (!now || *now != on)
            co_return std::unexpected(QStringLiteral("Dark mode didn't go back %1.").arg(onOff(on)));
        co_return std::expected<void, QString>{};
    }
    if (setting == kVolume) {
        bool ok = false;
        const int level = value.toInt(&ok);
        if (!ok || level < 0 || level > 100)
            co_return std::unexpected(QStringLiteral("Mivel can't put the volume back to \"%1\".").arg(value));
        auto set = co_await m_settings.setVolume(level);
        if (!set)
            co_return std::unexpected(set.error());
        auto now = co_await m_settings.sound();
        if (!now || now->level != level)
            co_return std::unexpected(QStringLiteral("The volume didn't go back to %1%.").arg(level));
        co_return std::expected<void, QString>{};
    }
    if (setting == kMute) {
        auto set = co_await m_settings.setMuted(on);
        if (!set)
            co_return std::unexpected(set.error());
        auto now = co_await m_settings.sound();
        if (!now || now->muted != on)
            co_return std::unexpected(on ? QStringLiteral("The sound didn't go back to muted.")
                                         : QStringLiteral("The sound didn't come back on."));
        co_return std::expected<void, QString>{};
    }
    if (setting == kWifi) {
        auto set = co_await m_settings.setWifiEnabled(on);
        if (!set)
            co_return std::unexpected(set.error());
        auto now = co_await m_settings.wifiEnabled();
        if (!now || *now != on)
            co_return std::unexpected(QStringLiteral("Wi-Fi didn't go back %1.").arg(onOff(on)));
        co_return std::expected<void, QString>{};
    }
    co_return std::unexpected(QStringLiteral("Mivel can't put %1 back.").arg(setting));
}

} // namespace mivel
