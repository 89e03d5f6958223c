// The voice log: private, in call order, kept short, and a failed write is told.
#include "app/privatelog.h"
#include "voice/voicelog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace mivel {
namespace {

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(VoiceLog, LinesGoToAPrivateFileInCallOrderWithTheirTime)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("voice.log"));
    ASSERT_TRUE(appendPrivateLogLine(QStringLiteral("12:00:01  first\n"), path));
    ASSERT_TRUE(appendPrivateLogLine(QStringLiteral("12:00:02  sent: café\n"), path));
    EXPECT_EQ(read(path), QStringLiteral("12:00:01  first\n12:00:02  sent: café\n").toUtf8());
    EXPECT_EQ(modeOf(path), 0600u);

    // The app's own writer: "<HH:mm:ss>  <text>".
    voiceLog(QStringLiteral("one"));
    voiceLog(QString());
    flushVoiceLog();
    const QList<QByteArray> lines = read(voiceLogFile()).split('\n');
    ASSERT_GE(lines.size(), 3);
    const QByteArray &one = lines.at(lines.size() - 3);
    EXPECT_EQ(one.size(), 8 + 2 + 3);
    EXPECT_TRUE(one.endsWith("  one"));
    EXPECT_EQ(lines.at(lines.size() - 2).size(), 10); // the time and two spaces
    EXPECT_EQ(modeOf(voiceLogFile()), 0600u);
}

TEST(VoiceLog, AFileOthersCouldReadIsMadePrivate)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("voice.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old\n");
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ASSERT_TRUE(appendPrivateLogLine(QStringLiteral("new\n"), path));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(read(path), QByteArray("old\nnew\n"));
}

TEST(VoiceLog, PastItsSizeTheLogStartsAgainKeepingOneOlderGeneration)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("voice.log"));
    const QString old = folder.filePath(QStringLiteral("voice.old.log"));
    ASSERT_TRUE(appendPrivateLogLine(QString(60, u'a') + u'\n', path, 100));
    ASSERT_TRUE(appendPrivateLogLine(QString(60, u'b') + u'\n', path, 100)); // 61 bytes: not yet
    EXPECT_FALSE(QFile::exists(old));
    ASSERT_TRUE(appendPrivateLogLine(QStringLiteral("c\n"), path, 100)); // 122 bytes: moved aside first
    EXPECT_EQ(read(path), QByteArray("c\n"));
    EXPECT_EQ(read(old).size(), 122);
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(VoiceLog, AWriteThatFailsSaysWhyAndFollowsNoLink)
{
    QTemporaryDir folder;
    EXPECT_FALSE(appendPrivateLogLine(QStringLiteral("x\n"), folder.filePath(QStringLiteral("missing/voice.log"))));

    // A link planted at the log's place is not written through.
    const QString target = folder.filePath(QStringLiteral("elsewhere"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep\n");
    file.close();
    const QString path = folder.filePath(QStringLiteral("voice.log"));
    ASSERT_TRUE(QFile::link(target, path));
    const auto written = appendPrivateLogLine(QStringLiteral("spoken words\n"), path);
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.error().isEmpty());
    EXPECT_EQ(read(target), QByteArray("keep\n"));
}

} // namespace
} // namespace mivel
