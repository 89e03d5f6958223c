#include "shell/settingsarea.h"


#include "agent/chat/savedchat.h"
#include "app/log.h"
#include "platform/desktopnotifications.h"
#include "settings/aboutyousection.h"
#include "settings/aiconnectionssection.h"
#include "settings/autonomysection.h"
#include "settings/calendarsection.h"
#include "settings/enginesection.h"
#include "settings/generalsettings.h"
#include "settings/loginitem.h"
#include "settings/memorytab.h"
#include "settings/settingswindow.h"
#include "settings/updatessection.h"
#include "shell/desktopservices.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

namespace mivel {

SettingsArea::SettingsArea(Parts parts)
    : m_parts(std::move(parts))
    , m_loginItem(std::make_unique<LoginItem>())
{
    auto pages = [this](QObject *owner) {
        QVariantMap models;
        GeneralSettings::Services general;
        general.settings = &m_parts.settings;
        general.loginItem = m_loginItem.get();
        general.chats = m_parts.chats;
        general.trash = &m_parts.desktop.trash;
        general.journal = &m_parts.journal;
        general.accessibility = m_parts.accessibility;
        // X11 lets every client read the screen; nothing to ask for there.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            general.screenAllowed = [] { return true; };
        models.insert(QStringLiteral("general"), QVariant::fromValue<QObject *>(new GeneralSettings(general, owner)));
        models.insert(QStringLiteral("aboutYou"), QVariant::fromValue<QObject *>(new AboutYouSection(
                                                      m_parts.settings, owner, m_parts.openFirstRun)));
        models.insert(QStringLiteral("calendars"),
                      QVariant::fromValue<QObject *>(new CalendarSection(m_parts.settings, owner)));
        models.insert(QStringLiteral("autonomy"),
                      QVariant::fromValue<QObject *>(new AutonomySection(m_parts.settings, owner)));
        models.insert(QStringLiteral("updates"),
                      QVariant::fromValue<QObject *>(new UpdatesSection(m_parts.updates, owner)));
        models.insert(QStringLiteral("engines"),
                      QVariant::fromValue<QObject *>(new EngineSection(m_parts.engines, owner)));
        auto copy = [](const QString &text) {
            if (QClipboard *clipboard = QGuiApplication::clipboard())
                clipboard->setText(text);
        };
        if (m_parts.connections)
            models.insert(QStringLiteral("aiConnections"),
                          QVariant::fromValue<QObject *>(
                              new AIConnectionsSection(m_parts.settings, *m_parts.connections, copy, owner)));
        if (m_parts.memory) {
            MemoryTab::Services memory = m_parts.memory(owner);
            memory.facts = &m_parts.desktop.facts;
            memory.copies = m_parts.memoryCopies;
            memory.deleteCopies = m_parts.deleteMemoryCopies;
            DesktopEntries *entries = &m_parts.desktop.entries;
            memory.installedApps = [entries] { return entries->all(); };
            // Rows are named as the installed app is (the password managers' table otherwise).
            memory.appName = [entries](const QString &desktopId) {
                const std::optional<DesktopEntry> entry = entries->byId(desktopId);
                return entry ? entry->name : QString();
            };
            models.insert(QStringLiteral("memory"), QVariant::fromValue<QObject *>(new MemoryTab(memory, owner)));
        }
        return models;
    };
    m_window = std::make_unique<SettingsWindow>(pages, m_parts.areaTabs);
    if (DesktopNotifications *notices = m_parts.notices)
        m_window->failed = [notices](const QString &message) {
            notices->post({QStringLiteral("Settings didn't open"), message});
        };
}

SettingsArea::~SettingsArea() = default;

void SettingsArea::attach(AreaShell &shell)
{
    m_shell = &shell;
    AreaShell *panel = &shell;
    m_window->panelVisible = [panel] { return panel->panelVisible(); };
    m_window->showPanel = [panel] { panel->showPanel(); };
}

QList<AreaStep> SettingsArea::steps()
{
    LoginItem *item = m_loginItem.get();
    SettingsStore *settings = &m_parts.settings;
    return {{QStringLiteral("Login item"), AreaStep::When::ServicesNotInTestRun, [item, settings] {
                 LoginItem::configureOnce(*settings, *item, QCoreApplication::applicationFilePath());
             }}};
}

QList<AreaRoute> SettingsArea::routes()
{
    return {{QStringLiteral("settings"), [this](const QUrl &url) { showSettingsWindow(settingstab::fromLink(url)); }}};
}

QList<AreaMenuItem> SettingsArea::menuItems() const
{
    auto *self = const_cast<SettingsArea *>(this);
    AreaMenuItem item;
    item.title = QStringLiteral("Settings\u2026");
    item.run = [self] { self->showSettingsWindow(); };
    item.group = AreaMenuItem::Group::Top;
    item.place = AreaMenuItem::Place::Settings;
    item.shortcut = QKeySequence(QStringLiteral("Ctrl+,"));
    return {item};
}

void SettingsArea::showSettingsWindow(std::optional<SettingsTab> tab)
{
    m_window->showSettingsWindow(tab);
}

} // namespace mivel
