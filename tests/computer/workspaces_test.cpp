// Workspaces: the file's format (read back by Python's json), saving under a name again,
// finding by name, the list card, an unreadable file set aside rather than written over, and
// reopening: documents, apps not running, web tabs only, and frames put back window by window.

#include "agent/tooltestsupport.h"
#include "app/undoservices.h"
#include "computer/workspaces.h"
#include "platform/fakewindowcontrol.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::FakeToolContext;

constexpr qint32 kOwnPid = 1;

class RecordingOpener final : public AppOpener
{
public:
    QList<UndoJournal::Reopen> asked;
    QCoro::Task<std::expected<void, QString>> reopen(UndoJournal::Reopen what) override
    {
        asked << what;
        co_return std::expected<void, QString>{};
    }
};

RunningApp app(qint32 pid, const QString &name, const QString &id, QList<QRect> frames)
{
    RunningApp a;
    a.pid = pid;
    a.name = name;
    a.appId = id;
    a.installed = true;
    quint64 next = quint64(pid) * 100;
    for (const QRect &frame : frames)
        a.windows << AppWindow{next++, name, frame, false};
    return a;
}

struct Fixture {
    test::TempFolder folder;
    QString file = folder.file(QStringLiteral("workspaces.json"));
    FakeWindowControl windows;
    RecordingOpener opener;
    FakeToolContext context;
    std::shared_ptr<WorkspaceStore> store = std::make_shared<WorkspaceStore>(file);

    ToolReply run(const MivanTool &tool, const ToolArguments &arguments)
    {
        auto result = await(tool.run(arguments, context));
        return result ? *result : ToolReply{result.error().message, true};
    }
    SaveWorkspaceTool saver(TabReader tabs = {})
    {
        return SaveWorkspaceTool(store, &windows, kOwnPid, std::move(tabs));
    }
    OpenWorkspaceTool openerTool() { return OpenWorkspaceTool(store, &windows, opener, kOwnPid, 0ms); }
};

ToolArguments named(const QString &name)
{
    return ToolArguments{{QStringLiteral("name"), name}};
}

TEST(Workspaces, SavesAppsWindowsAndTabsInTheSharedFormat)
{
    Fixture fx;
    RunningApp editor = app(20, QStringLiteral("Editor"), QStringLiteral("org.example.Editor"), {});
    for (int i = 0; i < 8; ++i)
        editor.windows << AppWindow{quint64(2000 + i), QString(), QRect(i, 2 * i, 400, 300), false};
    RunningApp hidden = app(21, QStringLiteral("Player"), QStringLiteral("player"), {QRect(0, 0, 10, 10)});
    hidden.windows.first().hidden = true;
    fx.windows.apps = {app(kOwnPid, QStringLiteral("Mivel"), QStringLiteral("mivel"), {QRect(1, 1, 5, 5)}), editor,
                       hidden, app(22, QStringLiteral("Atlas"), QStringLiteral("atlas"), {QRect(5, 6, 700, 500)})};
    TabReader tabs = []() -> QCoro::Task<std::optional<QStringList>> {
        co_return QStringList{QStringLiteral("https://example.org/a"), QStringLiteral("https://example.org/b")};
    };
    const SaveWorkspaceTool tool = fx.saver(tabs);
    EXPECT_EQ(fx.run(tool, named(QStringLiteral("  Deep work "))).text,
              QStringLiteral("{\"apps\":[\"Atlas\",\"Editor\"],\"documents\":[],\"saved\":\"Deep work\",\"tabs\":2}"));
    const auto *done = fx.context.shown.first().as<Card::Done>();
    EXPECT_EQ(done->title, QString::fromUtf8("Saved \u201cDeep work\u201d"));
    EXPECT_EQ(done->detail, QStringLiteral("2 apps, 0 documents, 2 tabs"));

    // Python reads it: six windows of the editor, one of Atlas, 2001-based seconds.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    ASSERT_FALSE(python.isEmpty());
    QProcess check;
    check.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys, time
data = json.load(open(sys.argv[1]))
w = data[0]
assert [x['app'] for x in w['windows']] == ['Editor'] * 6 + ['Atlas'], w
assert w['windows'][6]['frame'] == [5, 6, 700, 500] and w['windows'][6]['bundleID'] == 'atlas'
assert 'document' not in w['windows'][0]
assert abs(w['saved'] + 978307200 - time.time()) < 120, w['saved']
print(w['name'])
)"), fx.file});
    ASSERT_TRUE(check.waitForFinished(20000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    EXPECT_EQ(check.readAllStandardOutput().trimmed(), QByteArray("Deep work"));
}

TEST(Workspaces, SavingUnderANameAgainReplacesItAtTheEnd)
{
    Fixture fx;
    const SaveWorkspaceTool tool = fx.saver();
    fx.windows.apps = {app(20, QStringLiteral("Editor"), QStringLiteral("editor"), {QRect(0, 0, 50, 50)})};
    fx.run(tool, named(QStringLiteral("Work")));
    fx.run(tool, named(QStringLiteral("Play")));
    fx.run(tool, named(QStringLiteral("work")));
    QStringList names;
    for (const Workspace &w : fx.store->all())
        names << w.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Play"), QStringLiteral("work")}));
    EXPECT_EQ(fx.run(tool, {}), (ToolReply{QStringLiteral("Name the workspace."), true}));
}

TEST(Workspaces, FindsByExactNameThenByPart)
{
    Fixture fx;
    for (const QString &name : {QStringLiteral("Rewrite"), QStringLiteral("Writing 2"), QStringLiteral("Writing")})
        ASSERT_TRUE(fx.store->save(Workspace{name, {}, {}, QDateTime::currentDateTimeUtc()}));
    EXPECT_EQ(fx.store->find(QStringLiteral("wri"))->name, QStringLiteral("Rewrite"));
    EXPECT_EQ(fx.store->find(QStringLiteral("writing"))->name, QStringLiteral("Writing"));
    const OpenWorkspaceTool tool = fx.openerTool();
    EXPECT_EQ(fx.run(tool, named(QStringLiteral("zzz"))).text,
              QStringLiteral("There's no workspace called zzz. Saved: Rewrite, Writing 2, Writing."));
}

TEST(Workspaces, ListsTheSavedOnesWithoutAName)
{
    Fixture fx;
    const OpenWorkspaceTool tool = fx.openerTool();
    EXPECT_EQ(fx.run(tool, {}).text, QStringLiteral("{\"workspaces\":[]}"));
    const auto *empty = fx.context.shown.last().as<Card::ListCard>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->subtitle, QStringLiteral("0"));
    EXPECT_TRUE(empty->rows.isEmpty());

    Workspace w{QStringLiteral("Morning"),
                {{QStringLiteral("A"), QStringLiteral("a"), std::nullopt, std::nullopt},
                 {QStringLiteral("A"), QStringLiteral("a"), std::nullopt, std::nullopt},
                 {QStringLiteral("B"), QStringLiteral("b"), std::nullopt, std::nullopt}},
                {QStringLiteral("https://example.org")},
                QDateTime::currentDateTimeUtc()};
    ASSERT_TRUE(fx.store->save(w));
    EXPECT_EQ(fx.run(tool, {}).text, QStringLiteral("{\"workspaces\":[\"Morning\"]}"));
    const auto *list = fx.context.shown.last().as<Card::ListCard>();
    EXPECT_EQ(list->title, QStringLiteral("Workspaces"));
    EXPECT_EQ(list->symbol, QStringLiteral("rectangle.3.group.fill"));
    ASSERT_EQ(list->rows.size(), 1);
    EXPECT_TRUE(list->rows.first().subtitle.startsWith(QStringLiteral("2 apps · 1 tabs · saved ")))
        << list->rows.first().subtitle.toStdString();
}

TEST(Workspaces, AnUnreadableFileIsSetAsideNotWrittenOver)
{
    test::TempFolder folder;
    const QString file = folder.write(QStringLiteral("workspaces.json"), QByteArray("[{\"name\": \"Old\", \"windows\": ["));
    WorkspaceStore store(file);
    EXPECT_TRUE(store.all().isEmpty());
    ASSERT_TRUE(store.save(Workspace{QStringLiteral("New"), {}, {}, QDateTime::currentDateTimeUtc()}));
    const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("workspaces.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder.file(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("[{\"name\": \"Old\", \"windows\": ["));
}

TEST(Workspaces, ASaveThatCantBeWrittenIsAFailure)
{
    test::TempFolder folder;
    // The file's folder is a file: nothing can be written there.
    folder.write(QStringLiteral("blocked"), QByteArray("x"));
    Fixture fx;
    fx.store = std::make_shared<WorkspaceStore>(folder.file(QStringLiteral("blocked/workspaces.json")));
    const SaveWorkspaceTool tool = fx.saver();
    const ToolReply reply = fx.run(tool, named(QStringLiteral("Work")));
    EXPECT_TRUE(reply.isError);
    EXPECT_TRUE(reply.text.startsWith(QStringLiteral("The workspace wasn't saved"))) << reply.text.toStdString();
    EXPECT_TRUE(fx.context.shown.isEmpty());
}

TEST(Workspaces, OpeningStartsWhatIsMissingOpensWebTabsAndPutsFramesBack)
{
    Fixture fx;
    test::TempFolder docs;
    const QString doc = docs.write(QStringLiteral("plan.txt"), QByteArray("plan"));
    Workspace w{QStringLiteral("Work"),
                {{QStringLiteral("Editor"), QStringLiteral("editor"), doc, QList<double>{0, 0, 600, 400}},
                 {QStringLiteral("Editor"), QStringLiteral("editor"), docs.file(QStringLiteral("gone.txt")),
                  QList<double>{600, 0, 600, 400}},
                 {QStringLiteral("Term"), QStringLiteral("term"), std::nullopt, QList<double>{10, 20, 300, 200}},
                 {QStringLiteral("Term"), QStringLiteral("term"), std::nullopt, QList<double>{1, 2, 3}}},
                {QStringLiteral("https://example.org/x"), QStringLiteral("file:///etc/passwd"),
                 QStringLiteral("javascript:alert(1)"), QStringLiteral("not a url")},
                QDateTime::currentDateTimeUtc()};
    ASSERT_TRUE(fx.store->save(w));
    // The terminal already runs; the editor comes up with two windows.
    fx.windows.apps = {app(30, QStringLiteral("Term"), QStringLiteral("term"), {QRect(0, 0, 80, 80)}),
                       app(31, QStringLiteral("Editor"), QStringLiteral("editor"), {QRect(0, 0, 80, 80), QRect(0, 0, 90, 90)})};
    const OpenWorkspaceTool tool = fx.openerTool();
    EXPECT_EQ(fx.run(tool, named(QStringLiteral("work"))).text,
              QStringLiteral("{\"apps\":[\"Editor\",\"Term\"],\"not_opened\":[\"file:///etc/passwd\","
                             "\"javascript:alert(1)\",\"not a url\"],\"opened\":\"Work\",\"tabs\":1}"));
    EXPECT_EQ(fx.opener.asked, (QList<UndoJournal::Reopen>{{doc, QStringLiteral("editor")},
                                                           {QStringLiteral("https://example.org/x"), std::nullopt}}));
    EXPECT_EQ(fx.windows.framesSet,
              (QList<QPair<quint64, QRect>>{{3100, QRect(0, 0, 600, 400)}, {3101, QRect(600, 0, 600, 400)},
                                            {3000, QRect(10, 20, 300, 200)}}));
}

} // namespace
} // namespace mivel
