#pragma once

#include "platform/accessibilitystatus.h"

#include <QDBusConnection>

namespace mivel {

// AccessibilityStatus on AT-SPI: the "IsEnabled" property of org.a11y.Status on the session
// bus's org.a11y.Bus service. Toolkits expose their windows to AT-SPI only while it is true.
class AtSpiAccessibilityStatus final : public AccessibilityStatus
{
    Q_OBJECT
public:
    explicit AtSpiAccessibilityStatus(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                      QObject *parent = nullptr);

    [[nodiscard]] bool enabled() const override { return m_enabled; }
    void requestEnable() override;

public Q_SLOTS:
    // Reads the property again.
    void refresh();

private:
    void setEnabled(bool enabled);

    QDBusConnection m_bus;
    bool m_enabled = false;
};

} // namespace mivel
