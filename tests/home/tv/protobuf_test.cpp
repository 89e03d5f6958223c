#include "home/tv/androidpairing.h"
#include "home/tv/androidremote.h"
#include "home/tv/protobuf.h"
#include "home/tv/tvstream.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel::tv;

namespace {

// protoc's own reading of the bytes: with no schema, or as a message of the fixture's schema.
QString decodeRaw(const QByteArray &bytes, const QString &type = QString())
{
    QProcess protoc;
    const QString folder = qEnvironmentVariable("MIVEL_TEST_FIXTURES") + QStringLiteral("/hometv");
    protoc.start(QStringLiteral("protoc"), type.isEmpty() ? QStringList{QStringLiteral("--decode_raw")}
                                                          : QStringList{"--proto_path=" + folder, "--decode=" + type,
                                                                        folder + "/androidtv.proto"});
    EXPECT_TRUE(protoc.waitForStarted(10000)) << "protoc (protobuf-compiler) is needed";
    protoc.write(bytes);
    protoc.closeWriteChannel();
    EXPECT_TRUE(protoc.waitForFinished(10000));
    EXPECT_EQ(protoc.exitCode(), 0) << protoc.readAllStandardError().constData();
    return QString::fromUtf8(protoc.readAllStandardOutput());
}

} // namespace

TEST(Protobuf, WritesTheWireFormat)
{
    EXPECT_EQ(pb::varint(0), QByteArray::fromHex("00"));
    EXPECT_EQ(pb::varint(150), QByteArray::fromHex("9601"));
    EXPECT_EQ(pb::varint(~std::uint64_t(0)), QByteArray::fromHex("ffffffffffffffffff01"));
    const QByteArray inner = pb::field(1, std::uint64_t(3)) + pb::field(2, std::uint64_t(6));
    EXPECT_EQ(inner, QByteArray::fromHex("08031006"));
    EXPECT_EQ(pb::field(1, inner), QByteArray::fromHex("0a0408031006"));
    EXPECT_EQ(pb::delimited(QByteArray()), QByteArray::fromHex("00"));
}

TEST(Protobuf, ReadsWhatItCanAndStopsAtDamage)
{
    struct Case {
        const char *hex;
        pb::Message expected;
    };
    const Case cases[] = {
        {"089601", {{1, std::uint64_t(150)}}},
        {"", {}},
        // field 2 says ten bytes, three follow
        {"0801120a616263", {{1, std::uint64_t(1)}}},
        // field 5 twice: the second stays
        {"28012802", {{5, std::uint64_t(2)}}},
        // wire types 1 and 5 are skipped, what follows is read
        {"0901020304050607081d0102030410 07", {{2, std::uint64_t(7)}}},
        // a group ends the reading
        {"08011b1002", {{1, std::uint64_t(1)}}},
        // an int32 -1 from another encoder: ten bytes, all 64 bits
        {"08ffffffffffffffffff01", {{1, ~std::uint64_t(0)}}},
        // an eleven-byte varint ends the reading at that field
        {"0801" "10ffffffffffffffffffff01", {{1, std::uint64_t(1)}}},
        // a length near 2^64 doesn't wrap the position
        {"0801" "12ffffffffffffffffff01" "00", {{1, std::uint64_t(1)}}},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = QByteArray::fromHex(QByteArray(c.hex).replace(' ', ""));
        EXPECT_EQ(pb::decode(bytes), c.expected) << c.hex;
    }
}

TEST(Protobuf, ProtocReadsOurMessagesAsWeMeantThem)
{
    const QByteArray request = AndroidTVPairing::pairingMessage(
        pb::field(10, pb::field(1, QByteArrayLiteral("atvremote")) + pb::field(2, QByteArrayLiteral("Mivel"))));
    EXPECT_EQ(decodeRaw(request, "PairingMessage").toStdString(),
              "protocol_version: 2\nstatus: 200\npairing_request {\n  service_name: \"atvremote\"\n  client_name: \"Mivel\"\n}\n");
    const QByteArray encoding = pb::field(1, std::uint64_t(3)) + pb::field(2, std::uint64_t(6));
    const QByteArray options = AndroidTVPairing::pairingMessage(pb::field(20, pb::field(1, encoding) + pb::field(3, std::uint64_t(1))));
    EXPECT_EQ(decodeRaw(options, "PairingMessage").toStdString(),
              "protocol_version: 2\nstatus: 200\noptions {\n  input_encoding {\n    type: 3\n    symbol_length: 6\n  }\n"
              "  preferred_role: 1\n}\n");
    EXPECT_EQ(decodeRaw(AndroidTVDriver::keyPress(AndroidTVDriver::VolumeUp)).toStdString(), "10 {\n  1: 24\n  2: 3\n}\n");
    AndroidTVDriver::Reading reading;
    const auto configure = AndroidTVDriver::reply(pb::field(1, pb::field(1, std::uint64_t(622))), reading);
    ASSERT_TRUE(configure);
    EXPECT_EQ(decodeRaw(*configure, "RemoteMessage").toStdString(),
              "configure {\n  code: 99\n  device_info {\n    unknown: 1\n    version_code: \"1\"\n    package_name: \"atvremote\"\n"
              "    app_version: \"1.0.0\"\n  }\n}\n");
    const auto pong = AndroidTVDriver::reply(pb::field(8, pb::field(1, std::uint64_t(7))), reading);
    ASSERT_TRUE(pong);
    EXPECT_EQ(decodeRaw(*pong, "RemoteMessage").toStdString(), "ping_response {\n  value: 7\n}\n");
}

TEST(TVStreamFrames, AreTakenWholeOneAtATime)
{
    QByteArray buffer = pb::delimited("ab") + pb::delimited(QByteArray()) + QByteArray::fromHex("05") + "xy";
    auto first = TVStream::takeFrame(buffer);
    ASSERT_TRUE(first && first->bytes);
    EXPECT_EQ(*first->bytes, "ab");
    auto empty = TVStream::takeFrame(buffer);
    ASSERT_TRUE(empty && empty->bytes); // a zero-length frame is a message, not nothing
    EXPECT_TRUE(empty->bytes->isEmpty());
    auto partial = TVStream::takeFrame(buffer);
    ASSERT_TRUE(partial);
    EXPECT_FALSE(partial->bytes);
    EXPECT_EQ(buffer, QByteArray::fromHex("05") + "xy"); // kept for the next read

    QByteArray unfinished = QByteArray(9, char(0x80)); // the prefix may still end
    auto waiting = TVStream::takeFrame(unfinished);
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(waiting->bytes);
    QByteArray endless = QByteArray(10, char(0x80)) + "abc"; // a prefix that never ends
    EXPECT_FALSE(TVStream::takeFrame(endless)); // refused, not buffered until the time-out

    QByteArray huge = pb::varint(std::uint64_t(1) << 40);
    EXPECT_FALSE(TVStream::takeFrame(huge)); // refused, not waited for
}
