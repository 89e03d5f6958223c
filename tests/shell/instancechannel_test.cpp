#include "platform/localinstancechannel.h"
#include "spin.h"
#include "support/testenv.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QtConcurrent>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using Role = InstanceChannel::Role;

namespace {

// Runs `forward` off the main thread, keeping the main event loop (where the primary answers)
// turning until it returns.
std::expected<void, QString> forwardFrom(LocalInstanceChannel &secondary, const InstanceRequest &request)
{
    QFuture<std::expected<void, QString>> sent =
        QtConcurrent::run([&secondary, request] { return secondary.forward(request); });
    while (!sent.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return sent.result();
}

} // namespace

TEST(LocalInstanceChannel, ASecondStartHandsItsLinksToTheFirst)
{
    test::TempFolder folder;
    LocalInstanceChannel first(folder.path());
    ASSERT_EQ(first.claim(), Role::Primary);
    ASSERT_TRUE(first.listen().has_value());
    QSignalSpy requested(&first, &InstanceChannel::requested);

    LocalInstanceChannel second(folder.path());
    ASSERT_EQ(second.claim(), Role::Secondary);
    ASSERT_TRUE(forwardFrom(second, {{"mivel://chats", "mivel://settings?tab=ai"}}).has_value());
    ASSERT_TRUE(forwardFrom(second, {}).has_value()); // a plain second start
    ASSERT_EQ(requested.count(), 2);
    EXPECT_EQ(requested[0][0].value<InstanceRequest>().urls, (QStringList{"mivel://chats", "mivel://settings?tab=ai"}));
    EXPECT_TRUE(requested[1][0].value<InstanceRequest>().urls.isEmpty());
    EXPECT_EQ(QFile::permissions(first.socketPath()) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
}

TEST(LocalInstanceChannel, ABadRequestIsRefusedAndTheFirstGoesOn)
{
    test::TempFolder folder;
    LocalInstanceChannel first(folder.path());
    ASSERT_EQ(first.claim(), Role::Primary);
    ASSERT_TRUE(first.listen().has_value());
    QSignalSpy requested(&first, &InstanceChannel::requested);

    for (const QByteArray &line : {QByteArray("not json\n"), QByteArray("{\"urls\": [1, 2]}\n"), QByteArray("[]\n"),
                                   QByteArray(LocalInstanceChannel::kMaxLineBytes + 10, 'x')}) {
        // the primary answers on this thread, so the client must not block
        QLocalSocket socket;
        QByteArray answer;
        QObject::connect(&socket, &QLocalSocket::readyRead, [&] { answer += socket.readAll(); });
        socket.connectToServer(first.socketPath());
        socket.write(line);
        ASSERT_TRUE(spinUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
        answer += socket.readAll();
        // refused in words, or cut off when it is too long to be a request
        if (line.size() > LocalInstanceChannel::kMaxLineBytes)
            EXPECT_TRUE(answer.isEmpty());
        else
            EXPECT_EQ(answer, "error\n");
    }
    QStringList tooMany;
    for (int i = 0; i <= LocalInstanceChannel::kMaxUrls; ++i)
        tooMany << "mivel://chats";
    LocalInstanceChannel second(folder.path());
    ASSERT_EQ(second.claim(), Role::Secondary);
    EXPECT_FALSE(forwardFrom(second, {tooMany}).has_value());
    EXPECT_EQ(requested.count(), 0);
    // still answering
    EXPECT_TRUE(forwardFrom(second, {{"mivel://today"}}).has_value());
    EXPECT_EQ(requested.count(), 1);
}

TEST(LocalInstanceChannel, TakesOverFromAFirstThatIsGone)
{
    test::TempFolder folder;
    {
        LocalInstanceChannel gone(folder.path());
        ASSERT_EQ(gone.claim(), Role::Primary);
        ASSERT_TRUE(gone.listen().has_value());
    }
    // A crash leaves a socket file behind; the next start must not mistake it for a live one.
    QFile leftover(folder.file("instance.sock"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    LocalInstanceChannel next(folder.path());
    ASSERT_EQ(next.claim(), Role::Primary);
    EXPECT_TRUE(next.listen().has_value());
}

TEST(LocalInstanceChannel, ForwardGivesUpWhenNobodyAnswers)
{
    test::TempFolder folder;
    LocalInstanceChannel lonely(folder.path());
    QElapsedTimer timer;
    timer.start();
    const auto sent = lonely.forward({});
    EXPECT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error(), "Mivel is already running but didn't answer.");
    EXPECT_LT(timer.elapsed(), 8000);
}
