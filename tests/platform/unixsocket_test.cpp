// The one Unix-socket helper: only a peer of this same user gets in, on either side; a path
// that doesn't fit a socket address is refused whole.
#include "platform/unixsocket.h"

#include "support/testenv.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mivel;
using mivel::test::TempFolder;
using namespace std::chrono_literals;

TEST(UnixSocket, OnlyAPeerOfTheSameUserIsAllowed)
{
    struct Case {
        std::optional<PeerCredentials> peer;
        uid_t user;
        bool allowed;
    };
    const Case cases[] = {
        {PeerCredentials{10, 1000, 1000}, 1000, true},
        {PeerCredentials{10, 1001, 1000}, 1000, false},
        {PeerCredentials{10, 0, 0}, 1000, false}, // not even root
        {PeerCredentials{10, 1000, 0}, 0, false},
        {std::nullopt, 1000, false},              // credentials that couldn't be read
    };
    for (const Case &c : cases)
        EXPECT_EQ(peerAllowed(c.peer, c.user), c.allowed) << (c.peer ? int(c.peer->uid) : -1) << " as " << c.user;
}

TEST(UnixSocket, ListensPrivatelyAndRefusesAPeerOfAnotherUser)
{
    TempFolder folder;
    const QString path = folder.path() + "/s.sock";
    const auto listener = listenUnixSocket(path, 4);
    ASSERT_TRUE(listener) << listener.error();
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);

    // Nothing waiting yet.
    EXPECT_EQ(acceptFromUser(*listener, ::geteuid()).error(), EAGAIN);

    const auto client = connectUnixSocket(path, 0ms);
    ASSERT_TRUE(client) << client.error();
    const auto ours = acceptFromUser(*listener, ::geteuid());
    ASSERT_TRUE(ours) << ours.error();
    EXPECT_EQ(peerUid(*ours), ::geteuid());
    EXPECT_EQ(peerUid(*client), ::geteuid());
    ::close(*ours);
    ::close(*client);

    // The same connection taken by a listener that serves another user only.
    const auto second = connectUnixSocket(path, 0ms);
    ASSERT_TRUE(second);
    uid_t refused = 12345;
    const auto theirs = acceptFromUser(*listener, ::geteuid() + 1, &refused);
    ASSERT_FALSE(theirs);
    EXPECT_EQ(theirs.error(), EPERM);
    EXPECT_EQ(refused, ::geteuid());
    char byte = 0;
    EXPECT_EQ(::recv(*second, &byte, 1, 0), 0); // closed on them
    ::close(*second);
    ::close(*listener);
}

TEST(UnixSocket, APathTooLongIsRefusedAndNothingIsMade)
{
    TempFolder folder;
    const QString fits = "/" + QString(maxSocketPathBytes() - 1, 'p');
    EXPECT_TRUE(socketPathFits(fits));
    EXPECT_FALSE(socketPathFits(fits + "p"));
    EXPECT_FALSE(socketPathFits(QString()));
    // Bytes count, not characters.
    EXPECT_FALSE(socketPathFits("/" + QString(maxSocketPathBytes() / 2 + 1, QChar(0x00e9))));

    const QString longPath = folder.path() + "/" + QString(maxSocketPathBytes(), 'x') + ".sock";
    EXPECT_EQ(listenUnixSocket(longPath, 4).error(), ENAMETOOLONG);
    EXPECT_EQ(connectUnixSocket(longPath, 0ms).error(), ENAMETOOLONG);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(UnixSocket, NobodyListeningIsRefusedAtOnce)
{
    TempFolder folder;
    const auto none = connectUnixSocket(folder.path() + "/none.sock", 1s);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), ENOENT);
}
