// What counts as a distraction in a focus session, and the place a nudge names.
#include "proactive/distractions.h"

#include <gtest/gtest.h>

using namespace mivel;

TEST(Distractions, BuiltInList)
{
    const QStringList &list = defaultDistractions();
    ASSERT_EQ(list.size(), 11);
    // The chat app for gamers by its desktop-file ids (the plain package's and the Flatpak's).
    EXPECT_EQ(list.at(9), "discord");
    EXPECT_EQ(list.at(10), "com.discordapp.Discord");
    for (qsizetype i = 0; i < 9; ++i) {
        EXPECT_EQ(list.at(i), list.at(i).toLower());
        EXPECT_FALSE(list.at(i).startsWith(QLatin1String("www.")));
        EXPECT_TRUE(list.at(i).contains(QLatin1Char('.')));
    }
}

TEST(Distractions, Table)
{
    const QStringList list{QStringLiteral("youtube.com"), QStringLiteral("org.example.Chat"), QString()};
    struct Case {
        const char *app;
        std::optional<QString> url;
        bool distraction;
    };
    const Case cases[] = {
        {"org.example.Chat", std::nullopt, true}, // listed app id, exactly
        {"org.example.chat", std::nullopt, false},
        {"firefox", QStringLiteral("https://youtube.com/watch?v=1"), true},
        {"firefox", QStringLiteral("https://www.youtube.com/watch?v=1"), true},
        {"firefox", QStringLiteral("https://m.youtube.com/"), true},
        {"firefox", QStringLiteral("https://WWW.YouTube.COM/"), true},
        {"firefox", QStringLiteral("https://notyoutube.com/"), false}, // no dot before the entry
        {"firefox", QStringLiteral("https://youtube.com.evil.net/"), false},
        {"firefox", QStringLiteral("https://user@youtube.com:8443/x"), true},
        {"firefox", QStringLiteral("/home/me/youtube.com"), false}, // a path has no host
        {"firefox", QStringLiteral("file:///home/me/youtube.com"), false},
        {"firefox", QStringLiteral("not a url at all"), false},
        {"firefox", QStringLiteral("https://example.org/"), false},
        {"firefox", QStringLiteral("https://example.org./"), false}, // the empty entry matches nothing
        {"", std::nullopt, false}, // an app without an id isn't the empty entry
        {"org.example.Chat", QStringLiteral("/tmp/x"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isDistraction(QString::fromUtf8(c.app), c.url, list), c.distraction)
            << c.app << " " << c.url.value_or(QStringLiteral("-")).toStdString();
}

TEST(Distractions, PlaceIsTheHostAsWritten)
{
    struct Case {
        const char *url;
        std::optional<QString> host;
    };
    const Case cases[] = {
        {"https://WWW.YouTube.com/watch", QStringLiteral("WWW.YouTube.com")},
        {"https://www.reddit.com", QStringLiteral("www.reddit.com")},
        {"https://me:pw@News.Example.org:8080/a?b#c", QStringLiteral("News.Example.org")},
        {"/home/me/notes.txt", std::nullopt},
        {"file:///home/me/notes.txt", std::nullopt},
        {"", std::nullopt},
        // "ſ" folds to "s" but doesn't lower-case to it: the name is Qt's reading, which the
        // distraction entry made from it matches.
        {"https://Youtube.\u017Fite/x", QStringLiteral("youtube.site")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(writtenHost(QString::fromUtf8(c.url)), c.host) << c.url;
}
