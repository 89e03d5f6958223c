// The browser tools: page text from HTML, which tabs close_tabs picks, pages read by download
// from a loopback server (http and https only, status checked, size capped), the sentence when
// no browser lets Mivel in, and headless Chromium serving its DevTools protocol on loopback
// with pages from that server: tabs listed, a tab's rendered text read, duplicates closed.

#include "agent/tooltestsupport.h"
#include "computer/browsertabs.h"
#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using test::await;
using test::FakeToolContext;
using test::LoopbackServer;

class ApprovedContext : public FakeToolContext
{
public:
    std::optional<ConfirmRequest> approvedRequest() const override { return approved; }
    std::optional<ConfirmRequest> approved;
};

ToolReply runTool(const MivanTool &tool, const ToolArguments &arguments, ToolContext &context)
{
    auto result = await(tool.run(arguments, context));
    return result ? *result : ToolReply{result.error().message, true};
}

TEST(PlainText, StripsMarkupTheWayAReaderWants)
{
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("a<SCRIPT>var x = '<b>';</script>b"), QStringLiteral("a b")},
        {QStringLiteral("a<StYlE>p{}</sTyLe>b"), QStringLiteral("a b")},
        {QStringLiteral("a<br/>b"), QStringLiteral("a\nb")},
        {QStringLiteral("a&nbsp;&amp;&nbsp;b"), QStringLiteral("a & b")},
        {QStringLiteral("<p>one</p>\n\n\n\n<p>two</p>"), QStringLiteral("one\n\n two")},
        {QStringLiteral("a<script>never closed b"), QStringLiteral("a never closed b")},
        {QStringLiteral("&lt;tag&gt; &quot;q&quot; it&#39;s"), QStringLiteral("<tag> \"q\" it's")},
        {QStringLiteral("  <h1>Title</h1>   text\t\there "), QStringLiteral("Title\n text here")}};
    for (const auto &[html, text] : cases)
        EXPECT_EQ(BrowserTabs::plainText(html), text) << html.toStdString();
}

TEST(CloseTabs, PicksLaterDuplicatesThenMatchesEachOnce)
{
    auto tab = [](int index, const QString &url, const QString &title) {
        BrowserTab t;
        t.browser = QStringLiteral("Chromium");
        t.bundleID = QStringLiteral("chromium");
        t.id = QStringLiteral("T%1").arg(index);
        t.index = index;
        t.url = url;
        t.title = title;
        return t;
    };
    const QList<BrowserTab> tabs{tab(1, QStringLiteral("https://a.org/"), QStringLiteral("A")),
                                 tab(2, QStringLiteral("https://github.com/x"), QStringLiteral("X")),
                                 tab(3, QStringLiteral("https://a.org/"), QStringLiteral("A again")),
                                 tab(4, QStringLiteral("https://a.org/"), QStringLiteral("A thrice")),
                                 tab(5, QStringLiteral("https://b.org/"), QStringLiteral("GitHub notes"))};
    const ToolArguments both{{QStringLiteral("duplicates"), true}, {QStringLiteral("matching"), QStringLiteral("GITHUB")}};
    EXPECT_EQ(BrowserTabs::toClose(both, tabs), (QList<BrowserTab>{tabs[2], tabs[3], tabs[1], tabs[4]}));
    const ToolArguments again{{QStringLiteral("duplicates"), true}, {QStringLiteral("matching"), QStringLiteral("again")}};
    EXPECT_EQ(BrowserTabs::toClose(again, tabs), (QList<BrowserTab>{tabs[2], tabs[3]}));
    EXPECT_TRUE(BrowserTabs::toClose({}, tabs).isEmpty());

}

// A browser's DevTools endpoint as far as close_tabs uses it: the tab list (which a test may
// change) and closing a tab by id.
struct FakeDevTools {
    LoopbackServer server;
    QList<BrowserTab> tabs;
    QStringList closed;
    FakeDevTools()
    {
        server.setHandler([this](const LoopbackServer::Request &request) {
            if (request.path() == "/json/list") {
                QJsonArray list;
                for (const BrowserTab &tab : std::as_const(tabs))
                    list.append(QJsonObject{{"type", "page"}, {"id", tab.id}, {"title", tab.title}, {"url", tab.url}});
                return LoopbackServer::Script::complete(200, QJsonDocument(list).toJson());
            }
            if (request.path().startsWith("/json/close/")) {
                const QString id = QString::fromUtf8(request.path().mid(12));
                closed << id;
                tabs.removeIf([&](const BrowserTab &tab) { return tab.id == id; });
                return LoopbackServer::Script::complete(200, "Target is closing", "text/plain");
            }
            return LoopbackServer::Script::complete(404, "", "text/plain");
        });
    }
    void open(const QString &id, const QString &url, const QString &title)
    {
        BrowserTab tab;
        tab.id = id;
        tab.url = url;
        tab.title = title;
        tabs << tab;
    }
    std::shared_ptr<BrowserTabs> browser()
    {
        return std::make_shared<BrowserTabs>(QString(), QList<DevToolsBrowser>{{"Chromium", "chromium", server.port()}});
    }
};

TEST(CloseTabs, TheQuestionListsWhatClosesAndOnlyThatCloses)
{
    FakeDevTools devTools;
    devTools.open("A1", "https://a.org/", "A");
    devTools.open("G1", "https://github.com/x", "X");
    devTools.open("A2", "https://a.org/", "A");
    devTools.open("N1", "https://b.org/", "GitHub notes");
    devTools.open("K1", "https://keep.org/", "Keep");
    CloseTabsTool tool(devTools.browser());

    const struct {
        ToolArguments arguments;
        QString title;
        QStringList items;
    } cases[] = {
        {{{"duplicates", true}}, "Close 1 tab?", {QString::fromUtf8("A \u2014 https://a.org/")}},
        {{{"duplicates", true}, {"matching", "github"}},
         "Close 3 tabs?",
         {QString::fromUtf8("A \u2014 https://a.org/"), QString::fromUtf8("X \u2014 https://github.com/x"),
          QString::fromUtf8("GitHub notes \u2014 https://b.org/")}},
        {{{"matching", "keep"}}, "Close 1 tab?", {QString::fromUtf8("Keep \u2014 https://keep.org/")}},
    };
    for (const auto &c : cases) {
        const auto asked = await(tool.confirmationFor(c.arguments));
        ASSERT_TRUE(asked && *asked) << c.title.toStdString();
        EXPECT_EQ((*asked)->title, c.title);
        EXPECT_EQ((*asked)->items, c.items);
    }
    EXPECT_EQ(await(tool.confirmationFor({{"matching", "nothing like it"}})).error().message,
              "No open tab is a duplicate or matches that, so none was closed.");
    EXPECT_FALSE(await(tool.confirmationFor({})).has_value());

    // Asked about duplicates and "github"; meanwhile another GitHub tab and another copy open.
    const ToolArguments both{{"duplicates", true}, {"matching", "github"}};
    ApprovedContext context;
    context.approved = **await(tool.confirmationFor(both));
    devTools.open("G2", "https://github.com/new", "New GitHub page");
    devTools.open("K2", "https://keep.org/", "Keep");
    const ToolReply closed = runTool(tool, both, context);
    ASSERT_FALSE(closed.isError) << closed.text.toStdString();
    QStringList ids = devTools.closed;
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"A2", "G1", "N1"}));
    EXPECT_EQ(context.shown.last().as<Card::Done>()->title, "Closed 3 tabs");

    // Without an approved question nothing closes.
    FakeToolContext unasked;
    devTools.closed.clear();
    runTool(tool, {{"matching", "keep"}}, unasked);
    EXPECT_TRUE(devTools.closed.isEmpty());
}

TEST(BrowserTools, SayHowToLetMivelInWhenNoBrowserServesADebugPort)
{
    test::TempFolder config;
    auto tabs = std::make_shared<BrowserTabs>(config.path());
    FakeToolContext context;
    const ToolReply reply = runTool(BrowserTabsTool(tabs), {}, context);
    EXPECT_TRUE(reply.isError);
    EXPECT_TRUE(reply.text.contains(QStringLiteral("--remote-debugging-port"))) << reply.text.toStdString();
    EXPECT_TRUE(runTool(ReadPageTool(tabs), {}, context).isError);
    // A port file of a browser that isn't running: its port doesn't answer.
    config.write(QStringLiteral("chromium/DevToolsActivePort"), "1\n/devtools/browser/x\n");
    EXPECT_EQ(tabs->browsers().size(), 1);
    EXPECT_EQ(runTool(BrowserTabsTool(tabs), {}, context).text,
              QStringLiteral("The browser's debug port doesn't answer, so Mivel can't see its tabs."));
}

TEST(ReadPage, ReadsWebPagesOnlyAndChecksTheAnswer)
{
    LoopbackServer server;
    server.setHandler([](const LoopbackServer::Request &request) {
        if (request.path() == "/page")
            return LoopbackServer::Script::complete(200, "<html><title>T</title><body><p>Hello there</p></body></html>",
                                                    "text/html");
        if (request.path() == "/hop")
            return LoopbackServer::Script::complete(302, "", "text/html", {{"Location", "/page"}});
        if (request.path() == "/metadata")
            return LoopbackServer::Script::complete(302, "", "text/html",
                                                    {{"Location", "http://169.254.169.254/latest/meta-data/"}});
        if (request.path() == "/other-loopback")
            return LoopbackServer::Script::complete(302, "", "text/html", {{"Location", "http://127.0.0.2/page"}});
        if (request.path() == "/circle")
            return LoopbackServer::Script::complete(302, "", "text/html", {{"Location", "/circle"}});
        if (request.path() == "/huge")
            return LoopbackServer::Script::complete(200, QByteArray(BrowserTabs::kPageBytes + 10, 'x'), "text/html");
        return LoopbackServer::Script::complete(404, "<p>Not here</p>", "text/html");
    });
    // The loopback server stands in for a public site: 127.0.0.1 counts as public here, and no
    // other address does.
    auto tabs = std::make_shared<BrowserTabs>(QString(), QList<DevToolsBrowser>{}, nullptr,
                                              [](const QHostAddress &a) { return a == QHostAddress(QHostAddress::LocalHost); });
    ReadPageTool tool(tabs);
    FakeToolContext context;
    const QString page = server.url().toString() + QStringLiteral("/page");
    const ToolReply read = runTool(tool, {{QStringLiteral("url"), page}}, context);
    ASSERT_FALSE(read.isError) << read.text.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(read.text.toUtf8()).object();
    EXPECT_EQ(object.value(QStringLiteral("text")).toString(), QStringLiteral("T Hello there"));
    EXPECT_EQ(object.value(QStringLiteral("url")).toString(), page);

    const ToolReply missing = runTool(tool, {{QStringLiteral("url"), server.url().toString() + QStringLiteral("/gone")}}, context);
    EXPECT_TRUE(missing.isError);
    EXPECT_TRUE(missing.text.contains(QStringLiteral("404"))) << missing.text.toStdString();
    EXPECT_TRUE(runTool(tool, {{QStringLiteral("url"), server.url().toString() + QStringLiteral("/huge")}}, context).isError);
    for (const QString &refused : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x"),
                                   QStringLiteral("not a url")}) {
        const ToolReply reply = runTool(tool, {{QStringLiteral("url"), refused}}, context);
        EXPECT_TRUE(reply.isError) << refused.toStdString();
    }

    // Redirects are followed only to addresses that may be read.
    const QString base = server.url().toString();
    const struct {
        QString url;
        QString reply; // the text read, or the error
    } redirects[] = {
        {base + "/hop", "T Hello there"},
        {base + "/metadata", "Mivel reads only public web pages and your open tabs, and 169.254.169.254 isn't one."},
        {base + "/other-loopback", "Mivel reads only public web pages and your open tabs, and 127.0.0.2 isn't one."},
        {base + "/circle", "127.0.0.1 sent Mivel through too many redirects."},
    };
    for (const auto &c : redirects) {
        const ToolReply reply = runTool(tool, {{"url", c.url}}, context);
        const QString text = reply.isError ? reply.text
                                           : QJsonDocument::fromJson(reply.text.toUtf8()).object().value("text").toString();
        EXPECT_EQ(text, c.reply) << c.url.toStdString();
    }
}

TEST(ReadPage, AddressesThatArentPublicAreNeverRead)
{
    LoopbackServer server;
    int asked = 0;
    server.setHandler([&](const LoopbackServer::Request &) {
        ++asked;
        return LoopbackServer::Script::complete(200, "<p>a private page</p>", "text/html");
    });
    ReadPageTool tool(std::make_shared<BrowserTabs>(QString()));
    FakeToolContext context;
    const QString port = QString::number(server.port());
    const std::pair<QString, QString> cases[] = {
        {"http://127.0.0.1:" + port + "/", "127.0.0.1"},
        {"http://localhost:" + port + "/", "localhost"},
        {"http://[::1]:" + port + "/", "::1"},
        {"http://[::ffff:127.0.0.1]:" + port + "/", "::ffff:127.0.0.1"},
        {"http://169.254.169.254/latest/meta-data/", "169.254.169.254"},
        {"http://10.0.0.1/", "10.0.0.1"},
        {"http://192.168.1.1/", "192.168.1.1"},
        {"http://0.0.0.0:" + port + "/", "0.0.0.0"},
    };
    for (const auto &[url, host] : cases) {
        const ToolReply reply = runTool(tool, {{"url", url}}, context);
        EXPECT_EQ(reply, (ToolReply{"Mivel reads only public web pages and your open tabs, and " + host + " isn't one.", true}))
            << url.toStdString();
    }
    EXPECT_EQ(asked, 0);
}

TEST(ReadPage, PublicAddressesAreTheGlobalOnes)
{
    const std::pair<const char *, bool> cases[] = {
        {"93.184.216.34", true},   {"8.8.8.8", true},         {"2606:4700::1111", true},
        {"0.0.0.0", false},        {"0.1.2.3", false},        {"10.1.2.3", false},
        {"100.64.0.1", false},     {"100.127.255.254", false}, {"100.128.0.1", true},
        {"127.0.0.1", false},      {"127.8.8.8", false},      {"169.254.169.254", false},
        {"172.16.0.1", false},     {"172.31.255.255", false}, {"172.32.0.1", true},
        {"192.0.0.8", false},      {"192.0.2.1", false},      {"192.88.99.1", false},
        {"192.168.0.1", false},    {"198.18.0.1", false},     {"198.19.255.255", false},
        {"198.20.0.1", true},      {"198.51.100.7", false},   {"203.0.113.9", false},
        {"224.0.0.251", false},    {"239.255.255.250", false}, {"240.0.0.1", false},
        {"255.255.255.255", false}, {"::", false},            {"::1", false},
        {"::ffff:10.0.0.1", false}, {"::ffff:8.8.8.8", true}, {"64:ff9b::a9fe:a9fe", false},
        {"64:ff9b::808:808", true}, {"2002:c0a8:0101::1", false}, {"2002:0808:0808::1", true},
        {"2001:db8::1", false},    {"fc00::1", false},        {"fd12:3456::1", false},
        {"fe80::1", false},        {"fec0::1", false},        {"ff02::1", false},
    };
    for (const auto &[text, isPublic] : cases) {
        const QHostAddress address(QString::fromLatin1(text));
        ASSERT_FALSE(address.isNull()) << text;
        EXPECT_EQ(BrowserTabs::isPublicAddress(address), isPublic) << text;
    }
}

// ---- headless Chromium --------------------------------------------------------------------

class Chromium : public ::testing::Test
{
protected:
    test::TempFolder config;
    QHttpServer pages;
    quint16 pagesPort = 0;
    QProcess browser;
    QNetworkAccessManager network;
    quint16 port = 0;

    void SetUp() override
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (program.isEmpty())
            GTEST_FAIL() << "chromium isn't installed";
        // A real HTTP server: a browser keeps connections open and opens spare ones.
        pages.route(QStringLiteral("/<arg>"), [](const QString &name) {
            QByteArray body = "<html><head><title>Page " + name.toUtf8() + "</title></head><body><h1>Page "
                + name.toUtf8() + "</h1><p>";
            for (int i = 0; i < 12; ++i)
                body += "This sentence is rendered by the browser for page " + name.toUtf8() + ". ";
            body += "</p></body></html>";
            return QHttpServerResponse("text/html", body);
        });
        pagesPort = quint16(pages.listen(QHostAddress::LocalHost, 0));
        ASSERT_GT(pagesPort, 0);
        // The profile where Mivel looks for Chromium's port file.
        const QString profile = config.file(QStringLiteral("chromium"));
        browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        browser.start(program, {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                                QStringLiteral("--no-first-run"), QStringLiteral("--remote-debugging-address=127.0.0.1"),
                                QStringLiteral("--remote-debugging-port=0"), QStringLiteral("--user-data-dir=") + profile,
                                page(QStringLiteral("one"))});
        ASSERT_TRUE(browser.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(profile + QStringLiteral("/DevToolsActivePort")); }, 30000))
            << "chromium wrote no DevToolsActivePort";
        QFile file(profile + QStringLiteral("/DevToolsActivePort"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        port = quint16(file.readLine().trimmed().toUInt());
        ASSERT_GT(port, 0);
    }

    void TearDown() override
    {
        if (browser.state() != QProcess::NotRunning) {
            browser.terminate();
            if (!browser.waitForFinished(5000))
                browser.kill();
            browser.waitForFinished(5000);
        }
    }

    QString page(const QString &name) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(pagesPort).arg(name); }

    // Opens a tab as a user would, through the browser's own endpoint.
    bool openTab(const QString &url)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/json/new?%2").arg(port).arg(url)));
        QNetworkReply *reply = network.sendCustomRequest(request, "PUT");
        const bool done = QTest::qWaitFor([&] { return reply->isFinished(); }, 10000);
        const bool ok = done && reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        return ok;
    }
};

TEST_F(Chromium, ListsReadsAndClosesTabs)
{
    ASSERT_TRUE(openTab(page(QStringLiteral("two"))));
    ASSERT_TRUE(openTab(page(QStringLiteral("one"))));
    auto tabs = std::make_shared<BrowserTabs>(config.path());
    ASSERT_EQ(tabs->browsers(), (QList<DevToolsBrowser>{{QStringLiteral("Chromium"), QStringLiteral("chromium"), port}}));
    // Titles come once the pages have loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto all = await(tabs->all());
        if (!all || all->size() != 3)
            return false;
        for (const BrowserTab &tab : *all)
            if (!tab.title.startsWith(QStringLiteral("Page ")))
                return false;
        return true;
    }, 30000));

    ApprovedContext context;
    const ToolReply listed = runTool(BrowserTabsTool(tabs), {}, context);
    ASSERT_FALSE(listed.isError) << listed.text.toStdString();
    const QJsonObject list = QJsonDocument::fromJson(listed.text.toUtf8()).object();
    EXPECT_EQ(list.value(QStringLiteral("duplicates")).toInt(), 1);
    EXPECT_EQ(list.value(QStringLiteral("tabs")).toArray().size(), 3);
    const auto *card = context.shown.last().as<Card::ListCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, QStringLiteral("3 tabs"));
    EXPECT_EQ(card->subtitle, QStringLiteral("1 duplicates"));
    EXPECT_EQ(card->rows.first().subtitle, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(card->rows.first().trailing, QStringLiteral("Chromium"));

    // The rendered text, by the DevTools protocol.
    const ToolReply read = runTool(ReadPageTool(tabs), {{QStringLiteral("matching"), QStringLiteral("page two")}}, context);
    ASSERT_FALSE(read.isError) << read.text.toStdString();
    const QJsonObject page = QJsonDocument::fromJson(read.text.toUtf8()).object();
    EXPECT_EQ(page.value(QStringLiteral("title")).toString(), QStringLiteral("Page two"));
    EXPECT_TRUE(page.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("Page two\n")))
        << page.value(QStringLiteral("text")).toString().toStdString();

    // One of the two "one" tabs closes; undo would open it again in Chromium.
    CloseTabsTool close(tabs);
    const ToolArguments duplicates{{QStringLiteral("duplicates"), true}};
    context.approved = **await(close.confirmationFor(duplicates));
    EXPECT_EQ(context.approved->items, QStringList{QString::fromUtf8("Page one \u2014 ") + this->page(QStringLiteral("one"))});
    const ToolReply closed = runTool(close, duplicates, context);
    ASSERT_FALSE(closed.isError) << closed.text.toStdString();
    EXPECT_EQ(closed.text, QStringLiteral("{\"closed\":[\"%1\"]}").arg(this->page(QStringLiteral("one"))));
    const auto *done = context.shown.last().as<Card::Done>();
    ASSERT_TRUE(done && done->undoID);
    EXPECT_EQ(done->title, QStringLiteral("Closed 1 tab"));
    EXPECT_EQ(context.journal().entry(*done->undoID)->reopen,
              (QList<UndoJournal::Reopen>{{this->page(QStringLiteral("one")), QStringLiteral("chromium")}}));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto all = await(tabs->all());
        return all && all->size() == 2;
    }, 10000));
}

} // namespace
} // namespace mivel
