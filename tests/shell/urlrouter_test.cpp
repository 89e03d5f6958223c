#include "shell/urlrouter.h"

#include <gtest/gtest.h>

using namespace mivel;
using Kind = UrlRoute::Kind;

namespace {

// A few of the dashboard's page names, as its lookup answers them.
std::optional<DashboardPage> pages(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("labs"))
        return DashboardPage{QStringLiteral("health"), QStringLiteral("reports")};
    if (n == QLatin1String("sleep"))
        return DashboardPage{QStringLiteral("health"), std::nullopt};
    if (n == QLatin1String("work"))
        return DashboardPage{QStringLiteral("work"), std::nullopt};
    if (n == QLatin1String("bills"))
        return DashboardPage{QStringLiteral("life"), QStringLiteral("bills")};
    return std::nullopt;
}

bool tabs(const QString &raw)
{
    return QStringList{"general", "ai", "voice", "memory", "backup"}.contains(raw);
}

UrlRoute route(Kind kind, QString section = {}, std::optional<QString> focus = {}, bool sync = false,
               std::optional<QString> tab = {})
{
    return UrlRoute{kind, section, focus, sync, tab};
}

} // namespace

TEST(UrlRouter, RoutesEachHost)
{
    struct Case {
        const char *url;
        std::optional<UrlRoute> expected;
    } cases[] = {
        {"mivel://chats", route(Kind::Chats)},
        {"mivel://today", route(Kind::Today)},
        {"mivel://money?focus=bills", route(Kind::Money)}, // money takes no focus
        // dashboard: the page's own focus wins over the focus item
        {"mivel://dashboard?page=labs", route(Kind::Dashboard, "health", QString("reports"))},
        {"mivel://dashboard?page=labs&focus=x", route(Kind::Dashboard, "health", QString("reports"))},
        {"mivel://dashboard?section=work&focus=abc", route(Kind::Dashboard, "work", QString("abc"))},
        {"mivel://dashboard?page=nothing", route(Kind::Dashboard, "today")},
        {"mivel://dashboard?page=nothing&focus=f", route(Kind::Dashboard, "today", QString("f"))},
        {"mivel://dashboard", route(Kind::Dashboard, "today")},
        // the first of "section" and "page" counts, even without a value
        {"mivel://dashboard?page=sleep&section=work", route(Kind::Dashboard, "health")},
        {"mivel://dashboard?section&page=work", route(Kind::Dashboard, "today")},
        // only the first item of a name counts
        {"mivel://dashboard?section=work&focus=a&focus=b", route(Kind::Dashboard, "work", QString("a"))},
        {"mivel://health", route(Kind::Health)},
        {"mivel://health?focus=sleep&sync=1", route(Kind::Health, {}, QString("sleep"), true)},
        {"mivel://health?x=async=10", route(Kind::Health, {}, std::nullopt, true)}, // a substring test
        {"mivel://health?sync=0", route(Kind::Health)},
        {"mivel://settings?tab=voice", route(Kind::Settings, {}, {}, false, QString("voice"))},
        {"mivel://settings?tab=Voice", route(Kind::Settings)}, // raw values compare exactly
        {"mivel://settings?tab=", route(Kind::Settings)},
        {"mivel://settings", route(Kind::Settings)},
        // no route, no host: the panel
        {"mivel://plan/123", route(Kind::Panel)},
        {"mivel:week-brief", route(Kind::Panel)},
        {"mivel:", route(Kind::Panel)},
        // another scheme, or none: ignored
        {"https://chats", std::nullopt},
        {"chats", std::nullopt},
        {"mivelx://chats", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(routeForUrl(QUrl(QString::fromUtf8(c.url)), pages, tabs), c.expected) << c.url;
    }
}

TEST(UrlRouter, WorksWithoutTheWindowsLookups)
{
    // The dashboard and settings windows aren't part of every build: their links still route.
    EXPECT_EQ(routeForUrl(QUrl("mivel://dashboard?page=labs"), {}, {}), route(Kind::Dashboard, "today"));
    EXPECT_EQ(routeForUrl(QUrl("mivel://settings?tab=voice"), {}, {}), route(Kind::Settings));
}

TEST(UrlRouter, FindsLinksAmongTheArguments)
{
    const QList<QUrl> urls =
        urlsInArguments({"/usr/bin/mivel", "mivel://chats", "--selftest", "-x", "", "mivel:week-brief", "plain"});
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0], QUrl("mivel://chats"));
    EXPECT_EQ(urls[1], QUrl("mivel:week-brief"));
    // argument 0 is the program, never a link
    EXPECT_TRUE(urlsInArguments({"mivel://chats"}).isEmpty());
}
