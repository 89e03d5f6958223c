// The agent's open_dashboard: the word each call leads to, what it opens on a dashboard with
// every page, with the life page alone, the page it names in its answer, its description and
// schema (checked with python3-jsonschema), and the hop to the window's thread.
#include "dashboard/palette/opendashboard.h"

#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "agent/tooltestsupport.h"
#include "support/coro.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using S = DashboardSection;

QList<PalettePage> everyPage()
{
    QList<PalettePage> pages;
    for (S section : allDashboardSections())
        pages << PalettePage{section, {}};
    return pages;
}

const PalettePage kLifePage{S::Life,
                            {AreaDashboardPlace{"Bills", "Life", "doc.plaintext", "bills"},
                             AreaDashboardPlace{"Subscriptions", "Life", "repeat", "subscriptions"}}};

QJsonObject args(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

struct Case {
    const char *arguments;
    std::optional<DashboardPageWord> target; // on a dashboard with every page
};

// The calls the tool must read, and where they lead with every page there.
const Case kCases[] = {
    {"{}", DashboardPageWord{S::Today, std::nullopt}},
    {R"({"section":"Health"})", DashboardPageWord{S::Health, std::nullopt}},
    {R"({"section":"  training \n"})", DashboardPageWord{S::Health, QStringLiteral("training")}},
    {R"({"section":"year pack"})", DashboardPageWord{S::Life, QStringLiteral("yearpack")}},
    {R"({"section":"yearpack"})", DashboardPageWord{S::Life, QStringLiteral("yearpack")}},
    {R"({"section":"year-pack"})", DashboardPageWord{S::Today, std::nullopt}},
    {R"({"section":"medical expenses"})", DashboardPageWord{S::Life, QStringLiteral("yearpack")}},
    {R"({"section":"medical  expenses"})", DashboardPageWord{S::Today, std::nullopt}},
    // An unknown section is not followed by a look at "page".
    {R"({"section":"garden","page":"bills"})", DashboardPageWord{S::Today, std::nullopt}},
    {R"({"section":"   ","page":"parcels"})", DashboardPageWord{S::Life, QStringLiteral("orders")}},
    {R"({"page":"parcels"})", DashboardPageWord{S::Life, QStringLiteral("orders")}},
    // A number is no section: "page" is read.
    {R"({"section":42,"page":"bills"})", DashboardPageWord{S::Life, QStringLiteral("bills")}},
    {R"({"section":42})", DashboardPageWord{S::Today, std::nullopt}},
    {R"({"section":"focus"})", DashboardPageWord{S::Work, std::nullopt}},
    {R"({"section":"agents"})", DashboardPageWord{S::Work, std::nullopt}},
    {R"({"section":"labs"})", DashboardPageWord{S::Health, QStringLiteral("reports")}},
    {R"({"section":"battery"})", DashboardPageWord{S::Mac, std::nullopt}},
    {R"({"section":"tv"})", DashboardPageWord{S::Home, std::nullopt}},
};

// A window double: the pages it has, the page it shows, and what it was asked.
struct Window {
    QList<S> pages;
    S showing;
    QList<std::optional<DashboardPageWord>> asked;
    QThread *thread = nullptr;

    OpenDashboardTool::Show show()
    {
        return [this](const std::optional<DashboardPageWord> &target) {
            thread = QThread::currentThread();
            asked << target;
            if (target)
                showing = target->section;
            return showing;
        };
    }
};

QString runTool(const OpenDashboardTool &tool, const QJsonObject &arguments)
{
    test::FakeToolContext context;
    const auto reply = test::await(tool.run(arguments, context));
    EXPECT_TRUE(reply.has_value());
    return reply ? reply->text : QString();
}

TEST(OpenDashboard, EveryCallLeadsWhereTheVocabularySays)
{
    for (const Case &c : kCases) {
        QObject owner;
        Window window{allDashboardSections(), S::Work, {}, nullptr};
        const OpenDashboardTool tool(everyPage(), &owner, window.show());
        EXPECT_EQ(openDashboardPageWord(args(c.arguments), allDashboardSections()), c.target) << c.arguments;
        const QString answer = runTool(tool, args(c.arguments));
        EXPECT_EQ(window.asked, (QList<std::optional<DashboardPageWord>>{c.target})) << c.arguments;
        EXPECT_EQ(answer, QStringLiteral(R"({"opened":"%1"})").arg(dashboardSectionTitle(c.target->section)))
            << c.arguments;
    }
}

// With the life page alone, a word for any other section is no target: the window comes
// forward on the page it shows, and the answer names that page.
TEST(OpenDashboard, WithOnePageTheAnswerNamesThePageReallyShown)
{
    for (const Case &c : kCases) {
        QObject owner;
        Window window{{S::Life}, S::Life, {}, nullptr};
        const OpenDashboardTool tool({kLifePage}, &owner, window.show());
        const std::optional<DashboardPageWord> expected =
            c.target->section == S::Life ? c.target : std::optional<DashboardPageWord>();
        const QString answer = runTool(tool, args(c.arguments));
        EXPECT_EQ(window.asked, (QList<std::optional<DashboardPageWord>>{expected})) << c.arguments;
        EXPECT_EQ(answer, QStringLiteral(R"({"opened":"Life"})")) << c.arguments;
    }
}

// What the schema tells the model a call without a section opens is the page the call opens:
// Today on a dashboard that has it, the page on screen on one that hasn't.
TEST(OpenDashboard, TheSchemaNamesThePageACallWithoutASectionOpens)
{
    struct Row {
        const char *what;
        QList<PalettePage> pages;
        QList<S> sections;
        S showing;
        const char *sentence;
        const char *opened;
    } rows[] = {
        {"every page, Work on screen", everyPage(), allDashboardSections(), S::Work, "Today when not given.", "Today"},
        {"life alone", {kLifePage}, {S::Life}, S::Life, "When not given, the page on screen.", "Life"},
    };
    for (const Row &row : rows) {
        QObject owner;
        Window window{row.sections, row.showing, {}, nullptr};
        const OpenDashboardTool tool(row.pages, &owner, window.show());
        const QString section =
            tool.schema()[QStringLiteral("properties")][QStringLiteral("section")][QStringLiteral("description")].toString();
        EXPECT_TRUE(section.endsWith(QLatin1String(row.sentence))) << row.what << ": " << section.toStdString();
        EXPECT_EQ(runTool(tool, QJsonObject{}), QStringLiteral(R"({"opened":"%1"})").arg(QLatin1String(row.opened)))
            << row.what;
    }
}

TEST(OpenDashboard, TheDescriptionAndSchemaNameOnlyThePagesThatExist)
{
    QObject owner;
    Window window{{S::Life}, S::Life, {}, nullptr};
    const OpenDashboardTool life({kLifePage}, &owner, window.show());
    EXPECT_EQ(life.name(), QStringLiteral("open_dashboard"));
    EXPECT_EQ(life.risk(), Risk::Safe);
    EXPECT_EQ(life.description(), QStringLiteral("Open the user's dashboard, one window: Life (bills and subscriptions). "
                                                 "Pass section to open it at one of its parts."));
    const QString section = life.schema()[QStringLiteral("properties")][QStringLiteral("section")][QStringLiteral("description")].toString();
    EXPECT_EQ(section, QStringLiteral("life — or a part of one: bills, subscriptions. When not given, the page on screen."));
    EXPECT_FALSE(life.schema().contains("required"));
    EXPECT_TRUE(ToolCatalogue::check(life).has_value());

    // Parts named by their focus key when their title is no word of the vocabulary.
    const OpenDashboardTool named({PalettePage{S::Life,
                                               {AreaDashboardPlace{"Payments", "Life", "list.bullet", "payments"},
                                                AreaDashboardPlace{"Money forecast", "Life", "calendar", "bills"}}}},
                                  &owner, window.show());
    EXPECT_EQ(named.schema()[QStringLiteral("properties")][QStringLiteral("section")][QStringLiteral("description")].toString(),
              QStringLiteral("life — or a part of one: bills. When not given, the page on screen."));
    EXPECT_EQ(named.description(), QStringLiteral("Open the user's dashboard, one window: Life (payments and money "
                                                  "forecast). Pass section to open it at one of its parts."));

    const OpenDashboardTool all(everyPage(), &owner, window.show());
    EXPECT_EQ(all.description(), QStringLiteral("Open the user's dashboard: everything in one window — Today, Health, "
                                                "Work, Life, Trips, Computer and Home. Pass section to open it at one of them."));
    EXPECT_EQ(all.schema()[QStringLiteral("properties")][QStringLiteral("section")][QStringLiteral("description")].toString(),
              QStringLiteral("today, health, work, life, trips, mac or home. Today when not given."));
    for (const char *missing : {"health", "Health", "trips", "Trips", "home", "documents", "training"}) {
        EXPECT_FALSE(life.description().contains(QLatin1String(missing))) << missing;
        EXPECT_FALSE(section.contains(QLatin1String(missing))) << missing;
    }
}

TEST(OpenDashboard, TheSchemaIsAValidJsonSchemaThatTakesItsCalls)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import jsonschema")});
    ASSERT_FALSE(python.isEmpty());
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitCode(), 0) << "python3-jsonschema is missing";
    QObject owner;
    Window window{{S::Life}, S::Life, {}, nullptr};
    const OpenDashboardTool tool({kLifePage}, &owner, window.show());
    const QString script = QStringLiteral(
        "import json,sys,jsonschema\n"
        "s=json.loads(sys.argv[1]); jsonschema.Draft7Validator.check_schema(s)\n"
        "v=jsonschema.Draft7Validator(s)\n"
        "print(' '.join(str(v.is_valid(json.loads(a))) for a in sys.argv[2:]))\n");
    QProcess run;
    run.start(python, {QStringLiteral("-c"), script,
                       QString::fromUtf8(QJsonDocument(tool.schema()).toJson(QJsonDocument::Compact)),
                       QStringLiteral("{}"), QStringLiteral(R"({"section":"bills"})"),
                       QStringLiteral(R"({"section":42})"), QStringLiteral(R"({"section":null})")});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.readAllStandardOutput().trimmed(), QByteArray("True True False False")) << run.readAllStandardError().toStdString();
}

TEST(OpenDashboard, ACallFromAnotherThreadOpensTheWindowOnItsOwn)
{
    QObject owner;
    Window window{{S::Life}, S::Life, {}, nullptr};
    const auto tool = std::make_shared<OpenDashboardTool>(QList<PalettePage>{kLifePage}, &owner, window.show());
    QString answer;
    QThread *worker = QThread::create([&] {
        test::FakeToolContext context;
        const auto reply = QCoro::waitFor(tool->run(args(R"({"section":"bills"})"), context));
        answer = reply ? reply->text : reply.error().message;
    });
    worker->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 30000));
    delete worker;
    EXPECT_EQ(answer, QStringLiteral(R"({"opened":"Life"})"));
    EXPECT_EQ(window.thread, owner.thread());
    // Once the window's owner is gone the call says so instead of opening nothing.
    auto gone = std::make_unique<QObject>();
    const OpenDashboardTool orphan({kLifePage}, gone.get(), window.show());
    gone.reset();
    test::FakeToolContext context;
    const auto reply = test::await(orphan.run(args("{}"), context));
    ASSERT_FALSE(reply.has_value());
    EXPECT_FALSE(reply.error().message.isEmpty());
}

} // namespace
} // namespace mivel
