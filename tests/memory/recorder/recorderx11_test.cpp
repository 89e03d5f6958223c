// The app's recorder on a real X server with a real window manager: windows opened, switched and
// retitled with xdotool, text read off them by Tesseract, copies made by a real clipboard owner,
// files created and moved in the home folder; then what the database holds, read with sqlite3.

#include "../memorytesting.h"
#include "platform/desktoppeers.h"
#include "platform/x11idletime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

// Big enough for Tesseract to read off an 800 by 600 screen.
const QString kFont = QStringLiteral("-adobe-courier-bold-r-normal--30-*-*-*-*-*-iso8859-1");

class RecorderOnX11 : public ::testing::Test
{
protected:
    PrivateXServer x;
    TempFolder home;
    QString database = home.file(QStringLiteral("data/memory.sqlite"));
    QProcess probe;
    std::vector<std::unique_ptr<QProcess>> owners;

    void SetUp() override
    {
        ASSERT_TRUE(x.isRunning()) << "Xvfb did not start";
        const QString manager = x.startWindowManager();
        ASSERT_TRUE(manager.isEmpty()) << manager.toStdString();
        for (const char *folder : {"Downloads", "Documents", "data", "config", "runtime"})
            QDir().mkpath(home.file(QString::fromLatin1(folder)));
        QFile::setPermissions(home.file(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        probe.setProcessEnvironment(environment());
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QStringLiteral(MIVEL_RECORDER_PROBE), {database});
        ASSERT_TRUE(probe.waitForStarted(5000));
        ASSERT_TRUE(probe.waitForReadyRead(15000));
        ASSERT_EQ(probe.readLine().trimmed(), "ready");
    }

    void TearDown() override
    {
        for (auto &owner : owners) {
            owner->kill();
            owner->waitForFinished(5000);
        }
        if (probe.state() != QProcess::NotRunning) {
            probe.kill();
            probe.waitForFinished(5000);
        }
    }

    // The probe's world: this display, a home of its own, no desktop bus.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = x.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.file(QStringLiteral("runtime")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("disabled:"));
        return env;
    }

    // A window with big text, brought to the front.
    bool openWindow(const QString &name, const QString &title, const QString &text)
    {
        if (!x.client(QStringLiteral("xmessage"), {QStringLiteral("-name"), name, QStringLiteral("-title"), title,
                                                   QStringLiteral("-fn"), kFont, text}))
            return false;
        return activate(title);
    }

    bool activate(const QString &title)
    {
        return x.xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                          QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$'),
                          QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    }

    // Pointer movements as a user's: the recorder only reads the screen of someone at the keyboard.
    void nudge() { (void)x.xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("2"), QStringLiteral("0")}); }

    // Waits (nudging now and then) until the query answers something containing `wanted`.
    QString waitFor(const QString &sql, const QString &wanted, int timeoutMs = 30000)
    {
        QString answer;
        (void)QTest::qWaitFor(
            [&] {
                nudge();
                answer = sqliteCli(database, sql);
                return answer.contains(wanted);
            },
            timeoutMs);
        return answer;
    }

    bool copy(const QString &text, const QStringList &flags = {})
    {
        auto owner = std::make_unique<QProcess>();
        owner->setProcessEnvironment(environment());
        owner->start(QStringLiteral(MIVEL_CLIPBOARD_OWNER), QStringList{text} + flags);
        if (!owner->waitForReadyRead(10000))
            return false;
        owners.push_back(std::move(owner));
        return true;
    }
};

} // namespace

TEST_F(RecorderOnX11, RecordsWindowsScreenTextCopiesAndFiles)
{
    // A window in front for a while: a session, and its text read off the screen.
    ASSERT_TRUE(openWindow(QStringLiteral("report"), QStringLiteral("Quarterly Report"),
                           QStringLiteral("Revenue grew twelve percent\nThe board meets on Thursday")));
    EXPECT_TRUE(waitFor(QStringLiteral("SELECT bundle || ' ' || title FROM sessions"), QStringLiteral("report Quarterly Report"))
                    .contains(QStringLiteral("report Quarterly Report")));
    // Reading runs at idle priority and is tried again after each time-out: in a parallel run with
    // every core busy it may take a few tries.
    const QString screen = waitFor(QStringLiteral("SELECT lower(body) FROM screen"), QStringLiteral("twelve"), 150000);
    EXPECT_TRUE(screen.contains(QStringLiteral("revenue"))) << screen.toStdString();
    EXPECT_EQ(sqliteCli(database, QStringLiteral("SELECT count(*) FROM screen s JOIN sessions x ON s.session = x.id "
                                                 "WHERE x.bundle = 'report'")),
              QStringLiteral("1"));

    // A copy while the report is in front; a password manager's copy is not kept.
    ASSERT_TRUE(copy(QStringLiteral("Meet at the north entrance")));
    EXPECT_TRUE(waitFor(QStringLiteral("SELECT app || ': ' || body FROM clips"), QStringLiteral("north entrance"))
                    .contains(QStringLiteral("Xmessage: Meet at the north entrance")));
    ASSERT_TRUE(copy(QStringLiteral("correct horse battery staple"), {QStringLiteral("--password-hint")}));

    // The title changes: a new session that starts where the last one ended.
    ASSERT_TRUE(x.xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Quarterly Report$"),
                           QStringLiteral("set_window"), QStringLiteral("--name"), QStringLiteral("Quarterly Report v2")}));
    waitFor(QStringLiteral("SELECT title FROM sessions"), QStringLiteral("Quarterly Report v2"));

    // Another window comes to the front and stays.
    ASSERT_TRUE(openWindow(QStringLiteral("shopping"), QStringLiteral("Shopping List"), QStringLiteral("Milk eggs bread")));
    waitFor(QStringLiteral("SELECT title FROM sessions"), QStringLiteral("Shopping List"));

    // Files made and moved in the home folder.
    {
        QFile notes(home.file(QStringLiteral("Documents/notes.txt")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("notes") == 5);
        QFile invoice(home.file(QStringLiteral("Downloads/invoice.pdf")));
        ASSERT_TRUE(invoice.open(QIODevice::WriteOnly) && invoice.write("%PDF") == 4);
    }
    waitFor(QStringLiteral("SELECT path FROM files"), QStringLiteral("invoice.pdf"));
    ASSERT_TRUE(QFile::rename(home.file(QStringLiteral("Downloads/invoice.pdf")), home.file(QStringLiteral("Documents/invoice.pdf"))));
    waitFor(QStringLiteral("SELECT event FROM files"), QStringLiteral("moved here"));

    // The probe ends cleanly and writes the open session's end.
    probe.write("quit\n");
    ASSERT_TRUE(probe.waitForFinished(15000));
    EXPECT_EQ(probe.exitCode(), 0);

    const QString sessions = sqliteCli(
        database, QStringLiteral("SELECT bundle || '|' || title FROM sessions ORDER BY start"));
    EXPECT_EQ(sessions.split(QLatin1Char('\n')),
              (QStringList{"report|Quarterly Report", "report|Quarterly Report v2", "shopping|Shopping List"}));
    // Sessions follow one another without gap or overlap.
    EXPECT_EQ(sqliteCli(database, QStringLiteral("SELECT count(*) FROM sessions a JOIN sessions b ON b.id = a.id + 1 "
                                                 "WHERE a.end = b.start")),
              QStringLiteral("2"));
    EXPECT_EQ(sqliteCli(database, QStringLiteral("SELECT count(*) FROM sessions WHERE end > start")), QStringLiteral("3"));
    EXPECT_EQ(sqliteCli(database, QStringLiteral("SELECT count(*) FROM clips WHERE body LIKE '%horse%'")), QStringLiteral("0"));
    const QString files = sqliteCli(database, QStringLiteral("SELECT replace(path, '%1/', '') || ' ' || event FROM files ORDER BY id")
                                                  .arg(home.path()));
    EXPECT_EQ(files.split(QLatin1Char('\n')),
              (QStringList{"Documents/notes.txt added", "Downloads/invoice.pdf added", "Downloads/invoice.pdf removed",
                           "Documents/invoice.pdf moved here"}));
}

TEST(X11Idle, CountsFromTheLastInput)
{
    PrivateXServer x;
    ASSERT_TRUE(x.isRunning());
    auto idle = X11IdleTime::open(x.display());
    ASSERT_TRUE(idle);
    QTest::qWait(1200);
    const std::optional<double> before = idle->secondsNow();
    ASSERT_TRUE(before);
    EXPECT_GE(*before, 1.0);
    ASSERT_TRUE(x.xdotool({QStringLiteral("mousemove"), QStringLiteral("10"), QStringLiteral("10")}));
    const std::optional<double> after = idle->secondsNow();
    ASSERT_TRUE(after);
    EXPECT_LT(*after, 0.5);
    EXPECT_FALSE(X11IdleTime::open(":987"));
}
