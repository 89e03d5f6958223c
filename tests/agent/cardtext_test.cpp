// What the card views write: sizes, detail lines, labels and looks.
#include "agent/chat/cardtext.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::cardtext;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

QList<FileItem> files(int count, qint64 bytes = 1000)
{
    QList<FileItem> list;
    for (int i = 0; i < count; ++i)
        list << FileItem::fromPath(QStringLiteral("/data/f%1").arg(i), bytes);
    return list;
}

} // namespace

TEST(ByteCount, FileStyleKilobytesToTerabytes)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {7, "7 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {532'000, "532 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {12'345'678, "12.3 MB"},
        {1'200'000'000, "1.2 GB"},
        {1'234'567'890, "1.23 GB"},
        {120'000'000'000, "120 GB"},
        {500'000'000'000, "500 GB"},
        {2'500'000'000'000, "2.5 TB"},
        {5'000'000'000'000'000, "5,000 TB"},
        {-2'000'000, "-2 MB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(byteCount(bytes, english), QString::fromUtf8(text)) << bytes;
    // The extremes don't overflow.
    EXPECT_FALSE(byteCount(std::numeric_limits<qint64>::max(), english).isEmpty());
    EXPECT_FALSE(byteCount(std::numeric_limits<qint64>::min(), english).isEmpty());
}

TEST(FileCardText, DetailLine)
{
    // All matches listed: the subtitle alone.
    EXPECT_EQ(fileCardDetail(QStringLiteral("In Downloads"), files(50), 0, 50, english), QStringLiteral("In Downloads"));
    // Part of what matched.
    EXPECT_EQ(fileCardDetail(QStringLiteral("In Downloads"), files(50), 0, 230, english),
              QStringLiteral("In Downloads · showing 50 of 230"));
    // After 2 of 5 went to the Trash.
    EXPECT_EQ(fileCardDetail(QStringLiteral("In Downloads"), files(3, 400'000'000), 2, 5, english),
              QStringLiteral("1.2 GB left · 3 of 5"));
}

TEST(FileCardText, LooksButtonsAndRows)
{
    EXPECT_EQ(fileCardLook(3, 0), FileCardLook::List);
    EXPECT_EQ(fileCardLook(0, 2), FileCardLook::Hidden);
    EXPECT_EQ(fileCardLook(0, 0), FileCardLook::Nothing);

    EXPECT_FALSE(showsRemoveAll(1));
    EXPECT_TRUE(showsRemoveAll(2));
    EXPECT_EQ(removeAllTooltip(2), QStringLiteral("Move all 2 to the Trash (you can undo)"));

    struct Case { qsizetype items; bool showAll; qsizetype rows; const char *label; };
    const Case cases[] = {
        {6, false, 6, ""}, {7, false, 6, "Show 1 more"}, {7, true, 7, "Show fewer"},
        {10, false, 6, "Show 4 more"}, {0, false, 0, ""}, {6, true, 6, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(visibleRows(c.items, 6, c.showAll), c.rows) << c.items;
        EXPECT_EQ(expandLabel(c.items, 6, c.showAll), QString::fromLatin1(c.label)) << c.items;
    }
}

TEST(FileCardText, RowDetailJoinsTrailAndDate)
{
    const QString home = QDir::homePath();
    const QDateTime now = QDateTime::currentDateTime();
    const FileItem inHome = FileItem::fromPath(home + QStringLiteral("/notes.txt"), 10);
    EXPECT_EQ(fileRowDetail(inHome, now, english), QStringLiteral("Home"));
    const FileItem dated = FileItem::fromPath(home + QStringLiteral("/Documents/Taxes/2025.pdf"), 10, now.addDays(-1));
    EXPECT_EQ(fileRowDetail(dated, now, english), QStringLiteral("Documents › Taxes · yesterday"));
}

TEST(ConfirmCardText, LooksItemsAndAnsweredLine)
{
    EXPECT_EQ(confirmLook(std::nullopt, false), ConfirmLook::Open);
    EXPECT_EQ(confirmLook(true, false), ConfirmLook::Approved);
    EXPECT_EQ(confirmLook(false, false), ConfirmLook::Declined);
    EXPECT_EQ(confirmLook(true, true), ConfirmLook::Autopilot);

    EXPECT_EQ(tildePath(QStringLiteral("/home/ann/Downloads/a.zip"), QStringLiteral("/home/ann")),
              QStringLiteral("~/Downloads/a.zip"));
    EXPECT_EQ(tildePath(QStringLiteral("/home/ann"), QStringLiteral("/home/ann/")), QStringLiteral("~"));
    EXPECT_EQ(tildePath(QStringLiteral("/home/anna/x"), QStringLiteral("/home/ann")), QStringLiteral("/home/anna/x"));
    EXPECT_EQ(tildePath(QStringLiteral("Send to Bob"), QStringLiteral("/home/ann")), QStringLiteral("Send to Bob"));

    QStringList items;
    for (int i = 0; i < 12; ++i)
        items << QStringLiteral("/home/ann/f%1").arg(i);
    EXPECT_EQ(confirmShownItems(items, QStringLiteral("/home/ann")).size(), 5);
    EXPECT_EQ(confirmShownItems(items, QStringLiteral("/home/ann")).first(), QStringLiteral("~/f0"));
    EXPECT_EQ(confirmMoreLine(12), QStringLiteral("and 7 more"));
    EXPECT_EQ(confirmMoreLine(6), QStringLiteral("and 1 more"));
    EXPECT_EQ(confirmMoreLine(5), QString());

    EXPECT_EQ(confirmAnsweredText(QStringLiteral("Move 3 files to the Trash?"), true),
              QStringLiteral("Move 3 files to the Trash"));
    EXPECT_EQ(confirmAnsweredText(QStringLiteral("Really? Send it?"), false), QStringLiteral("Cancelled: Really Send it"));
}

TEST(DoneCardText, ThreeLooks)
{
    const std::optional<QString> none;
    const std::optional<QString> failed = QStringLiteral("The file is gone");
    EXPECT_EQ(doneLook(true, false), DoneLook::Undoable);
    EXPECT_EQ(doneLook(false, false), DoneLook::NotUndoable);
    EXPECT_EQ(doneLook(true, true), DoneLook::PutBack);

    EXPECT_EQ(doneFirstLine(DoneLook::Undoable, QStringLiteral("Cleared"), failed), QStringLiteral("Cleared"));
    EXPECT_EQ(doneFailureLine(DoneLook::Undoable, failed), failed);
    EXPECT_EQ(doneFirstLine(DoneLook::PutBack, QStringLiteral("Cleared"), none), QStringLiteral("Undone"));
    EXPECT_EQ(doneFirstLine(DoneLook::PutBack, QStringLiteral("Cleared"), QStringLiteral("Put back 3 files")),
              QStringLiteral("Put back 3 files"));
    EXPECT_EQ(doneSecondLine(DoneLook::PutBack, QStringLiteral("Cleared"), QStringLiteral("3 files")),
              QStringLiteral("Cleared — undone"));
    EXPECT_EQ(doneSecondLine(DoneLook::NotUndoable, QStringLiteral("Cleared"), QStringLiteral("3 files")),
              QStringLiteral("3 files"));
    EXPECT_EQ(doneFailureLine(DoneLook::PutBack, failed), std::nullopt);
}

TEST(StorageCardText, FractionNeverDividesByZero)
{
    const qint64 GB = 1'000'000'000;
    EXPECT_DOUBLE_EQ(storageFraction(500 * GB, 40 * GB), 0.92);
    EXPECT_TRUE(storageIsNearlyFull(storageFraction(500 * GB, 40 * GB)));
    EXPECT_DOUBLE_EQ(storageFraction(500 * GB, 100 * GB), 0.8);
    EXPECT_FALSE(storageIsNearlyFull(0.8));
    EXPECT_EQ(storageFraction(0, 0), 0);
    EXPECT_EQ(storageFraction(-5, 10), 0);
    EXPECT_EQ(storageFraction(100, 200), 0);
    EXPECT_EQ(storageFraction(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()), 1);
    EXPECT_EQ(storageFreeText(500 * GB, 120 * GB, english), QStringLiteral("120 GB free of 500 GB"));
}
