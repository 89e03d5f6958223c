#include "shell/phonearea.h"

#include "app/computername.h"
#include "app/environment.h"
#include "app/log.h"
#include "phone/linkservice.h"
#include "phone/pairedphones.h"
#include "phone/pairingwindowmodel.h"
#include "phone/phonessection.h"
#include "phone/qml/pairingqrprovider.h"
#include "phone/requests/phonehealth.h"
#include "ui/qmlnetworkguard.h"
#include "ui/uikit.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSysInfo>
#include <QTimer>

namespace mivel {

namespace {

const QUrl kPairingWindow(QStringLiteral("qrc:/qt/qml/Mivel/Phone/PairingWindow.qml"));
const QUrl kSettingsPage(QStringLiteral("qrc:/qt/qml/Mivel/Phone/PhoneSettingsTab.qml"));

} // namespace

QString linkComputerName(const QString &machineInfoFile)
{
    QFile info(machineInfoFile);
    if (info.size() < 64 * 1024 && info.open(QIODevice::ReadOnly)) {
        const QString name = prettyHostNameOf(info.readAll());
        if (!name.isEmpty())
            return phone::cleanPhoneName(name);
    }
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("Computer") : host;
}

PhoneArea::PhoneArea(Parts parts)
    : m_settings(parts.settings)
{
    const QString folder = dataFolder();
    m_phones = std::make_unique<phone::PairedPhones>(QDir(folder).filePath(QStringLiteral("phones.json")), parts.secrets);
    phone::LinkService::Parts link{m_settings, *m_phones, QDir(folder).filePath(QStringLiteral("link.log")), linkComputerName()};
    link.port = parts.port;
    // A test run (a snapshot, a self-test) neither announces this computer nor calls phones.
    link.discovery = isTestRun() ? nullptr : parts.discovery;
    m_link = std::make_unique<phone::LinkService>(std::move(link));
    m_pairing = std::make_unique<phone::PairingWindowModel>(*m_link);
}

PhoneArea::~PhoneArea()
{
    // The sessions end before the handlers they reach.
    m_link->stop();
    m_link->setRequestHandler({});
    m_requests.reset();
    // The window before the engine its view came from, and the offer goes with it.
    m_pairing->close();
    delete m_window.data();
    m_engine.reset();
    m_pairing.reset();
    m_link.reset();
    phone::LinkService::flushLog();
}

void PhoneArea::useRequests(phone::PhoneRequests::Stores stores)
{
    stores.isAllowed = [phones = m_phones.get(), settings = &m_settings](QUuid device) {
        return phone::linkEnabled(*settings) && phones->isPaired(device);
    };
    stores.log = [link = m_link.get()](const QString &line) { link->log(line); };
    stores.changed = [this](const QString &what) {
        if (m_changed)
            m_changed(what);
    };
    stores.healthHandled = [link = m_link.get()](bool saved) { link->healthArrived(saved); };
    m_requests = std::make_unique<phone::PhoneRequests>(std::move(stores));
    m_link->setRequestHandler(m_requests->handler());
}

wearables::LatestHealth::Source PhoneArea::healthSource()
{
    return phone::phoneHealthSource(*m_link, *m_phones, m_settings);
}

void PhoneArea::attach(AreaShell &shell)
{
    m_shell = &shell;
}

QList<AreaStep> PhoneArea::steps()
{
    // After the proactive assistant, before the Downloads watcher; a test run never listens.
    return {{QStringLiteral("phone link"), AreaStep::When::ServicesNotInTestRun, [this] { m_link->start(); }}};
}

QList<AreaMenuItem> PhoneArea::menuItems() const
{
    auto *self = const_cast<PhoneArea *>(this);
    AreaMenuItem item;
    item.title = QStringLiteral("Pair Phone…");
    item.run = [self] { self->showPairingWindow(); };
    item.place = AreaMenuItem::Place::Phone;
    return {item};
}

QList<AreaSettingsTab> PhoneArea::settingsTabs() const
{
    auto *self = const_cast<PhoneArea *>(this);
    AreaSettingsTab tab{QStringLiteral("iphone"), QStringLiteral("Phone"), kSettingsPage, {}, {}};
    tab.properties = [self](QObject *owner) -> QVariantMap {
        auto *section = new phone::PhonesSection({*self->m_link, *self->m_phones, self->m_settings,
                                                  [self] { self->showPairingWindow(); }},
                                                 owner);
        return {{QStringLiteral("section"), QVariant::fromValue<QObject *>(section)}};
    };
    return {tab};
}

void PhoneArea::showPairingWindow()
{
    // Every showing starts a fresh offer, whichever screen was up.
    m_pairing->open();
    if (!m_window) {
        if (!m_engine) {
            m_engine = makeQmlEngine();
            prepareUiKit(*m_engine);
            phone::preparePhoneViews(*m_engine);
        }
        QQmlComponent component(m_engine.get(), kPairingWindow);
        QObject *made = component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject *>(m_pairing.get())}});
        m_window = qobject_cast<QQuickWindow *>(made);
        if (!m_window) {
            logLine(QStringLiteral("The pairing window couldn't be made: ") + component.errorString());
            delete made;
            m_pairing->close();
            return;
        }
        // However it closes, the offer went with it (the model heard it); the window and its
        // engine go once the close is over.
        QObject::connect(m_window, &QWindow::visibleChanged, m_window, [this](bool visible) {
            if (!visible)
                QTimer::singleShot(0, m_window, [this] { forgetWindow(); });
        });
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void PhoneArea::forgetWindow()
{
    m_pairing->close();
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
    }
    m_window = nullptr;
}

void PhoneArea::shutDown()
{
    forgetWindow();
    m_link->stop();
    if (m_requests)
        m_requests->shutDown();
    phone::LinkService::flushLog();
}

} // namespace mivel
