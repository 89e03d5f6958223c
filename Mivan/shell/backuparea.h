#pragma once

// Backups as an area of the root: the backup store (schedule, reminders, restores), the
// settings window's Backup tab, the restore window, and the busy test while a backup or a
// restore runs (an update must not interrupt it).

#include "app/area.h"

#include <QPointer>
#include <QQuickWindow>

#include "backup/backupviews.h"

#include <memory>

class QQmlEngine;


namespace mivel {

class BackupSection;
class BackupStore;
class DesktopNotifications;

class SessionWatch;
class SettingsStore;


class BackupArea final : public Area
{
public:
    // `settings` and `notices` must outlive the area.
    BackupArea(SettingsStore &settings, DesktopNotifications &notices);
    ~BackupArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("backup"); }
    void attach(AreaShell &shell) override;
    [[nodiscard]] QList<AreaStep> steps() override;
    [[nodiscard]] QList<AreaSettingsTab> settingsTabs() const override;
    [[nodiscard]] bool busy() const override;
    void shutDown() override;

    [[nodiscard]] BackupStore &store() { return *m_store; }
    // The one restore window: brought forward when it exists, made otherwise.
    void showRestoreWindow();
    [[nodiscard]] QQuickWindow *restoreWindow() const { return m_window; }

private:
    [[nodiscard]] BackupDesktop desktop();
    void forgetRestoreWindow();

    std::unique_ptr<SessionWatch> m_session;
    std::unique_ptr<BackupStore> m_store;
    AreaShell *m_shell = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    QPointer<RestoreView> m_view;
    // The settings pages' sections, made for pages the area doesn't own.
    QList<QPointer<BackupSection>> m_sections;
};

} // namespace mivel
