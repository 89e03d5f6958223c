// music: a media player on a bus of the test's own (an MPRIS player written with python3-dbus),
// driven through the script runner and checked with playerctl as the other side sees it; the
// music folder search; a player that refuses the call.
#include "apps/music.h"

#include "computer/scriptrunner.h"

#include "../agent/tooltestsupport.h"
#include "../computer/replytesting.h"
#include "support/coro.h"
#include "support/privatebus.h"
#include "support/testenv.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace mivel;
using namespace mivel::test;

namespace {

class Music : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.isValid());
        m_connection = m_bus.connect(QStringLiteral("music-test"));
        for (const char *file : {"Coltrane/Blue Train/01 Blue Train.flac", "Coltrane/Blue Train/02 Moment's Notice.flac",
                                 "Miles Davis/Kind of Blue/01 So What.mp3", "Road Trip.m3u", "cover.jpg"})
            m_music.write(QString::fromUtf8(file), "");
    }
    void TearDown() override
    {
        for (auto &player : m_players) {
            player->terminate();
            player->waitForFinished();
        }
    }

    QProcessEnvironment busEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        return environment;
    }

    // Starts a player owning org.mpris.MediaPlayer2.<name>.
    void startPlayer(const QString &name, bool deny = false)
    {
        auto player = std::make_unique<QProcess>();
        player->setProcessEnvironment(busEnvironment());
        QStringList arguments{QStringLiteral(MPRIS_PLAYER), name, m_log.file(name)};
        if (deny)
            arguments << QStringLiteral("--deny");
        player->start(QStringLiteral("/usr/bin/python3"), arguments);
        ASSERT_TRUE(player->waitForStarted());
        ASSERT_TRUE(player->waitForReadyRead(10000)) << player->readAllStandardError().toStdString();
        ASSERT_EQ(player->readLine().trimmed(), "ready");
        m_players.push_back(std::move(player));
    }

    // What playerctl, another client of the player, reads.
    QString playerctl(const QString &name, const QStringList &command) const
    {
        if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
            return QStringLiteral("(no playerctl)");
        QProcess process;
        process.setProcessEnvironment(busEnvironment());
        process.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("-p"), name} + command);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    QStringList calls(const QString &name) const
    {
        QFile file(m_log.file(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::expected<ToolReply, ToolError> music(const QString &action, const QString &query = QString())
    {
        const MusicControl tool(m_runner, m_connection, m_music.path());
        ToolArguments arguments{{QStringLiteral("action"), action}};
        if (!query.isNull())
            arguments.insert(QStringLiteral("query"), query);
        FakeToolContext context;
        return await(tool.run(arguments, context));
    }

    PrivateBus m_bus;
    QDBusConnection m_connection{QStringLiteral("none")};
    ScriptRunner m_runner;
    TempFolder m_music;
    TempFolder m_log;
    std::vector<std::unique_ptr<QProcess>> m_players;
};

} // namespace

TEST_F(Music, FindsTracksByFolderAndNameThenPlaylists)
{
    const QString root = m_music.path() + QLatin1Char('/');
    EXPECT_EQ(MusicControl::findInFolder(m_music.path(), QStringLiteral("blue train")), root + QStringLiteral("Coltrane/Blue Train/01 Blue Train.flac"));
    EXPECT_EQ(MusicControl::findInFolder(m_music.path(), QStringLiteral("MOMENT")), root + QStringLiteral("Coltrane/Blue Train/02 Moment's Notice.flac"));
    EXPECT_EQ(MusicControl::findInFolder(m_music.path(), QStringLiteral("miles")), root + QStringLiteral("Miles Davis/Kind of Blue/01 So What.mp3"));
    EXPECT_EQ(MusicControl::findInFolder(m_music.path(), QStringLiteral("road")), root + QStringLiteral("Road Trip.m3u"));
    EXPECT_EQ(MusicControl::findInFolder(m_music.path(), QString()), root + QStringLiteral("Coltrane/Blue Train/01 Blue Train.flac"));
    EXPECT_EQ(MusicControl::findInFolder(m_music.path(), QStringLiteral("cover")), std::nullopt);
    EXPECT_EQ(MusicControl::findInFolder(m_music.path(), QStringLiteral("Mahler")), std::nullopt);
}

TEST_F(Music, WithoutAPlayer)
{
    std::expected<ToolReply, ToolError> reply = music(QStringLiteral("play"));
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().message, MusicControl::noPlayerMessage());
    reply = music(QStringLiteral("pause"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->text, QStringLiteral(R"({"now_playing":"","result":"ok"})"));
    reply = music(QStringLiteral("now_playing"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->text, QStringLiteral(R"({"now_playing":"","result":"ok"})"));
    reply = music(QStringLiteral("play_search"), QStringLiteral("Mahler"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(replyObject(*reply).value(QStringLiteral("result")).toString(), QStringLiteral("nothing found"));
}

TEST_F(Music, PlaysPausesAndSkipsAsThePlayerSeesIt)
{
    startPlayer(QStringLiteral("mivelTest"));
    std::expected<ToolReply, ToolError> reply = music(QStringLiteral("play"));
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    EXPECT_EQ(jqSorted(reply->text), reply->text);
    EXPECT_EQ(replyObject(*reply).value(QStringLiteral("now_playing")).toString(), QStringLiteral("Giant Steps — John Coltrane"));
    EXPECT_EQ(playerctl(QStringLiteral("mivelTest"), {QStringLiteral("status")}), QStringLiteral("Playing"));

    reply = music(QStringLiteral("next"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(replyObject(*reply).value(QStringLiteral("now_playing")).toString(), QStringLiteral("Naima — John Coltrane"));
    reply = music(QStringLiteral("now_playing"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(replyObject(*reply).value(QStringLiteral("result")).toString(), QStringLiteral("Naima — John Coltrane"));

    reply = music(QStringLiteral("pause"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->text, QStringLiteral(R"({"now_playing":"","result":"ok"})"));
    EXPECT_EQ(playerctl(QStringLiteral("mivelTest"), {QStringLiteral("status")}), QStringLiteral("Paused"));
    // An action outside the list plays.
    reply = music(QStringLiteral("Shuffle"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(calls(QStringLiteral("mivelTest")),
              (QStringList{QStringLiteral("Play"), QStringLiteral("Next"), QStringLiteral("Pause"), QStringLiteral("Play")}));
}

TEST_F(Music, PlaysWhatTheSearchFinds)
{
    startPlayer(QStringLiteral("mivelTest"));
    std::expected<ToolReply, ToolError> reply = music(QStringLiteral("play_search"), QStringLiteral("moment"));
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    const QString file = m_music.file(QStringLiteral("Coltrane/Blue Train/02 Moment's Notice.flac"));
    EXPECT_EQ(calls(QStringLiteral("mivelTest")), QStringList{QStringLiteral("OpenUri ") + QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    EXPECT_EQ(replyObject(*reply).value(QStringLiteral("result")).toString(), QStringLiteral("playing Coltrane/Blue Train/02 Moment's Notice.flac"));
    EXPECT_EQ(playerctl(QStringLiteral("mivelTest"), {QStringLiteral("metadata"), QStringLiteral("title")}), QStringLiteral("02 Moment's Notice.flac"));

    // Nothing found: the player is left alone.
    reply = music(QStringLiteral("play_search"), QStringLiteral("Mahler"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(replyObject(*reply).value(QStringLiteral("result")).toString(), QStringLiteral("nothing found"));
    EXPECT_EQ(calls(QStringLiteral("mivelTest")).size(), 1);
}

TEST_F(Music, ThePlayerThatPlaysIsTheOneAsked)
{
    startPlayer(QStringLiteral("aaa"));
    startPlayer(QStringLiteral("zzz"));
    playerctl(QStringLiteral("zzz"), {QStringLiteral("play")});
    const std::expected<ToolReply, ToolError> reply = music(QStringLiteral("pause"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(calls(QStringLiteral("aaa")), QStringList());
    EXPECT_EQ(calls(QStringLiteral("zzz")), (QStringList{QStringLiteral("Play"), QStringLiteral("Pause")}));
}

TEST_F(Music, APlayerThatRefusesSaysSoInLinuxWords)
{
    startPlayer(QStringLiteral("locked"), true);
    const std::expected<ToolReply, ToolError> reply = music(QStringLiteral("play"));
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().message, ScriptRunner::notAllowedMessage());
}

// A real player: headless mpv with its MPRIS plug-in (mpv-mpris) on the test's bus. What it
// plays and whether it is paused are read from mpv itself, over its JSON IPC socket.
TEST_F(Music, DrivesMpvThroughItsMprisPlugin)
{
    const QString plugin = QStringLiteral("/usr/lib/mpv-mpris/mpris.so");
    if (QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty() || !QFile::exists(plugin))
        GTEST_FAIL() << "mpv and mpv-mpris are needed (scripts/setup-deps.sh installs them)";
    // Half a minute of silence as a WAV file, so mpv has something to play.
    QByteArray wav;
    const quint32 samples = 8000 * 30;
    auto put32 = [&wav](quint32 v) { for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xff)); };
    auto put16 = [&wav](quint16 v) { wav.append(char(v & 0xff)); wav.append(char(v >> 8)); };
    wav.append("RIFF");
    put32(36 + samples * 2);
    wav.append("WAVEfmt ");
    put32(16); put16(1); put16(1); put32(8000); put32(16000); put16(2); put16(16);
    wav.append("data");
    put32(samples * 2);
    wav.append(QByteArray(int(samples * 2), '\0'));
    const QString track = m_music.write(QStringLiteral("Sonny Rollins/Saxophone Colossus/01 St. Thomas.wav"), wav);

    const QString socket = m_log.file(QStringLiteral("mpv.sock"));
    QProcess mpv;
    mpv.setProcessEnvironment(busEnvironment());
    mpv.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), QStringLiteral("--idle=yes"), QStringLiteral("--ao=null"),
                                      QStringLiteral("--vo=null"), QStringLiteral("--no-terminal"),
                                      QStringLiteral("--script=") + plugin, QStringLiteral("--input-ipc-server=") + socket});
    ASSERT_TRUE(mpv.waitForStarted());
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = m_connection.interface()->isServiceRegistered(QStringLiteral("org.mpris.MediaPlayer2.mpv"));
        if (!up)
            QThread::msleep(50);
    }
    ASSERT_TRUE(up) << mpv.readAllStandardError().toStdString();

    // One property of mpv, read over its own socket.
    auto property = [&socket](const char *name) -> QJsonValue {
        QProcess ask;
        ask.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import json,socket,sys\ns=socket.socket(socket.AF_UNIX)\ns.connect(sys.argv[1])\n"
                                  "s.sendall((json.dumps({'command':['get_property',sys.argv[2]]})+'\\n').encode())\n"
                                  "print(s.makefile().readline())"),
                   socket, QString::fromLatin1(name)});
        ask.waitForFinished(10000);
        return QJsonDocument::fromJson(ask.readAllStandardOutput()).object().value(QStringLiteral("data"));
    };

    std::expected<ToolReply, ToolError> reply = music(QStringLiteral("play_search"), QStringLiteral("st. thomas"));
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    EXPECT_EQ(replyObject(*reply).value(QStringLiteral("result")).toString(),
              QStringLiteral("playing Sonny Rollins/Saxophone Colossus/01 St. Thomas.wav"));
    QJsonValue path;
    for (int i = 0; i < 50 && path.toString().isEmpty(); ++i) {
        path = property("path");
        if (path.toString().isEmpty())
            QThread::msleep(100);
    }
    EXPECT_EQ(QUrl::fromUserInput(path.toString()).toLocalFile(), track);

    reply = music(QStringLiteral("pause"));
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    EXPECT_EQ(property("pause"), QJsonValue(true));
    reply = music(QStringLiteral("play"));
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    EXPECT_EQ(property("pause"), QJsonValue(false));
    mpv.terminate();
    mpv.waitForFinished();
}
