#include "agent/panel/panelcontroller.h"

#include "agent/chat/chat.h"
#include "agent/engines/enginesettings.h"
#include "agent/panel/attachdialog.h"
#include "agent/panel/composerrules.h"
#include "agent/panel/iconflight.h"
#include "agent/panel/panelplacement.h"
#include "agent/panel/qml/fronticonprovider.h"
#include "agent/panel/qml/panelcontext.h"
#include "agent/panel/qml/permissionsmodel.h"
#include "agent/panel/rowframes.h"
#include "app/frontapp.h"
#include "ui/qmlnetworkguard.h"
#include "ui/uikit.h"

#include <algorithm>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QSurfaceFormat>
#include <QtQml/qqmlextensionplugin.h>

// The panel's views and the card views it shows are static QML plugins; importing them here
// makes them known to every engine of a program that links the panel.
Q_IMPORT_QML_PLUGIN(MivelPanelPlugin)
Q_IMPORT_QML_PLUGIN(Mivel_AgentPlugin)

namespace mivel {
namespace {

Q_LOGGING_CATEGORY(lcPanel, "mivel.panel")

constexpr auto kWindowUrl = "qrc:/qt/qml/Mivel/Panel/PanelWindow.qml";
constexpr auto kOverlayUrl = "qrc:/qt/qml/Mivel/Panel/FlightOverlay.qml";
// Row frames are noted at most this often while the thread moves.
constexpr int kRowFrameDelayMs = 100;

bool sameContext(const FrontApp &a, const FrontApp &b)
{
    // The name, process and file selection aren't compared, so the selection captured when the
    // panel opened survives later refreshes of the same window.
    return a.desktopId == b.desktopId && a.windowTitle == b.windowTitle && a.document == b.document;
}

void collectRowFrames(RowFrames &frames, QQuickItem *item, const QString &path)
{
    for (QQuickItem *child : item->childItems()) {
        QString rowPath = path;
        // A file row carries its file's path; its icon is the item named "fileIcon" inside it.
        const QVariant p = child->property("path");
        if (p.typeId() == QMetaType::QString)
            rowPath = p.toString();
        if (child->objectName() == QLatin1String("fileIcon") && !rowPath.isEmpty()) {
            frames.record(rowPath, child->mapRectToScene(child->boundingRect()));
            continue;
        }
        collectRowFrames(frames, child, rowPath);
    }
}

} // namespace

PanelController::PanelController(Chat &chat, PanelServices services, QObject *parent)
    : QObject(parent)
    , m_chat(chat)
    , m_services(std::move(services))
    , m_context(new PanelContext(chat, m_state, m_services, this))
{
    connect(m_context, &PanelContext::sizeReported, this, &PanelController::fitHeight);
    connect(m_context, &PanelContext::attachRequested, this, &PanelController::attach);
    connect(m_context, &PanelContext::hideRequested, this, &PanelController::hide);
    connect(m_context, &PanelContext::rowsMoved, this, [this] {
        if (!m_rowFrameTimer.isActive())
            m_rowFrameTimer.start();
    });
    m_rowFrameTimer.setSingleShot(true);
    m_rowFrameTimer.setInterval(kRowFrameDelayMs);
    connect(&m_rowFrameTimer, &QTimer::timeout, this, &PanelController::recordRowFrames);

    QPointer<PanelController> self(this);
    m_chat.setFlight([self](const QList<FileItem> &files) {
        if (self)
            self->flyToTrash(files);
    });

    // Window-title and document changes inside the same app reach the chat while it's open.
    m_frontTimer.setInterval(kFrontRefreshMs);
    m_frontTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_frontTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            refreshFrontApp();
    });
    m_frontTimer.start();
    // Every switch to another window reaches the chat at once, open panel or not.
    if (m_services.activations)
        connect(m_services.activations, &AppActivationWatch::activated, this, &PanelController::refreshFrontApp);
}

PanelController::~PanelController()
{
    m_chat.setFlight(nullptr);
    // The views go first, then the context they show (it refers to the state, a member).
    for (const QPointer<QQuickWindow> &overlay : std::as_const(m_flights))
        delete overlay.data();
    delete m_window.data();
    delete m_context;
}

void PanelController::setPresentation(Presentation presentation)
{
    m_presentation = presentation;
    m_state.setStandalone(presentation == Presentation::Standalone);
    applyPresentation();
}

void PanelController::applyPresentation()
{
    if (!m_window)
        return;
    // Under the status icon it floats above other windows, frameless. As the app's window it is
    // an ordinary framed window, stacked like any other, so a window the app opens later (the
    // dashboard, settings by a link) comes in front of it and a click on that window brings it
    // forward. (Qt gives a frameless window on X11 the override window type, which some window
    // managers stack like a pop-up, above ordinary windows.)
    m_window->setFlags(m_presentation == Presentation::Standalone
                           ? Qt::WindowFlags(Qt::Window)
                           : Qt::WindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
}

bool PanelController::ensureWindow()
{
    if (m_window)
        return true;
    if (m_failed)
        return false;
    m_engine = makeQmlEngine();
    prepareUiKit(*m_engine);
    m_engine->addImageProvider(QLatin1String(FrontIconProvider::kName), new FrontIconProvider);
    QQmlComponent component(m_engine.get(), QUrl(QLatin1String(kWindowUrl)));
    // Qt 6.4 crashes making a component that failed to load: ask first.
    QObject *object = component.isReady()
        ? component.createWithInitialProperties({{QStringLiteral("context"), QVariant::fromValue(m_context)}})
        : nullptr;
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        // A broken view must not take the app down; the status menu still works.
        qCWarning(lcPanel).noquote() << "Couldn't make the panel:" << component.errorString();
        delete object;
        m_failed = true;
        return false;
    }
    connect(window, SIGNAL(escapePressed()), this, SLOT(handleEscape()));
    connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            Q_EMIT hidden();
    });
    // As the app's window, the window manager's frame is known once it has placed the window:
    // the panel's room is measured again without it.
    connect(window, &QWindow::yChanged, this, [this] {
        if (m_presentation == Presentation::Standalone)
            updateMaxThreadHeight(nullptr);
    });
    m_window = window;
    // The glass is see-through and its corners are round: the window needs an alpha channel.
    QSurfaceFormat format = window->format();
    format.setAlphaBufferSize(8);
    window->setFormat(format);
    window->resize(int(PanelPlacement::kWidth), window->height());
    applyPresentation();
    // The root reported its height before the window existed.
    if (auto *root = window->property("root").value<QQuickItem *>())
        fitHeight(QSizeF(root->width(), root->implicitHeight()));
    return true;
}

QScreen *PanelController::targetScreen() const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return nullptr;
    QList<QRectF> frames;
    for (QScreen *screen : screens)
        frames << QRectF(screen->geometry());
    const std::optional<QRect> at = anchor ? anchor() : std::nullopt;
    const qsizetype primary = screens.indexOf(QGuiApplication::primaryScreen());
    return screens[PanelPlacement::screenFor(frames, at ? std::optional<QRectF>(QRectF(*at)) : std::nullopt, primary)];
}

QRect PanelController::frameOn(QScreen *screen, int height) const
{
    const QRectF visible(screen->availableGeometry());
    const std::optional<QRect> at = anchor ? anchor() : std::nullopt;
    const QPointF origin = PanelPlacement::origin(visible, at ? std::optional<QRectF>(QRectF(*at)) : std::nullopt);
    return QRect(qRound(origin.x()), qRound(origin.y()), int(PanelPlacement::kWidth), height);
}

QMarginsF PanelController::windowFrame() const
{
    // Frameless under the status icon; as the app's window, the window manager's title bar and
    // borders (known once it has taken the window in).
    if (m_presentation != Presentation::Standalone || !m_window)
        return {};
    return QMarginsF(m_window->frameMargins());
}

void PanelController::updateMaxThreadHeight(QScreen *screen)
{
    if (!screen)
        screen = m_window && m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        m_state.setMaxThreadHeight(PanelPlacement::maxThreadHeight(screen->availableGeometry().height()));
        m_state.setMaxPanelHeight(PanelPlacement::maxPanelHeight(screen->availableGeometry().height(), windowFrame()));
    }
}

void PanelController::place(QScreen *screen)
{
    if (!screen || !m_window)
        return;
    m_window->setScreen(screen);
    const QRect frame = frameOn(screen, m_window->height());
    if (m_presentation == Presentation::Standalone) {
        // The window manager's frame goes where the panel would: its title bar below the top
        // of the free area, where the window can be taken and moved.
        m_window->resize(frame.size());
        m_window->setFramePosition(frame.topLeft());
    } else {
        m_window->setGeometry(frame);
    }
}

void PanelController::bringForward()
{
    m_window->show();
    // Platforms without a window stack (offscreen, for tests and measurements) complain.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        m_window->raise();
    m_window->requestActivate();
}

void PanelController::show()
{
    if (m_services.warmUpDictation && !(m_services.isTestRun && m_services.isTestRun()))
        m_services.warmUpDictation();
    // The capture reads the window in front before the panel takes its place.
    (void)captureForShow(QPointer<PanelController>(this));
    if (!ensureWindow())
        return;
    QScreen *screen = targetScreen();
    updateMaxThreadHeight(screen);
    place(screen);
    bringForward();
    m_state.requestFocus();
    m_context->permissions()->refresh();
    (void)PanelState::checkHealth(QPointer<PanelState>(&m_state), engineForHealth());
    qCDebug(lcPanel) << "Panel shown";
    Q_EMIT shown();
}

QCoro::Task<void> PanelController::captureForShow(QPointer<PanelController> self)
{
    if (!self || !self->m_services.captureFront)
        co_return;
    QCoro::Task<std::optional<FrontApp>> capturing = self->m_services.captureFront(true);
    const std::optional<FrontApp> front = co_await std::move(capturing);
    // None: this app is in front, and the context is cleared.
    if (self)
        self->m_chat.setFront(front);
}

void PanelController::refreshFrontApp()
{
    if (m_refreshing || !m_services.captureFront)
        return;
    const std::optional<qint32> pid = m_services.frontPid ? m_services.frontPid() : std::nullopt;
    if (m_slow && pid && m_slow->pid == *pid && QDateTime::currentDateTime() < m_slow->until)
        return;
    (void)captureForRefresh(QPointer<PanelController>(this), pid);
}

QCoro::Task<void> PanelController::captureForRefresh(QPointer<PanelController> self, std::optional<qint32> pid)
{
    self->m_refreshing = true;
    QElapsedTimer took;
    took.start();
    QCoro::Task<std::optional<FrontApp>> capturing = self->m_services.captureFront(false);
    const std::optional<FrontApp> front = co_await std::move(capturing);
    if (!self)
        co_return;
    self->m_refreshing = false;
    // This app in front: the chat keeps what it had.
    if (!front)
        co_return;
    // An app that answers slowly is left alone for a while.
    if (pid && took.elapsed() > kSlowCaptureMs)
        self->m_slow = Slow{*pid, QDateTime::currentDateTime().addSecs(kSlowBackOffSeconds)};
    const std::optional<FrontApp> &current = self->m_chat.front();
    if (!current || !sameContext(*current, *front))
        self->m_chat.setFront(front);
}

EnginePtr PanelController::engineForHealth() const
{
    if (m_chat.fixedEngine())
        return m_chat.fixedEngine();
    if (!m_services.engines)
        return nullptr;
    return m_services.engines->makeEngine(m_services.engines->selected());
}

void PanelController::hide()
{
    if (m_window)
        m_window->hide();
}

void PanelController::handleEscape()
{
    if (m_services.speaking && m_services.speaking()) {
        if (m_services.stopSpeaking)
            m_services.stopSpeaking();
        return;
    }
    hide();
}

void PanelController::toggle()
{
    if (isInFront())
        hide();
    else
        show();
}

bool PanelController::isInFront() const
{
    return m_window && m_window->isVisible() && m_window->isActive();
}

bool PanelController::isVisible() const
{
    return m_window && m_window->isVisible();
}

void PanelController::fitHeight(QSizeF size)
{
    if (!m_window)
        return;
    // Never past the bottom of the free area: the view shortens its thread to fit.
    const std::optional<int> h =
        PanelPlacement::fittedHeight(std::min(size.height(), m_state.maxPanelHeight()), m_window->height());
    if (!h)
        return;
    if (m_window->isVisible()) {
        // The top edge stays: the panel grows and shrinks downwards, and moves up only where
        // it would grow past the bottom of the free area (a window the user moved down).
        QRect frame = m_window->geometry();
        frame.setSize(QSize(int(PanelPlacement::kWidth), *h));
        if (QScreen *screen = m_window->screen())
            frame = PanelPlacement::keptInside(frame, windowFrame(), screen->availableGeometry()).toAlignedRect();
        m_window->setGeometry(frame);
    } else {
        m_window->resize(int(PanelPlacement::kWidth), *h);
    }
}

void PanelController::attach()
{
    QPointer<PanelController> self(this);
    auto chosen = [self](const QStringList &paths) {
        if (!self)
            return;
        if (!paths.isEmpty())
            self->m_chat.setAttachments(ComposerRules::withAttachments(self->m_chat.attachments(), paths));
        // Chosen or cancelled, the panel comes back to the front.
        if (self->m_window)
            self->bringForward();
    };
    if (m_services.chooseFiles) {
        m_services.chooseFiles(chosen);
        return;
    }
    AttachDialog::open(std::move(chosen));
}

void PanelController::recordRowFrames()
{
    if (m_window && m_window->contentItem())
        collectRowFrames(m_rowFrames, m_window->contentItem(), QString());
}

void PanelController::flyToTrash(const QList<FileItem> &files)
{
    // The files go to the Trash all the same; only the flight needs the panel on screen.
    if (!isVisible() || (m_services.canShowOverlay && !m_services.canShowOverlay()))
        return;
    recordRowFrames();
    QList<QRectF> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens << QRectF(screen->geometry());
    QScreen *main = QGuiApplication::primaryScreen();
    if (screens.isEmpty() || !main)
        return;
    const QPointF target = trashIconPoint().value_or(trashFallbackPoint(main->geometry()));
    const QRectF area = IconFlight::overlayArea(screens);
    const QPointF end = target - area.topLeft();

    QVariantList flights;
    const QPoint windowAt = m_window->position();
    for (const FileItem &file : files.mid(0, IconFlight::kMostIcons)) {
        const std::optional<QRectF> frame = m_rowFrames.frame(file.path());
        if (!frame)
            continue;
        const QRectF onScreen = frame->translated(windowAt);
        const QPointF start = onScreen.center() - area.topLeft();
        const QPointF control = IconFlight::controlPoint(start, end);
        flights << QVariantMap{{QStringLiteral("url"), file.url},
                               {QStringLiteral("x"), start.x()},
                               {QStringLiteral("y"), start.y()},
                               {QStringLiteral("width"), onScreen.width()},
                               {QStringLiteral("height"), onScreen.height()},
                               {QStringLiteral("endX"), end.x()},
                               {QStringLiteral("endY"), end.y()},
                               {QStringLiteral("controlX"), control.x()},
                               {QStringLiteral("controlY"), control.y()},
                               {QStringLiteral("delay"), IconFlight::delay(int(flights.size()))},
                               {QStringLiteral("turn"), IconFlight::randomTurn()}};
    }
    if (flights.isEmpty())
        return;
    QQmlComponent component(m_engine.get(), QUrl(QLatin1String(kOverlayUrl)));
    QObject *object = component.isReady() ? component.createWithInitialProperties({{QStringLiteral("flights"), flights}})
                                          : nullptr;
    auto *overlay = qobject_cast<QQuickWindow *>(object);
    if (!overlay) {
        qCWarning(lcPanel).noquote() << "Couldn't show the flight to the Trash:" << component.errorString();
        delete object;
        return;
    }
    overlay->setGeometry(area.toRect());
    overlay->show();
    m_flights << overlay;
    Q_EMIT flightStarted(int(flights.size()));
    QPointer<QQuickWindow> done(overlay);
    QTimer::singleShot(int(IconFlight::cleanup(int(flights.size())) * 1000), this, [this, done] {
        m_flights.removeAll(done);
        delete done.data();
    });
}

} // namespace mivel
