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

    CloseTabsTool tool(std::make_shared<BrowserTabs>(QString()));
    EXPECT_EQ((*tool.confirmation({{QStringLiteral("duplicates"), true}}))->title, QStringLiteral("Close duplicate tabs?"));
    EXPECT_EQ((*tool.confirmation({}))->title, QString::fromUtf8("Close tabs matching \u201c\u201d?"));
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
        if (request.path() == "/huge")
            return LoopbackServer::Script::complete(200, QByteArray(BrowserTabs::kPageBytes + 10, 'x'), "text/html");
        return LoopbackServer::Script::complete(404, "<p>Not here</p>", "text/html");
    });
    auto tabs = std::make_shared<BrowserTabs>(QString());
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
            GTEST_SKIP() << "chromium isn't installed";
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
    context.approved = **close.confirmation(duplicates);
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
