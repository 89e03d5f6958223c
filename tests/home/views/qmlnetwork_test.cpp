// A name found on the network reaches the screen as text, never as markup that makes Qt Quick
// fetch an address, and the app's engines refuse every network request a view might make:
// a loopback server stands for the address a found name points at and counts what it hears.
#include "home/homeviews.h"
#include "home/views/foundcard.h"
#include "ui/qmlnetworkguard.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>

using namespace mivel;

namespace {

// Counts the connections made to it; answers nothing.
struct Listener {
    QTcpServer server;
    int heard = 0;
    Listener()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++heard;
                socket->deleteLater();
            }
        });
    }
    [[nodiscard]] QString image() const
    {
        return QStringLiteral("<img src=\"http://127.0.0.1:%1/found.png\">").arg(server.serverPort());
    }
};

enum class Guard { none, guarded };

struct Scene {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> made;

    explicit Scene(Guard guard)
    {
        if (guard == Guard::guarded)
            guardQmlNetwork(engine);
        prepareHomeViews(engine);
        window.resize(760, 600);
    }
    void show(QQmlComponent &component, const QVariantMap &properties)
    {
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        made.reset(component.createWithInitialProperties(properties));
        auto *item = qobject_cast<QQuickItem *>(made.get());
        ASSERT_TRUE(item) << component.errorString().toStdString();
        item->setParentItem(window.contentItem());
        item->setWidth(720);
        window.show();
    }
    void showInline(const QByteArray &qml, const QVariantMap &properties)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Inline.qml")));
        show(component, properties);
    }
};

// The same markup shown as rich text in an engine without the guard: proves that the listener
// would hear the fetch the tests below expect never to happen.
const QByteArray kRichText = R"(
import QtQuick
Text { required property string name; text: name; textFormat: Text.RichText; width: 300 }
)";

} // namespace

TEST(QmlNetwork, AnUnguardedRichTextFetchesItsImage)
{
    Listener listener;
    Scene scene(Guard::none);
    scene.showInline(kRichText, {{QStringLiteral("name"), listener.image() + QStringLiteral("Lamp")}});
    ASSERT_TRUE(test::waitUntil([&] { return listener.heard > 0; }, std::chrono::seconds(5)));
}

TEST(QmlNetwork, AGuardedEngineRefusesTheFetch)
{
    Listener listener;
    Scene scene(Guard::guarded);
    scene.showInline(kRichText, {{QStringLiteral("name"), listener.image() + QStringLiteral("Lamp")}});
    // An Image with a remote source and a request from script are refused the same way.
    scene.showInline(QByteArray(R"(
import QtQuick
Item {
    required property string address
    Image { source: parent.address }
    Component.onCompleted: { var r = new XMLHttpRequest(); r.open("GET", address); r.send() }
}
)"), {{QStringLiteral("address"), QStringLiteral("http://127.0.0.1:%1/x").arg(listener.server.serverPort())}});
    QTest::qWait(1500);
    EXPECT_EQ(listener.heard, 0);
}

TEST(QmlNetwork, AGuardedEngineStillLoadsLocalFiles)
{
    Scene scene(Guard::guarded);
    QQmlComponent component(&scene.engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Home/FoundCard.qml")));
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
}

// The found card draws an announced name as it is: the markup shows as its characters and
// nothing is fetched, even in an engine without the guard.
TEST(QmlNetwork, AFoundNameWithAnImageIsShownAsText)
{
    Listener listener;
    FoundCardModel card;
    HomeScan::Found lamp;
    lamp.what = HomeScan::What::wled;
    lamp.name = listener.image() + QStringLiteral("Lamp");
    lamp.host = QStringLiteral("192.168.1.9");
    card.show({lamp}, {}, false);
    Scene scene(Guard::none);
    QQmlComponent component(&scene.engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Home/FoundCard.qml")));
    scene.show(component, {{QStringLiteral("card"), QVariant::fromValue(&card)}});
    QTest::qWait(1500);
    EXPECT_EQ(listener.heard, 0);
}
