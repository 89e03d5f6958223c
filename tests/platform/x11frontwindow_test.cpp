#include "app/frontapp.h"
#include "desktoppeers.h"
#include "platform/x11appactivationwatch.h"
#include "platform/x11frontwindow.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace mivel;

namespace {

// A real window manager keeping the EWMH properties, and real X clients as the windows.
class FrontWindowX : public ::testing::Test
{
protected:
    test::PrivateXServer x;
    std::unique_ptr<X11FrontWindow> source;

    void SetUp() override
    {
        ASSERT_TRUE(x.isRunning()) << "Xvfb did not start";
        source = X11FrontWindow::open(x.display());
        ASSERT_TRUE(source);
    }

    bool startWindowManager() { return x.startWindowManager().isEmpty(); }

    QProcess *window(const QString &title, const QString &name)
    {
        QProcess *p = x.client("xmessage", {"-name", name, "-title", title, "hello"});
        if (p)
            x.xdotool({"search", "--sync", "--name", QRegularExpression::escape(title)});
        return p;
    }

    bool activate(const QString &title)
    {
        return x.xdotool({"search", "--name", QRegularExpression::escape(title), "windowactivate", "--sync"});
    }

    std::optional<FrontWindow> activeWithTitle(const QString &title)
    {
        std::optional<FrontWindow> found;
        const bool seen = QTest::qWaitFor(
            [&] {
                found = source->activeWindow();
                return found && found->title == title;
            },
            5000);
        return seen ? found : std::nullopt;
    }
};

} // namespace

TEST_F(FrontWindowX, WithoutAWindowManagerThereIsNoActiveWindow)
{
    ASSERT_TRUE(window("Lonely", "lonely"));
    EXPECT_FALSE(source->activeWindow());
}

TEST_F(FrontWindowX, ReadsTheActiveWindowOfTheWindowManager)
{
    ASSERT_TRUE(startWindowManager());
    QProcess *notes = window("Quarterly notes", "notes");
    QProcess *todo = window("Todo list", "todo");
    ASSERT_TRUE(notes && todo);

    ASSERT_TRUE(activate("Quarterly notes"));
    auto front = activeWithTitle("Quarterly notes");
    ASSERT_TRUE(front);
    // xmessage doesn't name its process; the X server's resource extension does.
    EXPECT_EQ(front->pid, qint32(notes->processId()));
    EXPECT_EQ(front->classInstance, "notes");
    EXPECT_EQ(front->className, "Xmessage");
    EXPECT_TRUE(front->applicationId.isEmpty());

    ASSERT_TRUE(activate("Todo list"));
    front = activeWithTitle("Todo list");
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, qint32(todo->processId()));
}

TEST_F(FrontWindowX, ReadsWhatToolkitsAnnounce)
{
    ASSERT_TRUE(startWindowManager());
    ASSERT_TRUE(window("Editor", "editor"));
    ASSERT_TRUE(activate("Editor"));
    auto front = activeWithTitle("Editor");
    ASSERT_TRUE(front);
    const QString id = QString::number(front->windowId);
    auto env = x.environment();
    // What GTK and Qt put on their windows: an application id, a process id, a UTF-8 title, an icon.
    ASSERT_TRUE(test::ChildPrograms::run("xprop", {"-id", id, "-f", "_GTK_APPLICATION_ID", "8u", "-set",
                                                   "_GTK_APPLICATION_ID", "org.gnome.TextEditor"}, env));
    ASSERT_TRUE(test::ChildPrograms::run("xprop", {"-id", id, "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID", "4242"}, env));
    ASSERT_TRUE(test::ChildPrograms::run("xprop", {"-id", id, "-f", "_NET_WM_NAME", "8u", "-set", "_NET_WM_NAME",
                                                   "Résumé — Editor"}, env));
    ASSERT_TRUE(test::ChildPrograms::run("xprop", {"-id", id, "-f", "_NET_WM_ICON", "32c", "-set", "_NET_WM_ICON",
                                                   "1, 1, 4294901760, 2, 2, 4278255360, 4278255360, 4278255360, 4278255360"},
                                         env));
    front = activeWithTitle("Résumé — Editor");
    ASSERT_TRUE(front);
    EXPECT_EQ(front->applicationId, "org.gnome.TextEditor");
    EXPECT_EQ(front->pid, 4242);

    const QImage icon = source->windowIcon(front->windowId, 2);
    ASSERT_EQ(icon.size(), QSize(2, 2));
    EXPECT_EQ(icon.pixel(1, 1), 0xff00ff00u);
    const QImage small = source->windowIcon(front->windowId, 1);
    ASSERT_EQ(small.size(), QSize(1, 1));
    EXPECT_EQ(small.pixel(0, 0), 0xffff0000u);
}

TEST_F(FrontWindowX, SnapshotOfARealWindow)
{
    ASSERT_TRUE(startWindowManager());
    QProcess *p = window("Budget 2026", "budget");
    ASSERT_TRUE(p);
    ASSERT_TRUE(activate("Budget 2026"));
    ASSERT_TRUE(activeWithTitle("Budget 2026"));

    test::TempFolder data;
    data.write("applications/org.example.Budget.desktop",
               "[Desktop Entry]\nType=Application\nName=Budget Keeper\nStartupWMClass=budget\n");
    DesktopEntries entries({data.path()});
    FrontAppReader reader({source.get(), nullptr, &entries, {}}, ::getpid(), "com.daliq.mivan.assistant");
    const auto app = test::await(reader.capture(FrontAppReader::FileSelection::Read));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->describe(), "The user is in Budget Keeper (org.example.Budget), window \u201cBudget 2026\u201d.");
    EXPECT_EQ(app->pid, qint32(p->processId()));
}

TEST_F(FrontWindowX, TheActivationWatchHearsEverySwitchOnTheSharedConnection)
{
    ASSERT_TRUE(startWindowManager());
    ASSERT_TRUE(window("First window", "first"));
    ASSERT_TRUE(window("Second window", "second"));
    ASSERT_TRUE(activate("First window"));
    ASSERT_TRUE(activeWithTitle("First window"));

    // Two readers of the one connection: the watch and another listener both hear the events.
    X11AppActivationWatch watch(source->connection());
    int events = 0;
    X11Connection::Listening other = source->connection().listen([&](const xcb_generic_event_t &) { ++events; });
    int switches = 0;
    QObject::connect(&watch, &AppActivationWatch::activated, [&] { ++switches; });

    ASSERT_TRUE(activate("Second window"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return switches == 1; }, 5000));
    EXPECT_GT(events, 0);
    // A round trip in between (the front window read) leaves no event stuck in the queue.
    EXPECT_TRUE(activeWithTitle("Second window"));
    ASSERT_TRUE(activate("First window"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return switches == 2; }, 5000));

    // Activating the window that is already active is no switch.
    ASSERT_TRUE(activate("First window"));
    QTest::qWait(300);
    EXPECT_EQ(switches, 2);

    // A listener that is dropped hears nothing more; the others go on.
    other = {};
    const int before = events;
    ASSERT_TRUE(activate("Second window"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return switches == 3; }, 5000));
    EXPECT_EQ(events, before);
}
