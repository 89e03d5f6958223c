#include "memory/tools/forgettool.h"
#include "memory/tools/memorysearchtool.h"
#include "memory/tools/memorytools.h"
#include "memory/tools/reopentool.h"
#include "memory/tools/timeline.h"
#include "memory/tools/timelinetools.h"

#include "agent/chat/cardopener.h"
#include "agent/tools/toolcatalogue.h"
#include "memory/insights/memorychatcards.h"
#include "memory/memorystore.h"

#include "../../agent/tooltestsupport.h"
#include "../memorytesting.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

class FakeCardOpener final : public CardOpener
{
public:
    QSet<QString> installed;
    QStringList opened;

    void openUrl(const QUrl &url) override { opened << url.toString(QUrl::FullyEncoded); }
    void reveal(const QString &path) override { opened << QStringLiteral("reveal ") + path; }
    bool isAppInstalled(const QString &desktopId) override { return installed.contains(desktopId); }
    void launchApp(const QString &desktopId) override { opened << QStringLiteral("app ") + desktopId; }
    void showDashboard(const QString &section) override { opened << QStringLiteral("dashboard ") + section; }
};

// The compact JSON of a reply read back as an object.
QJsonObject objectOf(const std::expected<ToolReply, ToolError> &reply)
{
    EXPECT_TRUE(reply.has_value()) << (reply ? "" : reply.error().message.toStdString());
    return reply ? QJsonDocument::fromJson(reply->text.toUtf8()).object() : QJsonObject{};
}

// The memory tools over a store of their own, at a fixed time in US English and UTC.
class MemoryTools : public ::testing::Test
{
protected:
    TempFolder folder;
    std::unique_ptr<MemoryStore> store;
    FakeCardOpener opener;
    FakeToolContext context;
    QDateTime now = at("2025-03-14T15:00:00"); // a Friday
    QList<QDateTime> forgotten;
    std::optional<QString> forgetFailure;
    QList<QStringList> appForgets;
    MemoryToolEnvPtr env;

    void SetUp() override
    {
        store = std::make_unique<MemoryStore>(folder.file(QStringLiteral("memory.sqlite")));
        ASSERT_TRUE(wait(store->opened()).has_value());
        MemoryToolEnv e;
        e.store = store.get();
        e.clock.now = [this] { return now; };
        e.clock.zone = QTimeZone::utc();
        e.clock.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        e.clock.hours = HourCycle::Locale;
        e.opener = &opener;
        e.home = QStringLiteral("/home/u");
        e.forgetSince = [this](QDateTime moment) { return fakeForget(moment); };
        e.beforeAppForget = [this](const QStringList &apps) { appForgets << apps; };
        e.dataFolder = folder.file(QStringLiteral("data"));
        env = std::make_shared<const MemoryToolEnv>(std::move(e));
    }

    QCoro::Task<MemoryResult<ForgetSinceReport>> fakeForget(QDateTime moment)
    {
        forgotten << moment;
        if (forgetFailure)
            co_return std::unexpected(MemoryError{*forgetFailure});
        const MemoryResult<ForgetReport> rows = co_await store->deleteSince(moment);
        if (!rows)
            co_return std::unexpected(rows.error());
        co_return ForgetSinceReport{*rows, RecentFilesReport{2, {}}};
    }

    qint64 session(const QString &app, const QString &bundle, const QDateTime &start, double seconds,
                   std::optional<QString> title = {}, std::optional<QString> document = {},
                   std::optional<QString> url = {})
    {
        return wait(store->insertSession(MemorySession{0, app, bundle, title, document, url, start,
                                                       start.addMSecs(qint64(seconds * 1000))}))
            .value_or(0);
    }

    std::expected<ToolReply, ToolError> run(const MivanTool &tool, const QJsonObject &arguments)
    {
        return await(tool.run(arguments, context));
    }
};

MemoryHit hit(MemoryKind kind, qint64 ref, const char *snippet = "")
{
    MemoryHit h;
    h.kind = kind;
    h.ref = ref;
    h.snippet = QString::fromUtf8(snippet);
    return h;
}

HitSearch fixed(const QHash<QString, QList<MemoryHit>> &answers)
{
    return [answers](const QStringList &phrasings) {
        QList<QList<MemoryHit>> each;
        for (const QString &phrasing : phrasings)
            each.append(answers.value(phrasing));
        return QtFuture::makeReadyFuture(MemoryResult<QList<QList<MemoryHit>>>(each));
    };
}

QStringList ids(const QList<MemoryHit> &hits)
{
    QStringList list;
    for (const MemoryHit &h : hits)
        list << h.id();
    return list;
}

} // namespace

// ---- memory_search ---------------------------------------------------------------------------

TEST(MergeHits, RanksRowsFoundByMorePhrasingsHigherAndBreaksTiesByTheirId)
{
    const MemoryHit a = hit(MemoryKind::Screen, 1, "from the «query»");
    const MemoryHit aAgain = hit(MemoryKind::Screen, 1, "from an «alternative»");
    const MemoryHit b = hit(MemoryKind::Screen, 2);
    const MemoryHit c = hit(MemoryKind::Clip, 9);
    // a: 1/10 + 0.8/10 = 0.18; b: 0.1 + ... found at 1 by the query: 1/11; c: two alternatives at 0: 0.16.
    const QList<MemoryHit> merged = ok(await(mergeHits(
        {"query", "alt one", "alt two"}, 10,
        fixed({{"query", {a, b}}, {"alt one", {aAgain, c}}, {"alt two", {c}}}))));
    EXPECT_EQ(ids(merged), (QStringList{"screen-1", "clip-9", "screen-2"}));
    EXPECT_EQ(merged[0].snippet, QStringLiteral("from the «query»")) << "the first phrasing's copy is kept";

    // Equal scores: by the id text.
    const QList<MemoryHit> tied = ok(await(mergeHits(
        {"x", "y", "z", "w"}, 10,
        fixed({{"x", {hit(MemoryKind::Session, 3)}}, {"y", {hit(MemoryKind::Screen, 42)}},
               {"z", {hit(MemoryKind::Screen, 100)}}, {"w", {hit(MemoryKind::Clip, 7)}}}))));
    EXPECT_EQ(ids(tied), (QStringList{"session-3", "clip-7", "screen-100", "screen-42"}));
    EXPECT_EQ(ok(await(mergeHits({"x", "y", "z", "w"}, 2, fixed({{"y", {b, c, a}}})))).size(), 2);
}

TEST_F(MemoryTools, SearchShowsACardAndGivesTheModelCompactSortedJson)
{
    const qint64 id = session(QStringLiteral("Chromium"), QStringLiteral("chromium"), now.addSecs(-3600), 60,
                              QStringLiteral("Flights"), std::nullopt, QStringLiteral("https://fly.example/cairo"));
    (void)wait(store->insertScreen(id, now.addSecs(-3500), QStringLiteral("Chromium"), QStringLiteral("chromium"),
                                   QStringLiteral("Flights"), QStringLiteral("Cheap flight to Cairo for 129 euros")));
    MemorySearchTool tool(env);
    const auto reply = run(tool, {{"query", "flight Cairo"}, {"also_try", QJsonArray{"airfare"}}});
    const QJsonObject result = objectOf(reply);
    ASSERT_EQ(result.value("matches").toArray().size(), 1);
    const QJsonObject match = result.value("matches").toArray().at(0).toObject();
    EXPECT_EQ(match.keys(), (QStringList{"app", "document", "kind", "session_id", "text", "url", "when", "window"}));
    EXPECT_EQ(match.value("kind").toString(), QStringLiteral("screen"));
    EXPECT_EQ(match.value("session_id").toInteger(), id);
    EXPECT_EQ(match.value("url").toString(), QStringLiteral("https://fly.example/cairo"));
    EXPECT_TRUE(match.value("text").toString().contains(QStringLiteral("129 euros")));
    EXPECT_FALSE(match.value("when").toString().isEmpty());
    EXPECT_TRUE(result.value("note").toString().startsWith(QStringLiteral("The user sees these as a card.")));
    ASSERT_EQ(context.shown.size(), 1);
    // The memory's own card kind, its payload read back by the memory.
    const auto *area = context.shown[0].as<Card::Area>();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->kind, QStringLiteral("memoryHits"));
    EXPECT_EQ(area->note.title, QStringLiteral("1 memory for “flight Cairo”"));
    const std::optional<MemoryHitsCard> card = memorycards::hitsCard(area->payload);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->query, QStringLiteral("flight Cairo"));
    ASSERT_EQ(card->hits.size(), 1);
    EXPECT_EQ(card->hits[0].sessionID, id);
    // What the card's row shows travels with it.
    EXPECT_EQ(card->hits[0].kind, QStringLiteral("screen"));
    EXPECT_TRUE(card->hits[0].at.isValid());
    EXPECT_TRUE(card->hits[0].snippet.contains(QStringLiteral("«")));

    // The text is the form jq writes: sorted keys, compact, "/" as it is.
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral("-S"), QStringLiteral("-c"), QStringLiteral(".")});
    jq.write(reply->text.toUtf8());
    jq.closeWriteChannel();
    ASSERT_TRUE(jq.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(jq.readAllStandardOutput()).trimmed(), reply->text);
}

TEST_F(MemoryTools, SearchLimitsAndEmptyAnswers)
{
    for (int i = 0; i < 25; ++i)
        (void)wait(store->insertClip(now.addSecs(-7200 * i), QStringLiteral("Editor"), QStringLiteral("editor"),
                                     QStringLiteral("invoice number %1 paid").arg(i)));
    MemorySearchTool tool(env);
    struct Case {
        QJsonValue limit;
        qsizetype hits;
    };
    const Case cases[] = {{QJsonValue::Undefined, 6}, {0, 1}, {-3, 1}, {2.9, 2}, {50, 20}, {"3", 3}, {"inf", 6}, {1e300, 20}};
    for (const Case &c : cases) {
        QJsonObject arguments{{"query", "invoice"}};
        if (!c.limit.isUndefined())
            arguments.insert("limit", c.limit);
        EXPECT_EQ(objectOf(run(tool, arguments)).value("matches").toArray().size(), c.hits)
            << QJsonDocument(arguments).toJson(QJsonDocument::Compact).toStdString();
    }

    context.shown.clear();
    const QJsonObject none = objectOf(run(tool, {{"query", "zeppelin"}}));
    EXPECT_EQ(none.value("note").toString(), QStringLiteral("Nothing in memory matched; try other words or a wider time range."));
    ASSERT_EQ(context.shown.size(), 1) << "the card is shown when empty too";

    context.shown.clear();
    EXPECT_EQ(run(tool, {{"query", "   "}}).error().message, QStringLiteral("Nothing to search for."));
    EXPECT_TRUE(context.shown.isEmpty());
}

// ---- timeline --------------------------------------------------------------------------------

TEST(TimelineBlocks, JoinRunsAbsorbBlipsAndDropFragments)
{
    const QDateTime t = at("2025-03-14T10:00:00");
    qint64 next = 0;
    const auto s = [&](const char *bundle, double start, double length, const char *title = "T") {
        return MemorySession{++next, QString::fromLatin1(bundle), QString::fromLatin1(bundle), QString::fromLatin1(title), {},
                             {}, t.addMSecs(qint64(start * 1000)), t.addMSecs(qint64((start + length) * 1000))};
    };
    const ProjectLabel noLabel;
    struct Case {
        const char *name;
        QList<MemorySession> sessions;
        QList<QList<qint64>> blocks; // the session ids of each block
    };
    next = 0;
    QList<Case> cases;
    cases << Case{"60 s apart: one block", {s("a", 0, 300), s("a", 360, 240)}, {{1, 2}}};
    next = 0;
    cases << Case{"91 s apart: two", {s("a", 0, 300), s("a", 391, 240)}, {{1}, {2}}};
    next = 0;
    cases << Case{"a 15 s interruption is absorbed", {s("a", 0, 300), s("b", 310, 15), s("a", 400, 100)}, {{1, 3}}};
    next = 0;
    cases << Case{"a 25 s one stays", {s("a", 0, 300), s("b", 310, 25), s("a", 400, 100)}, {{1}, {2}, {3}}};
    next = 0;
    cases << Case{"a half-second session is ignored", {s("a", 0, 300), s("b", 300, 0.5), s("a", 320, 100)}, {{1, 3}}};
    next = 0;
    cases << Case{"9 s in all is dropped", {s("a", 0, 9)}, {}};
    for (const Case &c : cases) {
        const QList<TimelineBlock> blocks = timelineBlocks(c.sessions, 90, 10, 20, noLabel);
        QList<QList<qint64>> got;
        for (const TimelineBlock &b : blocks)
            got << b.sessionIDs;
        EXPECT_EQ(got, c.blocks) << c.name;
    }
    // The same 9 s are kept with the recent-activity minimum; a block shows its longest session.
    next = 0;
    EXPECT_EQ(timelineBlocks({s("a", 0, 9)}, 90, 5, 20, noLabel).size(), 1);
    next = 0;
    const QList<TimelineBlock> labelled = timelineBlocks(
        {s("code", 0, 100, "a.cpp - proj"), s("code", 110, 300, "b.cpp - proj")}, 90, 10, 20,
        [](const MemorySession &) { return std::optional<QString>(QStringLiteral("proj")); });
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled[0].title, QStringLiteral("b.cpp - proj"));
    EXPECT_EQ(labelled[0].active, 400);
    EXPECT_EQ(labelled[0].end, t.addSecs(410));
}

TEST(TimelineLine, ReadsAsTheUserSeesIt)
{
    TimelineBlock block;
    block.app = QStringLiteral("Notes");
    block.title = QStringLiteral("Budget");
    block.start = at("2025-03-14T09:00:00");
    block.end = at("2025-03-14T09:45:00");
    block.active = 2400;
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString home = QStringLiteral("/home/u");
    // ICU writes a narrow no-break space before the day half.
    EXPECT_EQ(timelineLine(block, us, QTimeZone::utc(), home, HourCycle::Locale).replace(QChar(0x202F), QLatin1Char(' ')),
              QStringLiteral("9:00 AM–9:45 AM (40m) Notes — Budget"));
    block.title.clear();
    block.document = QStringLiteral("/home/u/Budget.ods");
    block.url = QStringLiteral("https://sheets.example/b");
    EXPECT_EQ(timelineLine(block, us, QTimeZone::utc(), home, HourCycle::Locale).replace(QChar(0x202F), QLatin1Char(' ')),
              QStringLiteral("9:00 AM–9:45 AM (40m) Notes [~/Budget.ods] <https://sheets.example/b>"));
}

TEST_F(MemoryTools, TimelineOfADayOrASpan)
{
    session(QStringLiteral("Editor"), QStringLiteral("editor"), now.addSecs(-3 * 3600), 1800, QStringLiteral("Plan"));
    session(QStringLiteral("Terminal"), QStringLiteral("terminal"), now.addSecs(-3600), 600, QStringLiteral("bash"));
    session(QStringLiteral("Editor"), QStringLiteral("editor"), now.addDays(-1), 900, QStringLiteral("Old"));
    MemoryTimelineTool tool(env);

    QJsonObject today = objectOf(run(tool, {{"day", "today"}}));
    EXPECT_EQ(today.value("period").toString(), QStringLiteral("Today"));
    EXPECT_EQ(today.value("active").toString(), QStringLiteral("40m"));
    EXPECT_EQ(today.value("time_per_app").toArray(), (QJsonArray{"Editor: 30m", "Terminal: 10m"}));
    EXPECT_EQ(today.value("blocks").toArray().size(), 2);
    const auto *area = context.shown.last().as<Card::Area>();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->kind, QStringLiteral("timeline"));
    const std::optional<TimelineCard> card = memorycards::timelineCard(area->payload);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->blocks.size(), 2);
    EXPECT_EQ(area->note, (Card::Note{QStringLiteral("clock"), card->title, QStringLiteral("40m active")}));
    EXPECT_EQ(card->subtitle, QStringLiteral("40m active"));

    EXPECT_EQ(objectOf(run(tool, {{"day", "yesterday"}, {"from", "today"}})).value("period").toString(),
              QStringLiteral("Yesterday"));
    EXPECT_EQ(objectOf(run(tool, {{"day", "2025-03-11"}})).value("period").toString(), QStringLiteral("Tuesday, Mar 11"));

    const QJsonObject span = objectOf(run(tool, {{"from", "2 hours ago"}}));
    EXPECT_EQ(span.value("time_per_app").toArray(), (QJsonArray{"Terminal: 10m"}));
    EXPECT_TRUE(span.value("period").toString().replace(QChar(0x202F), QLatin1Char(' ')).endsWith(QStringLiteral(" – 3:00 PM")));

    const QJsonObject empty = objectOf(run(tool, {{"day", "2025-01-01"}}));
    EXPECT_EQ(empty.value("active").toString(), QStringLiteral("0s"));
    EXPECT_EQ(context.shown.last().as<Card::Area>()->note.detail, QStringLiteral("Nothing recorded"));
}

TEST_F(MemoryTools, TimelineListsTheLast60BlocksButCountsThemAll)
{
    for (int i = 0; i < 70; ++i)
        session(QStringLiteral("App%1").arg(i % 10), QStringLiteral("app%1").arg(i % 10), now.addSecs(-7200 + 100 * i), 60);
    MemoryTimelineTool tool(env);
    const QJsonObject result = objectOf(run(tool, {{"from", "3 hours ago"}}));
    EXPECT_EQ(result.value("blocks").toArray().size(), 60);
    EXPECT_EQ(result.value("active").toString(), QStringLiteral("1h 10m"));
    EXPECT_EQ(result.value("time_per_app").toArray().size(), 8);
    EXPECT_TRUE(result.value("blocks").toArray().last().toString().contains(QStringLiteral("App9")));
}

TEST_F(MemoryTools, RecentActivityMinutes)
{
    session(QStringLiteral("Editor"), QStringLiteral("editor"), now.addSecs(-20 * 60), 120, QStringLiteral("Plan"));
    RecentActivityTool tool(env);
    struct Case {
        QJsonValue minutes;
        int used;
        qsizetype lines;
    };
    const Case cases[] = {{QJsonValue::Undefined, 30, 1}, {0, 1, 0}, {5000, 1440, 1}, {"nan", 30, 1}, {-1e300, 1, 0}};
    for (const Case &c : cases) {
        QJsonObject arguments;
        if (!c.minutes.isUndefined())
            arguments.insert("minutes", c.minutes);
        const QJsonObject result = objectOf(run(tool, arguments));
        EXPECT_EQ(result.value("minutes").toInt(), c.used);
        EXPECT_EQ(result.value("activity").toArray().size(), c.lines);
    }
    // The lines follow the tool's clock, as the timeline's do.
    const QJsonObject lines = objectOf(run(tool, QJsonObject{}));
    EXPECT_EQ(lines.value("activity").toArray().first().toString().replace(QChar(0x202F), QLatin1Char(' ')),
              QStringLiteral("2:40 PM–2:42 PM (2m) Editor — Plan"));
    EXPECT_TRUE(context.shown.isEmpty());
    EXPECT_EQ(await(recentActivityText(store.get(), 30, now, {QLocale(QLocale::English, QLocale::UnitedStates),
                                                               QTimeZone::utc(), {}, {}, HourCycle::Locale}))
                  .value_or(QString()).replace(QChar(0x202F), QLatin1Char(' ')),
              QStringLiteral("2:40 PM–2:42 PM (2m) Editor — Plan"));
    EXPECT_EQ(await(recentActivityText(nullptr, 30, now, {})), std::nullopt);
}

// ---- reopen ----------------------------------------------------------------------------------

TEST_F(MemoryTools, ReopenOpensDocumentsPagesAndAppsButNeverPrograms)
{
    const QString report = folder.write(QStringLiteral("report.odt"), "odt");
    const QString script = folder.write(QStringLiteral("run.sh"), "#!/bin/sh\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    const QString launcher = folder.write(QStringLiteral("evil.desktop"), "[Desktop Entry]\nExec=sh\n");
    opener.installed = {QStringLiteral("org.example.Writer")};
    const QString writer = QStringLiteral("org.example.Writer");
    const qint64 doc = session("Writer", writer, now, 10, {}, report);
    const qint64 program = session("Writer", writer, now, 10, {}, script, QStringLiteral("https://safe.example/"));
    const qint64 desktopFile = session("Writer", writer, now, 10, {}, launcher);
    const qint64 ftp = session("Writer", writer, now, 10, {}, folder.file("deleted.odt"), QStringLiteral("ftp://files.example/a"));
    const qint64 httpx = session("Writer", writer, now, 10, {}, {}, QStringLiteral("httpx://phish.example/"));
    const qint64 gone = session("Gone", QStringLiteral("org.example.Gone"), now, 10);

    ReopenTool tool(env);
    const QJsonObject result = objectOf(run(tool, {{"session_ids", QJsonArray{doc, doc + 0.9, program, desktopFile, ftp, httpx,
                                                                              gone, "4", 999}}}));
    EXPECT_EQ(result.value("opened").toArray(), (QJsonArray{report, "https://safe.example/", writer}));
    EXPECT_EQ(opener.opened, (QStringList{QUrl::fromLocalFile(report).toString(), "https://safe.example/",
                                          "app org.example.Writer"}));
    EXPECT_TRUE(context.asked.isEmpty());

    opener.opened.clear();
    EXPECT_EQ(run(tool, {{"session_ids", QJsonArray{gone, 12345}}}).error().message,
              QStringLiteral("Those sessions have nothing left to open."));
    EXPECT_EQ(run(tool, {{"session_ids", "1"}}).error().message, QStringLiteral("Those sessions have nothing left to open."));
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(MemoryTools, ReopenWithoutAnOpenerSaysSoAndOpensNothing)
{
    const QString report = folder.write(QStringLiteral("report.odt"), "odt");
    const qint64 doc = session("Writer", QStringLiteral("org.example.Writer"), now, 10, {}, report);
    MemoryToolEnv bare = *env;
    bare.opener = nullptr;
    ReopenTool tool(std::make_shared<const MemoryToolEnv>(std::move(bare)));
    const auto refused = run(tool, {{"session_ids", QJsonArray{doc}}});
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("no desktop opener")));
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(MemoryTools, ReopeningSixOrMoreAsksFirst)
{
    QJsonArray ids;
    for (int i = 0; i < 6; ++i)
        ids << session("Browser", "chromium", now, 10, {}, {}, QStringLiteral("https://site%1.example/").arg(i));
    ReopenTool tool(env);
    context.approve = false;
    const auto declined = run(tool, {{"session_ids", ids}});
    ASSERT_FALSE(declined.has_value());
    EXPECT_TRUE(declined.error().message.contains(QStringLiteral("Open 6 things?")));
    ASSERT_EQ(context.asked.size(), 1);
    EXPECT_EQ(context.asked[0].confirmLabel, QStringLiteral("Open All"));
    EXPECT_EQ(context.asked[0].items.size(), 6);
    EXPECT_EQ(context.asked[0].items[0], QStringLiteral("https://site0.example/"));
    EXPECT_TRUE(opener.opened.isEmpty());

    context.approve = true;
    EXPECT_TRUE(run(tool, {{"session_ids", ids}}).has_value());
    EXPECT_EQ(opener.opened.size(), 6);
    ids.removeLast();
    context.asked.clear();
    EXPECT_TRUE(run(tool, {{"session_ids", ids}}).has_value());
    EXPECT_TRUE(context.asked.isEmpty()) << "five open without asking";
}

// ---- forget ----------------------------------------------------------------------------------

TEST_F(MemoryTools, ForgetAsksAboutWhatTheArgumentsSay)
{
    session("Firefox", "firefox", now.addSecs(-600), 60);
    session("Mail", "org.example.Mail", now.addSecs(-400), 600);
    ForgetMemoryTool tool(env);
    struct Case {
        QJsonObject arguments;
        std::optional<QString> title; // none: the error
        QString error;
    };
    const Case cases[] = {
        {{{"scope", "last_hour"}}, QStringLiteral("Forget the last hour?"), {}},
        {{{"scope", "today"}}, QStringLiteral("Forget today?"), {}},
        // Asked by the name the app was recorded under, not the one the model typed.
        {{{"scope", "app"}, {"app", "firefox"}}, QStringLiteral("Forget everything from Firefox?"), {}},
        // An app never recorded fails before anything is asked.
        {{{"scope", "app"}, {"app", "Foo"}},
         std::nullopt,
         QStringLiteral("Nothing in memory is from “Foo”, so nothing was forgotten. Apps in memory: Mail, Firefox.")},
        {{{"scope", "app"}}, std::nullopt, QStringLiteral("Which app?")},
        {{{"scope", "week"}}, std::nullopt, QStringLiteral("scope must be last_hour, today or app.")},
        {{}, std::nullopt, QStringLiteral("scope must be last_hour, today or app.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QJsonDocument(c.arguments).toJson(QJsonDocument::Compact).toStdString());
        const auto asked = await(tool.confirmationFor(c.arguments));
        if (c.title) {
            ASSERT_TRUE(asked.has_value() && asked->has_value());
            EXPECT_EQ((*asked)->title, *c.title);
            EXPECT_EQ((*asked)->detail, QStringLiteral("This can't be undone."));
            EXPECT_EQ((*asked)->confirmLabel, QStringLiteral("Forget"));
            EXPECT_TRUE((*asked)->destructive);
        } else {
            ASSERT_FALSE(asked.has_value());
            EXPECT_EQ(asked.error().message, c.error);
        }
    }
    EXPECT_TRUE(ToolCatalogue::check(tool).has_value());
}

TEST_F(MemoryTools, ForgettingTheLastHourSaysWhatWentAndFailsLoudly)
{
    session("Editor", "editor", now.addSecs(-7200), 60, QStringLiteral("Old"));
    session("Editor", "editor", now.addSecs(-600), 60, QStringLiteral("New"));
    (void)wait(store->insertClip(now.addSecs(-300), "Editor", "editor", "copied words"));
    ForgetMemoryTool tool(env);
    const auto reply = run(tool, {{"scope", "last_hour"}});
    const QJsonObject result = objectOf(reply);
    EXPECT_EQ(forgotten, (QList<QDateTime>{now.addSecs(-3600)}));
    EXPECT_EQ(result.value("forgotten").toString(), QStringLiteral("last_hour"));
    EXPECT_EQ(result.value("detail").toString(),
              QStringLiteral("Removed from Mivel's memory: 1 session, 1 copied text, "
                             "2 meeting transcripts and screen pictures."));
    EXPECT_EQ(result.value("removed").toObject().value("sessions").toInt(), 1);
    EXPECT_TRUE(reply->text.startsWith(QStringLiteral("{\"detail\":")));
    const auto *done = context.shown.last().as<Card::Done>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title, QStringLiteral("Forgotten"));
    EXPECT_FALSE(done->undoID);
    EXPECT_EQ(fetched(store->sessions(now.addDays(-1), now, 0)).size(), 1);

    (void)run(tool, {{"scope", "today"}});
    EXPECT_EQ(forgotten.last(), at("2025-03-14T00:00:00"));

    forgetFailure = QStringLiteral("Memory database error: disk I/O error");
    context.shown.clear();
    const auto failed = run(tool, {{"scope", "last_hour"}});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, QStringLiteral("Nothing was forgotten: Memory database error: disk I/O error"));
    EXPECT_TRUE(context.shown.isEmpty());
}

TEST_F(MemoryTools, ForgettingAnAppRemovesItsRowsOnly)
{
    session("Safari", "com.apple.Safari", now.addSecs(-600), 60);
    session("Safari", "com.apple.Safari", now.addSecs(-500), 60);
    session("Mail", "org.example.Mail", now.addSecs(-400), 600);
    session("Meeting", "org.example.Meeting", now.addSecs(-300), 60);
    const QString transcript = folder.write(QStringLiteral("data/meetings/standup.txt"), "notes");
    const QString picture = folder.write(QStringLiteral("data/screens/shot.png"), "p");
    ForgetMemoryTool tool(env);

    const QJsonObject result = objectOf(run(tool, {{"scope", "app"}, {"app", "safari"}}));
    EXPECT_EQ(result.value("detail").toString(), QStringLiteral("2 memories from Safari removed"));
    EXPECT_EQ(appForgets, (QList<QStringList>{{"Safari"}}));
    EXPECT_EQ(wait(store->apps(QStringLiteral("Safari"))), QStringList());

    // Meeting notes are recorded as "Meeting": every transcript goes with them, other files stay.
    EXPECT_EQ(objectOf(run(tool, {{"scope", "app"}, {"app", "Meeting"}})).value("detail").toString(),
              QStringLiteral("1 memory from Meeting removed"));
    EXPECT_FALSE(QFile::exists(transcript));
    EXPECT_TRUE(QFile::exists(picture));

    const auto missing = run(tool, {{"scope", "app"}, {"app", "Foo"}});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message,
              QStringLiteral("Nothing in memory is from “Foo”, so nothing was forgotten. Apps in memory: Mail."));
}

TEST(NotInMemory, ListsAtMost25AppsOrNone)
{
    EXPECT_EQ(notInMemoryText(QStringLiteral("Foo"), {}),
              QStringLiteral("Nothing in memory is from “Foo”, so nothing was forgotten. Apps in memory: none."));
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("A%1").arg(i);
    EXPECT_TRUE(notInMemoryText(QStringLiteral("Foo"), many).endsWith(QStringLiteral("A23, A24.")));
}

TEST(RemoveRecentFiles, RemovesRecentTranscriptsAndPicturesOnly)
{
    TempFolder folder;
    const QString transcript = folder.write(QStringLiteral("meetings/a.TXT"), "t");
    const QString picture = folder.write(QStringLiteral("screens/b.png"), "p");
    const QString other = folder.write(QStringLiteral("meetings/c.md"), "m");
    const QString nested = folder.write(QStringLiteral("meetings/old/d.txt"), "d");
    const QString unknown = folder.write(QStringLiteral("notes/e.txt"), "e");
    // Everything was made just now: a moment in the future keeps it all.
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(120);
    const QStringList subfolders{QStringLiteral("meetings"), QStringLiteral("screens"), QStringLiteral("notes")};
    EXPECT_EQ(removeRecentFiles(later, folder.path(), subfolders), RecentFilesReport{});
    const RecentFilesReport report =
        removeRecentFiles(QDateTime::currentDateTimeUtc().addSecs(-3600), folder.path(), subfolders);
    EXPECT_EQ(report.removed, 2);
    EXPECT_TRUE(report.failed.isEmpty());
    EXPECT_FALSE(QFile::exists(transcript));
    EXPECT_FALSE(QFile::exists(picture));
    EXPECT_TRUE(QFile::exists(other) && QFile::exists(nested) && QFile::exists(unknown));
}

TEST(MemoryToolList, FiveToolsMatchingTheCatalogue)
{
    TempFolder folder;
    MemoryStore store(folder.file(QStringLiteral("memory.sqlite")));
    const QList<ToolPtr> tools = memoryTools(appMemoryToolEnv(store));
    QStringList names;
    for (const ToolPtr &tool : tools) {
        names << tool->name();
        EXPECT_TRUE(ToolCatalogue::check(*tool).has_value()) << tool->name().toStdString();
    }
    EXPECT_EQ(names, (QStringList{"memory_search", "memory_timeline", "recent_activity", "reopen", "forget_memory"}));
    EXPECT_TRUE(memoryTools(MemoryToolEnv{}).isEmpty());
}

// A memory file that isn't a database (damaged, or overwritten by something else): every tool
// says the memory can't be read, rather than that nothing was recorded.
TEST(MemoryToolList, EveryToolSaysADamagedMemoryCantBeRead)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("memory.sqlite"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, 'x'));
    }
    MemoryStore store(path);
    ASSERT_FALSE(wait(store.opened()).has_value());
    MemoryToolEnv env = appMemoryToolEnv(store);
    env.beforeAppForget = {};
    FakeCardOpener opener; // as the root hands it: the reopen tool gets as far as reading
    env.opener = &opener;
    const QList<ToolPtr> tools = memoryTools(std::move(env));
    ASSERT_EQ(tools.size(), 5);
    struct Case {
        int tool;
        QJsonObject arguments;
    };
    const Case cases[] = {
        {0, {{"query", "invoice"}}},
        {1, {}},
        {2, {}},
        {3, {{"session_ids", QJsonArray{1}}}},
        {4, {{"scope", "app"}, {"app", "Editor"}}},
        {4, {{"scope", "last_hour"}}},
    };
    for (const Case &c : cases) {
        FakeToolContext context;
        const auto reply = await(tools[c.tool]->run(c.arguments, context));
        ASSERT_FALSE(reply.has_value()) << tools[c.tool]->name().toStdString();
        EXPECT_TRUE(reply.error().message.contains(QStringLiteral("Mivel's memory can't be read")))
            << tools[c.tool]->name().toStdString() << ": " << reply.error().message.toStdString();
        EXPECT_TRUE(context.shown.isEmpty()) << "no empty card for " << tools[c.tool]->name().toStdString();
    }
    // The file is left as it was: nothing is written over what may still be rescued.
    EXPECT_EQ(QFileInfo(path).size(), 64 * 1024);
}
