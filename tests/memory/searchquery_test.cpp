#include "memory/searchquery.h"
#include "memorytesting.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

QString expressionOf(const char *text)
{
    return SearchQuery::parse(QString::fromUtf8(text)).expression(true);
}

} // namespace

TEST(SearchQueryParse, ExpressionsForTypicalQuestions)
{
    const struct {
        const char *text;
        const char *expression;
    } cases[] = {
        {"where did I see the invoice", R"(("invoice" OR "invoic"*))"},
        {"Meetings with Anna", R"(("meetings" OR "meet"*) AND ("anna" OR "anna"*))"},
        {"a", ""},
        {"x", ""},
        {"the of it", ""},
        {"7", R"("7")"},
        {"e-mail", R"("e mail")"},
        {"node.js", R"("node js")"},
        {"don't worry", R"("don" AND ("worry" OR "worry"*))"},
        {"cat", R"(("cat" OR "cat"*))"},
        {"cat food", R"("cat" AND ("food" OR "food"*))"},
        {"2024", R"(("2024" OR "2024"*))"},
        {"2024 taxes", R"("2024" AND ("taxes" OR "taxes"*))"},
        {"42", R"("42")"},
        {"ab cd", R"("ab" AND "cd")"},
        {"Café", R"(("cafe" OR "cafe"*))"},
        {"anna’s «budget»", R"(("anna" OR "anna"*) AND ("budget" OR "budget"*))"},
        {"a-b", ""}, // a phrase of lone letters says nothing
        {"i-9 form", R"("i 9" AND ("form" OR "form"*))"},
        {"'''", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expressionOf(c.text), QString::fromUtf8(c.expression)) << c.text;
}

TEST(SearchQueryParse, FoldsCaseAndDiacriticsAndMarksTheLastWord)
{
    EXPECT_EQ(SearchQuery::parse(QStringLiteral("Café")), SearchQuery::parse(QStringLiteral("cafe")));
    const SearchQuery q = SearchQuery::parse(QStringLiteral("Über Straße e-mail"));
    ASSERT_EQ(q.groups.size(), 3);
    EXPECT_EQ(q.groups[0].tokens, QStringList{QStringLiteral("uber")});
    EXPECT_EQ(q.groups[1].tokens, QStringList{QStringLiteral("straße")});
    EXPECT_EQ(q.groups[2].tokens, (QStringList{QStringLiteral("e"), QStringLiteral("mail")}));
    EXPECT_FALSE(q.groups[2].last); // a phrase is never a prefix
    EXPECT_FALSE(q.groups[0].exact);
}

TEST(SearchQueryParse, UserTextNeverBecomesQuerySyntax)
{
    for (const char *text : {R"(foo" OR "bar)", "title:secret", "NEAR(a b)", "-excluded ^start", "x* AND y*",
                             "'; DROP TABLE fts; --", "{col1 col2}: word", "\"\"\"\""}) {
        const SearchQuery q = SearchQuery::parse(QString::fromUtf8(text));
        for (const SearchQuery::Group &g : q.groups)
            for (const QString &token : g.tokens)
                for (QChar c : token)
                    EXPECT_TRUE(c.isLetterOrNumber() || c.isMark()) << text;
    }
    // Even a token holding a quote (never made by the parser) stays one quoted string.
    SearchQuery::Group odd{{QStringLiteral("a\"b")}, false, true};
    EXPECT_EQ(odd.expression(), QStringLiteral("\"a\"\"b\""));
}

TEST(SearchQueryStem, EnglishSuffixes)
{
    const struct {
        const char *word;
        const char *stem; // "" for none
    } cases[] = {
        {"meetings", "meet"}, {"compiled", "compil"}, {"compiles", "compil"}, {"invoices", "invoic"},
        {"boxes", ""},        {"making", ""},         {"flies", ""},          {"studies", "stud"},
        {"glasses", "glass"}, {"churches", "church"}, {"class", ""},          {"meet", ""},
        {"budget", ""},       {"release", "releas"},  {"abc12", ""},          {"stopped", "stopp"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SearchQuery::stem(QString::fromLatin1(c.word)).value_or(QString()), QString::fromLatin1(c.stem))
            << c.word;
}

TEST(SearchQueryVariants, ExactNumbersAndShortWords)
{
    using V = SearchQuery::Variant;
    EXPECT_EQ((SearchQuery::Group{{QStringLiteral("meetings")}, false, true}.variants()),
              (QList<V>{{QStringLiteral("meetings"), false}}));
    EXPECT_EQ((SearchQuery::Group{{QStringLiteral("123")}, true, false}.variants()),
              (QList<V>{{QStringLiteral("123"), false}}));
    EXPECT_EQ((SearchQuery::Group{{QStringLiteral("1234")}, true, false}.variants()),
              (QList<V>{{QStringLiteral("1234"), false}, {QStringLiteral("1234"), true}}));
    EXPECT_EQ((SearchQuery::Group{{QStringLiteral("ab")}, true, false}.variants()),
              (QList<V>{{QStringLiteral("ab"), false}}));
    EXPECT_TRUE((SearchQuery::Group{{QStringLiteral("a"), QStringLiteral("b")}, false, false}.variants().isEmpty()));
}

// The full-text tokenizer decides what a word is in the index; the parser must fold the same
// way, or corrections and snippet marks would miss what the index holds.
using SearchQueryTokenizer = test::MemoryDatabaseTest;

TEST_F(SearchQueryTokenizer, ParserFoldsWordsLikeTheTokenizer)
{
    const QString words = QStringLiteral("Café Über straße Øre ﬁsh İstanbul Łódź naïve coöperate ǅungla µsec Ωmega "
                                         "ệte ẞtraße e\u0301cole ＡＢＣ άλφα");
    ASSERT_TRUE(db.insertClip(test::at("2025-03-14T09:00:00"), QStringLiteral("A"), QStringLiteral("a"), words));
    // The vocabulary table is temporary, per connection: the CLI reads through one of its own.
    const QStringList terms =
        cli(QStringLiteral("CREATE VIRTUAL TABLE temp.v USING fts5vocab(main, 'fts', 'row'); SELECT term FROM v "
                           "WHERE term NOT IN ('clipboard', 'a') ORDER BY term"))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList parsed;
    for (const SearchQuery::Group &g : SearchQuery::parse(words).groups)
        parsed += g.tokens;
    std::sort(parsed.begin(), parsed.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    EXPECT_EQ(parsed, terms);
}
