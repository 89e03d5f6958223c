// storage_info: byte-count texts, the card and reply, and the real root file system compared
// with df.
#include "agent/tools/storageinfo.h"

#include "support/coro.h"
#include "support/testenv.h"
#include "tooltestsupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

constexpr qint64 GB = 1000LL * 1000 * 1000;

struct Ran {
    std::expected<ToolReply, ToolError> result;
    QList<Card> shown;
};

Ran runWith(StorageInfo::VolumeReader reader)
{
    const StorageInfo tool(std::move(reader));
    FakeToolContext context;
    Ran ran{await(tool.run({}, context)), {}};
    ran.shown = context.shown;
    return ran;
}

} // namespace

TEST(StorageInfo, ByteCountTexts)
{
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0 KB"},
        {500, "0.5 KB"},
        {1000, "1 KB"},
        {123456, "123.46 KB"},
        {999994, "999.99 KB"},
        {999995, "1 MB"},
        {12300000, "12.3 MB"},
        {100 * GB, "100 GB"},
        {107374182400, "107.37 GB"},
        {500 * GB, "500 GB"},
        {1500 * GB, "1.5 TB"},
        {2000000 * GB, "2000 TB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StorageInfo::byteCountText(c.bytes), c.text) << c.bytes;
}

TEST(StorageInfo, UsedPercent)
{
    EXPECT_EQ(StorageInfo::usedPercent(500 * GB, 100 * GB), 80);
    EXPECT_EQ(StorageInfo::usedPercent(3, 1), 66);
    EXPECT_EQ(StorageInfo::usedPercent(0, 0), 0);
    EXPECT_EQ(StorageInfo::usedPercent(100, 100), 0);
}

TEST(StorageInfo, CardAndReply)
{
    const Ran ran = runWith([]() -> std::expected<VolumeStats, QString> { return VolumeStats{"", 500 * GB, 100 * GB}; });
    ASSERT_TRUE(ran.result.has_value());
    EXPECT_FALSE(ran.result->isError);
    EXPECT_EQ(ran.result->text, R"({"available":"100 GB","note":"The user sees this as a storage card. Reply in one )"
                                R"(short sentence.","total":"500 GB","used_percent":80,"volume":""})");
    ASSERT_EQ(ran.shown.size(), 1);
    EXPECT_EQ(ran.shown[0], (Card{Card::Storage{"File System", 500 * GB, 100 * GB}}));

    const Ran named = runWith([]() -> std::expected<VolumeStats, QString> { return VolumeStats{"Data", std::nullopt, 5}; });
    EXPECT_EQ(named.shown[0], (Card{Card::Storage{"Data", 0, 5}}));
    const QJsonObject reply = QJsonDocument::fromJson(named.result->text.toUtf8()).object();
    EXPECT_EQ(reply.value("volume").toString(), "Data");
    EXPECT_EQ(reply.value("used_percent").toInt(), 0);
}

TEST(StorageInfo, AFailedReadIsTheError)
{
    const Ran ran = runWith([]() -> std::expected<VolumeStats, QString> {
        return std::unexpected(QString("Couldn't read the disk's size: Input/output error."));
    });
    ASSERT_FALSE(ran.result.has_value());
    EXPECT_EQ(ran.result.error().message, "Couldn't read the disk's size: Input/output error.");
    EXPECT_TRUE(ran.shown.isEmpty());
}

TEST(StorageInfo, RootFileSystemMatchesDf)
{
    QProcess df;
    df.start("df", {"-B1", "--output=size,avail", "/"});
    ASSERT_TRUE(df.waitForFinished(30000));
    const QList<QByteArray> lines = df.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QList<QByteArray> numbers = lines[1].simplified().split(' ');
    ASSERT_EQ(numbers.size(), 2);

    const auto stats = StorageInfo::readRootVolume();
    ASSERT_TRUE(stats.has_value());
    EXPECT_EQ(stats->total, numbers[0].toLongLong());
    // Free space moves while tests write; allow a little.
    EXPECT_NEAR(double(*stats->available), numbers[1].toDouble(), 64.0 * 1024 * 1024);
}

TEST(StorageInfo, RootLabelFromTheDeviceMountedAtRoot)
{
    const QString device = "/dev/loop0";
    if (!QFile::exists(device))
        GTEST_SKIP() << "no block device to point a label at";
    TempFolder labels;
    QFile::link(device, labels.file("My\\x20Disk"));
    QFile::link("/dev/null", labels.file("NotABlockDevice"));
    const QByteArray mountInfo = "22 1 0:21 / /proc rw - proc proc rw\n"
                                 "30 1 7:0 / / rw,relatime shared:1 - ext4 /dev/loop0 rw\n"
                                 "31 30 7:1 / /home rw - ext4 /dev/loop1 rw\n";
    EXPECT_EQ(StorageInfo::rootLabel(mountInfo, labels.path()), "My Disk");
    // A root on another device has no label here.
    EXPECT_EQ(StorageInfo::rootLabel("30 1 7:5 / / rw - ext4 /dev/nothing rw\n", labels.path()), "");
    EXPECT_EQ(StorageInfo::rootLabel("", labels.path()), "");
}
