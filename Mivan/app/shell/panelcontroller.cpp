#include "app/shell/panelcontroller.h"

#include "app/shell/panelplacement.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

namespace mivel {
namespace {

Q_LOGGING_CATEGORY(lcPanel, "mivel.shell.panel")

QScreen *screenFor(const std::optional<QRect> &anchor)
{
    if (anchor) {
        if (QScreen *s = QGuiApplication::screenAt(anchor->center()))
            return s;
    }
    return QGuiApplication::primaryScreen();
}

} // namespace

PanelController::PanelController(QObject *parent)
    : QObject(parent)
{
}

PanelController::~PanelController()
{
    delete m_window.data();
}

void PanelController::setPresentation(Presentation presentation)
{
    m_presentation = presentation;
    applyPresentation();
}

void PanelController::applyPresentation()
{
    if (!m_window)
        return;
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    flags |= m_presentation == Presentation::Standalone ? Qt::Window : Qt::Tool;
    m_window->setFlags(flags);
}

bool PanelController::ensureWindow()
{
    if (m_window)
        return true;
    if (m_failed)
        return false;
    m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/mivel/shell/qml/PanelWindow.qml")));
    QObject *object = component.createWithInitialProperties({{QStringLiteral("panelState"), QVariant::fromValue(&m_state)}});
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        // A broken view must not take the app down; the status menu still works.
        qCWarning(lcPanel).noquote() << "Couldn't make the panel:" << component.errorString();
        delete object;
        m_failed = true;
        return false;
    }
    connect(window, SIGNAL(hideRequested()), this, SLOT(hide()));
    m_window = window;
    applyPresentation();
    return true;
}

void PanelController::show()
{
    if (!ensureWindow())
        return;
    const std::optional<QRect> at = anchor ? anchor() : std::nullopt;
    QScreen *screen = screenFor(at);
    if (screen) {
        m_window->setScreen(screen);
        m_window->setGeometry(panelFrame(at, m_window->size(), screen->availableGeometry()));
    }
    m_window->show();
    // Platforms without a window stack (offscreen, for tests and measurements) complain.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        m_window->raise();
    m_window->requestActivate();
    qCDebug(lcPanel) << "Panel shown";
    Q_EMIT shown();
}

void PanelController::hide()
{
    if (m_window)
        m_window->hide();
}

bool PanelController::isVisible() const
{
    return m_window && m_window->isVisible();
}

} // namespace mivel
