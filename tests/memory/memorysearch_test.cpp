#include "app/sqlite.h"
#include "memory/memorysearch.h"
#include "memory/memoryvocabulary.h"
#include "memorytesting.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

using namespace mivel;
using mivel::test::at;
using mivel::test::fetched;
using mivel::test::ok;

namespace {

// Every search test runs five ways: on the index alone, and with the copy of its vocabulary
// (kept up to date by the writes of each test) as the store uses it, with every prefix written
// out as its terms, with prefixes of more than one term left to FTS5, and with the hour spans
// narrowing periods to rowid ranges. All five must give the same hits.
enum class SearchMode { Plain, Vocabulary, Expanded, FewExpansions, HourSpans };

class MemorySearchTest : public test::MemoryDatabaseTest, public ::testing::WithParamInterface<SearchMode> {
protected:
    const QDateTime now = at("2025-03-20T12:00:00");

    void SetUp() override
    {
        test::MemoryDatabaseTest::SetUp();
        if (GetParam() != SearchMode::Plain) {
            db.loadVocabulary();
            ASSERT_TRUE(db.vocabulary().isComplete());
        }
    }
    MemorySearch searcher()
    {
        if (GetParam() != SearchMode::Plain) {
            EXPECT_TRUE(db.vocabulary().isComplete()); // the writes kept it
        }
        switch (GetParam()) {
        case SearchMode::Plain:
            break;
        case SearchMode::Vocabulary:
            return MemorySearch(db.connection(), &db.vocabulary());
        case SearchMode::Expanded:
            return MemorySearch(db.connection(), &db.vocabulary(), {256, 0});
        case SearchMode::FewExpansions:
            return MemorySearch(db.connection(), &db.vocabulary(), {1, 0});
        case SearchMode::HourSpans:
            return MemorySearch(db.connection(), &db.vocabulary(), {}, TimeSpans::Used);
        }
        return MemorySearch(db.connection());
    }

    qint64 clip(const QString &text, const QDateTime &when, const QString &app = QStringLiteral("Notes"))
    {
        return db.insertClip(when, app, QStringLiteral("org.example.") + app.toLower(), text).value_or(0);
    }
    qint64 screen(const QString &text, const QDateTime &when, std::optional<qint64> sessionID = std::nullopt,
                  const QString &app = QStringLiteral("Viewer"), const QString &title = QStringLiteral("Window"))
    {
        return db.insertScreen(sessionID, when, app, QStringLiteral("org.example.viewer"), title, text).value_or(0);
    }
    QList<MemoryHit> search(const QString &text, int limit = 6, MemoryFilter filter = {})
    {
        return searcher().run(SearchQuery::parse(text), filter, limit, now);
    }
    static QStringList ids(const QList<MemoryHit> &hits)
    {
        QStringList list;
        for (const MemoryHit &hit : hits)
            list.append(hit.id());
        return list;
    }

    // Many rows in one transaction (fast).
    void bulkScreens(int count, const QString &text, const QDateTime &first)
    {
        auto transaction = SqliteTransaction::begin(db.connection());
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(db.insertScreen(std::nullopt, first.addSecs(i), QStringLiteral("Bulk"), QStringLiteral("bulk"),
                                        QStringLiteral("Bulk %1").arg(i), text.arg(i)));
        ASSERT_TRUE(transaction->commit());
    }
};

} // namespace

TEST_P(MemorySearchTest, FindsWordsStemsAndPrefixesWithSnippets)
{
    const qint64 invoice = clip(QStringLiteral("Invoice 12 from the studio, due Friday."), at("2025-03-19T10:00:00"));
    clip(QStringLiteral("Unrelated shopping list"), at("2025-03-19T10:00:00"), QStringLiteral("Other"));
    const QList<MemoryHit> hits = search(QStringLiteral("invoices due"));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().ref, invoice);
    EXPECT_EQ(hits.first().kind, MemoryKind::Clip);
    EXPECT_EQ(hits.first().snippet, QStringLiteral("«Invoice» 12 from the studio, «due» Friday."));
    EXPECT_EQ(hits.first().context, QStringLiteral("Invoice 12 from the studio, due Friday."));
    EXPECT_EQ(hits.first().desktopId, QStringLiteral("org.example.notes"));

    EXPECT_TRUE(search(QStringLiteral("where did I see the")).isEmpty());
    EXPECT_TRUE(search(QStringLiteral("invoice"), 0).isEmpty());
}

// Whichever indexed column holds the match, the excerpt shows it.
TEST_P(MemorySearchTest, EveryExcerptShowsWhatMatched)
{
    const struct {
        const char *word;
        const char *app;
        const char *title;
        const char *body;
        const char *snippet;
    } cases[] = {
        {"zarbolite", "Editor", "Notes", "the zarbolite order went out", "the «zarbolite» order went out"},
        {"quenvolt", "Editor", "Quenvolt budget", "hotel server berberfen", "«Quenvolt» budget"},
        {"plimsarra", "Plimsarra", "Draft", "hotel server berberfen", "«Plimsarra»"},
    };
    QDateTime when = at("2025-03-19T10:00:00");
    for (const auto &c : cases) {
        when = when.addSecs(60);
        ASSERT_TRUE(db.insertScreen(std::nullopt, when, QString::fromUtf8(c.app), QStringLiteral("org.example.app"),
                                    QString::fromUtf8(c.title), QString::fromUtf8(c.body)));
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        const QList<MemoryHit> hits = search(QString::fromUtf8(c.word));
        ASSERT_EQ(hits.size(), 1);
        EXPECT_EQ(hits.first().snippet, QString::fromUtf8(c.snippet));
    }
}

TEST_P(MemorySearchTest, AMisspeltWordIsCorrectedFromTheVocabulary)
{
    clip(QStringLiteral("Please receive the parcel at the door"), at("2025-03-19T10:00:00"));
    clip(QStringLiteral("meeting notes for Monday"), at("2025-03-19T11:00:00"));
    const QList<MemoryHit> received = search(QStringLiteral("recieve"));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().snippet, QStringLiteral("Please «receive» the parcel at the door"));
    EXPECT_EQ(search(QStringLiteral("meetng")).size(), 1);
    EXPECT_TRUE(search(QStringLiteral("xmeeting")).isEmpty()); // different first letter
}

TEST_P(MemorySearchTest, WordsNeverSeenTogetherFallBackToAnyWord)
{
    clip(QStringLiteral("alpha report"), at("2025-03-19T10:00:00"), QStringLiteral("One"));
    clip(QStringLiteral("bravo summary"), at("2025-03-19T10:00:00"), QStringLiteral("Two"));
    EXPECT_EQ(search(QStringLiteral("alpha bravo")).size(), 2);
    EXPECT_TRUE(search(QStringLiteral("zulu")).isEmpty()); // one word: no any-word pass
}

TEST_P(MemorySearchTest, HitsCarryTheirSessionDocumentAndAddress)
{
    const qint64 s = addSession(QStringLiteral("Browser"), at("2025-03-19T09:00:00"), at("2025-03-19T09:30:00"),
                                QStringLiteral("Cheap flights to Rome"), std::nullopt,
                                QStringLiteral("https://flights.example/rome"));
    screen(QStringLiteral("Rome 129 EUR return"), at("2025-03-19T09:05:00"), s, QStringLiteral("Browser"));
    ASSERT_TRUE(db.insertFiles({{QStringLiteral("/home/u/Downloads/rome-ticket.pdf"), QStringLiteral("added")}},
                               at("2025-03-19T09:40:00")));

    const QList<MemoryHit> hits = search(QStringLiteral("rome"), 10);
    ASSERT_EQ(hits.size(), 2); // the session and its screen row are one hit
    const MemoryHit &sessionHit = hits[0].kind == MemoryKind::File ? hits[1] : hits[0];
    const MemoryHit &fileHit = hits[0].kind == MemoryKind::File ? hits[0] : hits[1];
    EXPECT_EQ(sessionHit.sessionID, s);
    EXPECT_EQ(sessionHit.url, QStringLiteral("https://flights.example/rome"));
    EXPECT_EQ(sessionHit.desktopId, QStringLiteral("org.example.browser"));
    EXPECT_EQ(fileHit.document, QStringLiteral("/home/u/Downloads/rome-ticket.pdf"));
    EXPECT_EQ(fileHit.desktopId, QString());
    EXPECT_FALSE(fileHit.sessionID.has_value());
    EXPECT_EQ(fileHit.app, QStringLiteral("Files"));
}

TEST_P(MemorySearchTest, ClipsOfOneAppAndTitleWithinAnHourAreOneHit)
{
    clip(QStringLiteral("token alpha one"), at("2025-03-19T10:05:00"));
    clip(QStringLiteral("token alpha two"), at("2025-03-19T10:55:00"));
    EXPECT_EQ(search(QStringLiteral("alpha")).size(), 1);
    clip(QStringLiteral("token bravo one"), at("2025-03-19T10:55:00"));
    clip(QStringLiteral("token bravo two"), at("2025-03-19T11:05:00"));
    EXPECT_EQ(search(QStringLiteral("bravo")).size(), 2);
}

TEST_P(MemorySearchTest, SameAppTitleAndSnippetStartYieldOneHit)
{
    const qint64 a = addSession(QStringLiteral("Mail"), at("2025-03-19T09:00:00"), at("2025-03-19T09:10:00"));
    const qint64 b = addSession(QStringLiteral("Mail"), at("2025-03-19T10:00:00"), at("2025-03-19T10:10:00"));
    screen(QStringLiteral("Your order has shipped today"), at("2025-03-19T09:01:00"), a, QStringLiteral("Mail"),
           QStringLiteral("Inbox"));
    screen(QStringLiteral("YOUR ORDER has shipped today"), at("2025-03-19T10:01:00"), b, QStringLiteral("Mail"),
           QStringLiteral("Inbox"));
    EXPECT_EQ(search(QStringLiteral("shipped")).size(), 1);
}

TEST_P(MemorySearchTest, NewerAndLongerEntriesRankHigher)
{
    clip(QStringLiteral("orchid"), at("2024-03-20T12:00:00"), QStringLiteral("Old"));
    clip(QStringLiteral("orchid"), at("2025-03-20T11:00:00"), QStringLiteral("New"));
    const QList<MemoryHit> hits = search(QStringLiteral("orchid"));
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits.first().app, QStringLiteral("New"));
}

TEST_P(MemorySearchTest, FiltersNarrowByTimeAppAndKind)
{
    clip(QStringLiteral("kiwi"), at("2025-03-10T10:00:00"), QStringLiteral("50% Off_Store\\"));
    clip(QStringLiteral("kiwi"), at("2025-03-18T10:00:00"), QStringLiteral("5000 Off Store"));
    screen(QStringLiteral("kiwi"), at("2025-03-18T11:00:00"));

    EXPECT_EQ(
        search(QStringLiteral("kiwi"), 6, {at("2025-03-15T00:00:00"), std::nullopt, std::nullopt, std::nullopt}).size(),
        2);
    EXPECT_EQ(
        search(QStringLiteral("kiwi"), 6, {std::nullopt, at("2025-03-15T00:00:00"), std::nullopt, std::nullopt}).size(),
        1);
    // LIKE's own characters in the app name are taken literally.
    for (const char *app : {"50%", "Off_Store", "Store\\", "off_store"}) {
        const auto hits =
            search(QStringLiteral("kiwi"), 6, {std::nullopt, std::nullopt, QString::fromLatin1(app), std::nullopt});
        ASSERT_EQ(hits.size(), 1) << app;
        EXPECT_EQ(hits.first().app, QStringLiteral("50% Off_Store\\"));
    }
    EXPECT_EQ(search(QStringLiteral("kiwi"), 6,
                     {std::nullopt, std::nullopt, std::nullopt, QList<MemoryKind>{MemoryKind::Screen}})
                  .size(),
              1);
    EXPECT_TRUE(
        search(QStringLiteral("kiwi"), 6, {std::nullopt, std::nullopt, std::nullopt, QList<MemoryKind>{}}).isEmpty());
}

TEST_P(MemorySearchTest, QuerySyntaxInTheUsersTextIsHarmless)
{
    clip(QStringLiteral("secret plans near the harbour"), at("2025-03-19T10:00:00"));
    const struct {
        const char *text;
        bool found;
    } cases[] = {
        {R"(plans" OR "x)", true},
        {"NEAR(plans harbour)", true},
        {"plans*", true},
        {"-plans", true},
        {"'); DROP TABLE clips; --plans", true},
        {"{body}: plans", true},
        {"^plans", true},
        {"title:plans", false}, // one phrase "title plans", which the text doesn't hold
    };
    for (const auto &c : cases)
        EXPECT_EQ(!search(QString::fromUtf8(c.text)).isEmpty(), c.found) << c.text;
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM clips")), QStringLiteral("1"));
}

TEST_P(MemorySearchTest, CountsStopAtTheCapAndCappedQueriesReadOnlyTheNewest)
{
    bulkScreens(6001, QStringLiteral("common word %1"), at("2025-03-01T00:00:00"));
    MemorySearch search = searcher();
    EXPECT_EQ(search.countMatches(QStringLiteral("\"common\""), MemorySearch::kMatchCap), 6001);
    const SearchQuery query = SearchQuery::parse(QStringLiteral("common"));
    EXPECT_EQ(search.countQuery(query, true, MemorySearch::kMatchCap), 6001);
    // Under the cap the count includes the prefix matches.
    clip(QStringLiteral("rare"), at("2025-03-19T10:00:00"));
    clip(QStringLiteral("rarely"), at("2025-03-19T10:00:00"));
    EXPECT_EQ(search.countQuery(SearchQuery::parse(QStringLiteral("rare")), true, MemorySearch::kMatchCap), 2);
    EXPECT_EQ(search.candidates(query, true, {}, true, MemorySearch::kNewestRowsWhenCapped, 0).size(), 400);
    // Under the cap: the newest 150 and the best 250, each row once.
    const auto uncapped = search.candidates(query, true, {}, false, MemorySearch::kNewestRows, 0);
    EXPECT_GE(uncapped.size(), 250);
    EXPECT_LE(uncapped.size(), 400);
    EXPECT_EQ(this->search(QStringLiteral("common"), 20).size(), 20);
}

TEST_P(MemorySearchTest, RecentScreensGiveTheNewestTextPerWindow)
{
    const qint64 s = addSession(QStringLiteral("Browser"), at("2025-03-19T09:00:00"), at("2025-03-19T09:30:00"),
                                QStringLiteral("Page"), std::nullopt, QStringLiteral("https://a.example"));
    screen(QStringLiteral("older text"), at("2025-03-19T09:01:00"), s, QStringLiteral("Browser"),
           QStringLiteral("Page"));
    screen(QStringLiteral("newer text"), at("2025-03-19T09:02:00"), s, QStringLiteral("Browser"),
           QStringLiteral("Page"));
    screen(QStringLiteral("other window"), at("2025-03-19T09:03:00"), std::nullopt, QStringLiteral("Viewer"),
           QStringLiteral("Doc"));
    screen(QStringLiteral("too old"), at("2025-03-10T09:00:00"), std::nullopt, QStringLiteral("Viewer"),
           QStringLiteral("Old"));

    const QList<ScreenText> recent =
        ok(db.recentScreens(at("2025-03-18T00:00:00"), 10, [](const MemoryHit &) { return true; }));
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0].text, QStringLiteral("other window"));
    EXPECT_EQ(recent[1].text, QStringLiteral("newer text"));
    EXPECT_EQ(recent[1].hit.url, QStringLiteral("https://a.example"));
    EXPECT_FALSE(recent[1].hit.sessionID.has_value());

    const auto onlyBrowser = ok(db.recentScreens(at("2025-03-18T00:00:00"), 10,
                                              [](const MemoryHit &h) { return h.app == QStringLiteral("Browser"); }));
    ASSERT_EQ(onlyBrowser.size(), 1);
    EXPECT_EQ(ok(db.recentScreens(at("2025-03-18T00:00:00"), 1, {})).size(), 1);
}

std::string modeName(const ::testing::TestParamInfo<SearchMode> &info)
{
    static const char *const names[] = {"Plain", "Vocabulary", "Expanded", "FewExpansions", "HourSpans"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Modes, MemorySearchTest,
                         ::testing::Values(SearchMode::Plain, SearchMode::Vocabulary, SearchMode::Expanded,
                                           SearchMode::FewExpansions, SearchMode::HourSpans),
                         modeName);

namespace {

// A corpus with common words (over the count cap), rare ones, shared prefixes, accents, numbers
// and every kind of row, searched with and without the vocabulary copy.
class SearchEquivalenceTest : public test::MemoryDatabaseTest {
protected:
    const QDateTime now = at("2025-03-20T12:00:00");
    QStringList words;

    void SetUp() override
    {
        test::MemoryDatabaseTest::SetUp();
        const char *syllables[] = {"ka", "lo", "mi", "te", "su", "na", "ri", "po"};
        std::mt19937 random(5);
        while (words.size() < 300) {
            QString word;
            for (int i = 0, n = 2 + int(random() % 2); i < n; ++i)
                word += QLatin1String(syllables[random() % 8]);
            if (!words.contains(word))
                words.append(word);
        }
        words << QStringLiteral("café") << QStringLiteral("Über") << QStringLiteral("2024") << QStringLiteral("20245");
        std::vector<double> weights;
        for (qsizetype r = 0; r < words.size(); ++r)
            weights.push_back(1.0 / double(r + 1));
        std::discrete_distribution<int> pick(weights.begin(), weights.end());
        auto sentence = [&](int n) {
            QStringList parts;
            for (int i = 0; i < n; ++i)
                parts.append(words[pick(random)]);
            return parts.join(QLatin1Char(' '));
        };
        const QDateTime start = now.addDays(-60);
        auto transaction = SqliteTransaction::begin(db.connection());
        for (int i = 0; i < 7000; ++i) {
            const QDateTime when = start.addSecs(i * 700);
            if (i % 50 == 0) {
                addSession(i % 100 ? QStringLiteral("Editor") : QStringLiteral("Browser"), when, when.addSecs(600),
                           sentence(3));
            } else if (i % 17 == 0) {
                ASSERT_TRUE(db.insertClip(when, words[i % 5], QStringLiteral("chat"), sentence(6))); // app names weigh 0.3
            } else if (i % 97 == 0) {
                ASSERT_TRUE(db.insertFiles({{QStringLiteral("/home/u/") + words[i % 300] + QStringLiteral(".pdf"),
                                             QStringLiteral("added")}},
                                           when));
            } else {
                ASSERT_TRUE(db.insertScreen(std::nullopt, when, QStringLiteral("Viewer"), QStringLiteral("viewer"),
                                            sentence(2), sentence(20)));
            }
        }
        ASSERT_TRUE(transaction->commit());
        // Loaded from the index, then kept up to date by the writes that follow.
        db.loadVocabulary();
        ASSERT_TRUE(db.vocabulary().isComplete());
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(db.insertScreen(std::nullopt, now.addSecs(-i), QStringLiteral("Viewer"),
                                        QStringLiteral("viewer"), sentence(2), sentence(20)));
    }
};

} // namespace

TEST_F(SearchEquivalenceTest, TheVocabularyCopyChangesNoHitAndNoOrder)
{
    ASSERT_EQ(MemorySearch(db.connection()).countQuery(SearchQuery::parse(words[0]), true, MemorySearch::kMatchCap),
              MemorySearch::kMatchCap); // the commonest word is over the cap
    QStringList queries;
    for (int rank : {0, 1, 5, 40, 299}) {
        const QString word = words[rank];
        QString misspelt = word;
        std::swap(misspelt[1], misspelt[2]);
        queries << word << word.left(3) << word.left(4) << word.left(5) << misspelt << word + QStringLiteral("x")
                << word + QLatin1Char(' ') + words[(rank * 7 + 3) % 300]
                << word.left(4) + QLatin1Char(' ') + words[(rank + 1) % 300].left(3)
                << word + QStringLiteral(" nowhere");
    }
    queries << QStringLiteral("cafe") << QStringLiteral("uber 2024") << QStringLiteral("202")
            << QStringLiteral("kalo-mite") << QStringLiteral("über café");
    const QList<MemoryFilter> filters{
        {},
        {now.addDays(-20), now.addDays(-5), std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, QStringLiteral("dit"), std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, QList<MemoryKind>{MemoryKind::Clip, MemoryKind::Session}},
    };
    int found = 0;
    for (const QString &text : queries) {
        const SearchQuery query = SearchQuery::parse(text);
        for (const MemoryFilter &filter : filters) {
            const QList<MemoryHit> plain = MemorySearch(db.connection()).run(query, filter, 8, now);
            found += plain.isEmpty() ? 0 : 1;
            for (PrefixExpansion expansion : {PrefixExpansion{}, PrefixExpansion{256, 0}, PrefixExpansion{3, 0}})
                EXPECT_EQ(MemorySearch(db.connection(), &db.vocabulary(), expansion).run(query, filter, 8, now), plain)
                    << text.toStdString() << " expanding up to " << expansion.maxTerms;
        }
    }
    EXPECT_GT(found, int(queries.size())); // most queries find something
}

// A walk over the whole index shared out to other connections finds the hits of one walk, in
// its order, for every shape of query, the capped ones too; a helper that can't read its part
// (here: a connection to a file without the index) has it read again by the search's own.
TEST_F(SearchEquivalenceTest, AWalkSharedOutOverConnectionsChangesNoHitAndNoOrder)
{
    std::vector<SqliteDatabase> opened;
    for (int i = 0; i < 3; ++i) {
        auto reader = SqliteDatabase::openReading(path());
        ASSERT_TRUE(reader.has_value());
        ASSERT_TRUE(MemorySearch::registerFunctions(*reader));
        opened.push_back(std::move(*reader));
    }
    auto empty = SqliteDatabase::openPrivate(folder() + QStringLiteral("/empty.sqlite"));
    ASSERT_TRUE(empty.has_value());
    // A phrase over the cap, one under it in half of those rows, and their words everywhere.
    {
        auto transaction = SqliteTransaction::begin(db.connection());
        for (int i = 0; i < 6100; ++i)
            ASSERT_TRUE(db.insertScreen(std::nullopt, now.addDays(-30).addSecs(i * 60), QStringLiteral("Viewer"),
                                        QStringLiteral("viewer"), words[i % 300],
                                        QStringLiteral("zeta omega ") + (i % 2 ? QStringLiteral("omega zeta") : words[i % 50])));
        ASSERT_TRUE(transaction->commit());
    }
    ASSERT_EQ(MemorySearch(db.connection()).countQuery(SearchQuery::parse(QStringLiteral("zeta-omega")), true,
                                                       MemorySearch::kMatchCap),
              MemorySearch::kMatchCap);
    QStringList queries{QStringLiteral("zeta-omega"), QStringLiteral("omega-zeta"), QStringLiteral("zeta omega")};
    for (int rank : {0, 1, 3, 8, 40})
        queries << words[rank] << words[rank].left(3) << words[rank] + QLatin1Char('-') + words[rank + 1]
                << words[rank] + QLatin1Char(' ') + words[rank + 2] << words[rank + 1] + QLatin1Char('-') + words[rank];
    const QList<MemoryFilter> filters{{}, {std::nullopt, std::nullopt, QStringLiteral("view"), std::nullopt}};
    struct Helpers {
        const char *name;
        std::vector<SqliteDatabase *> list;
    };
    const std::vector<Helpers> cases{
        {"one helper", {&opened[0]}},
        {"three helpers", {&opened[0], &opened[1], &opened[2]}},
        {"a helper that can't read", {&opened[0], &*empty, &opened[2]}},
    };
    int found = 0;
    for (const QString &text : queries) {
        const SearchQuery query = SearchQuery::parse(text);
        for (const MemoryFilter &filter : filters) {
            MemorySearch alone(db.connection(), &db.vocabulary());
            const QList<MemoryHit> plain = alone.run(query, filter, 8, now);
            found += plain.isEmpty() ? 0 : 1;
            for (const Helpers &helpers : cases) {
                MemorySearch shared(db.connection(), &db.vocabulary());
                shared.setHelpers(helpers.list);
                EXPECT_EQ(shared.run(query, filter, 8, now), plain) << text.toStdString() << ", " << helpers.name;
                EXPECT_FALSE(shared.failure().has_value()) << text.toStdString() << ", " << helpers.name;
            }
        }
    }
    EXPECT_GT(found, int(queries.size()));
}

// A query of all words walked over the whole index reads each prefix the way that costs less:
// written out as its terms when they are few beside the rows of the rarest word, as FTS5's own
// prefix when stepping through all its terms for each of those rows would cost more than
// merging them once. Either way the hits and their order are those of the plain query.
TEST_F(SearchEquivalenceTest, APrefixReadEitherWayInAWalkOfAllWordsChangesNoHit)
{
    // A prefix of many terms, each in a few rows, beside the commonest words.
    const char *syllables[] = {"ka", "lo", "mi", "te", "su", "na", "ri", "po"};
    QStringList zeta;
    for (const char *first : syllables)
        for (const char *second : syllables)
            zeta << QStringLiteral("zeta") + QLatin1String(first) + QLatin1String(second);
    for (qsizetype i = 0; i < zeta.size() * 2; ++i)
        ASSERT_TRUE(db.insertScreen(std::nullopt, now.addSecs(-3600 - i * 60), QStringLiteral("Viewer"),
                                    QStringLiteral("viewer"), words[i % 3],
                                    words[i % 5] + QLatin1Char(' ') + zeta[i % zeta.size()] + QLatin1Char(' ')
                                        + words[(i * 13) % 300]));
    struct Walks {
        int native = 0; // walks with a prefix left to FTS5
        int written = 0; // walks with every prefix written out
    } walks;
    sqlite3_trace_v2(
        db.connection().handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            const char *text = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
            if (!text || !std::strstr(text, "mivel_bm25") || !std::strstr(text, "ORDER BY rowid"))
                return 0;
            char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
            const QByteArray expanded(sql ? sql : text);
            sqlite3_free(sql);
            auto *seen = static_cast<Walks *>(context);
            ++(expanded.contains("\"*") ? seen->native : seen->written);
            return 0;
        },
        &walks);
    QStringList queries;
    for (int rank : {0, 1, 2, 3, 5, 8, 13, 21, 40, 80, 150, 299}) {
        const QString word = words[rank];
        const QString other = words[(rank * 7 + 3) % 300];
        // A short word stands for many terms; a long one for few.
        queries << word.left(4) + QLatin1Char(' ') + other << word + QLatin1Char(' ') + other
                << other + QLatin1Char(' ') + word.left(4) << words[0] + QLatin1Char(' ') + word.left(4)
                << word.left(4) + QLatin1Char(' ') + words[1].left(4) + QLatin1Char(' ') + other
                << word + QStringLiteral(" zeta") << QStringLiteral("zeta ") + word
                << QStringLiteral("zetak ") + word.left(4);
    }
    int found = 0;
    for (const QString &text : queries) {
        const SearchQuery query = SearchQuery::parse(text);
        const QList<MemoryHit> plain = MemorySearch(db.connection()).run(query, {}, 8, now);
        found += plain.isEmpty() ? 0 : 1;
        EXPECT_EQ(MemorySearch(db.connection(), &db.vocabulary()).run(query, {}, 8, now), plain) << text.toStdString();
    }
    sqlite3_trace_v2(db.connection().handle(), 0, nullptr, nullptr);
    EXPECT_GT(found, int(queries.size()) / 2);
    // Both ways were taken.
    EXPECT_GT(walks.native, 0);
    EXPECT_GT(walks.written, 0);
}

// The counts a search takes from the vocabulary copy instead of walking the index tell what the
// walk would: none only when nothing matches, the cap only when that many match, otherwise a
// number under the cap that nothing exceeds.
TEST_F(SearchEquivalenceTest, CountsFromTheVocabularyAgreeWithTheIndex)
{
    MemorySearch plain(db.connection());
    MemorySearch search(db.connection(), &db.vocabulary());
    int told = 0;
    for (int rank : {0, 1, 2, 5, 40, 120, 299}) {
        const QString word = words[rank];
        QString misspelt = word;
        std::swap(misspelt[1], misspelt[2]);
        for (const QString &text : {word, word.left(3), word.left(4), misspelt, word + QStringLiteral(" nowhere"),
                                    word + QLatin1Char(' ') + words[(rank * 7 + 3) % 300],
                                    words[0] + QLatin1Char(' ') + words[1], QStringLiteral("\"%1 %2\" ").arg(word, words[3]) + words[rank + 1]}) {
            const SearchQuery query = SearchQuery::parse(text);
            for (qint64 cap : {qint64(1), qint64(40), MemorySearch::kMatchCap}) {
                const qint64 walked = plain.countQuery(query, true, cap);
                EXPECT_EQ(search.countQuery(query, true, cap), walked) << text.toStdString() << " cap " << cap;
                const std::optional<qint64> counted = search.countFromVocabulary(query, true, cap);
                if (!counted)
                    continue;
                ++told;
                if (*counted == 0)
                    EXPECT_EQ(walked, 0) << text.toStdString();
                else if (*counted >= cap)
                    EXPECT_EQ(walked, cap) << text.toStdString();
                else
                    EXPECT_LE(walked, *counted) << text.toStdString() << " cap " << cap;
                EXPECT_EQ(search.searchCount(query, true, cap) >= cap, walked >= cap) << text.toStdString();
            }
        }
    }
    EXPECT_GT(told, 50); // most counts come from the copy
}

// Once a prefix's rows are counted, a word that stands for it and the prefix itself (and a word
// whose stem it is) are counted from the copy alone, and exactly: no walk of the index.
TEST_F(SearchEquivalenceTest, ACountedPrefixTellsItsWordsCountExactly)
{
    MemorySearch plain(db.connection());
    MemorySearch search(db.connection(), &db.vocabulary());
    int exact = 0;
    for (int rank : {0, 1, 2, 5, 40, 120, 299}) {
        const QString word = words[rank];
        for (const QString &text : {word, word.left(4), word.left(5), word + QStringLiteral("s"),
                                    word + QStringLiteral("ings")}) {
            const SearchQuery query = SearchQuery::parse(text);
            for (const SearchQuery::Variant &variant : query.groups.first().variants())
                if (const auto term = db.vocabulary().singleTerm(variant.text); variant.prefix && term)
                    db.vocabulary().notePrefixRows(
                        *term, plain.countMatches(SearchQuery::quoted(variant.text) + QStringLiteral("*"), 1 << 30));
            for (qint64 cap : {qint64(1), qint64(40), MemorySearch::kMatchCap}) {
                const qint64 walked = plain.countQuery(query, true, cap);
                const std::optional<qint64> counted = search.countFromVocabulary(query, true, cap);
                if (query.groups.first().variants().size() < 2)
                    continue; // no prefix to count
                ++exact;
                ASSERT_TRUE(counted.has_value()) << text.toStdString() << " cap " << cap;
                EXPECT_EQ(std::min(*counted, cap), walked) << text.toStdString() << " cap " << cap;
            }
        }
    }
    EXPECT_GT(exact, 60);
}

// A filtered query whose rows over the whole index only a walk can count (here over the cap, so
// the newest rows of the period are read): when the period holds few rows it is read first and
// the count is never walked; the hits stay those of the plain search, for periods holding fewer
// rows than a search reads first and for periods holding more.
TEST_F(SearchEquivalenceTest, APeriodReadBeforeTheCountChangesNoHitAndNoOrder)
{
    MemorySearch plain(db.connection());
    MemorySearch search(db.connection(), &db.vocabulary());
    int walked = 0;
    int capped = 0;
    for (const QString &text : {words[0] + QLatin1Char(' ') + words[0].left(4), words[0] + QLatin1Char(' ') + words[1],
                                words[1] + QLatin1Char(' ') + words[2], words[0].left(4) + QLatin1Char(' ') + words[3]}) {
        const SearchQuery query = SearchQuery::parse(text);
        if (search.countFromVocabulary(query, true, MemorySearch::kMatchCap))
            continue; // told by the copy: no count to skip
        ++walked;
        capped += plain.countQuery(query, true, MemorySearch::kMatchCap) >= MemorySearch::kMatchCap ? 1 : 0;
        for (int days : {1, 2, 3, 5, 12}) {
            for (int daysBack : {0, 9, 30, 59}) {
                const QDateTime end(now.date().addDays(-daysBack), QTime(23, 59, 59), Qt::UTC);
                for (const MemoryFilter &filter :
                     {MemoryFilter{end.addDays(-days).addSecs(1), end, std::nullopt, std::nullopt},
                      MemoryFilter{end.addDays(-days).addSecs(1), end, QStringLiteral("view"), std::nullopt}}) {
                    const QList<MemoryHit> expected = MemorySearch(db.connection()).run(query, filter, 20, now);
                    EXPECT_FALSE(expected.isEmpty()) << text.toStdString() << " over " << days << " days";
                    EXPECT_EQ(MemorySearch(db.connection(), &db.vocabulary()).run(query, filter, 20, now), expected)
                        << text.toStdString() << " over " << days << " days";
                    EXPECT_EQ(MemorySearch(db.connection(), &db.vocabulary(), {}, TimeSpans::Used)
                                  .run(query, filter, 20, now),
                              expected)
                        << text.toStdString() << " over " << days << " days, by hour runs";
                }
            }
        }
    }
    EXPECT_GE(walked, 2);
    EXPECT_GE(capped, 1); // the first is over the cap
}

namespace {

// Periods of every shape over the corpus: single days (the oldest, one in the middle, the
// newest), hours, open ends, a period before everything and an inverted one.
QList<MemoryFilter> periods(const QDateTime &now)
{
    QList<MemoryFilter> list;
    for (int daysBack : {0, 1, 2, 17, 30, 59, 60}) {
        const QDateTime day(now.date().addDays(-daysBack), QTime(0, 0), Qt::UTC);
        list.append({day, day.addSecs(86399), std::nullopt, std::nullopt});
    }
    list.append({now.addDays(-30).addSecs(-3600), now.addDays(-30), std::nullopt, std::nullopt});
    list.append({now.addSecs(-1800), std::nullopt, std::nullopt, std::nullopt});
    list.append({std::nullopt, now.addDays(-45), std::nullopt, std::nullopt});
    list.append({now.addDays(-400), now.addDays(-300), std::nullopt, std::nullopt});
    list.append({now.addDays(-10), now.addDays(-11), std::nullopt, std::nullopt});
    list.append({now.addDays(-3), now.addDays(-2), QStringLiteral("view"), QList<MemoryKind>{MemoryKind::Screen}});
    return list;
}

// The same hits and order with and without the hour spans, for common, capped, prefixed,
// misspelt and paired words over every period.
void expectSameWithSpans(MemoryDatabase &db, const QStringList &words, const QDateTime &now)
{
    QStringList queries;
    for (int rank : {0, 1, 5, 40, 299}) {
        QString misspelt = words[rank];
        std::swap(misspelt[1], misspelt[2]);
        queries << words[rank] << words[rank].left(4) << misspelt
                << words[rank] + QLatin1Char(' ') + words[(rank * 7 + 3) % 300];
    }
    int found = 0;
    for (const QString &text : queries) {
        const SearchQuery query = SearchQuery::parse(text);
        for (const MemoryFilter &filter : periods(now)) {
            const QList<MemoryHit> plain = MemorySearch(db.connection()).run(query, filter, 8, now);
            found += plain.isEmpty() ? 0 : 1;
            EXPECT_EQ(MemorySearch(db.connection(), nullptr, {}, TimeSpans::Used).run(query, filter, 8, now), plain)
                << text.toStdString() << " from " << (filter.from ? filter.from->toString().toStdString() : "-");
            EXPECT_EQ(MemorySearch(db.connection(), &db.vocabulary(), {}, TimeSpans::Used).run(query, filter, 8, now),
                      plain)
                << text.toStdString() << " from " << (filter.from ? filter.from->toString().toStdString() : "-");
        }
    }
    EXPECT_GT(found, int(queries.size()));
}

} // namespace

TEST_F(SearchEquivalenceTest, TheHourSpansChangeNoHitAndNoOrderForAnyPeriod)
{
    expectSameWithSpans(db, words, now);
}

TEST_F(SearchEquivalenceTest, RowsWrittenOutOfTimeOrderAreStillFoundInTheirPeriod)
{
    // An import of old rows, a clock set back, sessions indexed again long after they began:
    // the newest rowids hold the oldest times.
    for (int i = 0; i < 60; ++i) {
        const QDateTime when = now.addDays(-i).addSecs(-i * 97);
        ASSERT_TRUE(db.insertScreen(std::nullopt, when, QStringLiteral("Viewer"), QStringLiteral("viewer"),
                                    words[i % 7], words[0] + QLatin1Char(' ') + words[1] + QStringLiteral(" imported")));
        ASSERT_TRUE(db.insertClip(when.addSecs(5), QStringLiteral("Notes"), QStringLiteral("notes"),
                                  words[i % 3] + QStringLiteral(" imported")));
    }
    const qint64 session =
        addSession(QStringLiteral("Editor"), now.addDays(-17), now.addDays(-17).addSecs(600), words[0]);
    ASSERT_TRUE(db.updateSession(session, QStringLiteral("/home/u/imported.odt"), std::nullopt));

    const QDateTime day(now.date().addDays(-17), QTime(0, 0), Qt::UTC);
    const MemoryFilter oneDay{day, day.addSecs(86399), std::nullopt, std::nullopt};
    const QList<MemoryHit> hits = MemorySearch(db.connection(), &db.vocabulary(), {}, TimeSpans::Used)
                                      .run(SearchQuery::parse(QStringLiteral("imported")), oneDay, 8, now);
    EXPECT_EQ(hits.size(), 3); // the screen, the clip and the session of that day
    expectSameWithSpans(db, words, now);
}

namespace {

// Whether the rowid ranges the search reads for `period` hold every row of the period, and how
// many rows outside it they take in besides.
struct Coverage {
    bool complete = false;
    qint64 others = 0;
};

Coverage coverage(MemoryDatabase &db, const MemoryFilter &period)
{
    const std::optional<QList<MemorySearch::RowRange>> ranges =
        MemorySearch(db.connection(), &db.vocabulary(), {}, TimeSpans::Used).rowRanges(period);
    if (!ranges)
        return {};
    EXPECT_LE(ranges->size(), MemorySearch::kMaxRanges);
    const auto inRanges = [&](qint64 rowid) {
        return std::any_of(ranges->begin(), ranges->end(),
                           [&](const auto &r) { return r.first <= rowid && rowid <= r.last; });
    };
    Coverage c{true, 0};
    auto rows = db.connection().prepare(QStringLiteral("SELECT rowid, at FROM fts"));
    EXPECT_TRUE(rows.has_value());
    while (rows && rows->step().value_or(false)) {
        const double seconds = rows->real(1);
        const bool inside = seconds >= memorySeconds(*period.from) && seconds <= memorySeconds(*period.to);
        if (inside && !inRanges(rows->int64(0)))
            c.complete = false;
        if (!inside && inRanges(rows->int64(0)))
            ++c.others;
    }
    return c;
}

MemoryFilter dayOf(const QDateTime &moment)
{
    const QDateTime day(moment.date(), QTime(0, 0), Qt::UTC);
    return {day, day.addSecs(86399), std::nullopt, std::nullopt};
}

} // namespace

// Sessions indexed again long after they began put rows with the newest rowids in old hours.
// Each such row gets a run of its own: the day's ranges hold it and the day's other rows, but
// not the weeks of rows written in between. However many there are, every row of the day stays
// in its ranges.
TEST_F(SearchEquivalenceTest, ALateRowInAnOldHourKeepsItsDayNarrow)
{
    const MemoryFilter day = dayOf(now.addDays(-50));
    ASSERT_TRUE(coverage(db, day).complete);
    const qint64 before = coverage(db, day).others;
    EXPECT_LT(before, 2 * MemorySearch::kRangeGap);

    // The sessions of that day, indexed again one by one while new rows keep coming.
    QList<qint64> ids;
    auto sessions = db.connection().prepare(QStringLiteral("SELECT id FROM sessions WHERE start >= ? AND start <= ?"));
    ASSERT_TRUE(sessions && sessions->bind({memorySeconds(*day.from), memorySeconds(*day.to)}));
    while (sessions->step().value_or(false))
        ids.append(sessions->int64(0));
    ASSERT_GE(ids.size(), 2);
    const int rounds = MemorySearch::kMaxRanges + 4;
    for (int round = 0; round < rounds; ++round) {
        auto transaction = SqliteTransaction::begin(db.connection());
        for (int i = 0; i < MemorySearch::kRangeGap + 100; ++i)
            ASSERT_TRUE(db.insertScreen(std::nullopt, now.addSecs(-86400 + round * 1000 + i), QStringLiteral("Viewer"),
                                        QStringLiteral("viewer"), words[i % 9], words[i % 13] + QStringLiteral(" later")));
        ASSERT_TRUE(transaction->commit());
        ASSERT_TRUE(db.updateSession(ids[round % ids.size()], QStringLiteral("/home/u/reindexed%1.odt").arg(round),
                                     std::nullopt));
        const Coverage c = coverage(db, day);
        ASSERT_TRUE(c.complete) << "round " << round;
        if (round < MemorySearch::kMaxRanges / 2) {
            EXPECT_LT(c.others, before + MemorySearch::kRangeGap) << "round " << round;
        }
    }
    const QList<MemoryHit> hits =
        MemorySearch(db.connection(), &db.vocabulary(), {}, TimeSpans::Used)
            .run(SearchQuery::parse(QStringLiteral("reindexed%1").arg(rounds - 1)), day, 8, now);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().kind, MemoryKind::Session);
    expectSameWithSpans(db, words, now);
}

// A row indexed again long after its hour is a range of its own in its day, read by the words it
// holds: the query's terms it has (a prefix's among them, written out), or nothing when it lacks
// a word all must have. Its day's hits and their order stay those of the index alone, for words
// the row has, words it lacks, a prefix it has a term of, and words never seen together.
TEST_F(SearchEquivalenceTest, ARowIndexedAgainLaterIsReadByTheWordsItHolds)
{
    const QDateTime old = now.addDays(-30);
    const qint64 session = addSession(QStringLiteral("Editor"), old, old.addSecs(600),
                                      words[3] + QLatin1Char(' ') + words[41] + QStringLiteral(" latearrival"));
    // Weeks of rows in between, then the session indexed again: its new row has the newest rowid.
    {
        auto transaction = SqliteTransaction::begin(db.connection());
        ASSERT_TRUE(db.insertClip(old.addDays(-2), QStringLiteral("Notes"), QStringLiteral("notes"),
                                  QStringLiteral("lateafternoon")));
        for (int i = 0; i < 2 * MemorySearch::kRangeGap; ++i)
            ASSERT_TRUE(db.insertScreen(std::nullopt, now.addSecs(-3000 + i), QStringLiteral("Viewer"),
                                        QStringLiteral("viewer"), words[i % 11], words[i % 17] + QLatin1Char(' ')
                                                                                     + words[3]));
        ASSERT_TRUE(transaction->commit());
    }
    ASSERT_TRUE(db.updateSession(session, QStringLiteral("/home/u/late.odt"), std::nullopt));
    const MemoryFilter day = dayOf(old);
    const std::optional<QList<MemorySearch::RowRange>> ranges =
        MemorySearch(db.connection(), &db.vocabulary(), {}, TimeSpans::Used).rowRanges(day);
    ASSERT_TRUE(ranges.has_value());
    ASSERT_TRUE(std::any_of(ranges->begin(), ranges->end(), [](const MemorySearch::RowRange &r) {
        return r.last - r.first < MemorySearch::kFewRows;
    })) << "the late row is no range of a few rows";

    struct Case {
        QString text;
        bool findsTheLateRow;
    };
    const Case cases[] = {
        {QStringLiteral("latearrival"), true},
        {words[3] + QStringLiteral(" latearr"), true}, // the last word is also a prefix
        {QStringLiteral("latea"), true}, // a prefix of two terms, one of them the row's
        {words[0] + QLatin1Char(' ') + words[1], false}, // words the row lacks, found together that day
        {QStringLiteral("latearrival ") + words[299], true}, // never together: any word
        {words[0], false},
    };
    for (const Case &c : cases) {
        const SearchQuery query = SearchQuery::parse(c.text);
        const QList<MemoryHit> plain = MemorySearch(db.connection()).run(query, day, 8, now);
        // Prefixes written out as their terms, and prefixes of more than one term left to FTS5.
        for (const PrefixExpansion expansion : {PrefixExpansion{}, PrefixExpansion{1, 0}}) {
            const QList<MemoryHit> read =
                MemorySearch(db.connection(), &db.vocabulary(), expansion, TimeSpans::Used).run(query, day, 8, now);
            EXPECT_EQ(read, plain) << c.text.toStdString() << " expanding up to " << expansion.maxTerms;
        }
        const bool late = std::any_of(plain.begin(), plain.end(), [&](const MemoryHit &hit) {
            return hit.kind == MemoryKind::Session && hit.ref == session;
        });
        EXPECT_EQ(late, c.findsTheLateRow) << c.text.toStdString();
    }
}

// The row sizes the rank reads from FTS5's size table: the varints FTS5 wrote for rows of known
// lengths (one, two and three bytes), and records that aren't one varint per column.
TEST_F(SearchEquivalenceTest, RowSizesAreReadAsFts5WroteThem)
{
    struct Written {
        int body;
        int title;
    };
    for (const Written w : {Written{1, 1}, Written{127, 3}, Written{128, 200}, Written{20000, 16384}}) {
        QStringList body;
        QStringList title;
        for (int i = 0; i < w.body; ++i)
            body << words[i % 300];
        for (int i = 0; i < w.title; ++i)
            title << words[(i * 7) % 300];
        ASSERT_TRUE(db.insertScreen(std::nullopt, now, QStringLiteral("Viewer"), QStringLiteral("viewer"),
                                    title.join(QLatin1Char(' ')), body.join(QLatin1Char(' '))));
        auto record = db.connection().prepare(
            QStringLiteral("SELECT hex(sz) FROM fts_docsize WHERE id = (SELECT max(rowid) FROM fts)"));
        ASSERT_TRUE(record && record->step().value_or(false));
        const QByteArray bytes = QByteArray::fromHex(record->text(0).toLatin1());
        const auto tokens = MemorySearch::sizeRecordTokens(
            std::span<const unsigned char>(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size())), 6);
        EXPECT_EQ(tokens, std::optional<int>(w.body + w.title + 1)) << w.body << " " << w.title; // app: one word
    }
    struct Bad {
        std::vector<unsigned char> record;
        int columns;
        std::optional<int> tokens;
    };
    const Bad records[] = {
        {{0x05, 0x05, 0x01, 0x00, 0x00, 0x00}, 6, 11},
        {{0x81, 0x00, 0x02}, 2, 130}, // 128, then 2
        {{0x05, 0x05, 0x01}, 6, std::nullopt}, // too few columns
        {{0x05, 0x05, 0x01, 0x00}, 3, std::nullopt}, // a byte after the last column
        {{0x05, 0x85}, 2, std::nullopt}, // ends inside a varint
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0x01}, 1, std::nullopt}, // longer than a size can be
        {{}, 1, std::nullopt},
    };
    for (const Bad &b : records)
        EXPECT_EQ(MemorySearch::sizeRecordTokens(b.record, b.columns), b.tokens) << b.record.size();
}

TEST_F(SearchEquivalenceTest, AFileFromBeforeTheRunsGetsThemWhenOpened)
{
    // A file of the version that kept one span per hour, widened by a late row, and one from
    // before any spans: either way every row gets its runs.
    for (const char *older : {"CREATE TABLE index_hours (hour INTEGER PRIMARY KEY, first INTEGER NOT NULL, last "
                              "INTEGER NOT NULL); INSERT INTO index_hours SELECT CAST(at / 3600 AS INTEGER), "
                              "min(rowid), (SELECT max(rowid) FROM fts) FROM fts GROUP BY 1; PRAGMA user_version = 2;",
                              "PRAGMA user_version = 1;"}) {
        ASSERT_EQ(cli(QStringLiteral("DELETE FROM index_runs; ") + QLatin1String(older)
                      + QStringLiteral(" SELECT count(*) FROM index_runs")),
                  QStringLiteral("0"));
        MemoryDatabase reopened;
        ASSERT_TRUE(reopened.open(path()));
        reopened.migrate();
        reopened.loadVocabulary();
        EXPECT_EQ(cli(QStringLiteral("PRAGMA user_version")), QStringLiteral("3"));
        EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'index_hours'")),
                  QStringLiteral("0"));
        for (int daysBack : {0, 17, 50}) {
            const Coverage c = coverage(reopened, dayOf(now.addDays(-daysBack)));
            EXPECT_TRUE(c.complete) << older << " day " << daysBack;
            EXPECT_LT(c.others, 2 * MemorySearch::kRangeGap) << older << " day " << daysBack;
        }
        expectSameWithSpans(reopened, words, now);
    }
}

TEST_F(SearchEquivalenceTest, RowsWrittenByAProgramThatKeepsNoSpansTurnThemOff)
{
    const MemoryFilter oneDay = dayOf(now.addDays(-30));
    MemorySearch search(db.connection(), &db.vocabulary(), {}, TimeSpans::Used);
    ASSERT_TRUE(search.rowRanges(oneDay).has_value());
    // An older version of the app writes a row of that day without a span.
    ASSERT_EQ(cli(QStringLiteral("INSERT INTO fts (body, title, app, kind, ref, at) VALUES ('outsider', 'x', "
                                 "'Viewer', 'screen', 99999, %1); SELECT changes()")
                      .arg(memorySeconds(oneDay.from->addSecs(3600)), 0, 'f', 3)),
              QStringLiteral("1"));
    EXPECT_FALSE(search.rowRanges(oneDay).has_value());
    const QList<MemoryHit> hits = MemorySearch(db.connection(), nullptr, {}, TimeSpans::Used)
                                      .run(SearchQuery::parse(QStringLiteral("outsider")), oneDay, 8, now);
    EXPECT_EQ(hits.size(), 1);
}

// Rows an older version of the app wrote while this one had the file open have no runs. They get
// theirs before this one writes past them or searches, so a period keeps finding them.
TEST_F(SearchEquivalenceTest, RowsWrittenByAProgramThatKeepsNoSpansGetThemAfterwards)
{
    struct Case {
        const char *name;
        std::function<void()> then; // what this program does next
    };
    const QDateTime when = now.addDays(-30).addSecs(3600);
    const Case cases[] = {
        {"a row written after them",
         [&] {
             ASSERT_TRUE(db.insertClip(now, QStringLiteral("Notes"), QStringLiteral("notes"), QStringLiteral("newer")));
         }},
        {"a search", [] {}},
    };
    for (const Case &c : cases) {
        const QString word = QStringLiteral("outsider") + QString::fromLatin1(c.name).left(1);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(cli(QStringLiteral("INSERT INTO fts (body, title, app, kind, ref, at) VALUES ('%1', 'x', "
                                         "'Viewer', 'screen', 99999, %2); SELECT changes()")
                              .arg(word)
                              .arg(memorySeconds(when.addSecs(i * 86400)), 0, 'f', 3)),
                      QStringLiteral("1"));
        c.then();
        for (int i = 0; i < 3; ++i) {
            const MemoryFilter day = dayOf(when.addSecs(i * 86400));
            const auto hits = db.search(word, day.from, day.to, std::nullopt, 8, now);
            ASSERT_TRUE(hits.has_value()) << c.name;
            EXPECT_EQ(hits->size(), 1) << c.name << ", day " << i;
            EXPECT_TRUE(coverage(db, day).complete) << c.name << ", day " << i;
        }
    }
    expectSameWithSpans(db, words, now);
}

using VocabularyTest = test::MemoryDatabaseTest;

TEST_F(VocabularyTest, TheCopyFollowsEveryWriteAndStartsOverAfterAForget)
{
    db.loadVocabulary();
    const QDateTime t = at("2025-03-19T10:00:00");
    const qint64 session = addSession(QStringLiteral("Browser"), t, t.addSecs(60), QStringLiteral("Café Über naïve"));
    ASSERT_TRUE(db.updateSession(session, QStringLiteral("/home/u/plan.pdf"), QStringLiteral("https://a.example/x")));
    ASSERT_TRUE(db.updateSession(session, std::nullopt, QStringLiteral("https://b.example/y"))); // replaces its row
    ASSERT_TRUE(db.insertScreen(session, t, QStringLiteral("Browser"), QStringLiteral("b"), QStringLiteral("Café"),
                                QStringLiteral("ﬁne straße ÉCOLE ") + QChar(0) + QStringLiteral("after the nul")));
    ASSERT_TRUE(db.insertClip(t, QStringLiteral("Notes"), QStringLiteral("n"), QStringLiteral("plan plan 2024")));
    ASSERT_TRUE(db.insertFiles({{QStringLiteral("/home/u/Über.txt"), QStringLiteral("added")},
                                {QStringLiteral("/home/u/plan.pdf"), QStringLiteral("moved")}},
                               t));
    ASSERT_TRUE(db.vocabulary().isComplete());
    EXPECT_EQ(test::vocabularyText(db.vocabulary()), test::vocabularyByCli(path()));

    // Forgetting changes the index in bulk: the copy starts over, then matches again.
    ASSERT_TRUE(db.deleteSince(t.addSecs(30)));
    EXPECT_FALSE(db.vocabulary().isComplete());
    db.loadVocabulary();
    ASSERT_TRUE(db.vocabulary().isComplete());
    EXPECT_EQ(test::vocabularyText(db.vocabulary()), test::vocabularyByCli(path()));
}

// The rows of a measured prefix stay what a walk of the index counts, through writes of every
// kind (a row with several of its terms counts once), and are forgotten when the copy starts over.
TEST_F(VocabularyTest, MeasuredPrefixRowsFollowEveryWrite)
{
    const QDateTime t = at("2025-03-19T10:00:00");
    ASSERT_TRUE(db.insertClip(t, QStringLiteral("Notes"), QStringLiteral("n"), QStringLiteral("plan planet plane")));
    ASSERT_TRUE(db.insertClip(t, QStringLiteral("Notes"), QStringLiteral("n"), QStringLiteral("planet only")));
    ASSERT_TRUE(db.insertClip(t, QStringLiteral("Notes"), QStringLiteral("n"), QStringLiteral("other words")));
    db.loadVocabulary();
    ASSERT_TRUE(db.vocabulary().isComplete());
    const auto walked = [&](const char *prefix) {
        return cli(QStringLiteral("SELECT count(*) FROM fts WHERE fts MATCH '\"%1\"*'").arg(QLatin1String(prefix))).toLongLong();
    };
    const char *prefixes[] = {"pla", "plan", "plane", "o"};
    for (const char *prefix : prefixes)
        db.vocabulary().notePrefixRows(prefix, walked(prefix));
    ASSERT_EQ(db.vocabulary().prefixRows("pla"), 2);

    const qint64 session = addSession(QStringLiteral("Planner"), t, t.addSecs(60), QStringLiteral("plans and planes"));
    ASSERT_TRUE(db.updateSession(session, QStringLiteral("/home/u/planet.pdf"), std::nullopt)); // replaces its row
    ASSERT_TRUE(db.insertScreen(session, t, QStringLiteral("Planner"), QStringLiteral("p"), QStringLiteral("Plan"),
                                QStringLiteral("nothing here")));
    ASSERT_TRUE(db.insertFiles({{QStringLiteral("/home/u/plane.txt"), QStringLiteral("added")}}, t));
    ASSERT_TRUE(db.vocabulary().isComplete());
    for (const char *prefix : prefixes)
        EXPECT_EQ(db.vocabulary().prefixRows(prefix), walked(prefix)) << prefix;

    ASSERT_TRUE(db.deleteSince(t.addSecs(-30)));
    EXPECT_FALSE(db.vocabulary().prefixRows("pla").has_value());
}

// The prefixes measured ahead: of three characters or more, standing for several terms, none of
// them in half the rows; listed once, then each given once.
TEST_F(VocabularyTest, PrefixesWorthMeasuringAhead)
{
    const QDateTime t = at("2025-03-19T10:00:00");
    for (const char *text : {"plan planet", "planet", "plane", "common", "common commonly", "common", "commas"})
        ASSERT_TRUE(db.insertClip(t, QStringLiteral("Notes"), QStringLiteral("n"), QLatin1String(text)));
    MemoryVocabulary vocabulary;
    ASSERT_TRUE(vocabulary.attach(db.connection()));
    vocabulary.loadAll(db.connection());
    ASSERT_TRUE(vocabulary.isComplete());
    EXPECT_FALSE(vocabulary.prefixesMeasured());
    const qint64 rows = 7;
    QStringList listed;
    while (const auto prefix = vocabulary.nextUnmeasuredPrefix(rows, 1))
        listed.append(QString::fromStdString(*prefix));
    listed.sort();
    // "common" is in 3 of the 7 rows, under half; "comma", "planet" and "commonl" stand for one
    // term each; "co" and "pl" are too short.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("com"), QStringLiteral("comm"), QStringLiteral("commo"),
                                   QStringLiteral("common"), QStringLiteral("pla"), QStringLiteral("plan"),
                                   QStringLiteral("plane")}));
    EXPECT_TRUE(vocabulary.prefixesMeasured());
}
