#include "morning/morningwindow.h"

#include "ui/qmlnetworkguard.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace mivel::morning {
namespace {

Q_LOGGING_CATEGORY(lcMorning, "mivel.morning")

const QUrl kPanel(QStringLiteral("qrc:/qt/qml/Mivel/Morning/MorningPanel.qml"));

xcb_connection_t *xcbConnection()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : 0;
}

void clientMessage(xcb_connection_t *c, xcb_window_t window, xcb_atom_t type, quint32 a, quint32 b, quint32 d)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = a;
    event.data.data32[1] = b;
    event.data.data32[2] = d;
    event.data.data32[3] = 1; // from an application
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

} // namespace

MorningWindow::MorningWindow(std::function<void(QQmlEngine &)> prepare, std::function<MorningServices()> services,
                             QObject *parent)
    : QObject(parent)
    , m_prepare(std::move(prepare))
    , m_services(std::move(services))
{
}

MorningWindow::~MorningWindow()
{
    shutDown();
}

bool MorningWindow::compositing()
{
    xcb_connection_t *c = xcbConnection();
    if (!c)
        return false;
    // The default screen of the display (Qt puts every monitor on one X screen).
    const int screen = 0;
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S" + QByteArray::number(screen));
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    if (!reply)
        return false;
    const bool owned = reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

void MorningWindow::makeSticky(QQuickWindow &window)
{
    xcb_connection_t *c = xcbConnection();
    if (!c)
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(c, "_NET_WM_STATE_STICKY");
    const xcb_atom_t above = atom(c, "_NET_WM_STATE_ABOVE");
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    if (state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE)
        return;
    // _NET_WM_STATE_ADD of both, then every desktop (0xFFFFFFFF), as EWMH asks of a mapped window.
    clientMessage(c, id, state, 1, sticky, above);
    if (desktop != XCB_ATOM_NONE)
        clientMessage(c, id, desktop, 0xFFFFFFFFu, 1, 0);
    xcb_flush(c);
}

void MorningWindow::show(const MorningBrief &day, bool openPlan)
{
    close();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (!m_engine) {
        m_engine = makeQmlEngine();
        if (m_prepare)
            m_prepare(*m_engine);
    }
    m_panel = panelGeometry(screen->availableGeometry(), isWide(day));
    m_transparent = compositing();

    MorningServices services = m_services ? m_services() : MorningServices{};
    QPointer<MorningWindow> self(this);
    services.close = [self] {
        if (self)
            QTimer::singleShot(0, self, [self] { self->close(); });
    };
    QQmlComponent component(m_engine.get(), kPanel);
    if (!component.isReady()) {
        qCWarning(lcMorning) << "The morning window couldn't be made:" << component.errorString();
        return;
    }
    auto *card = new MorningModel(day, std::move(services));
    card->setPanelHeight(m_panel.height());
    QObject *made = component.createWithInitialProperties(
        {{QStringLiteral("card"), QVariant::fromValue<QObject *>(card)},
         {QStringLiteral("transparent"), m_transparent},
         {QStringLiteral("openPlan"), openPlan},
         {QStringLiteral("panelX"), m_panel.x()},
         {QStringLiteral("panelY"), m_panel.y()},
         {QStringLiteral("panelWidth"), m_panel.width()},
         {QStringLiteral("panelHeight"), m_panel.height()}});
    auto *window = qobject_cast<QQuickWindow *>(made);
    if (!window) {
        qCWarning(lcMorning) << "The morning window couldn't be made:" << component.errorString();
        delete made;
        delete card;
        return;
    }
    card->setParent(window);
    QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    m_window = window;
    m_card = card;
    window->show();
    window->requestActivate();
    makeSticky(*window);
    Q_EMIT opened();
}

void MorningWindow::close()
{
    if (!m_window)
        return;
    QQuickWindow *window = m_window;
    m_window = nullptr;
    if (m_card)
        m_card->shutDown();
    m_card = nullptr;
    window->setProperty("fading", true);
    // The fade belongs to the window: gone with it, nothing fires.
    QTimer::singleShot(kFadeMs, window, [window] {
        window->hide();
        window->deleteLater();
    });
    Q_EMIT closed();
}

void MorningWindow::shutDown()
{
    if (m_window) {
        QQuickWindow *window = m_window;
        m_window = nullptr;
        if (m_card)
            m_card->shutDown();
        delete window;
        Q_EMIT closed();
    }
    m_card = nullptr;
}

} // namespace mivel::morning
