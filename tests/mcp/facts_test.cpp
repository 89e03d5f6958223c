#include "agent/tools/toolregistry.h"
#include "app/jsontext.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "mcp/externalcontext.h"
#include "mcp/facts.h"
#include "mcp/facttools.h"
#include "mcp/fakemcphandler.h"
#include "mcp/mcptestsupport.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QDateTime kDay = QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);

Fact fact(const QString &text, int minutes = 0)
{
    return Fact{QUuid::createUuid(), text, kDay.addSecs(minutes * 60)};
}

QStringList textsAfterRemembering(const QStringList &saved, const QString &added)
{
    QList<Fact> list;
    for (const QString &text : saved)
        list << fact(text);
    Facts::add(fact(added), list);
    return Facts::texts(list);
}

TEST(FactsRule, ANewFactReplacesTheOnesItRepeats)
{
    struct Case {
        QStringList saved;
        QString added;
        QStringList after;
    };
    const Case cases[] = {
        {{"I like tea", "Vegan"}, "i like TEA", {"Vegan", "i like TEA"}},
        {{"The gym is FitOne"}, "The gym is FitOne in Ostiense", {"The gym is FitOne in Ostiense"}},
        {{"The gym is FitOne"}, "The gym is Urban Fit", {"The gym is FitOne", "The gym is Urban Fit"}},
        {{"Vegan"}, "Vegan since childhood", {"Vegan", "Vegan since childhood"}},
        {{"Café Nero is my spot"}, "cafe nero is my spot downtown", {"cafe nero is my spot downtown"}},
        {{"Café is good"}, "CAFÉ IS GOOD", {"CAFÉ IS GOOD"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(textsAfterRemembering(c.saved, c.added), c.after) << c.added.toStdString();
    EXPECT_EQ(Facts::significantWords("The gym is FitOne! (in Roma, a café)"),
              (QSet<QString>{"gym", "fitone", "roma", "cafe"}));
}

class FactsFile : public ::testing::Test
{
protected:
    QByteArray raw() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList setAside() const
    {
        return QDir(folder.path()).entryList({"facts.unreadable-*"}, QDir::Files);
    }

    TempFolder folder;
    QString path = folder.file("facts.json");
    Facts facts{path};
};

TEST_F(FactsFile, IsACompactListOfFactsReadableByTheUserAlone)
{
    const Fact gym{QUuid("{0f9a3c2e-1b7d-4e55-9c1a-2d3e4f5a6b7c}"), "The gym is FitOne",
                   QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC)};
    ASSERT_TRUE(facts.locked([&](Facts::Held &held) { return held.save({gym}); }));
    EXPECT_EQ(raw(), R"([{"created":86400,"id":"0F9A3C2E-1B7D-4E55-9C1A-2D3E4F5A6B7C","text":"The gym is FitOne"}])");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(facts.all(), QList<Fact>{gym});
}

TEST_F(FactsFile, OneBadFactIsSetAsideWithTheFileWhileTheOthersStay)
{
    const QByteArray original =
        R"([{"id":"0F9A3C2E-1B7D-4E55-9C1A-2D3E4F5A6B7C","text":"Tea","created":10,"extra":1},)"
        R"({"id":"1F9A3C2E-1B7D-4E55-9C1A-2D3E4F5A6B7C","text":"No date"},)"
        R"({"id":"2F9A3C2E-1B7D-4E55-9C1A-2D3E4F5A6B7C","text":"Gym","created":20}])";
    folder.write("facts.json", original);
    EXPECT_EQ(Facts::texts(facts.all()), (QStringList{"Tea", "Gym"}));
    ASSERT_EQ(setAside().size(), 1);
    QFile kept(folder.file(setAside().first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original) << "the bad fact is kept for the user";
    // The good ones are in the file now, and a new fact joins them.
    EXPECT_EQ(QJsonDocument::fromJson(raw()).array().size(), 2);
    facts.locked([](Facts::Held &held) { held.modify([](QList<Fact> &list) { Facts::add(fact("Vegan"), list); }); });
    EXPECT_EQ(Facts::texts(facts.all()), (QStringList{"Tea", "Gym", "Vegan"}));
    EXPECT_EQ(setAside().size(), 1);
}

TEST_F(FactsFile, EveryChangeOfTheFileIsSeenThoughItIsReadOncePerVersion)
{
    // Read once per version of the file, so a change made behind the list's back (another copy
    // of the list, the user's editor) must show as a new version, whatever its size or speed.
    const QByteArray tea = R"([{"id":"0F9A3C2E-1B7D-4E55-9C1A-2D3E4F5A6B7C","text":"Tea","created":10}])";
    const QByteArray gym = R"([{"id":"0F9A3C2E-1B7D-4E55-9C1A-2D3E4F5A6B7C","text":"Gym","created":10}])";
    folder.write("facts.json", tea);
    EXPECT_EQ(Facts::texts(facts.all()), QStringList{"Tea"});
    EXPECT_EQ(Facts::texts(facts.all()), QStringList{"Tea"});
    {
        // Changed in place at once, to the same size.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(gym), gym.size());
    }
    EXPECT_EQ(Facts::texts(facts.all()), QStringList{"Gym"});
    // Written anew by another list on the same file.
    Facts other(path);
    other.locked([](Facts::Held &held) { held.modify([](QList<Fact> &list) { Facts::add(fact("Vegan"), list); }); });
    EXPECT_EQ(Facts::texts(facts.all()), (QStringList{"Gym", "Vegan"}));
    QFile::remove(path);
    EXPECT_TRUE(facts.all().isEmpty());
    folder.write("facts.json", tea);
    EXPECT_EQ(Facts::texts(facts.all()), QStringList{"Tea"});
}

TEST_F(FactsFile, AFileThatIsNoListIsSetAsideAndTheListStartsAfresh)
{
    for (const QByteArray &content : {QByteArray("{not json"), QByteArray(R"({"facts":[]})"), QByteArray("\"Tea\"")}) {
        folder.write("facts.json", content);
        EXPECT_TRUE(facts.all().isEmpty()) << content.constData();
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_EQ(setAside().size(), 3);
    facts.locked([](Facts::Held &held) { held.modify([](QList<Fact> &list) { Facts::add(fact("Tea"), list); }); });
    EXPECT_EQ(Facts::texts(facts.all()), QStringList{"Tea"});
}

TEST_F(FactsFile, RestorePutsBackWhatIsMissingInDateOrder)
{
    const Fact a = fact("A", 1), b = fact("B", 2), c = fact("C", 3);
    ASSERT_TRUE(facts.locked([&](Facts::Held &held) { return held.save({b}); }));
    EXPECT_EQ(facts.restore({c, a, b}), 2);
    EXPECT_EQ(facts.all(), (QList<Fact>{a, b, c}));
    EXPECT_EQ(facts.restore({a}), 0);
    EXPECT_EQ(facts.all().size(), 3);
}

TEST_F(FactsFile, PromptBlocksHoldTheInstructionsAndTheNewest60Facts)
{
    SettingsStore settings(folder.file("config"), "test");
    EXPECT_TRUE(facts.promptBlocks(settings).isEmpty());
    settings.setValue(QLatin1String(Facts::kInstructionsSetting), "  Answer in Italian.\n");
    EXPECT_EQ(facts.promptBlocks(settings),
              QStringList{"The user's own instructions for you (follow them): Answer in Italian."});

    QList<Fact> many;
    for (int i = 0; i < 75; ++i)
        many << fact(QStringLiteral("Fact %1").arg(i), i);
    many.last().text = QString(Facts::kMaxLength + 100, 'x'); // written before the length limit
    ASSERT_TRUE(facts.locked([&](Facts::Held &held) { return held.save(many); }));
    const QStringList blocks = facts.promptBlocks(settings);
    ASSERT_EQ(blocks.size(), 2);
    const QStringList lines = blocks[1].split('\n');
    ASSERT_EQ(lines.size(), 61);
    EXPECT_EQ(lines[0], "Things the user asked you to remember:");
    EXPECT_EQ(lines[1], "- Fact 15");
    EXPECT_EQ(lines[59], "- Fact 73");
    EXPECT_EQ(lines[60], "- " + QString(Facts::kMaxLength, 'x'));
}

// While it lives, no file of this process can grow past a few bytes: every save fails (even
// for root, whom folder permissions don't stop).
class SavesFail
{
public:
    SavesFail()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = m_before;
        tiny.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~SavesFail()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

// A context whose user takes their time: `meanwhile` runs while the question is open.
class SlowToAnswer : public FakeContext
{
public:
    SlowToAnswer(std::function<void()> meanwhile)
        : FakeContext(QStringLiteral("chat"))
        , meanwhile(std::move(meanwhile))
    {
    }
    QCoro::Task<bool> confirm(ConfirmRequest request) override
    {
        asked.append(std::move(request));
        meanwhile();
        co_return approve;
    }
    std::function<void()> meanwhile;
};

// The three tools through the tool registry, as the chat and the socket run them.
class FactTools : public FactsFile
{
protected:
    ToolReply run(const QString &name, const ToolArguments &arguments, ToolContextPtr context = nullptr)
    {
        return await(registry.run(name, arguments, context ? context : turn));
    }
    static QJsonObject json(const ToolReply &reply) { return QJsonDocument::fromJson(reply.text.toUtf8()).object(); }

    ToolRegistry registry{factTools(facts), ToolRegistry::Connection::Local};
    std::shared_ptr<FakeContext> turn = std::make_shared<FakeContext>("chat");
};

TEST_F(FactTools, RememberKeepsATrimmedFactAndSaysSo)
{
    const ToolReply reply = run("remember", {{"fact", "  My gym is FitOne in Ostiense.\n"}});
    EXPECT_FALSE(reply.isError);
    EXPECT_EQ(reply.text, R"({"remembered":"My gym is FitOne in Ostiense."})");
    EXPECT_EQ(Facts::texts(facts.all()), QStringList{"My gym is FitOne in Ostiense."});
    EXPECT_TRUE(turn->asked.isEmpty()) << "the chat's own agent isn't asked";
    ASSERT_EQ(turn->shown.size(), 1);
    EXPECT_EQ(turn->shown[0], (Card{Card::Done{"Remembered", "My gym is FitOne in Ostiense.", std::nullopt, {}}}));

    for (const auto &[arguments, message] :
         {std::pair{ToolArguments{{"fact", "  "}}, QString("Nothing to remember.")},
          std::pair{ToolArguments{{"fact", 5}},
                    QString(R"(remember wasn't run: "fact" must be a text, not the number 5. Call it again with a text there.)")},
          std::pair{ToolArguments{{"fact", QString(Facts::kMaxLength + 1, 'x')}},
                    QString("That's too long to remember: keep a fact to one short sentence (at most 500 characters).")}}) {
        const ToolReply refused = run("remember", arguments);
        EXPECT_TRUE(refused.isError);
        EXPECT_EQ(refused.text, message);
    }
    EXPECT_EQ(facts.all().size(), 1);
}

TEST_F(FactTools, ForgetAsksRemovesEveryMatchAndUndoBringsThemBack)
{
    const QList<Fact> saved{fact("Gym is FitOne", 1), fact("Tea, no sugar", 2), fact("GYM days: Mon", 3),
                            fact("The gym bag is blue", 4)};
    ASSERT_TRUE(facts.locked([&](Facts::Held &held) { return held.save(saved); }));

    const ToolReply reply = run("forget_fact", {{"matching", "gym"}});
    EXPECT_FALSE(reply.isError) << reply.text.toStdString();
    ASSERT_EQ(turn->asked.size(), 1);
    EXPECT_EQ(turn->asked[0].title, "Forget these 3 facts?");
    EXPECT_EQ(turn->asked[0].items, (QStringList{"Gym is FitOne", "GYM days: Mon", "The gym bag is blue"}));
    EXPECT_TRUE(turn->asked[0].destructive);
    EXPECT_EQ(json(reply), (QJsonObject{{"forgotten", 3}, {"left", QJsonArray{"Tea, no sugar"}}}));

    const std::optional<UndoJournal::Entry> entry = turn->journal().lastUndoable();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, "Forgot 3 facts");
    ASSERT_EQ(turn->shown.size(), 1);
    EXPECT_EQ(turn->shown[0], (Card{Card::Done{"Forgot 3 facts", "Mivel remembers", entry->id, {}}}));
    EXPECT_EQ(turn->undoEntries, QList<QUuid>{entry->id});

    EXPECT_EQ(facts.restore(entry->facts.value_or(QList<Fact>{})), 3);
    EXPECT_EQ(facts.all(), saved);
}

TEST_F(FactTools, ForgetRemovesExactlyTheFactsTheUserConfirmed)
{
    const Fact tea = fact("Tea, no sugar", 1);
    const Fact gym = fact("Gym is FitOne", 2);
    ASSERT_TRUE(facts.locked([&](Facts::Held &held) { return held.save({tea, gym}); }));
    // While the user reads the question, another window remembers one more gym fact.
    const Fact later = fact("Gym bag is blue", 3);
    auto context = std::make_shared<SlowToAnswer>(
        [&] { ASSERT_TRUE(facts.locked([&](Facts::Held &held) { return held.save({tea, gym, later}); })); });

    const ToolReply reply = run("forget_fact", {{"matching", "gym"}}, context);
    EXPECT_FALSE(reply.isError) << reply.text.toStdString();
    ASSERT_EQ(context->asked.size(), 1);
    EXPECT_EQ(context->asked[0].items, QStringList{"Gym is FitOne"});
    EXPECT_EQ(facts.all(), (QList<Fact>{tea, later})) << "the fact the user never saw stays";
    EXPECT_EQ(json(reply), (QJsonObject{{"forgotten", 1}, {"left", QJsonArray{"Tea, no sugar", "Gym bag is blue"}}}));
    const std::optional<UndoJournal::Entry> entry = context->journal().lastUndoable();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->facts.value_or(QList<Fact>{}), QList<Fact>{gym});
}

TEST_F(FactTools, AFailedSaveIsReportedAndNothingClaimsSuccess)
{
    const QList<Fact> saved{fact("Tea, no sugar", 1), fact("Gym is FitOne", 2)};
    ASSERT_TRUE(facts.locked([&](Facts::Held &held) { return held.save(saved); }));
    ToolReply remembered, forgot;
    {
        SavesFail failing;
        remembered = run("remember", {{"fact", "Likes jazz"}});
        forgot = run("forget_fact", {{"matching", "gym"}});
    }
    EXPECT_TRUE(remembered.isError);
    EXPECT_TRUE(remembered.text.startsWith("Nothing was remembered: Couldn't save facts.json: ")) << remembered.text.toStdString();
    EXPECT_TRUE(forgot.isError);
    EXPECT_TRUE(forgot.text.startsWith("Nothing was forgotten: Couldn't save facts.json: ")) << forgot.text.toStdString();
    EXPECT_TRUE(turn->shown.isEmpty()) << "no Remembered or Forgot card";
    EXPECT_FALSE(turn->journal().lastUndoable()) << "no undo for a change that didn't happen";
    EXPECT_EQ(facts.all(), saved);
}

TEST_F(FactTools, ForgettingWhatIsntThereChangesNothingAndListsWhatIs)
{
    ASSERT_TRUE(facts.locked([&](Facts::Held &held) { return held.save({fact("Tea"), fact("Vegan")}); }));
    const ToolReply reply = run("forget_fact", {{"matching", "gym"}});
    EXPECT_TRUE(reply.isError);
    EXPECT_EQ(reply.text, QString::fromUtf8("No remembered fact contains \u201cgym\u201d. Saved: Tea | Vegan"));
    EXPECT_TRUE(turn->asked.isEmpty());
    EXPECT_EQ(facts.all().size(), 2);
    EXPECT_EQ(run("forget_fact", {}).text, "Forget what?");
}

TEST_F(FactTools, ListShowsACardOfEveryFact)
{
    ToolReply reply = run("list_facts", {});
    EXPECT_EQ(reply.text, R"({"facts":[]})");
    ASSERT_EQ(turn->shown.size(), 1);
    const auto *empty = turn->shown[0].as<Card::ListCard>();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title, "Nothing remembered yet");
    EXPECT_EQ(empty->subtitle, "0 facts");
    EXPECT_TRUE(empty->rows.isEmpty());

    const Fact tea{QUuid::createUuid(), "Tea", QDateTime::currentDateTimeUtc().addDays(-1)};
    ASSERT_TRUE(facts.locked([&](Facts::Held &held) { return held.save({tea}); }));
    reply = run("list_facts", {});
    EXPECT_EQ(reply.text, R"({"facts":["Tea"]})");
    const auto *card = turn->shown[1].as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, "Mivel remembers");
    EXPECT_EQ(card->subtitle, "1 facts");
    EXPECT_EQ(card->symbol, "brain.head.profile");
    ASSERT_EQ(card->rows.size(), 1);
    EXPECT_EQ(card->rows[0].title, "Tea");
    EXPECT_EQ(card->rows[0].subtitle, "yesterday");
    EXPECT_EQ(card->rows[0].icon.value, (Card::ListCard::Icon{Card::ListCard::Icon::Symbol{"bookmark.fill", "#8B5CF6"}}.value));
    EXPECT_NE(card->rows[0].id, tea.id);
}

TEST_F(FactTools, ListWritesEveryFactAsTheJsonWriterDoes)
{
    // Quotes, a backslash, control characters, accents and a character beyond the basic plane.
    const QStringList texts{QStringLiteral("Says \"hi\" \\ back"), QStringLiteral("Line\none\ttab\u0001"),
                            QString::fromUtf8("Caf\u00e9 \U0001F375")};
    QList<Fact> saved;
    for (const QString &text : texts)
        saved << Fact{QUuid::createUuid(), text, QDateTime::currentDateTimeUtc()};
    ASSERT_TRUE(facts.locked([&](Facts::Held &held) { return held.save(saved); }));
    const ToolReply reply = run("list_facts", {});
    ASSERT_FALSE(reply.isError);
    const auto expected = jsonText(QJsonObject{{QStringLiteral("facts"), QJsonArray::fromStringList(Facts::texts(facts.all()))}});
    ASSERT_TRUE(expected);
    EXPECT_EQ(reply.text, *expected);
    const QJsonArray read = QJsonDocument::fromJson(reply.text.toUtf8()).object().value("facts").toArray();
    QStringList back;
    for (const QJsonValue &value : read)
        back << value.toString();
    EXPECT_EQ(back, Facts::texts(facts.all()));
    EXPECT_EQ(QSet<QString>(back.begin(), back.end()), QSet<QString>(texts.begin(), texts.end()));
}

TEST_F(FactTools, AnOutsideAppsFactIsKeptOnlyWhenTheUserAllowsIt)
{
    UndoJournal journal(std::nullopt);
    auto approvals = std::make_shared<FakeApprovals>(false);
    auto outside = std::make_shared<ExternalContext>(journal, approvals, nullptr, "Cursor");
    const ToolRegistry forOutside(QList<ToolPtr>{RememberFact(facts).askingFirst()}, ToolRegistry::Connection::Local);

    ToolReply reply = await(forOutside.run("remember", {{"fact", "Likes tea"}}, outside));
    EXPECT_TRUE(reply.isError);
    EXPECT_EQ(reply.text, ToolRegistry::declinedReply("Remember this for good?"));
    EXPECT_TRUE(facts.all().isEmpty());
    ASSERT_EQ(approvals->asked.size(), 1);
    EXPECT_EQ(approvals->asked[0].title, "Cursor: Remember this for good?");
    EXPECT_EQ(approvals->asked[0].body, "Cursor wants Mivel to keep it in every conversation.\nLikes tea");

    approvals->answer = true;
    reply = await(forOutside.run("remember", {{"fact", "Likes tea"}}, outside));
    EXPECT_FALSE(reply.isError);
    EXPECT_EQ(Facts::texts(facts.all()), QStringList{"Likes tea"});
    // A bad fact fails before anyone is asked.
    EXPECT_EQ(await(forOutside.run("remember", {}, outside)).text, "Nothing to remember.");
    EXPECT_EQ(approvals->asked.size(), 2);
}

} // namespace
