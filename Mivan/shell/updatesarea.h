#pragma once

// The updater as an area of the root: it starts in the launch (with the shell's busy test, so
// an idle install never interrupts running work), offers its state in the status menu
// ("Restart to Update to …", "Mivel … Is Available…", "Check for Updates…"), tells its news as
// notices, and hands the launch the version a relaunch replaced.

#include "app/area.h"
#include "shell/shellservices.h"

namespace mivel {

class DesktopNotifications;
class SettingsStore;
class Updates;

class UpdatesArea final : public Area, public ShellUpdates
{
public:
    // `updates` (the root's one updater), `settings` and `notices` must outlive the area.
    UpdatesArea(Updates &updates, SettingsStore &settings, DesktopNotifications &notices);

    [[nodiscard]] QString name() const override { return QStringLiteral("updates"); }
    void attach(AreaShell &shell) override;
    [[nodiscard]] QList<AreaStep> steps() override;
    [[nodiscard]] QList<AreaMenuItem> menuItems() const override;

    // ShellUpdates
    [[nodiscard]] std::optional<QString> takeRelaunchedFrom() override;
    [[nodiscard]] QString versionText() const override;

private:
    Updates &m_updates;
    SettingsStore &m_settings;
    AreaShell *m_shell = nullptr;
};

} // namespace mivel
