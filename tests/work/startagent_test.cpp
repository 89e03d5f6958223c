// Starting Claude Code in a terminal: which terminal is taken ($TERMINAL, else the known ones on
// PATH, never from a relative PATH entry); a real run of the fixed script by /bin/sh under a fake
// terminal and under a real xterm on the test's X display, with a fake `claude` that records its
// folder and arguments (a folder with a space and a quote; tasks with quotes, "$", a backslash,
// a newline and a leading "-", each one argument after "--"); and the page, which asks before it
// starts, refuses a folder it doesn't offer, and says so when Claude Code isn't installed.
#include "platform/terminallauncher.h"
#include "work/qml/workviews.h"
#include "work/workpage.h"
#include "workpageview.h"

#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;

namespace {

void writeProgram(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fake `claude` that writes its folder and its arguments (NUL-separated) next to itself.
QString fakeClaude(const QTemporaryDir &dir)
{
    const QString path = dir.path() + QStringLiteral("/bin/claude");
    writeProgram(path, QStringLiteral("#!/bin/sh\npwd > '%1/cwd.tmp'\n: > '%1/argv.tmp'\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> '%1/argv.tmp'; done\n"
                                      "mv '%1/cwd.tmp' '%1/cwd'; mv '%1/argv.tmp' '%1/argv'\n")
                           .arg(dir.path())
                           .toUtf8());
    return path;
}

QStringList recordedArguments(const QTemporaryDir &dir)
{
    QStringList found;
    for (const QByteArray &part : readAll(dir.path() + QStringLiteral("/argv")).split('\0'))
        found << QString::fromUtf8(part);
    if (!found.isEmpty())
        found.removeLast(); // after the last NUL
    return found;
}

} // namespace

TEST(Terminal, TheUsersTerminalElseAKnownOneOnThePath)
{
    QTemporaryDir dir;
    const QString bin = dir.path() + QStringLiteral("/bin");
    writeProgram(bin + QStringLiteral("/gnome-terminal"), "#!/bin/sh\n");
    writeProgram(bin + QStringLiteral("/xterm"), "#!/bin/sh\n");
    writeProgram(bin + QStringLiteral("/kitty"), "#!/bin/sh\n");
    writeProgram(dir.path() + QStringLiteral("/x-terminal-emulator"), "#!/bin/sh\n"); // only in a relative PATH entry
    struct Case {
        const char *name;
        QString terminal;
        QString path;
        QString program; // empty: none found
        QStringList before;
    };
    const QList<Case> cases = {
        {"the first known one on PATH", QString(), bin, bin + "/gnome-terminal", {"--"}},
        {"$TERMINAL by name", "kitty", bin, bin + "/kitty", {"-e"}},
        {"$TERMINAL by path, a known one", bin + "/xterm", QString(), bin + "/xterm", {"-e"}},
        {"a $TERMINAL not found falls back", "nothing-here", bin, bin + "/gnome-terminal", {"--"}},
        {"a relative PATH entry is never looked in", QString(), QStringLiteral("."), QString(), {}},
        {"nothing at all", QString(), QString(), QString(), {}},
    };
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    for (const Case &c : cases) {
        DesktopTerminal terminal([&](const char *name) {
            return QByteArrayView(name) == "TERMINAL" ? c.terminal : QByteArrayView(name) == "PATH" ? c.path : QString();
        });
        const auto [program, before] = terminal.terminal();
        EXPECT_EQ(program, c.program) << c.name;
        EXPECT_EQ(before, c.before) << c.name;
    }
    QDir::setCurrent(cwd);
    DesktopTerminal none([](const char *) { return QString(); });
    const auto failed = none.start(dir.path(), QStringLiteral("/bin/true"), {});
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().startsWith(QStringLiteral("no terminal found")));
    EXPECT_FALSE(none.start(QStringLiteral("relative"), QStringLiteral("/bin/true"), {}));
    EXPECT_FALSE(none.start(dir.path() + QStringLiteral("/missing"), QStringLiteral("/bin/true"), {}));
}

TEST(Terminal, TheTaskReachesClaudeAsOneArgumentInTheFolder)
{
    QTemporaryDir dir;
    // Each xterm keeps a shell open after the agent, as it does for the user, and with it the
    // test's output: they are ended when the test ends, however it ends.
    struct EndTerminals {
        QString pattern;
        ~EndTerminals() { QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-f"), pattern}); }
    } endTerminals{QStringLiteral("mivel-terminal ") + QRegularExpression::escape(dir.path())};
    const QString claude = fakeClaude(dir);
    const QString folder = dir.path() + QStringLiteral("/bob's app $HOME");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A terminal that runs what follows its "-e", as xterm does.
    const QString fakeTerminal = dir.path() + QStringLiteral("/bin/fake-term");
    writeProgram(fakeTerminal, "#!/bin/sh\n[ \"$1\" = -e ] || exit 2\nshift\nexec \"$@\"\n");
    qputenv("SHELL", "/bin/true"); // what the script leaves open afterwards
    QStringList terminals{fakeTerminal};
    if (QFile::exists(QStringLiteral("/usr/bin/xterm")) && qEnvironmentVariableIsSet("DISPLAY"))
        terminals << QStringLiteral("/usr/bin/xterm");
    const QStringList tasks = {
        QStringLiteral("fix 'the' \"login\" page"),
        QStringLiteral("echo $HOME `id` $(id) \\n back\\slash"),
        QStringLiteral("first line\nsecond line"),
        QStringLiteral("--dangerously-skip-permissions"),
        QStringLiteral("-p leak"),
    };
    for (const QString &terminalProgram : terminals) {
        DesktopTerminal terminal([&](const char *name) {
            return QByteArrayView(name) == "TERMINAL" ? terminalProgram : qEnvironmentVariable(name);
        });
        for (const QString &task : tasks) {
            QFile::remove(dir.path() + QStringLiteral("/argv"));
            QFile::remove(dir.path() + QStringLiteral("/cwd"));
            const auto started = terminal.start(folder, claude, {QStringLiteral("--"), task});
            ASSERT_TRUE(started) << started.error().toStdString();
            ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(dir.path() + QStringLiteral("/argv")); }, std::chrono::seconds(20)))
                << terminalProgram.toStdString() << " " << task.toStdString();
            EXPECT_EQ(recordedArguments(dir), (QStringList{QStringLiteral("--"), task})) << terminalProgram.toStdString();
            EXPECT_EQ(readAll(dir.path() + QStringLiteral("/cwd")).trimmed(), QFileInfo(folder).canonicalFilePath().toUtf8())
                << terminalProgram.toStdString();
        }
    }
}

namespace {

// Records what it was asked to start.
class RecordingTerminal final : public TerminalLauncher
{
public:
    std::expected<void, QString> start(const QString &folder, const QString &program, const QStringList &arguments) override
    {
        starts << (QStringList{folder, program} + arguments);
        return {};
    }
    QList<QStringList> starts;
};

} // namespace

TEST(WorkStart, TheCardsStartAsksWithTheTaskAndClearsItOnceStarted)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QTemporaryDir home;
    const QString repo = home.path() + QStringLiteral("/shop");
    ASSERT_TRUE(QDir().mkpath(repo));
    AgentProcess agent;
    agent.pid = 77;
    agent.kind = QStringLiteral("Claude Code");
    agent.folder = QStringLiteral("shop");
    agent.folderPath = repo;
    agent.status.working = true;
    auto terminal = std::make_shared<RecordingTerminal>();
    WorkPage::Services services;
    services.agents.list = [&] { return QList<AgentProcess>{agent}; };
    services.home = home.path();
    services.terminal = terminal;
    services.locateClaude = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("/usr/bin/claude"); };
    WorkPage page(std::move(services));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    QQuickItem *item = view.item;
    QQuickItem *card = findItem(item, QStringLiteral("startAgentCard"));
    QQuickItem *field = findItem(item, QStringLiteral("startTaskField"));
    QQuickItem *start = findItem(item, QStringLiteral("startAgentButton"));
    ASSERT_TRUE(card && field && start);
    ASSERT_TRUE(pickPart(item, QStringLiteral("agents")));
    ASSERT_TRUE(test::waitUntil([&] { return card->isVisible(); }));
    EXPECT_FALSE(start->isEnabled()); // no task yet
    field->setProperty("text", QStringLiteral("   "));
    EXPECT_FALSE(start->isEnabled()); // white space is no task
    field->setProperty("text", QStringLiteral("fix <b>it</b>"));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(field->property("textFormat").toInt(), int(Qt::PlainText));

    QMetaObject::invokeMethod(start, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return view.made->property("asking").toMap().value("title").toString() == QStringLiteral("Start Claude Code in shop?"); }));
    EXPECT_TRUE(terminal->starts.isEmpty()); // asked, not started
    QQuickItem *top = view.window.contentItem()->parentItem() ? view.window.contentItem()->parentItem() : view.window.contentItem();
    QQuickItem *confirm = findItem(top, QStringLiteral("confirmButton"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->property("text").toString(), QStringLiteral("Start"));
    QMetaObject::invokeMethod(confirm, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return terminal->starts.size() == 1; }));
    EXPECT_EQ(terminal->starts[0], (QStringList{repo, QStringLiteral("/usr/bin/claude"), QStringLiteral("--"), QStringLiteral("fix <b>it</b>")}));
    ASSERT_TRUE(test::waitUntil([&] { return field->property("text").toString().isEmpty(); }));
}

// A project whose name is wider than the card is cut in its row, which stays inside the card.
TEST(WorkStart, ALongProjectNameStaysInsideItsRow)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QTemporaryDir home;
    const QString name = QStringLiteral("a-project-whose-name-goes-on-and-on-").repeated(4);
    const QString repo = home.path() + QLatin1Char('/') + name;
    ASSERT_TRUE(QDir().mkpath(repo));
    AgentProcess agent;
    agent.pid = 78;
    agent.kind = QStringLiteral("Claude Code");
    agent.folder = name;
    agent.folderPath = repo;
    agent.status.working = true;
    WorkPage::Services services;
    services.agents.list = [&] { return QList<AgentProcess>{agent}; };
    services.home = home.path();
    services.terminal = std::make_shared<RecordingTerminal>();
    services.locateClaude = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("/usr/bin/claude"); };
    WorkPage page(std::move(services));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    QQuickItem *card = findItem(view.item, QStringLiteral("startAgentCard"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("agents")));
    ASSERT_TRUE(test::waitUntil([&] { return card->isVisible() && findItem(card, QStringLiteral("startFolderName")); }));
    QQuickItem *row = findItem(card, QStringLiteral("startFolderRow"));
    QQuickItem *shown = findItem(card, QStringLiteral("startFolderName"));
    ASSERT_TRUE(row && shown);
    EXPECT_EQ(shown->property("text").toString(), name);
    const QRectF box = shown->mapRectToItem(row, QRectF(0, 0, shown->width(), shown->height()));
    EXPECT_LE(box.right(), row->width() - 10);
    EXPECT_TRUE(shown->property("truncated").toBool());
}

// With no project that has a folder the card still stands, says where projects will show, and
// Start stays off whatever is typed.
TEST(WorkStart, WithNoProjectFolderTheCardSaysSoAndStartStaysOff)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QTemporaryDir home;
    WorkPage::Services services;
    services.agents.list = [] { return QList<AgentProcess>{}; };
    services.home = home.path();
    services.terminal = std::make_shared<RecordingTerminal>();
    services.locateClaude = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("/usr/bin/claude"); };
    WorkPage page(std::move(services));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("agents")));
    QQuickItem *card = findItem(view.item, QStringLiteral("startAgentCard"));
    QQuickItem *none = findItem(view.item, QStringLiteral("startNoFolders"));
    QQuickItem *field = findItem(view.item, QStringLiteral("startTaskField"));
    QQuickItem *start = findItem(view.item, QStringLiteral("startAgentButton"));
    ASSERT_TRUE(card && none && field && start);
    ASSERT_TRUE(test::waitUntil([&] { return card->isVisible(); }));
    EXPECT_TRUE(none->isVisible());
    EXPECT_EQ(none->property("text").toString(), QStringLiteral("Projects with a folder show here"));
    field->setProperty("text", QStringLiteral("fix it"));
    EXPECT_FALSE(start->isEnabled());
}

// The start card stands beside "Your AI today" in the row's right third, as tall as it with Start at
// its bottom, and the agents' columns come next; on a narrow page the two are stacked.
TEST(WorkStart, TheCardStandsBesideTheDayAndBelowItWhenNarrow)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/shop")));
    AgentProcess agent;
    agent.pid = 77;
    agent.kind = QStringLiteral("Claude Code");
    agent.folder = QStringLiteral("shop");
    agent.folderPath = home.path() + QStringLiteral("/shop");
    agent.status.working = true;
    WorkPage::Services services;
    services.agents.list = [&] { return QList<AgentProcess>{agent}; };
    services.home = home.path();
    services.terminal = std::make_shared<RecordingTerminal>();
    services.locateClaude = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("/usr/bin/claude"); };
    WorkPage page(std::move(services));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("agents")));
    QQuickItem *today = findItem(view.item, QStringLiteral("limitsCard"));
    QQuickItem *card = findItem(view.item, QStringLiteral("startAgentCard"));
    QQuickItem *start = findItem(view.item, QStringLiteral("startAgentButton"));
    QQuickItem *columns = findItem(view.item, QStringLiteral("agentColumns"));
    ASSERT_TRUE(today && card && start && columns);
    ASSERT_TRUE(test::waitUntil([&] { return today->isVisible() && card->isVisible() && columns->isVisible(); }));
    const auto box = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    const auto settle = [&] { QTest::qWait(50); };

    settle();
    QRectF t = box(today), c = box(card), b = box(start);
    EXPECT_NEAR(c.top(), t.top(), 0.5);
    EXPECT_NEAR(c.height(), t.height(), 0.5);
    EXPECT_GE(c.left(), t.right() + 15.5);
    EXPECT_GE(c.width(), 300);
    EXPECT_LT(c.width(), t.width());
    EXPECT_NEAR(b.bottom(), c.bottom() - card->property("padding").toReal(), 0.5); // Start at the bottom
    EXPECT_GE(box(columns).top(), std::max(t.bottom(), c.bottom()));

    view.item->setWidth(900);
    settle();
    t = box(today);
    c = box(card);
    EXPECT_NEAR(c.left(), t.left(), 0.5);
    EXPECT_NEAR(c.width(), t.width(), 0.5);
    EXPECT_GE(c.top(), t.bottom() + 15.5);
    EXPECT_GE(box(columns).top(), c.bottom());
}

// A picked project that leaves the list leaves no choice: no other folder is taken by itself,
// Start waits, and the card says why until another is picked.
TEST(WorkStart, APickedProjectThatLeavesTheListLeavesNoChoice)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QTemporaryDir home;
    QList<AgentProcess> agents;
    for (const QString &name : {QStringLiteral("shop"), QStringLiteral("mill")}) {
        ASSERT_TRUE(QDir().mkpath(home.path() + u'/' + name));
        AgentProcess agent;
        agent.pid = 70 + int(agents.size());
        agent.kind = QStringLiteral("Claude Code");
        agent.folder = name;
        agent.folderPath = home.path() + u'/' + name;
        agent.status.working = true;
        agents << agent;
    }
    WorkPage::Services services;
    services.agents.list = [&] { return agents; };
    services.home = home.path();
    services.terminal = std::make_shared<RecordingTerminal>();
    services.locateClaude = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("/usr/bin/claude"); };
    WorkPage page(std::move(services));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("agents")));
    QQuickItem *card = findItem(view.item, QStringLiteral("startAgentCard"));
    QQuickItem *field = findItem(view.item, QStringLiteral("startTaskField"));
    QQuickItem *start = findItem(view.item, QStringLiteral("startAgentButton"));
    ASSERT_TRUE(card && field && start);
    const auto rows = [&] {
        QHash<QString, QQuickItem *> found;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            if (at->objectName() == QLatin1String("startFolderRow"))
                found.insert(at->property("modelData").toMap().value("name").toString(), at);
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(card);
        return found;
    };
    const auto click = [&](QQuickItem *row) {
        QTest::mouseClick(&view.window, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    };
    ASSERT_TRUE(test::waitUntil([&] { return card->isVisible() && rows().size() == 2; }));
    field->setProperty("text", QStringLiteral("fix it"));
    QQuickItem *mill = rows().value(QStringLiteral("mill"));
    ASSERT_TRUE(mill);
    // Make sure the row is on screen to be clicked.
    ASSERT_TRUE(test::waitUntil([&] {
        const QPointF at = mill->mapToScene(QPointF(mill->width() / 2, mill->height() / 2));
        return at.y() > 0 && at.y() < view.window.height();
    })) << "the start card is below the window";
    click(mill);
    ASSERT_TRUE(test::waitUntil([&] { return card->property("chosen").toString() == home.path() + QStringLiteral("/mill"); }));

    agents.removeLast();
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 1; }));
    EXPECT_EQ(card->property("chosen").toString(), QString());
    EXPECT_FALSE(rows().value(QStringLiteral("shop"))->property("isChosen").toBool());
    EXPECT_FALSE(start->isEnabled());
    QQuickItem *gone = findItem(card, QStringLiteral("startPickGone"));
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->isVisible());
    EXPECT_EQ(gone->property("text").toString(), QStringLiteral("“mill” is no longer among your projects. Pick one to start in."));

    click(rows().value(QStringLiteral("shop")));
    ASSERT_TRUE(test::waitUntil([&] { return card->property("chosen").toString() == home.path() + QStringLiteral("/shop"); }));
    EXPECT_FALSE(gone->isVisible());
    EXPECT_TRUE(start->isEnabled());
}

TEST(WorkStart, ThePageAsksStartsInAnOfferedFolderAndSaysWhenItCant)
{
    QTemporaryDir home;
    const QString repo = home.path() + QStringLiteral("/shop");
    ASSERT_TRUE(QDir().mkpath(repo));
    AgentProcess agent;
    agent.pid = 77;
    agent.kind = QStringLiteral("Claude Code");
    agent.folder = QStringLiteral("shop");
    agent.folderPath = repo;
    agent.status.working = true;
    auto terminal = std::make_shared<RecordingTerminal>();
    std::optional<QString> claude = QStringLiteral("/opt/claude/bin/claude");
    WorkPage::Services services;
    services.agents.list = [&] { return QList<AgentProcess>{agent}; };
    services.home = home.path();
    services.terminal = terminal;
    services.locateClaude = [&]() -> QCoro::Task<std::optional<QString>> { co_return claude; };
    WorkPage page(std::move(services));
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded(); }));
    ASSERT_EQ(page.startFolders().size(), 1);
    EXPECT_EQ(page.startFolders()[0].toMap().value("path").toString(), repo);
    QSignalSpy started(&page, &WorkPage::agentStarted);

    // A folder not offered: nothing asked.
    EXPECT_TRUE(page.askStartAgent(home.path(), QStringLiteral("x")).isEmpty());
    EXPECT_FALSE(page.startProblem().isEmpty());

    // Asked, then cancelled: nothing starts.
    const QVariantMap plan = page.askStartAgent(repo, QStringLiteral("  fix the login  "));
    EXPECT_EQ(plan.value("title").toString(), QStringLiteral("Start Claude Code in shop?"));
    EXPECT_TRUE(plan.value("detail").toString().contains(QStringLiteral("Its task: fix the login")));
    page.cancel();
    EXPECT_FALSE(page.confirm());
    EXPECT_TRUE(terminal->starts.isEmpty());

    // Confirmed: the located program, "--" and the trimmed task.
    page.askStartAgent(repo, QStringLiteral("  fix the login  "));
    EXPECT_TRUE(page.confirm());
    ASSERT_TRUE(test::waitUntil([&] { return started.size() == 1; }));
    EXPECT_EQ(terminal->starts, (QList<QStringList>{{repo, QStringLiteral("/opt/claude/bin/claude"), QStringLiteral("--"), QStringLiteral("fix the login")}}));
    EXPECT_TRUE(page.startProblem().isEmpty());
    EXPECT_FALSE(page.starting());

    // Not installed: said where it was asked, nothing started.
    claude.reset();
    page.askStartAgent(repo, QStringLiteral("again"));
    EXPECT_TRUE(page.confirm());
    ASSERT_TRUE(test::waitUntil([&] { return !page.startProblem().isEmpty(); }));
    EXPECT_EQ(page.startProblem(), QStringLiteral("Claude Code didn't start: Claude Code isn't installed here."));
    EXPECT_EQ(terminal->starts.size(), 1);

    // The folder went between the question and the answer: checked again, not started.
    claude = QStringLiteral("/opt/claude/bin/claude");
    page.askStartAgent(repo, QStringLiteral("again"));
    ASSERT_TRUE(QDir(repo).removeRecursively());
    EXPECT_TRUE(page.confirm());
    ASSERT_TRUE(test::waitUntil([&] { return page.startProblem().contains(QStringLiteral("isn't there any more")); }));
    EXPECT_EQ(terminal->starts.size(), 1);
}
