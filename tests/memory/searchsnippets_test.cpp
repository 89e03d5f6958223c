#include "memory/memorysearch.h"
#include "memory/searchsnippets.h"
#include "memorytesting.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

QString window(int words, SnippetMarks marks, const QString &text, const char *query)
{
    return snippetWindow(words, marks, text, matchWords(text, SearchQuery::parse(QString::fromUtf8(query))));
}

QString numbered(int from, int to)
{
    QStringList words;
    for (int i = from; i <= to; ++i)
        words.append(QStringLiteral("w%1").arg(i));
    return words.join(QLatin1Char(' '));
}

} // namespace

TEST(SearchSnippets, WindowsCutAroundTheMatchesAndKeepPunctuation)
{
    const QString text = QStringLiteral("Invoice 12 from the studio, due Friday.");
    EXPECT_EQ(window(14, SnippetMarks::Guillemets, text, "invoice due"),
              QStringLiteral("«Invoice» 12 from the studio, «due» Friday."));

    const QString long_ = numbered(1, 30) + QStringLiteral(" target ") + numbered(31, 60) + QStringLiteral(".");
    EXPECT_EQ(window(5, SnippetMarks::Guillemets, long_, "target"), QStringLiteral("…w29 w30 «target» w31 w32…"));
    EXPECT_EQ(window(5, SnippetMarks::None, long_, "target"), QStringLiteral("…w29 w30 target w31 w32…"));
    // A window that reaches the end keeps the text's own tail.
    EXPECT_EQ(window(5, SnippetMarks::None, long_, "w60"), QStringLiteral("…w56 w57 w58 w59 w60."));
    // No match: the start of the text.
    EXPECT_EQ(window(3, SnippetMarks::Guillemets, long_, "absent"), QStringLiteral("w1 w2 w3…"));
    // No words at all: the first 240 characters.
    const QString dashes(300, QLatin1Char('-'));
    EXPECT_EQ(window(14, SnippetMarks::Guillemets, dashes, "x"), dashes.left(240));
}

TEST(SearchSnippets, TwoDifferentGroupsBeatManyMatchesOfOne)
{
    const QString text =
        QStringLiteral("apple apple apple apple filler ") + numbered(1, 20) + QStringLiteral(" apple pear end");
    const QString snippet = window(4, SnippetMarks::Guillemets, text, "apple pear");
    EXPECT_TRUE(snippet.contains(QStringLiteral("«apple» «pear»"))) << snippet.toStdString();
}

TEST(SearchSnippets, PhrasesStemsAndPrefixesAreMarked)
{
    EXPECT_EQ(window(14, SnippetMarks::Guillemets, QStringLiteral("Send the e-mail about meetings"), "e-mail meeting"),
              QStringLiteral("Send the «e»-«mail» about «meetings»"));
    EXPECT_EQ(window(14, SnippetMarks::Guillemets, QStringLiteral("Über café"), "uber cafe"),
              QStringLiteral("«Über» «café»"));
}

TEST(SearchSnippets, EditDistanceCountsSwapsAsOneAndStopsAtTheBound)
{
    const struct {
        const char *a;
        const char *b;
        int bound;
        int distance;
    } cases[] = {
        {"recieve", "receive", 2, 1}, {"meetng", "meeting", 1, 1}, {"kitten", "sitting", 3, 3},
        {"kitten", "sitting", 2, 3},  {"", "abc", 1, 3},           {"abc", "", 5, 3},
        {"abcdef", "ab", 2, 3},       {"ca", "abc", 3, 3},         {"café", "cafe", 1, 1},
        {"same", "same", 1, 0},       {"मीटिंग👍", "मीटिंग", 2, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(editDistance(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.bound), c.distance)
            << c.a << " " << c.b;
}

class SpellingTest : public test::MemoryDatabaseTest {
protected:
    void clips(std::initializer_list<const char *> texts)
    {
        int i = 0;
        for (const char *text : texts)
            ASSERT_TRUE(db.insertClip(test::at("2025-03-14T09:00:00").addSecs(++i), QStringLiteral("x"),
                                      QStringLiteral("x"), QString::fromUtf8(text)));
    }
    std::optional<QString> nearest(const char *token)
    {
        return MemorySearch(db.connection()).nearestTerm(QString::fromUtf8(token));
    }
    QString corrected(const char *text)
    {
        const auto q = MemorySearch(db.connection()).correctedQuery(SearchQuery::parse(QString::fromUtf8(text)));
        return q ? q->expression(true) : QStringLiteral("<none>");
    }
};

TEST_F(SpellingTest, NearestTermPrefersTheMostWidespreadThenTermOrder)
{
    clips({"bard", "bird", "bird", "bind"});
    EXPECT_EQ(nearest("berd"), QStringLiteral("bird")); // bard and bird at 1: bird is in more rows
    clips({"bard", "bard"});
    EXPECT_EQ(nearest("berd"), QStringLiteral("bard")); // now bard is
    clips({"cold", "cord"});
    EXPECT_EQ(nearest("coxd"), QStringLiteral("cold")); // equal: the first in term order
    EXPECT_FALSE(nearest("zzzz").has_value());
}

TEST_F(SpellingTest, OnlyUnmatchedWordsOfFourOrMoreLettersAreCorrected)
{
    clips({"receive meeting cat 2024 invoice"});
    EXPECT_EQ(corrected("recieve"), QStringLiteral("(\"receive\" OR \"receiv\"*)"));
    EXPECT_EQ(corrected("meetng"), QStringLiteral("(\"meeting\" OR \"meet\"*)"));
    EXPECT_EQ(corrected("cta"), QStringLiteral("<none>")); // three letters
    EXPECT_EQ(corrected("2025"), QStringLiteral("<none>")); // a number
    EXPECT_EQ(corrected("invoice"), QStringLiteral("<none>")); // matches as it is
    EXPECT_EQ(corrected("recieve-meetng"), QStringLiteral("<none>")); // a phrase
    EXPECT_EQ(corrected("xmeeting"), QStringLiteral("<none>"));
    EXPECT_EQ(corrected("invoice recieve"),
              QStringLiteral("(\"invoice\" OR \"invoic\"*) AND (\"receive\" OR \"receiv\"*)"));
}
