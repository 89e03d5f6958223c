// The catalogue of remote services, their tools as agent tools, the tool cache, the connect
// and disconnect actions, and the connections page's model.
#include "agent/tools/toolregistry.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "mcp/connectionsactions.h"
#include "mcp/connectionscatalogue.h"
#include "mcp/connectionssettings.h"
#include "mcp/remotetestsupport.h"
#include "mcp/remoteservices.h"
#include "mcp/remotetools.h"
#include "mcp/signinbrowser.h"
#include "mcp/signintokens.h"
#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;
using Script = LoopbackServer::Script;
using Request = LoopbackServer::Request;

namespace {

struct Activity : ActivityLogSink {
    void add(ActivityEntry entry) override
    {
        QMutexLocker locker(&lock);
        entries << entry;
    }
    QMutex lock;
    QList<ActivityEntry> entries;
};

struct Context : ToolContext {
    QCoro::Task<void> show(Card) override { co_return; }
    QCoro::Task<bool> confirm(ConfirmRequest request) override
    {
        asked << request;
        co_return approve;
    }
    UndoJournal &journal() override { return m_journal; }
    QString origin() const override { return QStringLiteral("test"); }
    QList<ConfirmRequest> asked;
    bool approve = true;

private:
    UndoJournal m_journal{std::nullopt};
};

RemoteMCP::Tool tool(const QString &name, std::optional<bool> readOnly = std::nullopt,
                     std::optional<bool> destructive = std::nullopt)
{
    return RemoteMCP::Tool{name, std::nullopt, QStringLiteral("Does %1.").arg(name), R"({"type":"object"})", readOnly, destructive};
}

// The services of one test: a sign-in store, the tool cache and clients, on a folder.
struct Services {
    TempFolder folder;
    StoreFixture store{folder.path()};
    QNetworkAccessManager network;
    std::shared_ptr<ConnectionCatalogue> catalogue = std::make_shared<ConnectionCatalogue>();
    std::shared_ptr<MCPTokens> tokens = std::make_shared<MCPTokens>(store.store, &network);
    std::shared_ptr<RemoteTools> tools;
    std::shared_ptr<Activity> activity = std::make_shared<Activity>();
    QString cacheFile = folder.file(QStringLiteral("connections-tools.json"));

    explicit Services(const RemoteTools::Cache &cache = {})
    {
        if (!cache.empty())
            folder.write(QStringLiteral("connections-tools.json"), json::encode(cache).value());
        tools = std::make_shared<RemoteTools>(catalogue, store.store, tokens, &network, cacheFile);
    }

    void connect(const QString &id, const QUrl &base = QUrl(QStringLiteral("https://auth.example")))
    {
        store.put(id, sampleSaved(base));
    }

    [[nodiscard]] QStringList names() const
    {
        QStringList names;
        for (const ToolPtr &tool : tools->all())
            names << tool->name();
        return names;
    }
};

const RemoteTool &asRemote(const ToolPtr &tool)
{
    return static_cast<const RemoteTool &>(*tool);
}

} // namespace

// ---- catalogue and sign-in state ---------------------------------------------------------------

TEST(Connections, TheCatalogueAndTheUsersAddresses)
{
    ASSERT_EQ(Connection::catalogue().size(), 8);
    EXPECT_EQ(Connection::find(QStringLiteral("linear")), Connection::catalogue().first());
    EXPECT_FALSE(Connection::find(QStringLiteral("LINEAR")));
    EXPECT_FALSE(Connection::find(QStringLiteral("jira")));
    EXPECT_EQ(Connection::find(QStringLiteral("supabase"))->url.query(), QStringLiteral("read_only=true"));
    EXPECT_EQ(Connection::find(QStringLiteral("stripe"))->url.path(), QString());
    EXPECT_TRUE(Connection::find(QStringLiteral("github"))->unavailable.has_value());
    for (const Connection &entry : Connection::catalogue())
        EXPECT_EQ(entry.url.scheme(), QStringLiteral("https")) << entry.id.toStdString();

    TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    settings.setValue(QString::fromLatin1(kConnectionAddressesKey),
                      QVariantMap{{QStringLiteral("linear"), QStringLiteral("http://127.0.0.1:4000/mcp")},
                                  {QStringLiteral("sentry"), QStringLiteral("http://sentry.example/mcp")},
                                  {QStringLiteral("notion"), 5}});
    ConnectionCatalogue catalogue;
    catalogue.readAddresses(settings);
    EXPECT_EQ(catalogue.find(QStringLiteral("linear"))->url, QUrl(QStringLiteral("http://127.0.0.1:4000/mcp")));
    EXPECT_EQ(catalogue.find(QStringLiteral("sentry"))->url, Connection::find(QStringLiteral("sentry"))->url); // not https
    EXPECT_EQ(catalogue.find(QStringLiteral("notion"))->url, Connection::find(QStringLiteral("notion"))->url);
    settings.remove(QString::fromLatin1(kConnectionAddressesKey));
    catalogue.readAddresses(settings);
    EXPECT_EQ(catalogue.find(QStringLiteral("linear"))->url, Connection::find(QStringLiteral("linear"))->url);
}

TEST(Connections, WhichSignInsCountAsConnected)
{
    Services s;
    MCPSignIn::Saved saved = sampleSaved(QUrl(QStringLiteral("https://auth.example")));
    struct Case {
        const char *id;
        bool tokens;
        std::optional<bool> expired;
        bool connected;
    };
    for (const Case &c : {Case{"linear", true, std::nullopt, true}, Case{"sentry", true, false, true},
                          Case{"notion", true, true, false}, Case{"stripe", false, false, false}}) {
        MCPSignIn::Saved entry = saved;
        if (!c.tokens)
            entry.tokens.reset();
        entry.expired = c.expired;
        s.store.put(QString::fromLatin1(c.id), entry);
        EXPECT_EQ(s.store.store->isConnected(QString::fromLatin1(c.id)), c.connected) << c.id;
    }
    QStringList connected;
    for (const Connection &entry : s.tools->connected())
        connected << entry.id;
    EXPECT_EQ(connected, (QStringList{QStringLiteral("linear"), QStringLiteral("sentry")}));
}

// ---- agent tools -----------------------------------------------------------------------------

TEST(RemoteTools, ConnectedServicesOfferTheirCachedToolsInCatalogueOrder)
{
    Services s({{QStringLiteral("sentry"), {tool(QStringLiteral("list_errors")), tool(QStringLiteral("resolve"))}},
                {QStringLiteral("linear"), {tool(QStringLiteral("create_issue")), tool(QStringLiteral("list issues"))}},
                {QStringLiteral("notion"), {tool(QStringLiteral("search"))}}});
    s.connect(QStringLiteral("sentry"));
    s.connect(QStringLiteral("linear"));
    s.connect(QStringLiteral("stripe")); // connected, nothing cached
    EXPECT_EQ(s.names(), (QStringList{QStringLiteral("linear__create_issue"), QStringLiteral("linear__list_issues"),
                                      QStringLiteral("sentry__list_errors"), QStringLiteral("sentry__resolve")}));
    EXPECT_EQ(s.tools->toolCount(QStringLiteral("linear")), 2);
    EXPECT_EQ(s.tools->toolCount(QStringLiteral("notion")), 0);

    // The registry finds them after its own tools and offers them through the provider.
    ToolRegistry registry({}, ToolRegistry::Connection::Connected, {s.tools->provider(), {}, {}});
    EXPECT_EQ(registry.tools().size(), 4);
    ASSERT_TRUE(registry.find(QStringLiteral("sentry__resolve")));
    EXPECT_EQ(asRemote(registry.find(QStringLiteral("sentry__resolve"))).tool().name, QStringLiteral("resolve"));
}

TEST(RemoteTools, AgentNamesAreCleanShortAndUnique)
{
    EXPECT_EQ(RemoteTool::agentName(QStringLiteral("linear"), QStringLiteral("create.issue/beta")),
              QStringLiteral("linear__create_issue_beta"));
    EXPECT_EQ(RemoteTool::agentName(QStringLiteral("linear"), QStringLiteral("créer-ticket")), QStringLiteral("linear__créer-ticket"));
    EXPECT_EQ(RemoteTool::agentName(QStringLiteral("linear"), QString(70, u'a')).size(), 64);

    // Names that read alike once cleaned or cut each lead to their own tool.
    const QString longA = QString(60, u'x') + QStringLiteral("_alpha");
    const QString longB = QString(60, u'x') + QStringLiteral("_beta");
    Services s({{QStringLiteral("linear"),
                 {tool(QStringLiteral("list issues")), tool(QStringLiteral("list_issues")), tool(longA), tool(longB)}}});
    s.connect(QStringLiteral("linear"));
    const QStringList names = s.names();
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 4);
    EXPECT_EQ(names[0], QStringLiteral("linear__list_issues"));
    EXPECT_TRUE(names[1].startsWith(u"linear__list_issues_"));
    for (const QString &name : names)
        EXPECT_LE(name.size(), 64) << name.toStdString();
    ToolRegistry registry({}, ToolRegistry::Connection::Connected, {s.tools->provider(), {}, {}});
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(asRemote(registry.find(names[i])).tool().name, s.tools->cached(QStringLiteral("linear"))->at(i).name);
    EXPECT_EQ(s.names(), names); // the same names every time
}

TEST(RemoteTools, OnlyToolsThatReallyOnlyReadRunWithoutAsking)
{
    struct Case {
        QString name;
        std::optional<bool> readOnly;
        std::optional<bool> destructive;
        bool readsOnly;
    };
    const QList<Case> cases{
        {QStringLiteral("getUser"), true, std::nullopt, true},
        {QStringLiteral("list_issues"), true, false, true},
        {QStringLiteral("get-status"), true, std::nullopt, true},
        {QStringLiteral("getUser"), true, true, false},
        {QStringLiteral("getUser"), std::nullopt, std::nullopt, false},
        {QStringLiteral("update_user"), true, std::nullopt, false},
        {QStringLiteral("deleteAll"), true, std::nullopt, false},
        // A read verb first does not hide a change later in the name.
        {QStringLiteral("get_or_create_user"), true, std::nullopt, false},
        {QStringLiteral("checkAndDeleteStale"), true, std::nullopt, false},
        {QStringLiteral("list.send-queue"), true, std::nullopt, false},
        {QStringLiteral("get_workflow_run"), true, std::nullopt, true},
    };
    for (const Case &c : cases) {
        const RemoteTool remote(*Connection::find(QStringLiteral("linear")), tool(c.name, c.readOnly, c.destructive),
                                RemoteTool::agentName(QStringLiteral("linear"), c.name), {});
        EXPECT_EQ(remote.readOnly(), c.readsOnly) << c.name.toStdString();
        EXPECT_EQ(remote.risk(), c.readsOnly ? Risk::Safe : Risk::Dangerous) << c.name.toStdString();
        auto request = remote.confirmation({});
        ASSERT_TRUE(request);
        EXPECT_EQ(request->has_value(), !c.readsOnly) << c.name.toStdString();
        if (*request) {
            EXPECT_EQ((*request)->destructive, c.destructive.value_or(true)) << c.name.toStdString();
        }
    }
}

TEST(RemoteTools, WhatTheUserIsAsked)
{
    const Connection linear = *Connection::find(QStringLiteral("linear"));
    RemoteMCP::Tool create = tool(QStringLiteral("create_issue"), false, false);
    create.description = QString(250, u'd');
    const RemoteTool remote(linear, create, QStringLiteral("linear__create_issue"), {});
    const QJsonObject arguments{{QStringLiteral("title"), QStringLiteral("Broken build")},
                                {QStringLiteral("assignee"), QStringLiteral("me")},
                                {QStringLiteral("labels"), QJsonArray{QStringLiteral("bug"), 2}},
                                {QStringLiteral("body"), QString(200, u'b')},
                                {QStringLiteral("a1"), true},
                                {QStringLiteral("a2"), 1.5},
                                {QStringLiteral("z1"), QJsonValue()},
                                {QStringLiteral("z2"), QStringLiteral("last")}};
    const ConfirmRequest request = remote.confirmation(arguments)->value();
    EXPECT_EQ(request.title, QStringLiteral("Linear: Create Issue?"));
    EXPECT_EQ(request.detail, QString(200, u'd'));
    EXPECT_EQ(request.items, (QStringList{QStringLiteral("a1: true"), QStringLiteral("a2: 1.5"), QStringLiteral("assignee: me"),
                                          QStringLiteral("body: ") + QString(120, u'b'), QStringLiteral("labels: [\"bug\",2]"),
                                          QStringLiteral("title: Broken build")}));
    EXPECT_EQ(request.confirmLabel, QStringLiteral("Do it"));
    EXPECT_FALSE(request.destructive);
    EXPECT_EQ(remote.description(), QStringLiteral("Linear: ") + QString(250, u'd'));
    EXPECT_EQ(RemoteTool(linear, tool(QString(), {}, {}), QStringLiteral("x"), {}).description(), QStringLiteral("Linear: Does ."));

    RemoteMCP::Tool titled = create;
    titled.title = QStringLiteral("Create issue");
    EXPECT_EQ(RemoteTool(linear, titled, QStringLiteral("x"), {}).confirmation({})->value().title, QStringLiteral("Linear: Create issue?"));
    EXPECT_EQ(RemoteTool(linear, tool(QStringLiteral("createIssue")), QStringLiteral("x"), {}).confirmation({})->value().title,
              QStringLiteral("Linear: Createissue?"));

    RemoteMCP::Tool wordy = create;
    wordy.description = QString(2000, u'w');
    EXPECT_EQ(RemoteTool(linear, wordy, QStringLiteral("x"), {}).description().size(), 1000);
    RemoteMCP::Tool broken = create;
    broken.schema = "not json";
    EXPECT_EQ(RemoteTool(linear, broken, QStringLiteral("x"), {}).schema(), (QJsonObject{{QStringLiteral("type"), QStringLiteral("object")}}));
}

namespace {

// A connected Linear whose MCP endpoint answers tool calls with `result`.
struct LinearOnLoopback : Services {
    LoopbackServer server;
    std::function<QJsonObject(const QJsonObject &params)> result;

    LinearOnLoopback()
        : Services({{QStringLiteral("linear"), {tool(QStringLiteral("get_issue"), true), tool(QStringLiteral("create_issue"))}}})
    {
        catalogue->setAddress(QStringLiteral("linear"), QUrl(server.url().toString() + QStringLiteral("/mcp")));
        connect(QStringLiteral("linear"), server.url());
        server.route("/mcp", [this](const Request &request) {
            const QJsonObject body = request.json();
            const QString method = body.value(u"method").toString();
            QJsonObject answer{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), body.value(u"id")}};
            if (method == u"notifications/initialized")
                return Script::complete(202, {}, {});
            if (method == u"tools/call")
                answer.insert(QStringLiteral("result"), result(body.value(u"params").toObject()));
            else if (method == u"tools/list")
                answer.insert(QStringLiteral("result"),
                              QJsonObject{{QStringLiteral("tools"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("fresh_tool")}}}}});
            else
                answer.insert(QStringLiteral("result"), QJsonObject{});
            return jsonAnswer(200, answer);
        });
    }
};

QJsonObject textResult(const QString &text, bool isError = false)
{
    return {{QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}}}},
            {QStringLiteral("isError"), isError}};
}

} // namespace

TEST(RemoteTools, ToolsRunThroughTheRegistryAndTheirService)
{
    LinearOnLoopback s;
    QJsonObject seen;
    s.result = [&](const QJsonObject &params) {
        seen = params;
        return textResult(QStringLiteral("done"));
    };
    ToolRegistry registry({}, ToolRegistry::Connection::Connected, {s.tools->provider(), {}, s.activity});
    auto context = std::make_shared<Context>();
    const QJsonObject arguments{{QStringLiteral("id"), QStringLiteral("LIN-1")}};
    EXPECT_EQ(await(registry.run(QStringLiteral("linear__get_issue"), arguments, context)), (ToolReply{QStringLiteral("done"), false}));
    EXPECT_TRUE(context->asked.isEmpty());
    EXPECT_EQ(seen.value(u"name").toString(), QStringLiteral("get_issue"));
    EXPECT_EQ(seen.value(u"arguments").toObject(), arguments);

    context->approve = false;
    auto declined = await(registry.run(QStringLiteral("linear__create_issue"), arguments, context));
    EXPECT_TRUE(declined.isError);
    EXPECT_EQ(context->asked.size(), 1);
    EXPECT_EQ(seen.value(u"name").toString(), QStringLiteral("get_issue")); // nothing was sent

    context->approve = true;
    s.result = [](const QJsonObject &) { return textResult(QStringLiteral("no such team"), true); };
    EXPECT_EQ(await(registry.run(QStringLiteral("linear__create_issue"), arguments, context)),
              (ToolReply{QStringLiteral("no such team"), true}));
    ASSERT_EQ(s.activity->entries.size(), 1); // a tool that can change things is logged when it runs
    EXPECT_EQ(s.activity->entries.last().tool, QStringLiteral("linear__create_issue"));
    EXPECT_FALSE(s.activity->entries.last().ok);
}

TEST(RemoteTools, RepliesAreTextThenStructuredAndCut)
{
    LinearOnLoopback s;
    auto run = [&](const QJsonObject &result) {
        s.result = [result](const QJsonObject &) { return result; };
        const ToolPtr tool = s.tools->all().first();
        Context context;
        return await(tool->run({}, context)).value();
    };
    EXPECT_EQ(run({{QStringLiteral("content"), QJsonArray{}}, {QStringLiteral("structuredContent"), QJsonObject{{QStringLiteral("n"), 1}}}}).text,
              QStringLiteral(R"({"n":1})"));
    EXPECT_EQ(run({{QStringLiteral("content"), QJsonArray{}}}).text, QString());
    EXPECT_EQ(run(textResult(QString(25000, u'x'))).text.size(), 20000);

    const RemoteTool orphan(*Connection::find(QStringLiteral("notion")), tool(QStringLiteral("search")), QStringLiteral("notion__search"), {});
    Context context;
    EXPECT_EQ(await(orphan.run({}, context)).error().message, QStringLiteral("Notion isn't connected."));
}

TEST(RemoteTools, ARefreshReplacesTheCacheOnlyWhenItWorks)
{
    LinearOnLoopback s;
    await(s.tools->refresh(*s.catalogue->find(QStringLiteral("linear"))));
    EXPECT_EQ(s.names(), QStringList{QStringLiteral("linear__fresh_tool")});
    QFile file(s.cacheFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject cached = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(cached.value(u"linear").toArray().first().toObject().value(u"schema").toString(),
              QString::fromLatin1(QByteArray(R"({"type":"object"})").toBase64()));
    EXPECT_EQ(QFile(s.cacheFile).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    s.server.route("/mcp", [](const Request &) { return Script::complete(500, "down", "text/plain"); });
    await(s.tools->refreshAll());
    EXPECT_EQ(s.names(), QStringList{QStringLiteral("linear__fresh_tool")});
    // A restart reads the cache back.
    RemoteTools restarted(s.catalogue, s.store.store, s.tokens, &s.network, s.cacheFile);
    EXPECT_EQ(restarted.cached(QStringLiteral("linear"))->first().name, QStringLiteral("fresh_tool"));
}

// ---- connect and disconnect --------------------------------------------------------------------

TEST(ConnectionsActions, DisconnectRevokesWhatItCanAndAlwaysForgets)
{
    struct Case {
        const char *what;
        bool hasRevoke;
        bool hasRefresh;
        std::optional<QByteArray> revoked; // the token sent, none when nothing is sent
    };
    for (const Case &c : {Case{"refresh token", true, true, QByteArray("refresh-1")}, Case{"access token", true, false, QByteArray("access-1")},
                          Case{"no revocation", false, true, std::nullopt}}) {
        LinearOnLoopback s;
        s.server.route("/revoke", [](const Request &) { return Script::complete(503, "busy", "text/plain"); });
        MCPSignIn::Saved saved = sampleSaved(s.server.url());
        if (c.hasRevoke)
            saved.server->revoke = QUrl(s.server.url().toString() + QStringLiteral("/revoke"));
        if (!c.hasRefresh)
            saved.tokens->refresh.reset();
        s.store.put(QStringLiteral("linear"), saved);
        (void)s.tools->client(QStringLiteral("linear"));
        auto browser = std::make_shared<MCPSignIn::BrowserSignIn>(&s.network, std::make_shared<FollowingBrowser>(), freePort());
        ConnectionsActions actions(s.store.store, s.tools, browser, &s.network, s.activity);
        await(actions.disconnect(*s.catalogue->find(QStringLiteral("linear"))));

        QList<Request> revokes;
        for (const Request &request : s.server.requests())
            if (request.path() == "/revoke")
                revokes << request;
        if (c.revoked) {
            ASSERT_EQ(revokes.size(), 1) << c.what;
            EXPECT_EQ(revokes.first().body, "client_id=client-1&token=" + *c.revoked) << c.what;
            EXPECT_EQ(revokes.first().header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        } else {
            EXPECT_TRUE(revokes.isEmpty()) << c.what;
        }
        EXPECT_FALSE(s.store.store->entry(QStringLiteral("linear"))) << c.what;
        EXPECT_TRUE(s.store.secrets->items().isEmpty()) << c.what;
        EXPECT_FALSE(s.tools->cached(QStringLiteral("linear"))) << c.what;
        ASSERT_EQ(s.activity->entries.size(), 1);
        EXPECT_EQ(s.activity->entries.first().title, QStringLiteral("Disconnected Linear"));
        EXPECT_EQ(s.activity->entries.first().tool, QStringLiteral("disconnect"));
        EXPECT_EQ(s.activity->entries.first().origin, QStringLiteral("Settings"));
    }
}

TEST(ConnectionsActions, AFailedConnectChangesNothing)
{
    Services s({{QStringLiteral("linear"), {tool(QStringLiteral("list_issues"), true)}}});
    s.connect(QStringLiteral("linear"));
    s.catalogue->setAddress(QStringLiteral("notion"), QUrl(QStringLiteral("http://127.0.0.1:%1/mcp").arg(freePort())));
    const QByteArray signIns = [&] {
        QFile file(s.store.file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    auto browser = std::make_shared<MCPSignIn::BrowserSignIn>(&s.network, std::make_shared<FollowingBrowser>(), freePort());
    ConnectionsActions actions(s.store.store, s.tools, browser, &s.network, s.activity);
    auto connected = await(actions.connect(*s.catalogue->find(QStringLiteral("notion"))));
    ASSERT_FALSE(connected);
    EXPECT_TRUE(connected.error().message.startsWith(u"Couldn't reach 127.0.0.1")) << connected.error().message.toStdString();
    QFile file(s.store.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), signIns);
    EXPECT_TRUE(s.activity->entries.isEmpty());
    EXPECT_FALSE(s.tools->cached(QStringLiteral("notion")));

    auto soon = await(actions.connect(*s.catalogue->find(QStringLiteral("github"))));
    EXPECT_EQ(soon.error().message, QStringLiteral("Soon — GitHub needs Mivel's own app first."));
}

// ---- the connections page's model --------------------------------------------------------------

TEST(ConnectionsSettings, WhatEachRowShows)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const Connection linear = *Connection::find(QStringLiteral("linear"));
    const Connection github = *Connection::find(QStringLiteral("github"));
    MCPSignIn::Saved connected = sampleSaved(QUrl(QStringLiteral("https://auth.example")));
    connected.connected = QDateTime(QDate(2026, 3, 5), QTime(12, 0));
    MCPSignIn::Saved expired = connected;
    expired.expired = true;
    MCPSignIn::Saved undated = connected;
    undated.connected.reset();
    const auto problem = std::optional(std::pair(QStringLiteral("linear"), QStringLiteral("It broke.")));
    using Row = ConnectionsSettings::Row;
    auto row = [&](const Connection &c, const std::optional<MCPSignIn::Saved> &saved, int tools,
                   std::optional<QString> busy = std::nullopt, std::optional<std::pair<QString, QString>> p = std::nullopt) {
        return ConnectionsSettings::rowFor(c, saved, tools, busy, p, english);
    };
    EXPECT_EQ(row(linear, std::nullopt, 0), (Row{linear, linear.about, QStringLiteral("connect"), {}}));
    EXPECT_EQ(row(linear, connected, 3),
              (Row{linear, linear.about + QStringLiteral(" · connected Mar 5, 2026 · 3 tools"), QStringLiteral("disconnect"), {}}));
    EXPECT_EQ(row(linear, undated, 0).status, linear.about);
    // The date in the locale's own abbreviated style.
    EXPECT_EQ(ConnectionsSettings::rowFor(linear, connected, 3, std::nullopt, std::nullopt,
                                          QLocale(QLocale::German, QLocale::Germany))
                  .status,
              linear.about + QStringLiteral(" · connected 05.03.2026 · 3 tools"));
    EXPECT_EQ(row(linear, expired, 3),
              (Row{linear, QStringLiteral("The sign-in expired — connect again."), QStringLiteral("connectAgain"), {}}));
    EXPECT_EQ(row(github, connected, 3),
              (Row{github, github.about + QStringLiteral(". Soon — GitHub needs Mivel's own app first."), QStringLiteral("soon"), {}}));
    EXPECT_EQ(row(linear, connected, 3, QStringLiteral("linear")).control, QStringLiteral("busy"));
    EXPECT_EQ(row(linear, connected, 3, QStringLiteral("sentry")).control, QStringLiteral("disconnect"));
    EXPECT_EQ(row(linear, std::nullopt, 0, std::nullopt, problem).problem, QStringLiteral("It broke."));
    EXPECT_EQ(row(*Connection::find(QStringLiteral("sentry")), std::nullopt, 0, std::nullopt, problem).problem, QString());
}

TEST(ConnectionsSettings, AFailedConnectShowsUnderItsRowUntilTheNextConnect)
{
    Services s;
    const QUrl dead(QStringLiteral("http://127.0.0.1:%1/mcp").arg(freePort()));
    s.catalogue->setAddress(QStringLiteral("linear"), dead);
    s.catalogue->setAddress(QStringLiteral("sentry"), dead);
    auto browser = std::make_shared<MCPSignIn::BrowserSignIn>(&s.network, std::make_shared<FollowingBrowser>(), freePort());
    auto actions = std::make_shared<ConnectionsActions>(s.store.store, s.tools, browser, &s.network, s.activity);
    ConnectionsSettings page(s.catalogue, s.store.store, s.tools, actions);
    QAbstractItemModelTester tester(&page, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(page.rowCount(), 8);
    QSignalSpy finished(&page, &ConnectionsSettings::actionFinished);

    page.connectService(QStringLiteral("linear"));
    EXPECT_EQ(page.busy(), QStringLiteral("linear"));
    EXPECT_EQ(page.rows()[0].control, QStringLiteral("busy"));
    EXPECT_EQ(page.rows()[1].control, QStringLiteral("connect"));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(page.busy(), QString());
    EXPECT_EQ(page.changes(), 1);
    EXPECT_TRUE(page.rows()[0].problem.startsWith(u"Couldn't reach 127.0.0.1"));
    EXPECT_EQ(page.data(page.index(0), ConnectionsSettings::ControlRole).toString(), QStringLiteral("connect"));

    page.connectService(QStringLiteral("sentry"));
    EXPECT_EQ(page.rows()[0].problem, QString()); // cleared by the next connect
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(page.rows()[1].problem.isEmpty());

    // A sign-in marked expired elsewhere shows at once.
    MCPSignIn::Saved expired = sampleSaved(QUrl(QStringLiteral("https://auth.example")));
    expired.expired = true;
    s.store.put(QStringLiteral("notion"), expired);
    EXPECT_EQ(page.rows()[3].control, QStringLiteral("connectAgain"));
    page.disconnectService(QStringLiteral("notion"));
    ASSERT_TRUE(spinUntil([&] { return finished.count() == 3; }));
    EXPECT_EQ(page.rows()[3].control, QStringLiteral("connect"));
    EXPECT_EQ(page.rows()[1].problem.isEmpty(), false); // a disconnect leaves the problem as it was
}

TEST(ConnectionsSettings, ASignInTheKeyringDidNotTakeIsSaidUnderItsRow)
{
    Services s;
    auto browser = std::make_shared<MCPSignIn::BrowserSignIn>(&s.network, std::make_shared<FollowingBrowser>(), freePort());
    auto actions = std::make_shared<ConnectionsActions>(s.store.store, s.tools, browser, &s.network, s.activity);
    ConnectionsSettings page(s.catalogue, s.store.store, s.tools, actions);
    s.store.secrets->setUnavailable(true);
    s.store.put(QStringLiteral("linear"), sampleSaved(QUrl(QStringLiteral("https://auth.example"))));
    EXPECT_EQ(page.rows()[0].control, QStringLiteral("disconnect"));
    EXPECT_EQ(page.rows()[0].problem, QStringLiteral("The keyring didn't take this sign-in (No secret service is running.), "
                                                     "so it lasts only until Mivel quits."));
    EXPECT_EQ(page.rows()[1].problem, QString());
    EXPECT_EQ(ConnectionsSettings::unkeptText({QStringLiteral("Denied."), true}),
              QStringLiteral("The keyring didn't take this sign-in (Denied.), so it stays in connections.json for now; "
                             "Mivel moves it once a keyring answers."));

    // Once a save gets it into the keyring, the row says nothing more.
    s.store.secrets->setUnavailable(false);
    s.store.store->modify([](MCPSignIn::SavedEntries &) {});
    await(s.store.store->save());
    EXPECT_EQ(page.rows()[0].problem, QString());
}

// ---- made together ---------------------------------------------------------------------------

TEST(RemoteServices, MadeTogetherTheyLoadSignInsAndFollowTheUsersAddresses)
{
    TempFolder folder;
    auto secrets = std::make_shared<MemorySecretStore>();
    {
        MCPSignIn::Store earlier(folder.file(QStringLiteral("connections.json")), secrets, kSecretService);
        earlier.modify([](MCPSignIn::SavedEntries &entries) {
            entries[QStringLiteral("linear")] = sampleSaved(QUrl(QStringLiteral("https://auth.example")));
        });
        await(earlier.save());
    }
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    auto services = RemoteServices::create({folder.path(), secrets, kSecretService, nullptr,
                                            std::make_shared<FollowingBrowser>(), &settings, nullptr, freePort()});
    EXPECT_FALSE(services->signIns()->isConnected(QStringLiteral("linear")));
    await(services->start(RemoteServices::Refresh::Skip));
    EXPECT_TRUE(services->signIns()->isConnected(QStringLiteral("linear")));
    EXPECT_EQ(services->tools()->connected().size(), 1);

    settings.setValue(QString::fromLatin1(kConnectionAddressesKey),
                      QVariantMap{{QStringLiteral("linear"), QStringLiteral("https://linear.internal.example/mcp")}});
    EXPECT_EQ(services->catalogue()->find(QStringLiteral("linear"))->url, QUrl(QStringLiteral("https://linear.internal.example/mcp")));
    EXPECT_EQ(services->tools()->client(QStringLiteral("linear"))->url(), QUrl(QStringLiteral("https://linear.internal.example/mcp")));
}
