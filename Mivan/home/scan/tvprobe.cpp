#include "home/scan/tvprobe.h"

#include "platform/signalwait.h"

#include <QNetworkProxy>
#include <QTcpSocket>

#include <memory>

using namespace std::chrono_literals;

namespace mivel::TVProbe {

QCoro::Task<bool> isOpen(QString host, quint16 port, std::chrono::milliseconds timeout)
{
    // Owned by this frame: an abandoned probe takes its socket with it.
    auto socket = std::make_unique<QTcpSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);
    // One of three ends finishes the wait, once: connected, failed, or the time-out.
    SignalWait wait(timeout);
    wait.on(socket.get(), &QTcpSocket::connected).on(socket.get(), &QTcpSocket::errorOccurred);
    wait.startWith([&socket, &host, port] { socket->connectToHost(host, port); });
    co_await wait;
    const bool open = socket->state() == QAbstractSocket::ConnectedState;
    socket->abort();
    co_return open;
}

QCoro::Task<std::optional<TVBrand>> brand(QString host)
{
    struct Port {
        TVBrand brand;
        quint16 port;
    };
    static constexpr Port kPorts[] = {
        {TVBrand::lg, 3001}, {TVBrand::samsung, 8002}, {TVBrand::androidTV, 6467}, {TVBrand::roku, 8060}};
    std::vector<QCoro::Task<bool>> probes;
    for (const Port &p : kPorts)
        probes.push_back(isOpen(host, p.port, 1s));
    std::optional<TVBrand> found;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const bool open = co_await std::move(probes[i]);
        if (open && !found)
            found = kPorts[i].brand;
    }
    co_return found;
}

} // namespace mivel::TVProbe
