#include "shell/dashboardarea.h"

#include "agent/sidechat/handoverchat.h"
#include "agent/sidechat/sidechat.h"
#include "agent/sidechat/sidechatservices.h"
#include "agent/tools/toolcatalogue.h"
#include "app/log.h"
#include "dashboard/dashboardlink.h"
#include "dashboard/dashboardwindow.h"
#include "dashboard/dayclock.h"
#include "dashboard/palette/jumppalette.h"
#include "dashboard/palette/opendashboard.h"
#include "dashboard/palette/palettekit.h"

#include "platform/logindsessionwatch.h"

#include <QDBusConnection>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrlQuery>

namespace mivel {

DashboardArea::DashboardArea(Parts parts)
    : m_parts(std::move(parts))
    , m_toolContext(std::make_unique<QObject>())
{
}

DashboardArea::~DashboardArea()
{
    m_paletteWork->finish();
    m_toolContext.reset();
    // The window's pages may hold the side chat, and its views the update control: the window
    // goes first.
    m_window.reset();
    m_palette.reset();
    m_update.reset();
    m_side.reset();
}

void DashboardArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([this]() -> QList<ToolPtr> {
        const QList<PalettePage> pages = dashboardPagesOf(m_parts.pages ? m_parts.pages() : QList<AreaDashboardPage>{});
        if (pages.isEmpty())
            return {};
        // The window answers the page it really shows: a section without a page leaves it.
        auto show = [this](const std::optional<DashboardPageWord> &target) {
            if (target)
                this->show(target->section, target->focus);
            else
                this->show();
            return dashboardSectionNamed(m_window->model().sectionName()).value_or(DashboardSection::Today);
        };
        return {std::make_shared<OpenDashboardTool>(pages, m_toolContext.get(), std::move(show))};
    });
}

void DashboardArea::attach(AreaShell &shell)
{
    m_shell = &shell;
}

QList<AreaRoute> DashboardArea::routes()
{
    return {{QStringLiteral("dashboard"), [this](const QUrl &url) {
                 const DashboardLinkTarget target = dashboardLinkTarget(url);
                 // A link that names no page opens the dashboard where it is; one that names a
                 // page this build doesn't have opens it and says so, as does one whose word
                 // names no page (over Today).
                 const QUrlQuery query(url);
                 const bool named = query.hasQueryItem(QStringLiteral("section")) || query.hasQueryItem(QStringLiteral("page"));
                 show(named ? std::optional<DashboardSection>(target.section) : std::nullopt, target.focus);
                 if (target.unknownWord && m_window)
                     m_window->model().tellUnknownPage(*target.unknownWord);
             }}};
}

QList<AreaMenuItem> DashboardArea::menuItems() const
{
    auto *self = const_cast<DashboardArea *>(this);
    AreaMenuItem item;
    item.title = QStringLiteral("Dashboard");
    item.place = AreaMenuItem::Place::Dashboard;
    item.run = [self] { self->show(DashboardSection::Today); };
    item.group = AreaMenuItem::Group::Top;
    return {item};
}

void DashboardArea::shutDown()
{
    // A bill being marked from the palette is written before the bills go.
    m_paletteWork->finish();
    m_dayClock.reset();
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
    const QList<PalettePage> palettePages = dashboardPagesOf(pages);
    m_window = std::make_unique<DashboardWindow>(std::move(pages), m_side.get(), m_parts.settings,
                                                 m_parts.sources ? m_parts.sources() : DashboardSources::standard());
    if (!m_update && m_parts.makeUpdate)
        m_update = m_parts.makeUpdate([this] {
            if (m_window)
                m_window->model().reload(true);
        });
    m_window->setUpdate(m_update.get());
    // Ctrl+, in the window: the settings window, as the status menu opens it.
    m_window->setOpenSettings([this] {
        if (m_shell)
            m_shell->openUrl(QUrl(QStringLiteral("mivel://settings")));
    });
    // The caption's status line follows the mail reading's status.
    if (m_parts.statusLine) {
        DashboardWindow *shown = m_window.get();
        auto read = [shown, line = m_parts.statusLine] { shown->setStatusLine(line()); };
        read();
        if (m_parts.watchStatus)
            m_parts.watchStatus(shown, read);
    }
    if (!m_dayClock) {
        m_session = std::make_unique<LogindSessionWatch>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
        m_session->start();
        m_dayClock = std::make_unique<DayClock>(m_session.get());
    }
    QObject::connect(m_dayClock.get(), &DayClock::moved, m_window.get(), &DashboardWindow::clockMoved);

    DashboardWindow *window = m_window.get();
    SideChat *side = m_side.get();
    JumpPaletteServices services;
    services.places = palettePlaces(palettePages);
    QList<DashboardSection> sections;
    for (const PalettePage &page : palettePages)
        sections << page.section;
    // The section the window shows; none reads as its first page.
    auto onScreen = [window, sections] {
        return dashboardSectionNamed(window->model().sectionName())
            .value_or(sections.isEmpty() ? DashboardSection::Today : sections.front());
    };
    services.section = onScreen;
    services.show = [this](DashboardSection section, const std::optional<QString> &focus) { show(section, focus); };
    services.ask = [side](DashboardSection section, const QString &text) { side->askFromPage(section, text); };
    services.commands = [this, sections] { return paletteCommands(sections); };
    if (m_update)
        services.updateNow = [this] { updateNow(); };
    services.updated = [window] { return window->model().updated(); };
    services.loading = [window] { return window->model().loading(); };
    m_palette = std::make_unique<JumpPalette>(std::move(services));
    // The footer's status follows the model's loads: read once the pass has ended (queued, as
    // the model clears its loading state after telling of the load).
    for (auto changed : {&DashboardModel::updatedChanged, &DashboardModel::loadsChanged})
        QObject::connect(&window->model(), changed, m_palette.get(),
                         [palette = m_palette.get()] { palette->refreshStatus(); }, Qt::QueuedConnection);
    // The model's jumpOpen and the palette's open state are one.
    QObject::connect(&window->model(), &DashboardModel::jumpOpenChanged, m_palette.get(),
                     [window, palette = m_palette.get()] { palette->setOpen(window->model().jumpOpen()); });
    QObject::connect(m_palette.get(), &JumpPalette::openChanged, &window->model(),
                     [window, palette = m_palette.get()] { window->model().setJumpOpen(palette->isOpen()); });
    QObject::connect(window, &DashboardWindow::windowMade, m_palette.get(), [this] { placePalette(); });
}

QList<PaletteAction> DashboardArea::paletteCommands(const QList<DashboardSection> &sections) const
{
    auto *self = const_cast<DashboardArea *>(this);
    QList<PaletteAction> commands;
    if (m_update)
        commands << PaletteAction{PaletteCommand{QStringLiteral("Update now"), QStringLiteral("Mail, payments, health"),
                                                 QStringLiteral("arrow.clockwise"), QStringLiteral("#60A5FA"), false, {}},
                                  [self] {
                                      self->updateNow();
                                      return paletteDone();
                                  },
                                  {}, {}, {}};
    // Asked from Today when the dashboard has it, else from the page on screen.
    const DashboardSection from =
        sections.contains(DashboardSection::Today) || !m_window
            ? DashboardSection::Today
            : dashboardSectionNamed(m_window->model().sectionName()).value_or(sections.value(0, DashboardSection::Today));
    SideChat *side = m_side.get();
    commands << PaletteAction{PaletteCommand{QStringLiteral("Plan my day"), QStringLiteral("Ask Mivel"),
                                             QStringLiteral("sparkles"), QStringLiteral("#A78BFA"), false, {}},
                              [side, from] {
                                  side->askFromPage(from, QStringLiteral("Plan the rest of my day around my meetings and what needs me."));
                                  return paletteDone();
                              },
                              {}, {}, {}};
    if (m_parts.workCommands)
        commands << m_parts.workCommands();
    // A bill marked or put back: the pages and badges follow while the window is shown. An
    // answer from the worker that comes after the area went finds the guard gone.
    commands << markPaidCommands(
        m_parts.bills,
        [self, guard = QPointer<QObject>(m_toolContext.get())] {
            if (guard)
                self->reloadIfShown();
        },
        m_paletteWork);
    return commands;
}

void DashboardArea::updateNow()
{
    if (m_update && !QMetaObject::invokeMethod(m_update.get(), "updateNow"))
        logLine(QStringLiteral("dashboard: the update control can't be run"));
}

QList<AreaRefresh> DashboardArea::refreshes()
{
    AreaRefresh reload;
    reload.name = QStringLiteral("dashboard");
    reload.step = 17;
    reload.every = std::chrono::seconds(600);
    reload.run = [this](QDateTime) { return reloadShown(); };
    return {reload};
}

QCoro::Task<void> DashboardArea::reloadShown()
{
    reloadIfShown();
    co_return;
}

void DashboardArea::reloadIfShown()
{
    if (m_window && m_window->window() && m_window->model().windowVisible())
        m_window->model().reload();
}

void DashboardArea::placePalette()
{
    QQuickWindow *shown = m_window ? m_window->window() : nullptr;
    QQmlEngine *engine = shown ? qmlEngine(shown) : nullptr;
    if (!shown || !engine || !m_palette)
        return;
    preparePaletteKit(*engine);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Dashboard/Palette/JumpPalette.qml")));
    if (!component.isReady()) {
        logLine(QStringLiteral("dashboard: the jump palette couldn't be made: ") + component.errorString());
        return;
    }
    QQuickItem *content = shown->contentItem();
    const QQuickItem *bar = content->findChild<QQuickItem *>(QStringLiteral("sectionBar"));
    // It opens under the section bar's search button.
    QQuickItem *search = bar ? bar->findChild<QQuickItem *>(QStringLiteral("searchButton")) : nullptr;
    const QVariantMap properties{{QStringLiteral("palette"), QVariant::fromValue<QObject *>(m_palette.get())},
                                 {QStringLiteral("anchorY"), bar ? bar->y() + bar->height() + 8 : 64.0},
                                 {QStringLiteral("anchor"), QVariant::fromValue<QObject *>(search)}};
    QObject *made = component.createWithInitialProperties(properties, qmlContext(shown));
    auto *item = qobject_cast<QQuickItem *>(made);
    if (!item) {
        logLine(QStringLiteral("dashboard: the jump palette couldn't be made: ") + component.errorString());
        delete made;
        return;
    }
    // Over the whole window, above the view; it goes with the window.
    item->setParent(shown);
    item->setParentItem(content);
    item->setSize(content->size());
    QObject::connect(content, &QQuickItem::widthChanged, item, [item, content] { item->setWidth(content->width()); });
    QObject::connect(content, &QQuickItem::heightChanged, item, [item, content] { item->setHeight(content->height()); });
    item->setZ(1000);
}

void DashboardArea::show(std::optional<DashboardSection> section, std::optional<QString> focus)
{
    make();
    m_window->show(section, std::move(focus));
}

// The dashboard shown on the section with no place asked of it: a page keeps the part and the
// scroll the user left it at (the life page, asked for nothing, would go back to its top).
HandOverChat sideChatHandOver(DashboardArea *dashboard, DashboardSection section)
{
    HandOverChat chat;
    chat.isRunning = [dashboard] {
        SideChat *side = dashboard->sideChat();
        return side && side->running();
    };
    chat.hasDraft = [dashboard] {
        const SideChat *side = dashboard->sideChat();
        return side && (!side->chat().draft().trimmed().isEmpty() || !side->chat().attachments().isEmpty());
    };
    chat.showPanel = [dashboard, section] { dashboard->show(section, QString()); };
    chat.startFresh = [dashboard, section](const QString &request, const QString &context) {
        dashboard->show(section, QString());
        if (SideChat *side = dashboard->sideChat()) {
            // A conversation in the drawer is kept (with whatever is typed there); a new one
            // starts only when there is none.
            if (!side->hasTurns())
                side->newChat();
            side->askFromPage(section, request, context);
        }
    };
    return chat;
}

} // namespace mivel
