#include "settings/loginitem.h"

#include "app/log.h"
#include "app/privatestore.h"
#include "app/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace mivel {

namespace {

constexpr auto kFileName = "mivel.desktop";

// Desktop-entry Exec quoting: an argument with a reserved character is double-quoted, and
// inside the quotes ", `, $ and \ are escaped; "%" is doubled in either form.
QString execArgument(const QString &argument)
{
    QString text = argument;
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=");
    bool quote = text.isEmpty();
    for (const QChar c : text)
        quote = quote || reserved.contains(c);
    if (!quote)
        return text;
    QString quoted;
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The desktop-entry string escape of the whole value doubles every backslash again.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::expected<void, QString> failed(const QString &why)
{
    logLine(QStringLiteral("Mivel login item: ") + why);
    return std::unexpected(why);
}

} // namespace

LoginItem::LoginItem(QString autostartFolder, QString program)
    : m_folder(std::move(autostartFolder))
    , m_program(std::move(program))
{
}

QString LoginItem::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString LoginItem::defaultProgram()
{
    const QByteArray appImage = qgetenv("APPIMAGE");
    if (!appImage.isEmpty())
        return QFile::decodeName(appImage);
    const QString own = QCoreApplication::applicationFilePath();
    return own.isEmpty() ? QStringLiteral("mivel") : own;
}

QString LoginItem::path() const
{
    return m_folder + QLatin1Char('/') + QLatin1String(kFileName);
}

bool LoginItem::enabled() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Hidden=true is the desktop's way of saying "deleted"; X-GNOME-Autostart-enabled=false
    // is GNOME's switch.
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

QByteArray LoginItem::entryText(const QString &program)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Mivel\n"
                                  "Comment=Your assistant, ready when you log in\n"
                                  "Exec=%1 --background\n"
                                  "Icon=mivel\n"
                                  "Terminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n")
                       .arg(execArgument(program));
    return text.toUtf8();
}

std::expected<void, QString> LoginItem::set(bool on)
{
    if (!on) {
        if (!QFileInfo::exists(path()))
            return {};
        if (!QFile::remove(path()))
            return failed(QStringLiteral("couldn't remove %1").arg(path()));
        return {};
    }
    if (!QDir().mkpath(m_folder))
        return failed(QStringLiteral("couldn't create the folder %1").arg(m_folder));
    if (auto written = writeFileAtomically(path(), entryText(m_program), FileMode::AsCreated); !written)
        return failed(written.error());
    return {};
}

void LoginItem::configureOnce(SettingsStore &settings, LoginItem &item, const QString &executable)
{
    if (settings.boolValue(QLatin1String(kConfiguredKey)))
        return;
    static const QStringList installed{QStringLiteral("/usr/bin/"), QStringLiteral("/usr/local/bin/"),
                                       QStringLiteral("/opt/")};
    bool fromInstall = !qgetenv("APPIMAGE").isEmpty();
    for (const QString &prefix : installed)
        fromInstall = fromInstall || executable.startsWith(prefix);
    if (!fromInstall)
        return; // asked again at the next launch
    settings.setValue(QLatin1String(kConfiguredKey), true);
    (void)item.set(true);
}

} // namespace mivel
