#include "shell/monitorarea.h"

#include "agent/tools/toolcatalogue.h"
#include "app/computername.h"
#include "app/environment.h"
#include "monitor/aiusagetool.h"
#include "monitor/appquit.h"
#include "monitor/codingagentmonitor.h"
#include "monitor/codingagentscard.h"
#include "monitor/macalertsettings.h"
#include "monitor/macmonitor.h"
#include "monitor/macvitalstool.h"
#include "monitor/monitorpage.h"
#include "monitor/qml/monitorviews.h"
#include "platform/x11frontwindow.h"
#include "shell/desktopservices.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlEngine>

namespace mivel {
namespace {

const QUrl kPage(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml"));
const QUrl kAlertSettings(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MacAlertSettings.qml"));

QVariant object(QObject *o)
{
    if (o)
        QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
    return QVariant::fromValue<QObject *>(o);
}

} // namespace

MonitorArea::MonitorArea(DesktopServices &desktop, SettingsStore &settings, bool testRun)
    : m_desktop(desktop)
    , m_settings(settings)
    , m_history(std::make_unique<MacHistory>(testRun ? std::nullopt
                                                     : std::optional<QString>(dataFolder() + QStringLiteral("/vitals"))))
{
    MacMonitor::Services services;
    services.sampler = std::make_shared<MacSampler>(MacSampler::systemSources());
    services.history = m_history.get();
    services.settings = &settings;
    services.postAlert = [this](const QString &key, const QString &title, const QString &body) {
        if (m_hooks.postAlert)
            m_hooks.postAlert(key, title, body);
    };
    services.frontPid = [this]() -> std::optional<std::int32_t> {
        if (!m_desktop.windows)
            return std::nullopt;
        const auto window = m_desktop.windows->activeWindow();
        if (!window || window->pid <= 0)
            return std::nullopt;
        return window->pid;
    };
    services.appName = [this](const QString &id) -> std::optional<QString> {
        const auto entry = m_desktop.entries.byId(id);
        if (!entry || entry->name.isEmpty())
            return std::nullopt;
        return entry->name;
    };
    m_monitor = std::make_unique<MacMonitor>(std::move(services));
    CodingAgentMonitor::Services agents;
    agents.proc = m_monitor->sampler().proc();
    agents.home = QDir::homePath();
    agents.appExecutable = AgentWatch::ownExecutable();
    m_agents = std::make_unique<CodingAgentMonitor>(*m_monitor, std::move(agents));
    m_quitRoutes = std::make_unique<SessionQuitRoutes>();
}

MonitorArea::~MonitorArea() = default;

void MonitorArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([this] {
        Redact redact = [this](const QString &text) { return m_hooks.redact ? m_hooks.redact(text) : text; };
        return QList<ToolPtr>{std::make_shared<MacVitalsTool>(*m_monitor), std::make_shared<AIUsageTool>(*m_agents, std::move(redact))};
    });
}

QList<AreaStep> MonitorArea::steps()
{
    return {AreaStep{QStringLiteral("Computer monitor"), AreaStep::When::ServicesNotInTestRun, [this] { m_monitor->start(); }}};
}

QList<AreaSettingsTab> MonitorArea::settingsTabs() const
{
    AreaSettingsTab tab{QStringLiteral("suggestions"), QStringLiteral("Suggestions"), kAlertSettings, {}, {}};
    SettingsStore *settings = &m_settings;
    // Each window starts from what is stored; its switch is the window's (owned by `owner`).
    tab.properties = [settings](QObject *owner) -> QVariantMap {
        return {{QStringLiteral("model"), object(new MacAlertSettings(*settings, owner))}};
    };
    tab.prepareEngine = [](QQmlEngine &engine) { prepareMonitorPage(engine); };
    return {tab};
}

QList<AreaDashboardPage> MonitorArea::dashboardPages() const
{
    AreaDashboardPage page;
    page.section = QStringLiteral("mac");
    page.page = kPage;
    auto *self = const_cast<MonitorArea *>(this);
    page.properties = [self](QObject *owner) -> QVariantMap {
        MonitorPage::Services services;
        services.monitor = self->m_monitor.get();
        services.proc = &self->m_monitor->sampler().proc();
        services.windows = &self->m_desktop.windowsControl;
        services.routes = self->m_quitRoutes.get();
        services.ask = [self](const QString &question) {
            if (self->m_hooks.ask)
                self->m_hooks.ask(question);
        };
        services.hostName = computerName();
        services.bootTime = double(self->m_monitor->sampler().proc().kernelStat().bootTime);
        auto *model = new MonitorPage(std::move(services), owner);
        QObject *cleanDesk = self->m_hooks.cleanDesk ? self->m_hooks.cleanDesk(owner) : nullptr;
        return {{QStringLiteral("monitor"), object(model)},
                {QStringLiteral("cleanDesk"), object(cleanDesk)},
                {QStringLiteral("agents"), object(new CodingAgentsCard(*self->m_agents, {}, owner))}};
    };
    page.prepareEngine = [](QQmlEngine &engine) { prepareMonitorPage(engine); };
    page.places = {
        AreaDashboardPlace{QStringLiteral("Apps"), QStringLiteral("What's running and how much it uses"),
                           QStringLiteral("square.stack.3d.up"), QStringLiteral("apps")},
        AreaDashboardPlace{QStringLiteral("Battery"), QStringLiteral("Charge, health and what keeps it awake"),
                           QStringLiteral("battery.75"), QStringLiteral("battery")},
        AreaDashboardPlace{QStringLiteral("Computer history"), QStringLiteral("The last 24 hours and the week's busiest apps"),
                           QStringLiteral("chart.bar.fill"), QStringLiteral("history")},
    };
    return {page};
}

void MonitorArea::shutDown()
{
    m_monitor->finishHour();
}

} // namespace mivel
