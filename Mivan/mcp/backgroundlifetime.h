#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace mivel {

class SocketServer;

// The life of an app that "mivel --mcp" started in the background, only to serve the tool
// socket: it quits `grace` after its last client leaves, or when no client came within
// `firstClient` of its start. Once the user starts using the app (opens its panel, starts it
// again), it stays like any app the user started.
class BackgroundLifetime : public QObject
{
    Q_OBJECT
public:
    BackgroundLifetime(SocketServer &socket, std::function<void()> quit,
                       std::chrono::milliseconds firstClient = std::chrono::seconds(60),
                       std::chrono::milliseconds grace = std::chrono::seconds(5), QObject *parent = nullptr);

    // The user is here: the app no longer quits by itself.
    void stay();
    [[nodiscard]] bool staying() const { return m_staying; }

private:
    void clientsChanged(int open);

    std::function<void()> m_quit;
    std::chrono::milliseconds m_grace;
    QTimer m_timer;
    bool m_staying = false;
};

} // namespace mivel
