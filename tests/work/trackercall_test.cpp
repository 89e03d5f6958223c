// The tracker's issues reach the work queue from a real MCP service: a tracker built on the
// official MCP TypeScript SDK (tracker-peer.mjs, its server and streamable-HTTP transport) is
// the "linear" connection, "list_my_issues" is asked for 25 through the remote client, and the
// issues land in the page's queue; the tool's own error is read as its text, and a tracker that
// never answers is stopped at the time-out.
#include "mcp/remotetestsupport.h"
#include "mcp/remotetools.h"
#include "mcp/signintokens.h"
#include "shell/trackercall.h"
#include "work/trackerissues.h"
#include "work/workpage.h"

#include "support/coro.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

const QString kPeers = QStringLiteral(MIVEL_REMOTE_PEERS);
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

bool peersInstalled()
{
    return !QStringLiteral(MIVEL_NODE).isEmpty() &&
           QFile::exists(kPeers + QStringLiteral("/node_modules/@modelcontextprotocol/sdk/package.json"));
}

// The tracker, started in the peers' folder so that the SDK resolves from there.
struct Tracker {
    NodePeer process;
    QUrl address;
    bool start(const QProcessEnvironment &environment)
    {
        QFile script(QStringLiteral(MIVEL_TRACKER_PEER));
        if (!script.open(QIODevice::ReadOnly))
            return false;
        if (!process.start(kPeers, {QStringLiteral("--input-type=module"), QStringLiteral("-e"), QString::fromUtf8(script.readAll())},
                           "READY ", environment))
            return false;
        address = QUrl(QStringLiteral("http://127.0.0.1:%1/mcp").arg(QString::fromUtf8(process.readyLine().trimmed().split(' ').last())));
        return true;
    }
};

QProcessEnvironment trackerEnvironment(const QString &name, const QString &value)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(name, value);
    return environment;
}

// The app's remote services with the tracker as the connected "linear" service (it asks for no
// sign-in; the saved one is sent and ignored).
struct App {
    TempFolder folder;
    StoreFixture store{folder.path()};
    QNetworkAccessManager network;
    std::shared_ptr<ConnectionCatalogue> catalogue = std::make_shared<ConnectionCatalogue>();
    std::shared_ptr<MCPTokens> tokens = std::make_shared<MCPTokens>(store.store, &network);
    std::shared_ptr<RemoteTools> tools = std::make_shared<RemoteTools>(catalogue, store.store, tokens, &network, std::nullopt);

    bool connect(const QUrl &address)
    {
        if (!catalogue->setAddress(QStringLiteral("linear"), address))
            return false;
        store.put(QStringLiteral("linear"), sampleSaved(address));
        return store.store->isConnected(QStringLiteral("linear"));
    }
};

} // namespace

TEST(TrackerCall, TheConnectedTrackersIssuesLandInTheQueue)
{
    if (!peersInstalled())
        GTEST_FAIL() << "node or the npm peers are missing";
    Tracker tracker;
    ASSERT_TRUE(tracker.start(trackerEnvironment(
        QStringLiteral("TRACKER_ISSUES"),
        QStringLiteral(R"([{"identifier":"ENG-12","title":"Ship the <b>export</b>","state":{"name":"In Progress"},"priority":{"value":1},)"
                       R"("url":"https://linear.app/acme/issue/ENG-12"},{"identifier":"ENG-9","title":"Old","state":"Done"}])"))))
        << tracker.process.output().constData();
    App app;
    ASSERT_TRUE(app.connect(tracker.address));

    // The call itself: the tool's text, asked for 25.
    const auto text = await(callTracker(app.tools, 10s));
    ASSERT_TRUE(text) << tracker.process.output().constData();
    EXPECT_TRUE(text->startsWith(QStringLiteral("Here are your issues:"))) << text->toStdString();
    EXPECT_TRUE(tracker.process.output().contains(R"(CALLED {"limit":25})")) << tracker.process.output().constData();

    // Through the page as the root wires it: the open issue is in the queue, the done one isn't.
    auto issues = std::make_shared<work::TrackerIssues>(
        [store = app.store.store] { return store->isConnected(QStringLiteral("linear")); },
        [tools = std::weak_ptr<RemoteTools>(app.tools)](std::chrono::milliseconds timeout) { return callTracker(tools, timeout); });
    work::WorkPage::Services services;
    services.clock = [] { return kNow; };
    services.issues = [issues](QDateTime now) { return work::TrackerIssues::load(issues, std::move(now)); };
    work::WorkPage page(std::move(services));
    page.setOnScreen(true);
    ASSERT_TRUE(waitUntil([&] { return !page.items().isEmpty(); }, 15s)) << tracker.process.output().constData();
    ASSERT_EQ(page.items().size(), 1);
    const work::Item &item = page.items().first();
    EXPECT_EQ(item.id, QStringLiteral("linear:ENG-12"));
    EXPECT_EQ(item.title, QStringLiteral("Ship the <b>export</b>"));
    EXPECT_EQ(item.url, QUrl(QStringLiteral("https://linear.app/acme/issue/ENG-12")));
    EXPECT_EQ(issues->calls(), 1);

    // Gone remote tools: not connected, no call.
    EXPECT_EQ(await(callTracker(std::weak_ptr<RemoteTools>(), 10s)).error(), work::TrackerIssues::Failure::NotConnected);
}

TEST(TrackerCall, TheToolsOwnErrorIsReadAsItsTextAndASilentTrackerIsStopped)
{
    if (!peersInstalled())
        GTEST_FAIL() << "node or the npm peers are missing";
    {
        Tracker tracker;
        ASSERT_TRUE(tracker.start(trackerEnvironment(QStringLiteral("TRACKER_ERROR"),
                                                     QStringLiteral(R"(Partial answer: [{"identifier":"ENG-3","title":"Fix login"}])"))))
            << tracker.process.output().constData();
        App app;
        ASSERT_TRUE(app.connect(tracker.address));
        const auto answer = await(callTracker(app.tools, 10s));
        ASSERT_TRUE(answer) << int(answer.error());
        const QList<work::Item> items = work::parseIssues(*answer, kNow);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.first().id, QStringLiteral("linear:ENG-3"));
    }
    Tracker tracker;
    ASSERT_TRUE(tracker.start(trackerEnvironment(QStringLiteral("TRACKER_HANG"), QStringLiteral("1"))))
        << tracker.process.output().constData();
    App app;
    ASSERT_TRUE(app.connect(tracker.address));
    QElapsedTimer clock;
    clock.start();
    const auto answer = await(callTracker(app.tools, 700ms));
    EXPECT_FALSE(answer) << answer->toStdString() << " after " << clock.elapsed() << " ms";
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(tracker.process.output().contains("CALLED ")) << tracker.process.output().constData();
}
