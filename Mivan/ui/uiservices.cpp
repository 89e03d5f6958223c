#include "ui/uiservices.h"

#include "ui/desktopopener.h"
#include "ui/linkopener.h"
#include "ui/portalappearancesettings.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace mivel {

UiServices &UiServices::instance()
{
    static UiServices services;
    return services;
}

AppearanceSettings &UiServices::appearance()
{
    if (m_appearance)
        return *m_appearance;
    // Owned by the application, so its bus connection goes before the application does.
    if (!m_ownAppearance)
        m_ownAppearance = new PortalAppearanceSettings(QDBusConnection::sessionBus(), QCoreApplication::instance());
    return *m_ownAppearance;
}

LinkOpener &UiServices::links()
{
    if (m_links)
        return *m_links;
    static XdgDesktopOpener desktop;
    static LinkOpener opener(desktop);
    return opener;
}

void UiServices::setAppearance(AppearanceSettings *appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    Q_EMIT appearanceReplaced();
}

void UiServices::setLinks(LinkOpener *links)
{
    m_links = links;
}

void UiServices::setApplicationIcons(ApplicationIcons *icons)
{
    if (icons == m_icons)
        return;
    m_icons = icons;
    Q_EMIT applicationIconsReplaced();
}

} // namespace mivel
