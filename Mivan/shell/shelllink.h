#pragma once

// What the areas are attached to: the shell while it is there, nothing once it is cut. The
// application delegate connects it at its start and cuts it when the app shuts down (before
// the areas close their windows) and when it goes, so a signal that reaches an area while the
// app ends (a window hidden as it is destroyed, a setting written at quit) never calls into a
// delegate that is gone. It outlives the areas: the root's list owns it.

#include "app/area.h"

namespace mivel {

class ShellLink final : public AreaShell
{
public:
    // Every call goes to `shell` from now on (not owned).
    void connectTo(AreaShell &shell) { m_shell = &shell; }
    // From now on every call does nothing and every question reads "no".
    void cut() { m_shell = nullptr; }
    [[nodiscard]] bool connected() const { return m_shell != nullptr; }

    void showPanel() override;
    [[nodiscard]] bool panelVisible() const override;
    void whenPanelShown(QObject *receiver, std::function<void()> shown) override;
    void openUrl(const QUrl &url) override;
    void statusChanged() override;
    [[nodiscard]] bool isBusy() const override;
    [[nodiscard]] QStringList arguments() const override;
    [[nodiscard]] bool testRun() const override;
    void quitApp() override;

private:
    AreaShell *m_shell = nullptr;
};

} // namespace mivel
