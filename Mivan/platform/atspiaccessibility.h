#pragma once

#include "platform/accessibility.h"
#include "platform/atspibus.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <expected>

namespace mivel {

// AT-SPI 2 over D-Bus: the session bus names the accessibility bus (org.a11y.Bus), where the
// registry lists the applications that take part. Every call gives up after 500 ms; a whole
// search gives up after two seconds and answers what it has.
class AtspiAccessibility final : public QObject, public Accessibility
{
    Q_OBJECT
public:
    explicit AtspiAccessibility(QDBusConnection sessionBus, QObject *parent = nullptr);
    ~AtspiAccessibility() override;

    QCoro::Task<std::optional<ActiveFrame>> activeFrame(qint32 pid) override;
    QCoro::Task<std::optional<QString>> documentUrl(AccessibleRef frame) override;
    QCoro::Task<QList<AccessibleRef>> children(AccessibleRef element) override;

    static constexpr std::chrono::milliseconds kCallTimeout{500};
    static constexpr std::chrono::milliseconds kSearchLimit{2000};
    static constexpr int kMostApplications = 64;
    static constexpr int kMostFrames = 32;
    static constexpr int kMostDocumentNodes = 64;
    static constexpr int kDeepestDocument = 6;

private:
    QCoro::Task<QList<AccessibleRef>> childrenOn(QDBusConnection bus, AccessibleRef element);
    QCoro::Task<bool> isActive(QDBusConnection bus, AccessibleRef element);
    QCoro::Task<QString> name(QDBusConnection bus, AccessibleRef element);
    QCoro::Task<qint32> processOf(QDBusConnection bus, QString service);

    AtspiBus m_bus;
};

} // namespace mivel
