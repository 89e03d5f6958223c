#include "mcp/backgroundlifetime.h"

#include "mcp/socketserver.h"

namespace mivel {

BackgroundLifetime::BackgroundLifetime(SocketServer &socket, std::function<void()> quit,
                                       std::chrono::milliseconds firstClient, std::chrono::milliseconds grace,
                                       QObject *parent)
    : QObject(parent)
    , m_quit(std::move(quit))
    , m_grace(grace)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_staying && m_quit)
            m_quit();
    });
    connect(&socket, &SocketServer::connectionsChanged, this, &BackgroundLifetime::clientsChanged);
    if (socket.openConnections() == 0)
        m_timer.start(firstClient);
}

void BackgroundLifetime::stay()
{
    m_staying = true;
    m_timer.stop();
}

void BackgroundLifetime::clientsChanged(int open)
{
    if (m_staying)
        return;
    if (open > 0)
        m_timer.stop();
    else
        m_timer.start(m_grace);
}

} // namespace mivel
