#include "agent/panel/qml/permissionsmodel.h"

#include "agent/panel/qml/panelcontext.h"
#include "app/settingsstore.h"
#include "platform/accessibilitystatus.h"

namespace mivel {

PermissionsModel::PermissionsModel(PanelContext &context)
    : QObject(&context)
    , m_context(context)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &PermissionsModel::refresh);
    if (AccessibilityStatus *status = context.services().accessibility)
        connect(status, &AccessibilityStatus::changed, this, &PermissionsModel::refresh);
    refresh();
}

SettingsStore &PermissionsModel::settings() const
{
    SettingsStore *store = m_context.services().settings;
    return store ? *store : settingsDefaults();
}

bool PermissionsModel::askedScreen() const
{
    return settings().boolValue(QLatin1String(kAskedScreenKey));
}

QString PermissionsModel::screenDetail() const
{
    return restartShown() ? QStringLiteral("Turn Mivel on in Settings, then restart")
                          : QStringLiteral("Reading the text on screen");
}

void PermissionsModel::refresh()
{
    const PanelServices &s = m_context.services();
    const bool accessibility = !s.accessibility || s.accessibility->enabled();
    const bool screen = !s.screenCaptureAllowed || s.screenCaptureAllowed();
    const bool different = accessibility != m_accessibility || screen != m_screen;
    m_accessibility = accessibility;
    m_screen = screen;
    // Once both are granted the card is gone and polls no more.
    if (shown() && !m_poll.isActive())
        m_poll.start();
    else if (!shown())
        m_poll.stop();
    if (different)
        Q_EMIT changed();
}

void PermissionsModel::allowAccessibility()
{
    const PanelServices &s = m_context.services();
    if (s.accessibility)
        s.accessibility->requestEnable();
    if (s.openPrivacyPane)
        s.openPrivacyPane(QStringLiteral("Privacy_Accessibility"));
}

void PermissionsModel::allowScreenRecording()
{
    settings().setValue(QLatin1String(kAskedScreenKey), true);
    Q_EMIT changed();
    const PanelServices &s = m_context.services();
    if (s.requestScreenCapture)
        s.requestScreenCapture();
    if (s.openPrivacyPane)
        s.openPrivacyPane(QStringLiteral("Privacy_ScreenCapture"));
}

void PermissionsModel::restart()
{
    if (m_context.services().restartApp)
        m_context.services().restartApp();
}

} // namespace mivel
