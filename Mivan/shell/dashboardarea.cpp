#include "shell/dashboardarea.h"

#include "agent/sidechat/sidechat.h"
#include "agent/sidechat/sidechatservices.h"
#include "dashboard/dashboardlink.h"
#include "dashboard/dashboardwindow.h"

namespace mivel {

DashboardArea::DashboardArea(Parts parts)
    : m_parts(std::move(parts))
{
}

DashboardArea::~DashboardArea()
{
    // The window's pages may hold the side chat: the window goes first.
    m_window.reset();
    m_side.reset();
}

void DashboardArea::attach(AreaShell &shell)
{
    (void)shell;
}

QList<AreaRoute> DashboardArea::routes()
{
    return {{QStringLiteral("dashboard"), [this](const QUrl &url) {
                 const DashboardLinkTarget target = dashboardLinkTarget(url);
                 show(target.section, target.focus);
             }}};
}

QList<AreaMenuItem> DashboardArea::menuItems() const
{
    auto *self = const_cast<DashboardArea *>(this);
    AreaMenuItem item;
    item.title = QStringLiteral("Dashboard\u2026");
    item.run = [self] { self->show(); };
    item.group = AreaMenuItem::Group::Top;
    return {item};
}

void DashboardArea::shutDown()
{
    m_window.reset();
}

void DashboardArea::make()
{
    if (m_window)
        return;
    if (!m_side) {
        auto services = std::make_shared<SideChatServices>(SideChatServices{
            m_parts.journal, m_parts.chat, m_parts.socketPath,
            m_parts.places ? m_parts.places() : nullptr, nullptr,
            m_parts.answers ? m_parts.answers() : PanelServices{}});
        m_side = std::make_unique<SideChat>(std::move(services));
    }
    QList<AreaDashboardPage> pages = m_parts.pages ? m_parts.pages() : QList<AreaDashboardPage>{};
    m_window = std::make_unique<DashboardWindow>(std::move(pages), m_side.get(), m_parts.settings);
}

void DashboardArea::show(std::optional<DashboardSection> section, std::optional<QString> focus)
{
    make();
    m_window->show(section, std::move(focus));
}

} // namespace mivel
