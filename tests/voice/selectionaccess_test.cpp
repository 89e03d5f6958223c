// The desktop side of the selection hand-off: who holds X's PRIMARY selection, against a real X
// server with xclip holding it; and the in-place replacement against an editable text element
// on a private bus, which keeps the user's text when the element refuses the new text.
#include "../platform/desktoppeers.h"
#include "platform/fakeaccessibility.h"
#include "platform/fakewindowcontrol.h"
#include "platform/linuxselectionaccess.h"
#include "platform/x11connection.h"
#include "support/coro.h"
#include "support/privatebus.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

TEST(PrimaryOwner, IsTheProcessThatHoldsTheSelection)
{
    test::PrivateXServer x;
    ASSERT_TRUE(x.isRunning()) << "Xvfb did not start";
    std::unique_ptr<X11Connection> connection = X11Connection::open(x.display());
    ASSERT_TRUE(connection);
    EXPECT_EQ(primarySelectionOwner(*connection), std::nullopt) << "nobody holds it on a fresh display";

    QProcess *holder = x.client(QStringLiteral("xclip"), {"-quiet", "-selection", "primary"});
    ASSERT_TRUE(holder);
    holder->write("rm -rf build");
    holder->closeWriteChannel();
    const qint32 pid = qint32(holder->processId());
    EXPECT_TRUE(QTest::qWaitFor([&] { return primarySelectionOwner(*connection) == pid; }, 10000))
        << "owner: " << primarySelectionOwner(*connection).value_or(-1) << ", xclip: " << pid;
}

// One text element of an app on the accessibility bus (which is also the session bus here, as
// org.a11y.Bus answers): Text and EditableText over `text`, refusing inserts that contain
// `refused`.
class EditableElement : public QDBusVirtualObject
{
public:
    QString address;
    QString text;
    QString refused;
    std::pair<int, int> selection{-1, -1};
    QStringList calls;

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QDBusConnection bus(connection);
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        calls << member;
        if (member == QLatin1String("GetAddress"))
            return bus.send(message.createReply(address));
        if (member == QLatin1String("GetText")) {
            const int start = args.value(0).toInt();
            const int end = args.value(1).toInt();
            return bus.send(message.createReply(text.mid(start, end - start)));
        }
        if (member == QLatin1String("DeleteText")) {
            const int start = args.value(0).toInt();
            const int end = args.value(1).toInt();
            text.remove(start, end - start);
            return bus.send(message.createReply(true));
        }
        if (member == QLatin1String("InsertText")) {
            const QString inserted = args.value(1).toString();
            if (!refused.isEmpty() && inserted.contains(refused))
                return bus.send(message.createReply(false));
            text.insert(args.value(0).toInt(), inserted);
            return bus.send(message.createReply(true));
        }
        if (member == QLatin1String("SetSelection")) {
            selection = {args.value(1).toInt(), args.value(2).toInt()};
            return bus.send(message.createReply(true));
        }
        return false;
    }
};

class InPlaceReplace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isValid());
        element.address = bus.address();
        element.text = QStringLiteral("Dear Ana, thanks for teh notes.");
        ASSERT_TRUE(appBus.registerVirtualObject("/", &element, QDBusConnection::SubPath));
        ASSERT_TRUE(appBus.registerService("org.a11y.Bus"));
    }

    bool replace(const QString &with)
    {
        LinuxSelectionAccess access(bus.connect(QStringLiteral("reader")), tree, nullptr, windows, nullptr);
        const AccessibleRef ref{appBus.baseService(), QStringLiteral("/org/a11y/atspi/accessible/7")};
        return test::await(access.replaceText(ref, 21, 24, with));
    }

    test::PrivateBus bus;
    QDBusConnection appBus = bus.connect(QStringLiteral("editor"));
    EditableElement element;
    FakeAccessibility tree;
    FakeWindowControl windows;
};

TEST_F(InPlaceReplace, TheNewTextTakesTheSelectionsPlace)
{
    EXPECT_TRUE(replace(QStringLiteral("the")));
    EXPECT_EQ(element.text, "Dear Ana, thanks for the notes.");
}

TEST_F(InPlaceReplace, ARefusedInsertPutsTheUsersTextBackSelected)
{
    element.refused = QStringLiteral("the");
    EXPECT_FALSE(replace(QStringLiteral("the")));
    EXPECT_EQ(element.text, "Dear Ana, thanks for teh notes.") << element.calls.join(' ').toStdString();
    EXPECT_EQ(element.selection, (std::pair{21, 24}));
}

} // namespace
