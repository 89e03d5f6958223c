#pragma once

// The computer monitor as an area of the root: the one monitor (started with the services,
// sampling on a worker thread), its hourly history in "vitals/" of the data folder, its alerts
// through the notice queue, the "mac_vitals" tool and the dashboard's computer page (section
// "mac", titled "Computer") with its coding-agents card, and the coding agents with their token
// use and the "ai_usage" tool. At quitting it stores the unfinished hour.

#include "app/area.h"

#include <functional>
#include <memory>

namespace mivel {

struct DesktopServices;
class MacHistory;
class CodingAgentMonitor;
class MacMonitor;
class SessionQuitRoutes;
class SettingsStore;

class MonitorArea final : public Area
{
public:
    struct Hooks {
        // Posts one alert (key, title, body) to the notice queue.
        std::function<void(const QString &, const QString &, const QString &)> postAlert;
        // Asks the side chat of the dashboard a question about the computer page.
        std::function<void(const QString &)> ask;
        // Makes the page's clean-desk card model (owned by `owner`); no card without it.
        std::function<QObject *(QObject *owner)> cleanDesk;
        // Takes secrets out of what coding agents started before the AI engine reads it.
        std::function<QString(const QString &)> redact;
    };

    MonitorArea(DesktopServices &desktop, SettingsStore &settings, bool testRun);
    ~MonitorArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("monitor"); }
    void addTools(ToolCatalogue &catalogue) override;
    [[nodiscard]] QList<AreaStep> steps() override;
    [[nodiscard]] QList<AreaDashboardPage> dashboardPages() const override;
    // The alert switch, a section of the Suggestions tab.
    [[nodiscard]] QList<AreaSettingsTab> settingsTabs() const override;
    void shutDown() override;

    // Set by the root once the notice queue and the dashboard exist.
    void useHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    [[nodiscard]] MacMonitor &monitor() const { return *m_monitor; }
    // The coding agents the monitor keeps (the work page reads them).
    [[nodiscard]] CodingAgentMonitor &agents() const { return *m_agents; }

private:
    DesktopServices &m_desktop;
    SettingsStore &m_settings;
    Hooks m_hooks;
    std::unique_ptr<MacHistory> m_history;
    std::unique_ptr<MacMonitor> m_monitor;
    std::unique_ptr<CodingAgentMonitor> m_agents;
    std::unique_ptr<SessionQuitRoutes> m_quitRoutes;
};

} // namespace mivel
