#include "settings/settingswindow.h"

#include "app/log.h"
#include "ui/freedmemory.h"
#include "ui/qmlnetworkguard.h"
#include "ui/uikit.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace mivel {

namespace {

const QUrl kWindowUrl(QStringLiteral("qrc:/mivel/qml/Mivel/Settings/SettingsWindow.qml"));

} // namespace

SettingsWindow::SettingsWindow(PageModels pages, AreaTabs areaTabs, QObject *parent)
    : QObject(parent)
    , m_pages(std::move(pages))
    , m_areaTabs(std::move(areaTabs))
{
    windowUrl = kWindowUrl;
}

SettingsWindow::~SettingsWindow()
{
    delete m_window;
    delete m_owner;
}

void SettingsWindow::build()
{
    ++m_builds;
    // What a failed try made goes: the page models first, then the engine they were loaded in.
    delete m_owner;
    m_owner = nullptr;
    m_engine.reset();
    m_engine = makeQmlEngine();
    m_engine->addImportPath(QStringLiteral("qrc:/mivel/qml"));
    prepareUiKit(*m_engine);
    m_owner = new QObject;
    const QVariantMap models = m_pages ? m_pages(m_owner) : QVariantMap{};

    QList<AreaSettingsTab> hosted = m_areaTabs ? m_areaTabs() : QList<AreaSettingsTab>{};
    QVariantList tabs;
    m_shown.clear();
    for (SettingsTab tab : settingstab::all()) {
        const QString raw = settingstab::rawValue(tab);
        QVariantMap entry{{QStringLiteral("id"), raw},
                          {QStringLiteral("title"), settingstab::title(tab)},
                          {QStringLiteral("symbol"), settingstab::symbol(tab)}};
        bool filled = false;
        switch (tab) {
        case SettingsTab::General:
            filled = models.contains(QStringLiteral("general")) || models.contains(QStringLiteral("updates"));
            break;
        case SettingsTab::AI:
            filled = models.contains(QStringLiteral("engines")) || models.contains(QStringLiteral("aiConnections"));
            break;
        case SettingsTab::Memory:
            filled = models.contains(QStringLiteral("memory"));
            break;
        case SettingsTab::Suggestions:
            filled = models.contains(QStringLiteral("autonomy"));
            break;
        default:
            break;
        }
        // An area's page for the tab (the first area to name it keeps it). On the Suggestions and
        // the AI tab, which the window fills itself, each area's page is a section of the window's
        // page; so is each later area's page on a tab an area's page fills.
        const bool own = filled;
        bool hostedByArea = false;
        QVariantList sections;
        for (const AreaSettingsTab &area : std::as_const(hosted)) {
            if (area.id != raw)
                continue;
            if ((own && (tab == SettingsTab::Suggestions || tab == SettingsTab::AI)) || hostedByArea) {
                if (area.prepareEngine)
                    area.prepareEngine(*m_engine);
                sections << QVariantMap{{QStringLiteral("page"), area.page},
                                        {QStringLiteral("properties"),
                                         area.properties ? area.properties(m_owner) : QVariantMap{}}};
                continue;
            }
            if (filled)
                continue;
            if (area.prepareEngine)
                area.prepareEngine(*m_engine);
            entry.insert(QStringLiteral("page"), area.page);
            entry.insert(QStringLiteral("properties"), area.properties ? area.properties(m_owner) : QVariantMap{});
            filled = true;
            hostedByArea = true;
        }
        if (!sections.isEmpty())
            entry.insert(QStringLiteral("sections"), sections);
        if (!filled)
            continue;
        tabs << entry;
        m_shown << tab;
    }

    QQmlComponent component(m_engine.get(), windowUrl);
    // Qt 6.4 crashes making a component that failed to load: ask first.
    QObject *made = component.isReady()
        ? component.createWithInitialProperties({{QStringLiteral("tabs"), tabs}, {QStringLiteral("models"), models}})
        : nullptr;
    m_window = qobject_cast<QQuickWindow *>(made);
    if (m_window) {
        connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (visible)
                return;
            const bool back = std::exchange(m_fromPanel, false);
            if (back && showPanel && !(panelVisible && panelVisible()))
                showPanel();
            // Once the close is over, unless it was shown again in this turn.
            QTimer::singleShot(0, this, [this, closed = QPointer<QQuickWindow>(m_window)] {
                if (closed && closed == m_window && !closed->isVisible())
                    tearDown();
            });
        });
        // Centred on the screen it opens on.
        if (QScreen *screen = m_window->screen()) {
            const QRect area = screen->availableGeometry();
            m_window->setPosition(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
        }
    }
    if (!m_window) {
        delete made;
        m_problem = component.isError() ? component.errorString().trimmed()
                                        : QStringLiteral("its view isn't a window");
        // The first of the view's errors says enough; the log has them all.
        const QString reason = m_problem.section(QLatin1Char('\n'), 0, 0);
        logLine(QStringLiteral("The settings window couldn't be made: ") + m_problem);
        if (failed)
            failed(QStringLiteral("Mivel couldn't open its settings window (%1). Choose Settings\u2026 again to "
                                  "try once more.")
                       .arg(reason));
        return;
    }
    m_problem.clear();
    if (m_lastTab) {
        const int index = int(m_shown.indexOf(*m_lastTab));
        if (index >= 0)
            m_window->setProperty("currentIndex", index);
    }
}

void SettingsWindow::tearDown()
{
    m_lastTab = currentTab();
    QQuickWindow *closed = m_window;
    m_window = nullptr;
    disconnect(closed, nullptr, this, nullptr);
    // The views first, then the models they showed, then the engine they were made in.
    delete closed;
    delete m_owner;
    m_owner = nullptr;
    m_engine.reset();
    m_builds = 0;
    giveBackFreedMemory();
}

void SettingsWindow::showSettingsWindow(std::optional<SettingsTab> tab)
{
    // Asked for while the panel shows: the panel is where the user came from.
    if (!m_window || !m_window->isVisible())
        m_fromPanel = panelVisible && panelVisible();
    if (!m_window)
        build();
    if (!m_window)
        return;
    if (tab) {
        const int index = int(m_shown.indexOf(*tab));
        if (index >= 0)
            m_window->setProperty("currentIndex", index);
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

QList<SettingsTab> SettingsWindow::shownTabs() const
{
    return m_shown;
}

std::optional<SettingsTab> SettingsWindow::currentTab() const
{
    if (!m_window)
        return std::nullopt;
    const int index = m_window->property("currentIndex").toInt();
    if (index < 0 || index >= m_shown.size())
        return std::nullopt;
    return m_shown[index];
}

} // namespace mivel
