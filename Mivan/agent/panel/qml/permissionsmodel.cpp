#include "agent/panel/qml/permissionsmodel.h"

#include "agent/panel/qml/panelcontext.h"
#include "platform/accessibilitystatus.h"
#include "platform/permissionrows.h"
#include "app/settingsstore.h"

#include <QVariantMap>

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

PermissionSources PermissionsModel::sources() const
{
    const PanelServices &s = m_context.services();
    return {s.accessibility, s.screenCaptureAllowed, s.requestScreenCapture};
}

bool PermissionsModel::dismissed() const
{
    const SettingsStore *settings = m_context.services().settings;
    return settings && settings->boolValue(QLatin1String(kDismissedKey));
}

bool PermissionsModel::shown() const
{
    if (dismissed())
        return false;
    for (const QVariant &row : m_rows)
        if (!row.toMap().value(QStringLiteral("granted")).toBool())
            return true;
    return false;
}

void PermissionsModel::refresh()
{
    const QVariantList rows = permissionRows(sources());
    const bool different = rows != m_rows;
    m_rows = rows;
    // Once every row is granted the card is gone and polls no more.
    if (shown() && !m_poll.isActive())
        m_poll.start();
    else if (!shown())
        m_poll.stop();
    if (different)
        Q_EMIT changed();
}

void PermissionsModel::dismiss()
{
    if (SettingsStore *settings = m_context.services().settings)
        settings->setValue(QLatin1String(kDismissedKey), true);
    m_poll.stop();
    Q_EMIT changed();
}

void PermissionsModel::allow(const QString &id)
{
    askPermission(sources(), id);
    refresh();
}

} // namespace mivel
