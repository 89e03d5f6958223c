#include "dashboard/dashboardwindow.h"

#include <algorithm>

#include "agent/sidechat/qml/sidechatkit.h"
#include "agent/sidechat/sidechat.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "dashboard/dashboardkit.h"
#include "ui/freedmemory.h"
#include "ui/qmlnetworkguard.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QEvent>
#include <QScreen>

#include <cmath>

namespace mivel {

namespace {

QList<DashboardPageEntry> entriesOf(const QList<AreaDashboardPage> &pages)
{
    QList<DashboardPageEntry> entries;
    for (const AreaDashboardPage &page : pages) {
        const std::optional<DashboardSection> section = dashboardSectionNamed(page.section);
        if (!section) {
            logLine(QStringLiteral("A dashboard page names no section (\"%1\"); it is left out.").arg(page.section));
            continue;
        }
        entries.append(DashboardPageEntry{*section, page.reload, page.badge, page.reloading});
    }
    return entries;
}

// The engine's incubation, which makes the pages' asynchronous parts (a part made in the
// background, a block after a page's first frame): a slice of work every few milliseconds while
// any is being made, as the window's own controller does, but none while the pages glide, so a
// frame of the glide waits for no part being made; they go on once the pages stand still.
class DashboardIncubator final : public QObject, public QQmlIncubationController
{
public:
    static constexpr int kSliceMs = 10;
    static constexpr int kPauseMs = 5;
    static constexpr int kStillMs = 60;

    explicit DashboardIncubator(DashboardModel &model)
    {
        m_tick.setInterval(kPauseMs);
        connect(&m_tick, &QTimer::timeout, this, [this] { step(); });
        connect(&model.slide(), &SlideState::positionChanged, this, [this] { m_moved.start(); });
        // A new page asked for: its glide begins with the next frame, which waits for no slice
        // (the page next to it starts being made on the same turn).
        connect(&model, &DashboardModel::sectionChanged, this, [this] { m_moved.start(); });
    }

protected:
    void incubatingObjectCountChanged(int count) override
    {
        if (count > 0 && !m_tick.isActive())
            m_tick.start();
        else if (count == 0)
            m_tick.stop();
    }

private:
    void step()
    {
        if (m_moved.isValid() && m_moved.elapsed() < kStillMs)
            return;
        incubateFor(kSliceMs);
        if (incubatingObjectCount() == 0)
            m_tick.stop();
    }

    QTimer m_tick;
    QElapsedTimer m_moved;
};

} // namespace

DashboardWindow::DashboardWindow(QList<AreaDashboardPage> pages, SideChat *side, SettingsStore &settings,
                                 DashboardSources sources, QObject *parent)
    : QObject(parent)
    , m_side(side)
    , m_settings(settings)
{
    m_model = std::make_unique<DashboardModel>(entriesOf(pages), std::move(sources));
    // The pages in the model's order, so that an index means the same in both.
    for (const DashboardPageEntry &entry : m_model->pages()) {
        for (const AreaDashboardPage &page : pages) {
            if (page.section == dashboardSectionName(entry.section)) {
                m_pages.append(page);
                break;
            }
        }
    }
    m_dayTimer.setSingleShot(true);
    connect(&m_dayTimer, &QTimer::timeout, this, [this] {
        if (m_window && m_model->windowVisible())
            m_model->reload();
        armDayTimer();
    });
}

DashboardWindow::~DashboardWindow()
{
    if (m_window) {
        saveFrame();
        // The window says it is hidden while it is destroyed, when it is no QQuickWindow any more:
        // nothing of ours may hear that.
        disconnect(m_window.data(), nullptr, this, nullptr);
        m_window->removeEventFilter(this);
        delete m_window.data();
    }
}

void DashboardWindow::setStatusLine(const QString &line)
{
    if (line == m_statusLine)
        return;
    m_statusLine = line;
    Q_EMIT statusLineChanged();
}

void DashboardWindow::setUpdate(QObject *update)
{
    if (update == m_update)
        return;
    m_update = update;
    Q_EMIT updateChanged();
}

QUrl DashboardWindow::pageSource(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].page : QUrl();
}

QVariantMap DashboardWindow::pageProperties(int index, QObject *owner) const
{
    if (index < 0 || index >= m_pages.size() || !m_pages[index].properties)
        return {};
    return m_pages[index].properties(owner);
}

QVariant DashboardWindow::takeFocusKey(const QString &section)
{
    if (!m_focusKeys.contains(section))
        return {};
    const QVariant key = m_focusKeys.take(section);
    return key;
}

bool DashboardWindow::typingInField() const
{
    QQuickItem *item = m_window ? m_window->activeFocusItem() : nullptr;
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

std::optional<QRect> DashboardWindow::storedFrame(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    int numbers[4] = {};
    const char *keys[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        const QVariant v = map.value(QLatin1String(keys[i]));
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::abs(d) > 100000 || d != std::floor(d))
            return std::nullopt;
        numbers[i] = int(d);
    }
    if (numbers[2] < kMinimumWidth || numbers[3] < kMinimumHeight)
        return std::nullopt;
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QRect DashboardWindow::placedFrame(std::optional<QRect> stored, const QList<QRect> &screens, QRect primary,
                                   QSize frameRoom)
{
    QRect frame = stored.value_or(QRect(0, 0, kWidth, kHeight));
    QRect area;
    qint64 shown = 0;
    if (stored)
        for (const QRect &screen : screens) {
            const QRect common = screen.intersected(frame);
            const qint64 size = qint64(common.width()) * common.height();
            if (size > shown) {
                shown = size;
                area = screen;
            }
        }
    const bool centre = !area.isValid();
    if (centre)
        area = primary;
    if (!area.isValid())
        return frame;
    frame.setWidth(std::clamp(area.width() - frameRoom.width(), int(kMinimumWidth), std::max(frame.width(), int(kMinimumWidth))));
    frame.setHeight(std::clamp(area.height() - frameRoom.height(), int(kMinimumHeight), std::max(frame.height(), int(kMinimumHeight))));
    if (centre)
        frame.moveCenter(area.center());
    // Inside the area, the title bar's room above the content.
    const int top = area.top() + frameRoom.height();
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(top, std::min(frame.top(), area.bottom() + 1 - frame.height())));
    return frame;
}

void DashboardWindow::show(std::optional<DashboardSection> section, std::optional<QString> focus)
{
    if (section && m_model->hasPage(*section)) {
        QVariantMap keys = m_focusKeys;
        if (*section == DashboardSection::Life)
            keys.insert(dashboardSectionName(*section), focus.value_or(QStringLiteral("top")));
        else
            keys.insert(dashboardSectionName(*section), focus.value_or(QString()));
        // Told every time: the same key shown twice is handed twice.
        m_focusKeys = keys;
        Q_EMIT focusKeysChanged();
        m_model->select(*section, m_window && m_window->isVisible());
    } else if (section) {
        // A page that isn't in this build: the dashboard opens where it was and says so.
        m_model->tellMissing(*section);
    }
    m_model->reload();
    if (m_window) {
        m_window->setTitle(m_model->title());
        if (m_window->windowState() & Qt::WindowMinimized)
            m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
        m_window->show();
        m_model->setWindowVisible(true);
        m_window->raise();
        m_window->requestActivate();
        return;
    }
    makeWindow();
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
    m_model->setWindowVisible(true);
    armDayTimer();
}

void DashboardWindow::makeWindow()
{
    if (!m_engine) {
        m_engine = makeQmlEngine();
        prepareDashboardKit(*m_engine);
        prepareSideChat(*m_engine);
        for (const AreaDashboardPage &page : m_pages)
            if (page.prepareEngine)
                page.prepareEngine(*m_engine);
        // Without a controller the asynchronous parts would be made at once, in one long frame.
        if (!m_incubator)
            m_incubator = std::make_unique<DashboardIncubator>(*m_model);
        m_engine->setIncubationController(m_incubator.get());
    }
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Dashboard/DashboardWindow.qml")));
    const QVariantMap properties{
        {QStringLiteral("model"), QVariant::fromValue<QObject *>(m_model.get())},
        {QStringLiteral("host"), QVariant::fromValue<QObject *>(this)},
        {QStringLiteral("side"), QVariant::fromValue<QObject *>(m_side.data())},
    };
    QObject *made = component.createWithInitialProperties(properties);
    auto *window = qobject_cast<QQuickWindow *>(made);
    if (!window) {
        logLine(QStringLiteral("The dashboard window could not be made: %1").arg(component.errorString()));
        delete made;
        return;
    }
    window->setTitle(m_model->title());
    window->setMinimumSize(QSize(kMinimumWidth, kMinimumHeight));
    const std::optional<QRect> stored = storedFrame(m_settings.object(QLatin1String(kFrameKey)).value_or(QVariant()));
    QList<QRect> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    QScreen *primary = QGuiApplication::primaryScreen();
    // The window manager's frame isn't known before the first showing: room for a title bar.
    const QRect frame = placedFrame(stored, screens, primary ? primary->availableGeometry() : QRect(), QSize(0, 40));
    window->setGeometry(frame);
    m_window = window;
    watch(window);
    Q_EMIT windowMade();
}

void DashboardWindow::watch(QQuickWindow *window)
{
    connect(window, &QWindow::activeChanged, this, [this, window] {
        if (!window->isActive() || window != m_window)
            return;
        const QDateTime updated = m_model->updated();
        if (!updated.isValid() || updated.secsTo(QDateTime::currentDateTime()) >= 120)
            m_model->reload();
        m_model->wake();
    });
    connect(window, &QWindow::visibilityChanged, this, [this, window](QWindow::Visibility visibility) {
        if (window != m_window)
            return;
        m_model->setWindowVisible(visibility != QWindow::Hidden && visibility != QWindow::Minimized);
    });
    window->installEventFilter(this);
}

bool DashboardWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == m_window) {
        saveFrame();
        m_model->setWindowVisible(false);
        // After the window has finished closing; a show() in the same turn keeps it.
        QTimer::singleShot(0, this, [this, closed = QPointer<QQuickWindow>(m_window)] { closeDown(closed); });
    }
    return QObject::eventFilter(watched, event);
}

void DashboardWindow::closeDown(QPointer<QQuickWindow> closed)
{
    if (!closed || closed->isVisible() || closed != m_window)
        return;
    m_model->setWindowVisible(false);
    m_window = nullptr;
    m_dayTimer.stop();
    disconnect(closed.data(), nullptr, this, nullptr);
    // The pages go with the window; their loads hold it through QPointers and write nothing.
    // Once it is gone, so does the engine with what it compiled and its script heap, unless the
    // window was opened again meanwhile: a closed dashboard holds no memory of its pages.
    connect(closed.data(), &QObject::destroyed, this, [this] {
        if (!m_window)
            m_engine.reset();
        giveBackFreedMemory();
    });
    closed->deleteLater();
}

void DashboardWindow::saveFrame()
{
    if (!m_window)
        return;
    const QRect frame = m_window->geometry();
    m_settings.setValue(QLatin1String(kFrameKey), QVariantMap{{QStringLiteral("x"), frame.x()},
                                                              {QStringLiteral("y"), frame.y()},
                                                              {QStringLiteral("width"), frame.width()},
                                                              {QStringLiteral("height"), frame.height()}});
}

void DashboardWindow::clockMoved()
{
    if (m_window && m_model->windowVisible())
        m_model->reload();
    armDayTimer();
}

void DashboardWindow::armDayTimer()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight = now.date().addDays(1).startOfDay();
    m_dayTimer.start(int(std::clamp<qint64>(now.msecsTo(midnight) + 1000, 1000, 86'400'000 + 3'600'000)));
}

} // namespace mivel
