// The Connectors part as the root wires it: the work page of the root's work area over the MCP
// area's own remote services. A sign-in saved in their store shows on the card as connected
// (and the page follows the store), Disconnect revokes the token at the service's revocation
// address and forgets the sign-in, and a Connect that fails at the service keeps nothing and
// shows the sign-in's own words on the card.
#include "agent/chat/activitylog.h"
#include "agent/chat/runregistry.h"
#include "agent/engines/backgroundaiturns.h"
#include "agent/engines/enginesettings.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "app/updateinstaller.h"
#include "app/updates.h"
#include "mcp/remoteservices.h"
#include "mcp/signinstore.h"
#include "platform/fakedesktopnotifications.h"
#include "platform/fakeidletime.h"
#include "platform/memorysecretstore.h"
#include "shell/conversationwiring.h"
#include "shell/desktopservices.h"
#include "shell/mcparea.h"
#include "shell/rootareas.h"
#include "shell/workarea.h"
#include "workpageview.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/rootareasrig.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;
using namespace std::chrono_literals;

namespace {

// The root's areas over the shared parts on files of a test folder, plugged in as the app does.
struct Root : test::RootAreasRig {
    Root()
    {
        ToolCatalogue catalogue;
        (void)areas.plugIn(catalogue);
    }
};

void put(MCPSignIn::Store &store, const QString &id, const std::optional<MCPSignIn::Saved> &saved)
{
    store.modify([&](MCPSignIn::SavedEntries &entries) {
        if (saved)
            entries[id] = *saved;
        else
            entries.erase(id);
    });
    test::await(store.save());
}

} // namespace

TEST(WorkConnectorsRoot, TheRootsRemoteServicesConnectAndDisconnectFromTheCard)
{
    Root root;
    McpArea *mcp = areaPart<McpArea>(root.areas.list());
    WorkArea *area = areaPart<WorkArea>(root.areas.list());
    ASSERT_NE(mcp, nullptr);
    ASSERT_NE(area, nullptr);
    const std::shared_ptr<RemoteServices> remote = mcp->remote();
    ASSERT_NE(remote, nullptr);
    // The store is the process's one "connections.json": start from nothing saved for these two.
    put(*remote->signIns(), QStringLiteral("linear"), std::nullopt);
    put(*remote->signIns(), QStringLiteral("sentry"), std::nullopt);

    // The dashboard's page as the area makes it, drawn.
    QObject owner;
    const QList<AreaDashboardPage> pages = area->dashboardPages();
    ASSERT_EQ(pages.size(), 1);
    auto *page = qobject_cast<WorkPage *>(pages.first().properties(&owner).value(QStringLiteral("work")).value<QObject *>());
    ASSERT_NE(page, nullptr);
    WorkPageView view;
    ASSERT_TRUE(view.open(*page));
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("connectors")));
    const auto text = [&](const char *name) {
        QQuickItem *item = findItem(view.item, QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    };
    QQuickItem *tools = findItem(view.item, QStringLiteral("toolsCard"));
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return tools->isVisible(); }, 5s));
    // The whole catalogue, none connected yet (without a signed-in gh GitHub isn't counted).
    EXPECT_EQ(text("toolsCount"), QStringLiteral("0 of %1 connected · click one").arg(remote->catalogue()->entries().size()));
    EXPECT_EQ(text("serviceName"), QStringLiteral("GitHub"));

    // A sign-in made elsewhere (the settings' connections) is followed: Linear reads connected,
    // with the day it was made.
    test::LoopbackServer service;
    service.route("/revoke", [](const test::LoopbackServer::Request &) { return test::LoopbackServer::Script::complete(200, ""); });
    MCPSignIn::Saved saved;
    saved.server = MCPSignIn::Server{service.url().resolved(QUrl("/mcp")).toString(), service.url().toString() + "/",
                                     service.url().resolved(QUrl("/authorize")), service.url().resolved(QUrl("/token")),
                                     std::nullopt, service.url().resolved(QUrl("/revoke")), {}, false};
    saved.client = MCPSignIn::Client{QStringLiteral("client-7"), std::nullopt};
    saved.tokens = MCPSignIn::Tokens{QStringLiteral("access-7"), QStringLiteral("refresh-7"), std::nullopt, std::nullopt};
    saved.connected = QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::LocalTime);
    QSignalSpy redrawn(page, &WorkPage::changed);
    put(*remote->signIns(), QStringLiteral("linear"), saved);
    ASSERT_TRUE(test::waitUntil([&] { return redrawn.count() > 0; }, 5s));
    page->pickService(QStringLiteral("linear"));
    ASSERT_TRUE(test::waitUntil([&] { return text("serviceState") == QStringLiteral("Connected"); }, 5s)) << text("serviceState").toStdString();
    EXPECT_TRUE(text("serviceNote").contains(QStringLiteral("since Mar 4"))) << text("serviceNote").toStdString();
    EXPECT_TRUE(text("toolsCount").startsWith(QStringLiteral("1 of "))) << text("toolsCount").toStdString();
    QQuickItem *button = findItem(view.item, QStringLiteral("connectButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Disconnect"));

    // Disconnect: the refresh token is revoked at the service, the sign-in forgotten.
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    ASSERT_TRUE(service.waitForRequests(1, 10000));
    const QUrlQuery form(QString::fromUtf8(service.requests().first().body));
    EXPECT_EQ(service.requests().first().method, QByteArray("POST"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("token")), QStringLiteral("refresh-7"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("client_id")), QStringLiteral("client-7"));
    ASSERT_TRUE(test::waitUntil([&] { return text("serviceState") == QStringLiteral("Not connected"); }, 10s))
        << text("serviceState").toStdString();
    EXPECT_FALSE(remote->signIns()->entry(QStringLiteral("linear")).has_value());
    EXPECT_TRUE(text("toolsCount").startsWith(QStringLiteral("0 of "))) << text("toolsCount").toStdString();
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Connect"));

    // Connect, with Sentry's address a service that knows no sign-in: the real sign-in asks it,
    // fails, saves nothing and its words stay on the card.
    test::LoopbackServer refusing;
    ASSERT_TRUE(remote->catalogue()->setAddress(QStringLiteral("sentry"), refusing.url().resolved(QUrl("/mcp"))));
    page->pickService(QStringLiteral("sentry"));
    ASSERT_TRUE(test::waitUntil([&] { return text("serviceName") == QStringLiteral("Sentry"); }, 5s));
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    ASSERT_TRUE(test::waitUntil([&] { return !text("serviceProblem").isEmpty(); }, 20s));
    EXPECT_GE(refusing.requests().size(), 1);
    EXPECT_FALSE(remote->signIns()->entry(QStringLiteral("sentry")).has_value());
    EXPECT_EQ(text("serviceState"), QStringLiteral("Not connected"));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Connect"));
    EXPECT_TRUE(button->property("enabled").toBool());
    remote->catalogue()->resetAddress(QStringLiteral("sentry"));
}
