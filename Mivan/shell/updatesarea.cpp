#include "shell/updatesarea.h"

#include "app/updates.h"
#include "platform/desktopnotifications.h"

namespace mivel {

UpdatesArea::UpdatesArea(Updates &updates, SettingsStore &settings, DesktopNotifications &notices)
    : m_updates(updates)
    , m_settings(settings)
{
    DesktopNotifications *n = &notices;
    m_updates.setNoticeHook([n](const UpdateNotice &notice) {
        n->post({notice.title, notice.body, std::nullopt, notice.link});
    });
}

void UpdatesArea::attach(AreaShell &shell)
{
    m_shell = &shell;
    for (const auto changed : {&Updates::readyChanged, &Updates::availableChanged, &Updates::runningChanged})
        QObject::connect(&m_updates, changed, &m_updates, [this] {
            if (m_shell)
                m_shell->statusChanged();
        });
}

QList<AreaStep> UpdatesArea::steps()
{
    // The updater doesn't start in a test run (Updates::start says so itself).
    return {{QStringLiteral("updates"), AreaStep::When::Launch, [this] {
                 AreaShell *shell = m_shell;
                 m_updates.setIsBusy([shell] { return shell && shell->isBusy(); });
                 m_updates.start();
             }}};
}

QList<AreaMenuItem> UpdatesArea::menuItems() const
{
    Updates *u = &m_updates;
    AreaMenuItem item;
    item.place = AreaMenuItem::Place::Update;
    if (!m_updates.ready().isEmpty()) {
        item.title = QStringLiteral("Restart to Update to ") + m_updates.ready();
        item.run = [u] { u->installNow(); };
    } else if (!m_updates.available().isEmpty()) {
        item.title = QStringLiteral("Mivel ") + m_updates.available() + QStringLiteral(" Is Available…");
        item.run = [u] { u->checkForUpdates(); };
    } else if (m_updates.running()) {
        item.title = QStringLiteral("Check for Updates…");
        item.run = [u] { u->checkForUpdates(); };
    } else {
        return {};
    }
    return {item};
}

std::optional<QString> UpdatesArea::takeRelaunchedFrom()
{
    return Updates::takeRelaunchedFrom(m_settings);
}

QString UpdatesArea::versionText() const
{
    return Updates::versionText();
}

} // namespace mivel
