#pragma once

// What happens around the computer that automations and the proactive assistant react to: a
// Wi-Fi network joined or left, the screen locked or unlocked, the computer waking, a display
// connected or disconnected, the power cable plugged in or pulled. Every listener is called
// for every event, on the main thread, in the order they were added.
//
//   events.addListener([](const ContextEvent &e) { if (e.kind == ContextEvent::Kind::Wake) ...; });
//   events.start(); // once; later calls do nothing
//
// LinuxContextEvents is the desktop's; FakeContextEvents lets a test make events happen.

#include <QObject>
#include <QString>

#include <functional>

namespace mivel {

struct ContextEvent {
    enum class Kind {
        WifiJoined,          // name: the network's name
        WifiLeft,            // name: the network's name
        HeadphonesConnected, // name: the device's name
        ScreenUnlocked,
        ScreenLocked,
        Wake,
        DisplayConnected,    // name: the screen's name
        DisplayDisconnected, // name: the screen's name
        PowerConnected,
        OnBattery,
    };
    Kind kind = Kind::Wake;
    QString name;
    bool operator==(const ContextEvent &) const = default;
};

class ContextEvents : public QObject
{
    Q_OBJECT
public:
    using Listener = std::function<void(const ContextEvent &)>;
    using QObject::QObject;

    void addListener(Listener listener) { m_listeners.append(std::move(listener)); }

    // Reads the Wi-Fi network, the screens and the power source, and starts observing. Once:
    // later calls do nothing.
    void start()
    {
        if (m_started)
            return;
        m_started = true;
        observe();
    }
    [[nodiscard]] bool started() const { return m_started; }

protected:
    virtual void observe() = 0;
    void tell(const ContextEvent &event)
    {
        const QList<Listener> listeners = m_listeners; // a listener may add another
        for (const Listener &listener : listeners)
            listener(event);
    }

private:
    QList<Listener> m_listeners;
    bool m_started = false;
};

} // namespace mivel
