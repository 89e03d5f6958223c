#pragma once

// The first-run window as an area of the root: at launch it opens in the panel's place until
// the user finished or skipped it (`ShellFirstRun`), the status menu's "Set Up Mivel…" and the
// settings window's About you button open it again, and finishing shows the panel.

#include "app/area.h"
#include "onboarding/onboardingmodel.h"
#include "shell/shellservices.h"

#include <functional>
#include <memory>

class QQuickWindow;

namespace mivel {

class OnboardingWindow;
class SettingsStore;

class OnboardingArea final : public Area, public ShellFirstRun
{
public:
    // `openSettings` opens the settings window at a tab ("ai"); none: the rows that would need
    // it are hidden.
    // `showRestore`: the backup's restore window (none: the first-run window offers no restore).
    // `readMail`: looks for the user's mail accounts (none: the connect page has no mail row).
    using MailLook = std::function<QCoro::Task<std::optional<OnboardingModel::MailFound>>()>;
    OnboardingArea(SettingsStore &settings, std::function<void(const QString &tab)> openSettings,
                   std::function<void()> showRestore = {}, MailLook readMail = {});
    ~OnboardingArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("onboarding"); }
    void attach(AreaShell &shell) override;
    [[nodiscard]] QList<AreaStep> steps() override;
    [[nodiscard]] QList<AreaMenuItem> menuItems() const override;
    // The first-run window goes while the settings it writes are still there.
    void shutDown() override;

    // ShellFirstRun
    [[nodiscard]] bool due() const override;
    bool openIfDue() override;
    void setSummonKey(const QStringList &keys) override;
    void setNoStatusIcon() override { m_noStatusIcon = true; }

    // Opens the first-run window (or brings it forward), from the stored answers.
    void showFirstRun();
    // Whether a wearable holds a sign-in: the connect page's wearables row (none: no row).
    void setWearableConnected(std::function<bool()> connected) { m_wearableConnected = std::move(connected); }
    // The controller, made on first use.
    [[nodiscard]] OnboardingWindow &firstRun();
    // The first-run window while it is open; none before it was made or once it went.
    [[nodiscard]] QQuickWindow *openWindow() const;
    // Whether the first-run window is on screen.
    [[nodiscard]] bool firstRunOpen() const;
    // Called each time the first-run window goes: finished, skipped or closed.
    void whenFirstRunGoes(std::function<void()> then) { m_gone = std::move(then); }

private:
    SettingsStore &m_settings;
    std::function<void(const QString &tab)> m_openSettings;
    std::function<void()> m_showRestore;
    std::function<bool()> m_wearableConnected;
    MailLook m_readMail;
    std::function<void()> m_gone;
    AreaShell *m_shell = nullptr;
    std::unique_ptr<OnboardingWindow> m_window;
    QString m_summonKey;
    bool m_due = false;
    bool m_checked = false;
    bool m_noStatusIcon = false;
};

} // namespace mivel
