// The Connectors part's remote services: the count of those connected (GitHub only once gh
// answered signed in), the picked service's state, note and button, and a connect or disconnect
// clicked on the page's view: one at a time, a failure kept on that service's card until a later
// connect goes through.
#include "app/settingsstore.h"
#include "work/connectors.h"
#include "work/qml/workviews.h"
#include "work/workpage.h"
#include "workpageview.h"

#include "support/wait.h"

#include <QCoro/QCoroTimer>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;
using namespace std::chrono_literals;

namespace {

QList<ConnectorService> services()
{
    return {{QStringLiteral("linear"), QStringLiteral("Linear"), QStringLiteral("Issues assigned to you, projects and comments"),
             QStringLiteral("#5E6AD2"), QStringLiteral("checklist"), std::nullopt},
            {QStringLiteral("sentry"), QStringLiteral("Sentry"), QStringLiteral("New and rising errors, and releases"),
             QStringLiteral("#7553FF"), QStringLiteral("exclamationmark.triangle.fill"), std::nullopt},
            {QStringLiteral("github"), QStringLiteral("GitHub"), QStringLiteral("Pull requests, issues and checks"),
             QStringLiteral("#24292F"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
             QStringLiteral("Soon — GitHub needs Mivel's own app first")},
            {QStringLiteral("vercel"), QStringLiteral("Vercel"), QStringLiteral("Deployments, logs and domains"), QStringLiteral("#111111"),
             QStringLiteral("triangle.fill"), QStringLiteral("Soon — Vercel lets in only the apps it has approved")}};
}

QVariantMap cardOf(const QVariantMap &map)
{
    return map.value(QStringLiteral("card")).toMap();
}

} // namespace

// Each service's state and note as the card shows it, and what counts as connected.
TEST(Connectors, StatesNotesAndTheCount)
{
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    QHash<QString, ConnectorSignIn> saved;
    ConnectorsInput input;
    input.services = services();
    input.signIn = [&](const QString &id) -> std::optional<ConnectorSignIn> {
        const auto found = saved.constFind(id);
        return found == saved.cend() ? std::nullopt : std::optional(*found);
    };

    // At first GitHub, without gh signed in: "Soon", its own words, no button, not counted.
    input.picked = QStringLiteral("github");
    QVariantMap map = connectorsMap(input, locale);
    EXPECT_EQ(map.value("count").toString(), QStringLiteral("0 of 4 connected · click one"));
    EXPECT_EQ(cardOf(map).value("state").toString(), QStringLiteral("Soon"));
    EXPECT_EQ(cardOf(map).value("note").toString(), QStringLiteral("Soon — GitHub needs Mivel's own app first"));
    EXPECT_FALSE(cardOf(map).value("hasButton").toBool());
    // gh answered: through the CLI, read-only, counted.
    input.ghSignedIn = true;
    map = connectorsMap(input, locale);
    EXPECT_EQ(map.value("count").toString(), QStringLiteral("1 of 4 connected · click one"));
    EXPECT_EQ(cardOf(map).value("state").toString(), QStringLiteral("Through the GitHub CLI"));
    EXPECT_EQ(cardOf(map).value("tone").toString(), QStringLiteral("green"));
    EXPECT_EQ(cardOf(map).value("note").toString(), QStringLiteral("Read-only: your pull requests, checks and issues, on the Code tab."));
    EXPECT_FALSE(cardOf(map).value("hasButton").toBool());

    const QDateTime since(QDate(2025, 3, 4), QTime(10, 0), Qt::LocalTime);
    const struct {
        const char *id;
        std::optional<ConnectorSignIn> signIn;
        const char *state, *tone, *note, *button;
        bool prominent;
        int count;
    } cases[] = {
        {"linear", std::nullopt, "Not connected", "dim", "", "Connect", true, 1},
        {"linear", ConnectorSignIn{true, QStringLiteral("ana@example.com"), since, false}, "Connected", "green", "ana@example.com · since 4 Mar", "Disconnect", false, 2},
        {"linear", ConnectorSignIn{true, std::nullopt, since, false}, "Connected", "green", "since 4 Mar", "Disconnect", false, 2},
        {"linear", ConnectorSignIn{true, std::nullopt, std::nullopt, false}, "Connected", "green", "", "Disconnect", false, 2},
        {"linear", ConnectorSignIn{true, QStringLiteral("ana"), since, true}, "Sign in again", "orange", "", "Connect", true, 1},
        {"linear", ConnectorSignIn{false, QStringLiteral("ana"), since, false}, "Not connected", "dim", "", "Connect", true, 1},
        {"vercel", ConnectorSignIn{true, std::nullopt, since, false}, "Soon", "dim", "Soon — Vercel lets in only the apps it has approved", "", false, 2},
    };
    for (const auto &c : cases) {
        saved.clear();
        if (c.signIn)
            saved.insert(QString::fromLatin1(c.id), *c.signIn);
        input.picked = QString::fromLatin1(c.id);
        map = connectorsMap(input, locale);
        const QVariantMap card = cardOf(map);
        SCOPED_TRACE(std::string(c.id) + " " + c.state + " " + c.note);
        EXPECT_EQ(card.value("state").toString(), QString::fromUtf8(c.state));
        EXPECT_EQ(card.value("tone").toString(), QString::fromLatin1(c.tone));
        EXPECT_EQ(card.value("note").toString(), QString::fromUtf8(c.note));
        EXPECT_EQ(card.value("hasButton").toBool(), QString::fromLatin1(c.button) != QString());
        if (card.value("hasButton").toBool()) {
            EXPECT_EQ(card.value("button").toString(), QString::fromLatin1(c.button));
            EXPECT_EQ(card.value("prominent").toBool(), c.prominent);
        }
        EXPECT_EQ(map.value("count").toString(), QString::number(c.count) + QStringLiteral(" of 4 connected · click one"));
    }
    // The help names the service.
    saved.clear();
    input.picked = QStringLiteral("sentry");
    EXPECT_EQ(cardOf(connectorsMap(input, locale)).value("tip").toString(),
              QStringLiteral("Signs in to Sentry in your browser — Mivel sees only what it says above"));
    // A picked id that isn't listed gives no card.
    input.picked = QStringLiteral("nothing");
    EXPECT_TRUE(cardOf(connectorsMap(input, locale)).isEmpty());
}

// Clicked on the page: a connect runs alone ("Connecting…", every button off), its failure
// stays on that service's card (also after picking another and back) until a connect goes
// through; a disconnect forgets the sign-in.
TEST(Connectors, ConnectAndDisconnectFromTheCard)
{
    QTemporaryDir config;
    SettingsStore settings(config.path(), QStringLiteral("test"));
    QTemporaryDir home;
    QHash<QString, ConnectorSignIn> saved;
    bool failNext = true;
    QStringList calls;
    WorkPage::Services s;
    s.settings = &settings;
    s.home = home.path();
    s.connectors.services = [] { return services(); };
    s.connectors.signIn = [&](const QString &id) -> std::optional<ConnectorSignIn> {
        const auto found = saved.constFind(id);
        return found == saved.cend() ? std::nullopt : std::optional(*found);
    };
    s.connectors.connect = [&](QString id) -> QCoro::Task<std::expected<void, QString>> {
        calls << QStringLiteral("connect ") + id;
        co_await QCoro::sleepFor(50ms);
        if (failNext) {
            failNext = false;
            co_return std::unexpected(QStringLiteral("The sign-in page didn't answer."));
        }
        saved.insert(id, ConnectorSignIn{true, std::nullopt, QDateTime::currentDateTime(), false});
        co_return {};
    };
    s.connectors.disconnect = [&](QString id) -> QCoro::Task<> {
        calls << QStringLiteral("disconnect ") + id;
        co_await QCoro::sleepFor(50ms);
        saved.remove(id);
    };
    WorkPage page(std::move(s));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("connectors")));
    const auto text = [&](const char *name) {
        QQuickItem *item = findItem(view.item, QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    };
    QQuickItem *button = findItem(view.item, QStringLiteral("connectButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(text("toolsCount"), QStringLiteral("0 of 4 connected · click one"));
    EXPECT_EQ(text("serviceState"), QStringLiteral("Soon"));
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(page.connectService(QStringLiteral("github"))); // no button, nothing runs

    page.pickService(QStringLiteral("linear"));
    EXPECT_EQ(text("serviceName"), QStringLiteral("Linear"));
    // Its tile holds the service's own symbol, as its disc in the constellation does.
    QQuickItem *symbol = findItem(view.item, QStringLiteral("serviceCardSymbol"));
    ASSERT_TRUE(symbol);
    const QString linearSymbol = page.connectors().value(QStringLiteral("card")).toMap().value(QStringLiteral("symbol")).toString();
    EXPECT_FALSE(linearSymbol.isEmpty());
    EXPECT_EQ(symbol->property("name").toString(), linearSymbol);
    EXPECT_EQ(text("serviceState"), QStringLiteral("Not connected"));
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Connect"));
    EXPECT_TRUE(button->property("prominent").toBool());

    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Connecting…"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(page.connectService(QStringLiteral("linear"))); // one at a time
    ASSERT_TRUE(test::waitUntil([&] { return button->isEnabled(); }));
    EXPECT_EQ(calls, QStringList{QStringLiteral("connect linear")});
    EXPECT_EQ(text("serviceProblem"), QStringLiteral("The sign-in page didn't answer."));
    EXPECT_EQ(text("serviceState"), QStringLiteral("Not connected"));

    // The failure is that service's: another card hasn't it, and it's there again on return.
    page.pickService(QStringLiteral("sentry"));
    EXPECT_EQ(text("serviceProblem"), QString());
    page.pickService(QStringLiteral("linear"));
    EXPECT_EQ(text("serviceProblem"), QStringLiteral("The sign-in page didn't answer."));

    // Connected: the failure goes, the state and the count follow the saved sign-in.
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    ASSERT_TRUE(test::waitUntil([&] { return button->isEnabled(); }));
    EXPECT_EQ(text("serviceProblem"), QString());
    EXPECT_EQ(text("serviceState"), QStringLiteral("Connected"));
    EXPECT_TRUE(text("serviceNote").startsWith(QStringLiteral("since ")));
    EXPECT_EQ(text("toolsCount"), QStringLiteral("1 of 4 connected · click one"));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Disconnect"));
    EXPECT_FALSE(button->property("prominent").toBool());
    // Only the connected one's disc glows, in its tint at 70 %.
    QList<QColor> glows;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
        if (at->objectName() == QLatin1String("serviceDisc") && at->property("glow").value<QColor>().alpha() > 0)
            glows << at->property("glow").value<QColor>();
        for (QQuickItem *child : at->childItems())
            walk(child);
    };
    walk(view.item);
    ASSERT_EQ(glows.size(), 1);
    EXPECT_EQ(glows[0].rgb(), QColor(0x5e, 0x6a, 0xd2).rgb());
    EXPECT_NEAR(glows[0].alphaF(), 0.7, 0.01);
    // Drawn: the glow is a shadow 12 wide round the 46-point disc, full under it, half at its
    // edge and clear 12 beyond; the middle a lilac glow at 45 % fading to clear 70 out.
    QList<QQuickItem *> drawn;
    const std::function<void(QQuickItem *)> glowing = [&](QQuickItem *at) {
        if (at->objectName() == QLatin1String("serviceGlow") && at->isVisible())
            drawn << at;
        for (QQuickItem *child : at->childItems())
            glowing(child);
    };
    glowing(view.item);
    ASSERT_EQ(drawn.size(), 1);
    const QImage glow = grabOf(drawn[0]);
    ASSERT_EQ(glow.size(), QSize(70, 70));
    EXPECT_TRUE(glowFades(glow, {{2, 178}, {10, 178}, {23, 89}, {35, 0}}));
    EXPECT_TRUE(sameColour(glowRing(glow, 2).right, QColor(0x5e, 0x6a, 0xd2)));
    const QImage hub = grabOf(findItem(view.item, QStringLiteral("serviceHub")));
    ASSERT_EQ(hub.size(), QSize(140, 140));
    EXPECT_TRUE(glowFades(hub, {{2, 112}, {35, 57}, {60, 16}, {69, 0}}));
    EXPECT_TRUE(sameColour(glowRing(hub, 2).right, QColor(0xa7, 0x8b, 0xfa)));

    // Disconnect.
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Connecting…"));
    ASSERT_TRUE(test::waitUntil([&] { return button->isEnabled(); }));
    EXPECT_EQ(calls.last(), QStringLiteral("disconnect linear"));
    EXPECT_EQ(text("serviceState"), QStringLiteral("Not connected"));
    EXPECT_EQ(text("toolsCount"), QStringLiteral("0 of 4 connected · click one"));
}

// The constellation: one connection at the top middle, four at the top, right, bottom and left;
// a near-black tint is too dark for a spoke, a text that isn't six hex digits never is.
TEST(Connectors, TheConstellationPlacesItsNodes)
{
    const auto near = [](QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9; };
    EXPECT_TRUE(near(constellationPoint(0, 1, 600, 340), QPointF(300, 40)));
    const QPointF four[] = {{300, 40}, {530, 170}, {300, 300}, {70, 170}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(constellationPoint(i, 4, 600, 340), four[i])) << i;
    const std::pair<const char *, bool> tints[] = {{"#000000", true}, {"#181717", true}, {"##24292F#", true}, {"#A78BFA", false},
                                                   {"12345", false}, {"#GGGGGG", false}, {"", false}, {"#3C3C3C", false}};
    for (const auto &[tint, dark] : tints)
        EXPECT_EQ(isVeryDarkHex(QString::fromLatin1(tint)), dark) << tint;
}
