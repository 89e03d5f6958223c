#include "shell/urlrouter.h"

#include <gtest/gtest.h>

using namespace mivel;

TEST(UrlRouter, RoutesEachHostAnAreaRoutesAndElseOpensThePanel)
{
    const QStringList hosts{"connections", "chats"};
    struct Case {
        const char *url;
        std::optional<UrlRoute> expected;
    } cases[] = {
        {"mivel://chats", UrlRoute{"chats"}},
        {"mivel://connections?focus=github", UrlRoute{"connections"}},
        {"mivel://CHATS/abc", UrlRoute{"chats"}}, // hosts compare without case
        // no area routes it (its window isn't built), or no host: the panel
        {"mivel://dashboard?page=bills", UrlRoute{}},
        {"mivel://plan/123", UrlRoute{}},
        {"mivel:week-brief", UrlRoute{}},
        {"mivel:", UrlRoute{}},
        // another scheme, or none: ignored
        {"https://chats", std::nullopt},
        {"chats", std::nullopt},
        {"mivelx://chats", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(routeForUrl(QUrl(QString::fromUtf8(c.url)), hosts), c.expected) << c.url;
    // with no area routing anything, every link of ours opens the panel
    EXPECT_EQ(routeForUrl(QUrl("mivel://chats"), {}), UrlRoute{});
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
