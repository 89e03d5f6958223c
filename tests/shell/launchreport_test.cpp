#include "shell/launchreport.h"
#include "support/filesizelimit.h"
#include "support/testenv.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace mivel;

TEST(LaunchReport, WritesSixLinesInItsFormat)
{
    LaunchFacts f;
    // 09:00 in Rome is 08:00 UTC: the report always speaks UTC
    f.launched = QDateTime(QDate(2026, 1, 31), QTime(9, 0, 0), QTimeZone("Europe/Rome"));
    f.shortcut = {"⌃", "⌥", "Space"};
    f.hotKeyRegistered = true;
    f.statusIconVisible = true;
    f.statusIconFrame = QRectF(1200, 0, 24.5, 24);
    f.accessibility = true;
    f.microphone = 3;
    f.speech = 0;
    f.mailAutomation = QStringLiteral("not asked yet");
    f.calendarAllowed = true;
    EXPECT_EQ(launchReportText(f).toStdString(),
              "launched 2026-01-31 08:00:00 +0000\n"
              "hotkey ⌃⌥Space registered true\n"
              "status icon visible true frame (1200.0, 0.0, 24.5, 24.0)\n"
              "accessibility true screen recording false\n"
              "microphone 3 speech 0 (3 = allowed)\n"
              "mail automation not asked yet · calendar allowed");
}

TEST(LaunchReport, ShowsAMissingIconAndHotKey)
{
    LaunchFacts f;
    f.launched = QDateTime(QDate(2026, 7, 1), QTime(23, 59, 59), Qt::UTC);
    f.mailAutomation = QStringLiteral("Mail not running");
    const QStringList lines = launchReportText(f).split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], "hotkey  registered false");
    EXPECT_EQ(lines[2], "status icon visible false frame (0.0, 0.0, 0.0, 0.0)");
    EXPECT_EQ(lines[5], "mail automation Mail not running · calendar not allowed");
}

TEST(LaunchReport, ReplacesTheFileAndReportsAFolderItCannotWrite)
{
    test::TempFolder folder;
    ASSERT_TRUE(writeLaunchReport(folder.path(), "first").has_value());
    ASSERT_TRUE(writeLaunchReport(folder.path(), "second").has_value());
    QFile file(folder.file("diagnostics.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second");
    EXPECT_FALSE(writeLaunchReport(folder.file("missing/deeper"), "x").has_value());
}

TEST(LaunchReport, AReportTheDiskCantTakeIsReportedAndTheLastOneKept)
{
    test::TempFolder folder;
    ASSERT_TRUE(writeLaunchReport(folder.path(), "first").has_value());
    {
        test::FileSizeLimit limit(8192);
        const auto written = writeLaunchReport(folder.path(), QString(40000, QLatin1Char('r')));
        ASSERT_FALSE(written.has_value()) << "a report cut short was written";
    }
    QFile file(folder.file("diagnostics.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "first");
}
