#include "onboarding/onboardingwindow.h"

#include "onboarding/choiceimages.h"

#include "app/calendarfolders.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "ui/qmlnetworkguard.h"
#include "ui/uikit.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mivel_OnboardingPlugin)

namespace mivel {

namespace {

const QUrl kWindowUrl(QStringLiteral("qrc:/qt/qml/Mivel/Onboarding/OnboardingWindow.qml"));

} // namespace

OnboardingWindow::OnboardingWindow(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    OnboardingModel::Services modelServices;
    modelServices.openSettings = m_services.openSettings;
    modelServices.showRestore = m_services.showRestore;
    SettingsStore *settings = &m_services.settings;
    modelServices.sharingOn = [settings] { return settings->boolValue(QStringLiteral("ext.enabled")); };
    modelServices.summonKey = m_services.summonKey;
    modelServices.statusIcon = m_services.statusIcon;
    modelServices.readMail = m_services.readMail;
    modelServices.wearableConnected = m_services.wearableConnected;
    // Calendars and reminders: the user's yes on the connect page is the answer the calendar
    // and reminder tools would otherwise ask for.
    modelServices.calendarAllowed = [settings] {
        return calendarfolders::access(*settings, false) == calendarfolders::Access::Granted;
    };
    modelServices.allowCalendar = [settings] {
        settings->setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
        settings->setValue(QLatin1String(calendarfolders::kRemindersAccessKey), true);
    };
    modelServices.calendarCount = [settings] {
        return int(calendarfolders::collections(calendarfolders::configured(*settings)).size());
    };
    modelServices.dataFolder = m_services.dataFolder;
    m_pictures = std::make_shared<onboarding::ChoiceImages>(QString::fromLatin1(onboarding::kOwnPictures), m_services.dataFolder);
    modelServices.hasPicture = [pictures = m_pictures](const QString &name) { return pictures->image(name).has_value(); };
    m_model = new OnboardingModel(modelServices, this);
}

OnboardingWindow::~OnboardingWindow()
{
    // A window says it is hidden while it is destroyed, when it is no QQuickWindow any more: our
    // handlers hear none of that (nor take it for the user closing the window).
    for (const QPointer<QQuickWindow> &window : std::as_const(m_retired)) {
        if (window)
            disconnect(window.data(), nullptr, this, nullptr);
        delete window.data();
    }
    if (m_window)
        disconnect(m_window.data(), nullptr, this, nullptr);
    delete m_window;
}

bool OnboardingWindow::due(const SettingsStore &settings)
{
    return !UserProfile::load(settings).onboarded && !settings.boolValue(QLatin1String(kSkippedKey));
}

void OnboardingWindow::show()
{
    UserProfile profile = UserProfile::load(m_services.settings);
    if (profile.name.isEmpty())
        profile.name = m_services.accountFirstName ? m_services.accountFirstName() : UserProfile::accountFirstName();
    QString autonomy = m_services.settings.stringValue(QLatin1String(kAutonomyKey));
    if (autonomy.isEmpty())
        autonomy = QStringLiteral("ask");
    m_model->reset(profile, autonomy);
    setSaveError({});
    if (!m_window)
        build();
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void OnboardingWindow::build()
{
    if (!m_engine) {
        m_engine = makeQmlEngine();
        prepareUiKit(*m_engine);
        m_engine->addImageProvider(QStringLiteral("onboarding"), new onboarding::ChoiceImageProvider(m_pictures));
    }
    QQmlComponent component(m_engine.get(), kWindowUrl);
    QObject *made = component.createWithInitialProperties(
        {{QStringLiteral("flow"), QVariant::fromValue<QObject *>(m_model)},
         {QStringLiteral("controller"), QVariant::fromValue<QObject *>(this)}});
    m_window = qobject_cast<QQuickWindow *>(made);
    if (!m_window) {
        delete made;
        m_problem = component.errorString();
        logLine(QStringLiteral("The first-run window couldn't be made: ") + m_problem);
        return;
    }
    m_problem.clear();
    QQuickWindow *shown = m_window;
    connect(shown, &QWindow::visibleChanged, this, [this, shown](bool visible) {
        // Hidden while still the open window: the close button (finish and skip forget it first).
        if (!visible && m_window == shown)
            Q_EMIT dismissed();
    });
    if (QScreen *screen = m_window->screen()) {
        const QRect area = screen->availableGeometry();
        m_window->setPosition(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
}

void OnboardingWindow::forgetWindow()
{
    if (!m_window)
        return;
    QQuickWindow *window = m_window;
    m_window = nullptr;
    window->hide();
    disconnect(window, nullptr, this, nullptr);
    // The button that asked is still on the stack: the window goes once the event loop is back.
    m_retired.removeAll(nullptr);
    m_retired << window;
    window->deleteLater();
}

void OnboardingWindow::finish()
{
    UserProfile profile = m_model->profile();
    profile.onboarded = true;
    profile.save(m_services.settings);
    m_services.settings.setValue(QLatin1String(kAutonomyKey), m_model->autonomy());
    // A value unchanged since a failed write isn't written again by setValue: sync tries the
    // file once more, so the button's second press is a real retry.
    m_services.settings.sync();
    if (const QString failure = m_services.settings.writeError(); !failure.isEmpty()) {
        // Closing now would lose the answers at the next launch and bring this window back
        // empty: it stays, with what the user chose, and says why.
        setSaveError(QStringLiteral("Your answers couldn't be saved. ") + failure);
        return;
    }
    if (UserProfile::load(m_services.settings) != profile)
        logLine(QStringLiteral("The profile from the first-run window doesn't read back as it was stored."));
    setSaveError({});
    forgetWindow();
    if (m_services.showPanel)
        m_services.showPanel();
    Q_EMIT finished();
}

void OnboardingWindow::setSaveError(const QString &error)
{
    if (error == m_saveError)
        return;
    m_saveError = error;
    Q_EMIT saveErrorChanged();
}

void OnboardingWindow::skip()
{
    m_services.settings.setValue(QLatin1String(kSkippedKey), true);
    forgetWindow();
    Q_EMIT skipped();
}

} // namespace mivel
