#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace mivel::test {

// A D-Bus session bus of the test's own (a dbus-daemon child), so that fake desktop services
// can own well-known names without meeting other tests that run at the same time.
class PrivateBus
{
public:
    // Isolated: only the test's own services are on it. Standard: services installed on the
    // machine start on demand (D-Bus activation), as on a desktop session bus.
    enum class Activation { Isolated, Standard };

    explicit PrivateBus(Activation activation = Activation::Isolated);
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    [[nodiscard]] bool isValid() const { return !m_address.isEmpty(); }
    [[nodiscard]] QString address() const { return m_address; }
    // A new connection to the bus (each with its own unique name).
    [[nodiscard]] QDBusConnection connect(const QString &name);

private:
    QProcess m_daemon;
    QTemporaryDir m_configDir;
    QString m_address;
    QStringList m_names;
};

} // namespace mivel::test
