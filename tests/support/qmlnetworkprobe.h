#pragma once

// Whether a QML engine reaches the network: a loopback listener stands for an address outside,
// and a component made in the engine asks it for an image and by script. Returns how many
// connections the listener heard within `wait` (0 for a guarded engine).

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace mivel::test {

inline int connectionsHeard(QQmlEngine &engine, int waitMs = 1500)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return -1;
    int heard = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            ++heard;
            socket->deleteLater();
        }
    });
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral(R"(
import QtQuick
Item {
    required property string address
    Image { source: parent.address + "/image.png" }
    Component.onCompleted: { var r = new XMLHttpRequest(); r.open("GET", address + "/data"); r.send() }
}
)"),
                      QUrl(QStringLiteral("qrc:/test/Probe.qml")));
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("address"), address}}));
    if (!made)
        return -1;
    QTest::qWait(waitMs);
    return heard;
}

} // namespace mivel::test
