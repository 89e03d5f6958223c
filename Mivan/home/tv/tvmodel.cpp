#include "home/tv/tvmodel.h"

#include "home/net/homerequest.h"
#include "platform/signalwait.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <cmath>
#include <limits>
#include <memory>

namespace mivel::tv {

QString displayName(TVBrand brand)
{
    switch (brand) {
    case TVBrand::lg: return QStringLiteral("LG");
    case TVBrand::samsung: return QStringLiteral("Samsung");
    case TVBrand::androidTV: return QStringLiteral("Android TV");
    case TVBrand::roku: return QStringLiteral("Roku");
    }
    return {};
}

quint16 controlPort(TVBrand brand)
{
    switch (brand) {
    case TVBrand::lg: return 3001;
    case TVBrand::samsung: return 8002;
    case TVBrand::androidTV: return 6467;
    case TVBrand::roku: return 8060;
    }
    return 0;
}

QString TVError::message() const
{
    switch (kind) {
    case Kind::cant: return text;
    case Kind::notAnswering: return QStringLiteral("The TV isn't answering.");
    case Kind::refused: return QStringLiteral("The TV said no. Try again and choose Allow on its screen.");
    case Kind::pairAgain: return QStringLiteral("This TV needs connecting again.");
    case Kind::cantWake:
        return QStringLiteral("The TV didn't wake up. Turn it on with its remote; some TVs can't be woken over the network.");
    case Kind::badCode: return QStringLiteral("That isn't the code on the TV.");
    case Kind::notLocal: return QStringLiteral("That address isn't on your home network.");
    }
    return {};
}

QCoro::Task<TVResult<QString>> resolveHomeHost(QString host, LocalPolicy policy)
{
    const auto address = co_await lookUpHomeHost(host, policy, std::chrono::seconds(3));
    if (!address)
        co_return std::unexpected(address.error() == HomeNetError::notLocal ? TVError::notLocal() : TVError::notAnswering());
    co_return address->toString();
}

bool sendWakeOnLAN(const QString &mac, const TVContext &context)
{
    const auto packet = magicPacket(mac);
    if (!packet)
        return false;
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return false;
    const qint64 sent = socket.writeDatagram(*packet, context.wakeAddress, context.wakePort);
    return sent == packet->size();
}

QCoro::Task<TVResult<void>> wakeTV(TVConnection tv, std::chrono::milliseconds timeout, TVContext context)
{
    if (!tv.mac || !sendWakeOnLAN(*tv.mac, context))
        co_return std::unexpected(TVError::cantWake());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const quint16 port = quint16(context.testPort(tv).value_or(controlPort(tv.brand)));
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline)
            co_return std::unexpected(TVError::cantWake());
        const bool open = co_await portIsOpen(tv.host, port, std::chrono::milliseconds(800), context.policy);
        if (open)
            co_return {};
        co_await SignalWait::after(std::chrono::milliseconds(400));
    }
}

QCoro::Task<bool> portIsOpen(QString host, quint16 port, std::chrono::milliseconds timeout, LocalPolicy policy)
{
    const auto started = std::chrono::steady_clock::now();
    const TVResult<QString> address = co_await resolveHomeHost(host, policy);
    if (!address)
        co_return false;
    const auto left = timeout - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (left <= std::chrono::milliseconds::zero())
        co_return false;
    co_return co_await addressAccepts(*address, port, left);
}

QCoro::Task<bool> addressAccepts(QString address, quint16 port, std::chrono::milliseconds timeout)
{
    const std::chrono::milliseconds left = timeout;
    std::unique_ptr<QTcpSocket, void (*)(QTcpSocket *)> socket(new QTcpSocket, [](QTcpSocket *t) {
        t->disconnect();
        t->deleteLater();
    });
    QTcpSocket *raw = socket.get();
    SignalWait wait(left);
    wait.on(raw, &QTcpSocket::connected).on(raw, &QTcpSocket::errorOccurred);
    const QString target = address;
    wait.startWith([raw, target, port] { raw->connectToHost(target, port); });
    co_await wait;
    const bool open = raw->state() == QAbstractSocket::ConnectedState;
    raw->abort();
    co_return open;
}


} // namespace mivel::tv

