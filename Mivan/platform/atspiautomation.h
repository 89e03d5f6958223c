#pragma once

#include "platform/interfaceautomation.h"

#include <QDBusConnection>
#include <QObject>

#include <atomic>
#include <chrono>

namespace mivel {

// InterfaceAutomation over AT-SPI 2: the session bus names the accessibility bus (org.a11y.Bus);
// on it the registry lists the applications, and each application serves its elements with the
// org.a11y.atspi interfaces (Accessible, Action, Component, Text, EditableText, Value). Every call
// is awaited with its own time-out, so a hung application costs at most that long per call.
// Lives on the thread that uses it (the main thread).
class AtspiAutomation final : public QObject, public InterfaceAutomation
{
    Q_OBJECT
public:
    explicit AtspiAutomation(QDBusConnection sessionBus, QObject *parent = nullptr);
    ~AtspiAutomation() override;

    QCoro::Task<bool> available() override;
    std::optional<bool> lastKnownAvailable() const override;

    QCoro::Task<std::optional<AccessibleRef>> focusedWindow(qint32 pid) override;
    QCoro::Task<std::optional<AccessibleRef>> menuBar(qint32 pid) override;

    QCoro::Task<QString> role(AccessibleRef element) override;
    QCoro::Task<ElementTexts> texts(AccessibleRef element) override;
    QCoro::Task<std::optional<QString>> title(AccessibleRef element) override;
    QCoro::Task<QList<AccessibleRef>> children(AccessibleRef element) override;

    QCoro::Task<bool> press(AccessibleRef element) override;
    QCoro::Task<bool> focus(AccessibleRef element) override;
    QCoro::Task<bool> setText(AccessibleRef element, QString text) override;
    QCoro::Task<std::optional<QRect>> screenRect(AccessibleRef element) override;

    // The interface tools' name for an AT-SPI role name ("push button") and the element's
    // states (the two words of GetState): "AXButton". Roles without a counterpart of their own
    // become "AX" and their name in camel case ("menu bar": "AXMenuBar").
    [[nodiscard]] static QString roleFor(const QString &atspiRoleName, quint64 states);

    static constexpr std::chrono::milliseconds kCallTimeout{1000};
    static constexpr int kMostApplications = 64;
    static constexpr int kMostWindows = 32;
    static constexpr int kMenuBarSearchNodes = 64;
    static constexpr int kMenuBarSearchDepth = 3;

private:
    QCoro::Task<std::optional<QDBusConnection>> bus();

    QDBusConnection m_session;
    QString m_connectionName;
    bool m_connected = false;
    std::atomic<int> m_known{-1}; // -1 not yet known, 0 no bus, 1 a bus
};

} // namespace mivel
