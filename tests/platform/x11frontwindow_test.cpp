#include "app/frontapp.h"
#include "desktoppeers.h"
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

    bool startWindowManager()
    {
        if (!x.client("openbox", {"--sm-disable"}))
            return false;
        // An EWMH window manager announces itself on the root window.
        return QTest::qWaitFor(
            [&] {
                QProcess xprop;
                xprop.setProcessEnvironment(x.environment());
                xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
                return xprop.waitForFinished(3000) && xprop.readAllStandardOutput().contains("window id");
            },
            5000);
    }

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
