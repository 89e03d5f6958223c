#include "desktoppeers.h"
#include "platform/atspiaccessibility.h"
#include "support/coro.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace mivel;

namespace {

const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// One (so) entry of GetChildren.
struct Child {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument &operator<<(QDBusArgument &arg, const Child &c)
{
    arg.beginStructure();
    arg << c.service << c.path;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, Child &c)
{
    arg.beginStructure();
    arg >> c.service >> c.path;
    arg.endStructure();
    return arg;
}

struct Node {
    QString name;
    bool active = false;
    QStringList children;  // paths on the same connection
    QString documentUrl;   // non-empty: the node is a document
    bool slow = false;     // never answers GetState
};

} // namespace

Q_DECLARE_METATYPE(Child)

namespace {

// One application's accessibility tree as AT-SPI 2 puts it on the bus (elements with
// org.a11y.atspi.Accessible, documents with org.a11y.atspi.Document); the registry's tree lists
// the applications, and it also answers for org.a11y.Bus.
class FakeTree : public QDBusVirtualObject
{
public:
    QString self;                 // this connection's name on the bus
    QString address;              // what org.a11y.Bus.GetAddress answers
    QHash<QString, Node> nodes;   // by path
    QList<Child> applications;    // for the registry's root

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QDBusConnection bus(connection);
        const QString member = message.member();
        const QString path = message.path();
        if (member == QLatin1String("GetAddress"))
            return bus.send(message.createReply(address));
        if (member == QLatin1String("GetChildren")) {
            QList<Child> children = path == kRootPath && !applications.isEmpty() ? applications : QList<Child>();
            for (const QString &child : nodes.value(path).children)
                children.append({self, QDBusObjectPath(child)});
            return bus.send(message.createReply(QVariant::fromValue(children)));
        }
        if (!nodes.contains(path))
            return false;
        const Node &node = nodes[path];
        if (member == QLatin1String("GetState")) {
            if (node.slow)
                return true; // no answer: the caller's time-out decides
            return bus.send(message.createReply(QVariant::fromValue(QList<uint>{node.active ? 2u : 0u, 0u})));
        }
        if (member == QLatin1String("Get") && message.arguments().value(1).toString() == QLatin1String("Name"))
            return bus.send(message.createReply(QVariant::fromValue(QDBusVariant(node.name))));
        if (member == QLatin1String("GetInterfaces")) {
            QStringList interfaces{QStringLiteral("org.a11y.atspi.Accessible")};
            if (!node.documentUrl.isEmpty())
                interfaces << QStringLiteral("org.a11y.atspi.Document");
            return bus.send(message.createReply(interfaces));
        }
        if (member == QLatin1String("GetAttributeValue")) {
            const bool docUrl = message.arguments().value(0).toString() == QLatin1String("DocURL");
            return bus.send(message.createReply(docUrl ? node.documentUrl : QString()));
        }
        return false;
    }
};

class Atspi : public ::testing::Test
{
protected:
    test::PrivateBus bus{test::PrivateBus::Activation::Standard};
    QDBusConnection registryBus = bus.connect(QStringLiteral("a11y-registry"));
    QDBusConnection idleBus = bus.connect(QStringLiteral("a11y-idle-app"));
    QDBusConnection editorBus = bus.connect(QStringLiteral("a11y-editor-app"));
    QDBusConnection ourBus = bus.connect(QStringLiteral("a11y-reader"));
    FakeTree registry;
    FakeTree idle;
    FakeTree editor;

    void SetUp() override
    {
        ASSERT_TRUE(bus.isValid());
        qDBusRegisterMetaType<Child>();
        qDBusRegisterMetaType<QList<Child>>();
        // The same bus plays the session bus and the accessibility bus.
        registry.address = bus.address();
        registry.nodes.insert(kRootPath, Node{QStringLiteral("main"), false, {}, {}});
        registry.applications = {{idleBus.baseService(), QDBusObjectPath(kRootPath)},
                                 {editorBus.baseService(), QDBusObjectPath(kRootPath)}};
        ASSERT_TRUE(registryBus.registerVirtualObject("/", &registry, QDBusConnection::SubPath));
        ASSERT_TRUE(registryBus.registerService("org.a11y.atspi.Registry"));
        ASSERT_TRUE(registryBus.registerService("org.a11y.Bus"));

        idle.self = idleBus.baseService();
        idle.nodes.insert(kRootPath, Node{"Clock", false, {"/w1"}, {}});
        idle.nodes.insert("/w1", Node{"Clock", false, {}, {}});
        ASSERT_TRUE(idleBus.registerVirtualObject("/", &idle, QDBusConnection::SubPath));

        editor.self = editorBus.baseService();
        editor.nodes.insert(kRootPath, Node{"Text Editor", false, {"/w1", "/w2"}, {}});
        editor.nodes.insert("/w1", Node{"Old.txt", false, {}, {}});
        editor.nodes.insert("/w2", Node{"Report.txt — Text Editor", true, {"/w2/panel"}, {}});
        editor.nodes.insert("/w2/panel", Node{"", false, {"/w2/panel/doc"}, {}});
        editor.nodes.insert("/w2/panel/doc", Node{"", false, {}, "file:///home/a/Report.txt"});
        ASSERT_TRUE(editorBus.registerVirtualObject("/", &editor, QDBusConnection::SubPath));
    }
};

} // namespace

TEST_F(Atspi, FindsTheActiveWindowOfAProcess)
{
    AtspiAccessibility a11y(ourBus);
    // Every connection of this test is this process.
    const auto frame = test::await(a11y.activeFrame(::getpid()));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pid, ::getpid());
    EXPECT_EQ(frame->appName, "Text Editor");
    EXPECT_EQ(frame->frame.service, editorBus.baseService());
    EXPECT_EQ(frame->frame.path, "/w2");
    EXPECT_EQ(frame->title, "Report.txt — Text Editor");
    EXPECT_FALSE(test::await(a11y.activeFrame(::getpid() + 100000)));
}

TEST_F(Atspi, FindsTheActiveWindowOfAnyApplication)
{
    AtspiAccessibility a11y(ourBus);
    const auto frame = test::await(a11y.activeFrame(0));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->appName, "Text Editor");
    EXPECT_EQ(frame->pid, ::getpid());
}

TEST_F(Atspi, FindsTheDocumentUnderTheWindow)
{
    AtspiAccessibility a11y(ourBus);
    EXPECT_EQ(test::await(a11y.documentUrl({editorBus.baseService(), "/w2"})), "file:///home/a/Report.txt");
    EXPECT_FALSE(test::await(a11y.documentUrl({editorBus.baseService(), "/w1"})));
    const auto children = test::await(a11y.children({editorBus.baseService(), kRootPath}));
    EXPECT_EQ(children, (QList<AccessibleRef>{{editorBus.baseService(), "/w1"}, {editorBus.baseService(), "/w2"}}));
}

TEST_F(Atspi, ASilentApplicationCostsItsTimeOutAndNoMore)
{
    idle.nodes["/w1"].slow = true;
    AtspiAccessibility a11y(ourBus);
    QElapsedTimer clock;
    clock.start();
    const auto frame = test::await(a11y.activeFrame(0));
    ASSERT_TRUE(frame); // the editor after the silent clock
    EXPECT_EQ(frame->appName, "Text Editor");
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_LT(clock.elapsed(), 2500);
}

TEST(AtspiMissing, NoAccessibilityBusAnswersNothing)
{
    test::PrivateBus bus{test::PrivateBus::Activation::Standard};
    ASSERT_TRUE(bus.isValid());
    AtspiAccessibility a11y(bus.connect(QStringLiteral("alone")));
    EXPECT_FALSE(test::await(a11y.activeFrame(0)));
    EXPECT_FALSE(test::await(a11y.documentUrl({":1.1", "/x"})));
    EXPECT_TRUE(test::await(a11y.children({":1.1", "/x"})).isEmpty());
}
