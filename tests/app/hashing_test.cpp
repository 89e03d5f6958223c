#include "app/hashing.h"

#include "support/testenv.h"

#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace mivel;

TEST(Hashing, MatchesTheFips180Vectors)
{
    struct Case {
        QByteArray input;
        const char *digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case &c : cases) {
        const QByteArray digest = sha256(c.input);
        EXPECT_EQ(digest.size(), 32);
        EXPECT_EQ(hexString(digest), QLatin1String(c.digest)) << c.input.left(20).toStdString();
    }
}

TEST(Hashing, AgreesWithSha256sumAcrossBlockBoundaries)
{
    test::TempFolder folder;
    QRandomGenerator random(20260305);
    // Lengths around the 55/56/64-byte padding edges, a multi-block one, and one with NULs.
    for (int length : {1, 55, 56, 63, 64, 65, 119, 120, 128, 4097}) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(random.bounded(256));
        const QString path = folder.write(QStringLiteral("in-%1.bin").arg(length), bytes);

        QProcess tool;
        tool.start(QStringLiteral("sha256sum"), {path});
        ASSERT_TRUE(tool.waitForFinished(10000)) << "sha256sum did not finish";
        const QByteArray expected = tool.readAllStandardOutput().left(64);
        EXPECT_EQ(hexString(sha256(bytes)), QString::fromLatin1(expected)) << length;
    }
}

TEST(Hashing, DigestsBytesThatTheArrayDoesNotOwn)
{
    static const char text[] = "xxabcxx";
    const QByteArray slice = QByteArray::fromRawData(text + 2, 3);
    EXPECT_EQ(sha256(slice), sha256(QByteArrayLiteral("abc")));
}

TEST(Hashing, HexStringKeepsLeadingZeros)
{
    EXPECT_EQ(hexString(QByteArray("\x0a\x00\xff", 3)), QStringLiteral("0a00ff"));
    EXPECT_EQ(hexString({}), QString());
}
