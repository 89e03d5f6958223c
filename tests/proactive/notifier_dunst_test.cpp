// The notifier through the real notifications layer against dunst, a real notification server,
// on a private bus and a private X server. The user's hand is dunst's own control program:
// "dunstctl context" opens the notice's menu of actions (its chooser is a script that picks
// the button the test names), "dunstctl action" clicks the notice, "dunstctl close" dismisses it.
#include "app/undoer.h"
#include "app/undojournal.h"
#include "platform/desktoppeers.h"
#include "platform/freedesktopnotifications.h"
#include "proactive/notifier.h"
#include "support/coro.h"
#include "support/privatebus.h"
#include "support/wait.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

class Restorer final : public SettingRestorer
{
public:
    QCoro::Task<std::expected<void, QString>> restore(QString setting, QString value) override
    {
        restored << setting + QLatin1Char('=') + value;
        co_return {};
    }
    QStringList restored;
};

class DunstTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/bin/dunst"))) << "dunst isn't installed (scripts/setup-deps.sh)";
        ASSERT_TRUE(bus.isValid());
        ASSERT_TRUE(x.isRunning());
        // The action chooser: prints the menu line of the button named in "choice".
        const QString chooser = dir.filePath(QStringLiteral("choose"));
        QFile script(chooser);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\ngrep -m1 \"^#$(cat '%1')\"\n").arg(dir.filePath(QStringLiteral("choice"))).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(dir.filePath(QStringLiteral("config/dunst")));
        QFile rc(dir.filePath(QStringLiteral("config/dunst/dunstrc")));
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write(QStringLiteral("[global]\ndmenu = %1\n%2").arg(chooser, config).toUtf8());
        rc.close();
        env = x.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        ASSERT_NE(programs.start(QStringLiteral("/usr/bin/dunst"), {}, env), nullptr);
        QDBusConnection probe = bus.connect(QStringLiteral("probe"));
        ASSERT_TRUE(test::waitUntil(
            [&] { return probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value(); }));
        notices = std::make_unique<FreedesktopNotifications>(bus.connect(QStringLiteral("app")));
        notifier = std::make_unique<Notifier>(*notices, journal, undoer, [] { return false; });
    }

    // What dunst shows now.
    int displayed()
    {
        QProcess count;
        count.setProcessEnvironment(env);
        count.start(QStringLiteral("dunstctl"), {QStringLiteral("count"), QStringLiteral("displayed")});
        count.waitForFinished(10000);
        return QString::fromUtf8(count.readAllStandardOutput()).trimmed().toInt();
    }
    bool dunstctl(const QStringList &arguments) { return test::ChildPrograms::run(QStringLiteral("dunstctl"), arguments, env); }
    // Presses the notice's button with this label through its menu.
    bool press(const QString &label)
    {
        QFile choice(dir.filePath(QStringLiteral("choice")));
        if (!choice.open(QIODevice::WriteOnly))
            return false;
        choice.write(label.toUtf8());
        choice.close();
        return dunstctl({QStringLiteral("context")});
    }

    // More lines for dunst's [global] section.
    QString config;
    QTemporaryDir dir;
    test::PrivateBus bus;
    test::PrivateXServer x;
    test::ChildPrograms programs;
    QProcessEnvironment env;
    UndoJournal journal{std::nullopt};
    Restorer restorer;
    Undoer undoer{journal, Undoer::Services{.settings = &restorer}};
    std::unique_ptr<FreedesktopNotifications> notices;
    std::unique_ptr<Notifier> notifier;
};

TEST_F(DunstTest, ApproveFromTheNoticeAnswersYesAndTheNoticeGoes)
{
    QCoro::Task<bool> asked = notifier->ask(QStringLiteral("Plan a run at 18:00?"), QStringLiteral("Your evening is free."));
    ASSERT_TRUE(test::waitUntil([&] { return displayed() == 1; }));
    ASSERT_TRUE(press(QStringLiteral("Approve")));
    EXPECT_TRUE(test::await(std::move(asked)));
    ASSERT_TRUE(test::waitUntil([&] { return displayed() == 0; }));
    EXPECT_EQ(notices->buttonNoticeCount(), 0);
}

TEST_F(DunstTest, AClickOnTheBodyOpensThePanelAndTheQuestionStaysUntilDismissed)
{
    int opened = 0;
    notices->onOpen = [&](const std::optional<NoticePrompt> &prompt) {
        EXPECT_FALSE(prompt.has_value());
        ++opened;
    };
    QCoro::Task<bool> asked = notifier->ask(QStringLiteral("Q"), QStringLiteral("B"));
    ASSERT_TRUE(test::waitUntil([&] { return displayed() == 1; }));
    ASSERT_TRUE(dunstctl({QStringLiteral("action"), QStringLiteral("0")}));
    ASSERT_TRUE(test::waitUntil([&] { return opened == 1; }));
    EXPECT_EQ(notifier->openQuestions(), 1);
    EXPECT_EQ(displayed(), 1);
    ASSERT_TRUE(dunstctl({QStringLiteral("close")}));
    EXPECT_FALSE(test::await(std::move(asked)));
    EXPECT_EQ(notifier->openQuestions(), 0);
}

TEST_F(DunstTest, SkipAnswersNo)
{
    QCoro::Task<bool> asked = notifier->ask(QStringLiteral("Q"), QStringLiteral("B"));
    ASSERT_TRUE(test::waitUntil([&] { return displayed() == 1; }));
    ASSERT_TRUE(press(QStringLiteral("Skip")));
    EXPECT_FALSE(test::await(std::move(asked)));
    ASSERT_TRUE(test::waitUntil([&] { return displayed() == 0; }));
}

TEST_F(DunstTest, TheUndoButtonPutsTheChangeBack)
{
    const QUuid id = journal.recordSettings(QStringLiteral("Dark mode"), {{QStringLiteral("theme"), QStringLiteral("light")}});
    notifier->post(QStringLiteral("Evening set"), QStringLiteral("Dark mode is on."), std::nullopt, {id});
    ASSERT_TRUE(test::waitUntil([&] { return displayed() == 1; }));
    ASSERT_TRUE(press(QStringLiteral("Undo")));
    ASSERT_TRUE(test::waitUntil([&] { return restorer.restored == QStringList{QStringLiteral("theme=light")}; }));
    // The Undo notice went and "Undone" came in its place.
    ASSERT_TRUE(test::waitUntil([&] { return notices->pendingCount() == 1 && displayed() == 1; }));
    EXPECT_TRUE(journal.entry(id)->undone);
}

TEST_F(DunstTest, ANoticeTakenBackBeforeTheServerNamedItGoes)
{
    bool heard = false;
    const DesktopNotifications::Handle handle = notices->postWithButtons(
        DesktopNotification(QStringLiteral("Evening set"), QStringLiteral("B")),
        {NoticeButton{QStringLiteral("undo"), QStringLiteral("Undo")}}, false, [&](const NoticeEvent &) { heard = true; });
    notices->close(handle);
    ASSERT_TRUE(test::waitUntil([&] { return notices->buttonNoticeCount() == 0; }));
    QTest::qWait(500);
    EXPECT_EQ(displayed(), 0);
    EXPECT_FALSE(heard);
}

// dunst reads markup in bodies ("markup = full", saying "body-markup") or shows them as they are
// ("markup = no", not saying it). Either way the user reads the text as it was given: what dunst
// shows is its message (Pango markup) with the tags gone and the entities read.
class DunstMarkupTest : public DunstTest, public ::testing::WithParamInterface<const char *>
{
protected:
    DunstMarkupTest() { config = QStringLiteral("markup = %1\nformat = \"%b\"\n").arg(QLatin1String(GetParam())); }

    // The text of the newest notice in dunst's history, as the screen shows it.
    std::optional<QString> lastShownText()
    {
        QProcess history;
        history.setProcessEnvironment(env);
        history.start(QStringLiteral("dunstctl"), {QStringLiteral("history")});
        if (!history.waitForFinished(10000))
            return std::nullopt;
        const QJsonArray notices = QJsonDocument::fromJson(history.readAllStandardOutput())
                                       .object()[QLatin1String("data")].toArray().at(0).toArray();
        if (notices.isEmpty())
            return std::nullopt;
        const QString message = notices.at(0).toObject()[QLatin1String("message")].toObject()[QLatin1String("data")].toString();
        QXmlStreamReader markup(QStringLiteral("<markup>") + message + QStringLiteral("</markup>"));
        QString text;
        while (markup.readNext() != QXmlStreamReader::EndDocument && !markup.hasError()) {
            if (markup.isCharacters())
                text += markup.text();
        }
        if (markup.hasError())
            return QStringLiteral("not markup: ") + message;
        return text;
    }
};

TEST_P(DunstMarkupTest, TheBodyShowsAsItWasGiven)
{
    const QString body = QStringLiteral("<b>x</b> & y <i>z</i>");
    notices->post(DesktopNotification(QStringLiteral("Downloads"), body));
    ASSERT_TRUE(test::waitUntil([&] { return displayed() == 1; }));
    ASSERT_TRUE(dunstctl({QStringLiteral("close")}));
    ASSERT_TRUE(test::waitUntil([&] { return displayed() == 0; }));
    EXPECT_EQ(lastShownText(), body);
}

INSTANTIATE_TEST_SUITE_P(Markup, DunstMarkupTest, ::testing::Values("full", "no"));

} // namespace
