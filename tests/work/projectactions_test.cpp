// The projects card in the work page's view, clicked as a user does: its "What's blocking me?"
// hands the queue and the projects to a fresh chat; a tile with a folder (a coding agent waiting
// in it) has Open, Agent (which asks first, then starts Claude Code there) and the menu's "Show in
// Files"; a tile known only by name from the token logs has none of them; both ask the assistant
// where they stand and are put first under their folder or their lower-cased name.
#include "app/settingsstore.h"
#include "platform/terminallauncher.h"
#include "work/qml/workviews.h"
#include "work/workpage.h"
#include "workpageview.h"

#include "support/finditem.h"
#include "support/wait.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;

namespace {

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

struct ActionsRig {
    ActionsRig()
        : settings(config.path(), QStringLiteral("test"))
    {
        repo = home.path() + QStringLiteral("/atlas");
        QDir().mkpath(repo);
        agent.pid = 4242;
        agent.kind = QStringLiteral("Claude Code");
        agent.folder = QStringLiteral("atlas");
        agent.folderPath = repo;
        agent.started = 1000;
        agent.status.working = false;
        agent.status.since = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 600;
        // A project the token logs know only by its name.
        TokenUsage::ProjectUsage named;
        named.name = QStringLiteral("Web App");
        named.totals.output = 5000;
        tokens.projects = {named};
    }

    WorkPage::Services services()
    {
        WorkPage::Services s;
        s.agents.list = [this] { return QList<AgentProcess>{agent}; };
        s.agents.scanned = [] { return true; };
        s.agents.tokens = [this] { return std::optional<TokenUsage::Summary>(tokens); };
        s.settings = &settings;
        s.home = home.path();
        s.git = QStringLiteral("/usr/bin/git");
        s.ask = [this](const QString &text) { asked << text; };
        s.openFolder = [this](const QString &path) {
            opened << path;
            return openWorks;
        };
        s.showFolder = [this](QString path) -> QCoro::Task<std::expected<void, QString>> {
            shown << path;
            co_return std::expected<void, QString>{};
        };
        s.terminal = terminal;
        s.locateClaude = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("/usr/bin/claude"); };
        return s;
    }

    QTemporaryDir home;
    QTemporaryDir config;
    SettingsStore settings;
    QString repo;
    AgentProcess agent;
    TokenUsage::Summary tokens;
    QStringList asked;
    QStringList opened;
    QStringList shown;
    bool openWorks = true;
    std::shared_ptr<RecordingTerminal> terminal = std::make_shared<RecordingTerminal>();
};

void tilesOf(QQuickItem *at, QList<QQuickItem *> &out)
{
    if (at->objectName() == QLatin1String("projectTile"))
        out << at;
    for (QQuickItem *child : at->childItems())
        tilesOf(child, out);
}

QQuickItem *tileNamed(QQuickItem *page, const QString &name)
{
    QList<QQuickItem *> tiles;
    tilesOf(page, tiles);
    for (QQuickItem *tile : std::as_const(tiles))
        if (tile->property("modelData").toMap().value("name").toString() == name)
            return tile;
    return nullptr;
}

// The tile's menu opened by its button (the rules read as it opens), and one of its entries.
QObject *menuEntry(QQuickItem *tile, const char *name)
{
    QQuickItem *button = findItem(tile, QStringLiteral("projectMenuButton"));
    if (!button)
        return nullptr;
    QMetaObject::invokeMethod(button, "clicked");
    return button->findChild<QObject *>(QString::fromLatin1(name));
}

QQuickItem *dialogButton(WorkPageView &view, const char *name)
{
    QQuickItem *top = view.window.contentItem()->parentItem() ? view.window.contentItem()->parentItem() : view.window.contentItem();
    return findItem(top, QString::fromLatin1(name));
}

} // namespace

TEST(ProjectActions, WhatsBlockingMeAsksWithTheQueueAndTheProjects)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ActionsRig rig;
    WorkPage page(rig.services());
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(test::waitUntil([&] { return !page.reloading(); }));
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("focus")));
    QQuickItem *button = findItem(view.item, QStringLiteral("projectsBlockingButton"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("What's blocking me?"));

    QMetaObject::invokeMethod(button, "clicked");
    ASSERT_EQ(rig.asked.size(), 1);
    EXPECT_EQ(rig.asked[0], QStringLiteral("What's blocking me at work right now? Look at what's waiting on me and my projects, then "
                                           "tell me the one or two things that unblock the most, and who I'm waiting on.\n"
                                           "Waiting on me: Claude Code is waiting for you (atlas · waiting 10 min)\n"
                                           "Projects: atlas; Web App"));
    // The card itself is unchanged by asking.
    EXPECT_EQ(page.projectList().size(), 2);

    // Nothing to hand work to: no button.
    WorkPage::Services none = rig.services();
    none.ask = nullptr;
    WorkPage silent(std::move(none));
    WorkPageView quiet;
    ASSERT_TRUE(quiet.open(silent));
    ASSERT_TRUE(pickPart(quiet.item, QStringLiteral("focus")));
    QQuickItem *hidden = findItem(quiet.item, QStringLiteral("projectsBlockingButton"));
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->isVisible());
}

TEST(ProjectActions, ATileWithAFolderOpensStartsAndShowsItAndOneWithoutHasNone)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ActionsRig rig;
    WorkPage page(rig.services());
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(test::waitUntil([&] { return !page.reloading(); }));
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("focus")));
    QQuickItem *atlas = tileNamed(view.item, QStringLiteral("atlas"));
    QQuickItem *web = tileNamed(view.item, QStringLiteral("Web App"));
    ASSERT_TRUE(atlas && web);

    struct Case {
        QQuickItem *tile;
        bool folder;
        QString tip;
    };
    for (const Case &c : {Case{atlas, true, rig.repo}, Case{web, false, QStringLiteral("Web App")}}) {
        const std::string name = c.tip.toStdString();
        QQuickItem *open = findItem(c.tile, QStringLiteral("openProjectButton"));
        QQuickItem *agent = findItem(c.tile, QStringLiteral("agentProjectButton"));
        ASSERT_TRUE(open && agent) << name;
        EXPECT_EQ(open->isVisible(), c.folder) << name;
        EXPECT_EQ(agent->isVisible(), c.folder) << name;
        QObject *show = menuEntry(c.tile, "projectShowItem");
        QObject *ask = menuEntry(c.tile, "projectAskItem");
        ASSERT_TRUE(show && ask) << name;
        EXPECT_EQ(show->property("visible").toBool(), c.folder) << name;
        EXPECT_TRUE(ask->property("visible").toBool()) << name;
        EXPECT_EQ(c.tile->property("modelData").toMap().value("tip").toString(), c.tip) << name;
        // Resting on the tile shows its folder (its name without one) in the tip, as plain text,
        // and leaving it takes the tip away.
        QObject *tip = test::findIn(c.tile, QStringLiteral("projectTip"));
        ASSERT_TRUE(tip) << name;
        // Where the tile has come to rest after the page's entrance.
        QPoint spot;
        ASSERT_TRUE(test::waitUntil([&] {
            const QPoint before = c.tile->mapToScene(QPointF(6, 6)).toPoint();
            QTest::qWait(200);
            spot = c.tile->mapToScene(QPointF(6, 6)).toPoint();
            return spot == before;
        })) << name;
        QTest::mouseMove(&view.window, spot + QPoint(2, 2));
        QTest::mouseMove(&view.window, spot);
        ASSERT_TRUE(test::waitUntil([&] { return tip->property("opened").toBool(); })) << name << ": the tip never showed";
        EXPECT_EQ(tip->property("text").toString(), c.tip) << name; // what a screen reader reads
        QObject *words = test::findIn(tip, QStringLiteral("plainToolTipText"));
        ASSERT_TRUE(words) << name;
        EXPECT_EQ(words->property("text").toString(), c.tip) << name;
        EXPECT_EQ(words->property("textFormat").toInt(), int(Qt::PlainText)) << name;
        QTest::mouseMove(&view.window, QPoint(2, 2));
        ASSERT_TRUE(test::waitUntil([&] { return !tip->property("visible").toBool(); })) << name;
    }
    // Without a folder there is nothing to open or start, whatever is asked.
    EXPECT_FALSE(page.openProject(QStringLiteral("web app")));
    EXPECT_TRUE(page.askStartAgent(QStringLiteral("Web App"), QString()).isEmpty());
    EXPECT_TRUE(rig.opened.isEmpty());

    // Open: the folder, to its default app; when nothing opens it, the page says so.
    QMetaObject::invokeMethod(findItem(atlas, QStringLiteral("openProjectButton")), "clicked");
    EXPECT_EQ(rig.opened, QStringList{rig.repo});
    EXPECT_TRUE(page.problem().isEmpty());
    rig.openWorks = false;
    QMetaObject::invokeMethod(findItem(atlas, QStringLiteral("openProjectButton")), "clicked");
    EXPECT_EQ(page.problem(), QStringLiteral("Couldn't open ") + rig.repo + QStringLiteral(": no app opened the folder."));

    // Show in Files: the file manager, at the folder.
    QMetaObject::invokeMethod(menuEntry(atlas, "projectShowItem"), "triggered");
    ASSERT_TRUE(test::waitUntil([&] { return rig.shown == QStringList{rig.repo}; }));

    // Agent asks first, then starts Claude Code in the folder with no task.
    QMetaObject::invokeMethod(findItem(atlas, QStringLiteral("agentProjectButton")), "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return view.made->property("asking").toMap().value("title").toString() == QStringLiteral("Start Claude Code in atlas?"); }));
    EXPECT_TRUE(rig.terminal->starts.isEmpty());
    QQuickItem *confirm = dialogButton(view, "confirmButton");
    ASSERT_TRUE(confirm);
    QMetaObject::invokeMethod(confirm, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return rig.terminal->starts.size() == 1; }));
    EXPECT_EQ(rig.terminal->starts[0], (QStringList{rig.repo, QStringLiteral("/usr/bin/claude")}));

    // Ask your AI about it: where it stands, with its folder when it has one.
    QMetaObject::invokeMethod(menuEntry(web, "projectAskItem"), "triggered");
    QMetaObject::invokeMethod(menuEntry(atlas, "projectAskItem"), "triggered");
    ASSERT_EQ(rig.asked.size(), 2);
    EXPECT_EQ(rig.asked[0], QStringLiteral("Where does Web App stand? Look at my recent mail, notes and memory about it. Tell me what "
                                           "moved this week, what's open, and the next step."));
    EXPECT_EQ(rig.asked[1], QStringLiteral("Where does atlas stand? Look at my recent mail, notes and memory about it, and the folder ") +
                                rig.repo + QStringLiteral(". Tell me what moved this week, what's open, and the next step."));
}

TEST(ProjectActions, PutFirstIsKeptUnderTheFolderOrTheLowerCasedNameAndLiftsItsItems)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ActionsRig rig;
    WorkPage page(rig.services());
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(test::waitUntil([&] { return !page.reloading(); }));
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("focus")));

    struct Case {
        QString name;
        QString key;
    };
    for (const Case &c : {Case{QStringLiteral("Web App"), QStringLiteral("web app")}, Case{QStringLiteral("atlas"), rig.repo.toLower()}}) {
        const std::string name = c.name.toStdString();
        QQuickItem *tile = tileNamed(view.item, c.name);
        ASSERT_TRUE(tile) << name;
        QObject *first = menuEntry(tile, "projectFirstItem");
        ASSERT_TRUE(first) << name;
        EXPECT_EQ(first->property("text").toString(), QStringLiteral("Always put it first")) << name;
        QMetaObject::invokeMethod(first, "triggered");
        EXPECT_TRUE(WorkPage::loadRules(rig.settings).first.contains(c.key)) << name;
        // The page was built again; the tile's menu reads the rules as it opens.
        tile = tileNamed(view.item, c.name);
        ASSERT_TRUE(tile) << name;
        first = menuEntry(tile, "projectFirstItem");
        EXPECT_EQ(first->property("text").toString(), QStringLiteral("Stop putting it first")) << name;
    }
    // The waiting agent in atlas shares its rule key: it is put first too.
    ASSERT_FALSE(page.items().isEmpty());
    EXPECT_TRUE(page.items()[0].pinned);

    // And back.
    QMetaObject::invokeMethod(menuEntry(tileNamed(view.item, QStringLiteral("atlas")), "projectFirstItem"), "triggered");
    EXPECT_EQ(WorkPage::loadRules(rig.settings).first, QSet<QString>{QStringLiteral("web app")});
    EXPECT_FALSE(page.items()[0].pinned);
}
