#include "shell/onboardingarea.h"

#include "app/environment.h"
#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "onboarding/onboardingwindow.h"

#include <QLoggingCategory>
#include <QQuickWindow>

namespace mivel {

namespace {
Q_LOGGING_CATEGORY(lcFirstRun, "mivel.shell.firstrun")
}

OnboardingArea::OnboardingArea(SettingsStore &settings, std::function<void(const QString &tab)> openSettings,
                               std::function<void()> showRestore, MailLook readMail)
    : m_settings(settings)
    , m_openSettings(std::move(openSettings))
    , m_showRestore(std::move(showRestore))
    , m_readMail(std::move(readMail))
{
}

OnboardingArea::~OnboardingArea() = default;

void OnboardingArea::attach(AreaShell &shell)
{
    m_shell = &shell;
}

QList<AreaStep> OnboardingArea::steps()
{
    // Read once at launch, before anything can change the answer: the after-launch step opens
    // the window in the panel's place when it is due.
    return {{QStringLiteral("first run"), AreaStep::When::Launch, [this] {
                 m_due = OnboardingWindow::due(m_settings);
                 m_checked = true;
             }}};
}

QList<AreaMenuItem> OnboardingArea::menuItems() const
{
    const bool onboarded = UserProfile::load(m_settings).onboarded;
    auto *self = const_cast<OnboardingArea *>(this);
    AreaMenuItem item;
    item.title = onboarded ? QStringLiteral("Change My Answers\u2026") : QStringLiteral("Set Up Mivel\u2026");
    item.run = [self] { self->showFirstRun(); };
    item.group = AreaMenuItem::Group::Own;
    return {item};
}

bool OnboardingArea::due() const
{
    return OnboardingWindow::due(m_settings);
}

bool OnboardingArea::openIfDue()
{
    const bool due = m_checked ? m_due : OnboardingWindow::due(m_settings);
    m_due = false;
    if (!due)
        return false;
    showFirstRun();
    return true;
}

void OnboardingArea::setSummonKey(const QStringList &keys)
{
    m_summonKey = keys.join(QLatin1Char('+'));
}

OnboardingWindow &OnboardingArea::firstRun()
{
    if (!m_window) {
        OnboardingWindow::Services services{m_settings, {}, {}, {}, {}, {}, {}, {}};
        services.showPanel = [this] {
            if (m_shell) {
                m_shell->statusChanged();
                m_shell->showPanel();
            }
        };
        services.openSettings = m_openSettings;
        services.showRestore = m_showRestore;
        services.readMail = m_readMail;
        services.wearableConnected = m_wearableConnected;
        services.summonKey = [this] { return m_summonKey; };
        services.statusIcon = [this] { return !m_noStatusIcon; };
        services.dataFolder = dataFolder();
        m_window = std::make_unique<OnboardingWindow>(services);
        // Left without finishing: without a status icon the panel's window is the way back in.
        auto leftEarly = [this] {
            if (m_gone)
                m_gone();
            if (!m_shell)
                return;
            m_shell->statusChanged();
            if (m_noStatusIcon)
                m_shell->showPanel();
        };
        QObject::connect(m_window.get(), &OnboardingWindow::finished, m_window.get(), [this] {
            if (m_gone)
                m_gone();
        });
        QObject::connect(m_window.get(), &OnboardingWindow::skipped, m_window.get(), leftEarly);
        QObject::connect(m_window.get(), &OnboardingWindow::dismissed, m_window.get(), leftEarly);
    }
    return *m_window;
}

QQuickWindow *OnboardingArea::openWindow() const
{
    return m_window ? m_window->window() : nullptr;
}

bool OnboardingArea::firstRunOpen() const
{
    const QQuickWindow *window = openWindow();
    return window && window->isVisible();
}

void OnboardingArea::shutDown()
{
    m_window.reset();
}

void OnboardingArea::showFirstRun()
{
    OnboardingWindow &window = firstRun();
    window.show();
    if (window.window() && window.window()->isVisible())
        qCDebug(lcFirstRun) << "First-run window shown";
}

} // namespace mivel
