#pragma once

// Handing files to the desktop's own apps: the file manager showing items selected
// (org.freedesktop.FileManager1), and opening a file, folder or web address with its default
// app (xdg-open) or with a named app (gio launch of its desktop file). Programs run through
// ChildProcess with an argument list; no shell, no Exec= line of ours.

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <expected>

namespace mivel {

class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;
    // Shows the items (absolute paths) selected in the file manager.
    virtual QCoro::Task<std::expected<void, QString>> showItems(QStringList paths) = 0;
    // Opens `target` (an absolute path or a web address) with its default app, or, when
    // `desktopFile` is given, with that app; a desktop file alone as `target` starts its app.
    virtual QCoro::Task<std::expected<void, QString>> open(QString target, QString desktopFile) = 0;
};

class FreedesktopLauncher final : public DesktopLauncher
{
public:
    explicit FreedesktopLauncher(QDBusConnection bus = QDBusConnection::sessionBus());
    QCoro::Task<std::expected<void, QString>> showItems(QStringList paths) override;
    QCoro::Task<std::expected<void, QString>> open(QString target, QString desktopFile) override;

private:
    QDBusConnection m_bus;
};

} // namespace mivel
