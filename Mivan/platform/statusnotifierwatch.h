#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;

namespace mivel {

// Follows whether a StatusNotifier host (the part of a desktop panel that draws status icons) is
// registered with the session's org.kde.StatusNotifierWatcher. Every call is asynchronous.
class StatusNotifierWatch : public QObject
{
    Q_OBJECT
public:
    explicit StatusNotifierWatch(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                 QObject *parent = nullptr);

    [[nodiscard]] bool hostRegistered() const { return m_registered; }
    // True once the first answer (or the absence of a watcher) is known.
    [[nodiscard]] bool known() const { return m_known; }

    // Asks the watcher again; `answered` follows.
    void refresh();

Q_SIGNALS:
    void hostRegisteredChanged(bool registered);
    void answered();

private Q_SLOTS:
    void onHostRegistered();
    void onHostUnregistered();

private:
    void setRegistered(bool registered);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_serviceWatcher = nullptr;
    bool m_registered = false;
    bool m_known = false;
};

} // namespace mivel
