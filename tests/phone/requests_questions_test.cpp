// Questions from the phone: the answer streams in chunks that join to the whole answer, the
// question reaches the computer and files whatever the panel's switches say (and changes none of
// them), a meal logged while answering goes to the phone as a meal, its changes are put to the phone
// that asked under the computer's autopilot rule (always for a photo), an answer counts only
// from the session the confirmation went to, and silence declines at the limit; a photo no meal
// came of is put to the agent as a meal to look at.
#include "requests_support.h"

#include "agent/chattestsupport.h"
#include "agent/tools/registrytoolhost.h"
#include "agent/tools/toolregistry.h"
#include "food/mealcard.h"
#include "food/mealstore.h"
#include "phone/requests/healthsnapshot.h"
#include "phone/requests/questions.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;
using mivel::test::ScriptStep;
using mivel::test::ToolCallStep;

namespace {

const QUuid kQuestion = QUuid::fromString(QStringLiteral("1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E"));

ConfirmRequest asking(const QString &title, bool dangerous = false)
{
    ConfirmRequest r;
    r.title = title;
    r.detail = QStringLiteral("One file");
    r.items = {QStringLiteral("/home/tester/a.iso")};
    r.confirmLabel = QStringLiteral("Move");
    r.dangerous = dangerous;
    return r;
}

// A question's world: a chat's doubles, a tool that changes something and asks first, and the
// phone's questions over them with short limits.
struct Asked : mivel::test::ChatFixture {
    std::shared_ptr<mivel::test::CardTool> trash;
    std::unique_ptr<ToolRegistry> registry;
    std::shared_ptr<RegistryToolHost> host;
    bool allowed = true;
    std::unique_ptr<PhoneQuestions> questions;

    std::shared_ptr<mivel::test::CardTool> logMeal;
    food::MealStore meals{std::nullopt, std::nullopt};
    food::Meal lunch;

    explicit Asked(std::chrono::milliseconds limit = std::chrono::seconds(20), Risk risk = Risk::Change)
    {
        trash = std::make_shared<mivel::test::CardTool>(
            QStringLiteral("trash_files"), risk,
            Card{Card::Done{QStringLiteral("Moved 1 item to the Trash"), QStringLiteral("a.iso"), std::nullopt, {}}},
            QStringLiteral("Moved a.iso"));
        trash->ask = asking(QStringLiteral("Move a.iso to the Trash?"));
        lunch.date = QDateTime(QDate(2026, 3, 5), QTime(13, 10), QTimeZone::utc());
        lunch.kind = food::Meal::Kind::Lunch;
        lunch.title = QStringLiteral("Chicken shawarma plate");
        food::FoodItem chicken;
        chicken.name = QStringLiteral("Chicken");
        chicken.grams = 150;
        chicken.calories = 248.6;
        chicken.protein = 46.4;
        lunch.items = {chicken};
        logMeal = std::make_shared<mivel::test::CardTool>(QStringLiteral("log_meal"), Risk::Safe, food::mealCard(lunch),
                                                          QStringLiteral("logged"));
        registry = std::make_unique<ToolRegistry>(QList<ToolPtr>{trash, logMeal}, ToolRegistry::Connection::Local,
                                                  ToolRegistry::Services{});
        host = std::make_shared<RegistryToolHost>(*registry, [this](const QString &token) { return runs.context(token); });
        questions = std::make_unique<PhoneQuestions>(PhoneQuestions::Parts{
            ports(), journal, QStringLiteral("/run/mcp.sock"), [this](QUuid) { return allowed; }, limit,
            std::chrono::milliseconds(20), [this] { return &meals; }});
    }

    std::shared_ptr<mivel::test::ScriptedChatEngine> engine(QList<ScriptStep> steps)
    {
        auto e = std::make_shared<mivel::test::ScriptedChatEngine>(std::move(steps), host);
        engines.engine = e;
        return e;
    }

    std::shared_ptr<mivel::test::ScriptedChatEngine> trashing()
    {
        return engine({EngineEvent::text(QStringLiteral("Moving it. ")),
                       ToolCallStep{QStringLiteral("t1"), QStringLiteral("trash_files"), {}},
                       EngineEvent::text(QStringLiteral("Done.")), EngineEvent::finished(QStringLiteral("m"))});
    }
};

QString joinedText(const QList<LinkEvent> &events)
{
    QString text;
    for (const LinkEvent &e : events)
        if (const auto *t = e.as<event::Text>())
            text += t->chunk;
    return text;
}

template<class E>
QList<E> only(const QList<LinkEvent> &events)
{
    QList<E> out;
    for (const LinkEvent &e : events)
        if (const E *x = e.as<E>())
            out << *x;
    return out;
}

// Asks and notes the end (a coroutine of its own: a lambda's captures would go with the lambda).
QCoro::Task<void> askNoting(PhoneQuestions *questions, QString text, std::shared_ptr<LinkChannel> channel, bool *done)
{
    co_await questions->ask(kQuestion, std::move(text), std::nullopt, std::move(channel), QUuid::createUuid(), false);
    *done = true;
}

} // namespace

TEST(PhoneQuestions, TheAnswerStreamsWithComputerAndFilesOnAndNoSwitchChanged)
{
    Asked a;
    a.settings.setValue(QStringLiteral("allowComputer"), false);
    a.settings.setValue(QStringLiteral("allowFiles"), false);
    auto engine = a.engine({EngineEvent::text(QStringLiteral("Eating out this month: ")), mivel::test::HangStep{}});
    fixture::Session session;
    bool done = false;
    QCoro::Task<void> asking =
        askNoting(a.questions.get(), QStringLiteral("What did I spend eating out this month?"), session.computer, &done);
    QList<LinkEvent> events;
    ASSERT_TRUE(mivel::test::waitUntil([&] {
        events << session.events();
        return !only<event::Text>(events).isEmpty();
    })) << "text streams while the agent still works";
    EXPECT_FALSE(done);
    ASSERT_EQ(engine->record->requests.size(), 1);
    EXPECT_TRUE(engine->record->requests.first().allowComputer) << "every tool, whatever the panel's switch";
    EXPECT_TRUE(engine->record->requests.first().allowFileReading);
    a.questions->shutDown(); // the area shuts down: the run stops and the question still ends
    ASSERT_TRUE(mivel::test::waitUntil([&] { return done; }));
    events << session.events();
    EXPECT_EQ(a.settings.object(QStringLiteral("allowComputer")), std::optional<QVariant>(QVariant(false))) << "nothing a question does is stored";
    EXPECT_EQ(a.settings.object(QStringLiteral("allowFiles")), std::optional<QVariant>(QVariant(false)));
    EXPECT_EQ(joinedText(events), QStringLiteral("Eating out this month: "));
    ASSERT_TRUE(events.last().as<event::Finished>());
    EXPECT_EQ(events.last().as<event::Finished>()->id.value, kQuestion);
}

TEST(PhoneQuestions, ChunksJoinToTheWholeAnswerAndCardsComeBeforeTheEnd)
{
    Asked a;
    a.settings.setValue(QStringLiteral("allowComputer"), true);
    QList<ScriptStep> steps;
    QString whole;
    for (int i = 0; i < 6; ++i) {
        const QString piece = QStringLiteral("part %1 é\u0301🙂 ").arg(i);
        whole += piece;
        steps << EngineEvent::text(piece) << ScriptStep{ToolCallStep{QStringLiteral("x%1").arg(i), QStringLiteral("nothing"), {}}};
    }
    steps << EngineEvent::finished(QStringLiteral("m"));
    a.engine(steps);
    fixture::Session session;
    mivel::test::await(a.questions->ask(kQuestion, QStringLiteral("Tell me"), std::nullopt, session.computer, QUuid::createUuid(), false));
    const QList<LinkEvent> events = session.events();
    EXPECT_TRUE(joinedText(events).startsWith(QStringLiteral("part 0"))) << joinedText(events).toStdString();
    EXPECT_EQ(joinedText(events).remove(QStringLiteral("\n\n")), whole) << "joined in order, nothing lost or repeated";
    EXPECT_EQ(only<event::Finished>(events).size(), 1);
    EXPECT_TRUE(events.last().as<event::Finished>());
}

TEST(PhoneQuestions, AMealLoggedWhileAnsweringGoesToThePhoneAsAMealInItemOrder)
{
    Asked a;
    a.engine({EngineEvent::text(QStringLiteral("Logged it. ")),
              ToolCallStep{QStringLiteral("m1"), QStringLiteral("log_meal"), {}},
              ToolCallStep{QStringLiteral("t1"), QStringLiteral("trash_files"), {}},
              EngineEvent::text(QStringLiteral("That's 249 kcal.")), EngineEvent::finished(QStringLiteral("m"))});
    a.settings.setValue(QStringLiteral("pro.autonomy"), QStringLiteral("act"));
    a.environment.testRun = false;
    fixture::Session session;
    mivel::test::await(a.questions->ask(kQuestion, QStringLiteral("I had a chicken shawarma plate"), std::nullopt,
                                        session.computer, QUuid::createUuid(), false));
    const QList<LinkEvent> events = session.events();
    const QList<event::Meal> meals = only<event::Meal>(events);
    ASSERT_EQ(meals.size(), 1) << "the logged meal reaches the phone";
    EXPECT_EQ(meals.first().id.value, kQuestion);
    EXPECT_EQ(meals.first().meal, mealSnapshot(a.lunch, &a.meals));
    EXPECT_EQ(meals.first().meal.calories, 249);
    EXPECT_TRUE(only<event::Card>(events).size() == 1) << "the trash's card; the meal is no card";
    qsizetype mealAt = -1, cardAt = -1;
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events[i].as<event::Meal>())
            mealAt = i;
        if (events[i].as<event::Card>())
            cardAt = i;
    }
    EXPECT_LT(mealAt, cardAt) << "in item order";
    EXPECT_TRUE(events.last().as<event::Finished>());
}

TEST(PhoneQuestions, AChangeIsAskedOnThePhoneThatAskedAndOnlyItsAnswerCounts)
{
    Asked a;
    a.trashing();
    fixture::Session session;
    fixture::Session other;
    bool done = false;
    QCoro::Task<void> asking = askNoting(a.questions.get(), QStringLiteral("Trash the ISO"), session.computer, &done);
    QList<LinkEvent> events;
    ASSERT_TRUE(mivel::test::waitUntil([&] {
        events << session.events();
        return !only<event::Confirm>(events).isEmpty();
    }));
    const event::Confirm confirm = only<event::Confirm>(events).first();
    EXPECT_EQ(confirm.id.value, kQuestion);
    EXPECT_EQ(confirm.title, QStringLiteral("Move a.iso to the Trash?"));
    EXPECT_EQ(confirm.items, QStringList{QStringLiteral("/home/tester/a.iso")});
    EXPECT_FALSE(a.questions->answer(kQuestion, true, session.computer.get())) << "the question's id is not the confirmation's";
    EXPECT_FALSE(a.questions->answer(confirm.request.value, true, other.computer.get())) << "another session can't answer it";
    EXPECT_EQ(a.questions->waiting(), 1);
    EXPECT_TRUE(a.questions->answer(confirm.request.value, true, session.computer.get()));
    ASSERT_TRUE(mivel::test::waitUntil([&] { return done; }));
    events << session.events();
    EXPECT_FALSE(a.questions->answer(confirm.request.value, false, session.computer.get())) << "answered once";
    const QList<event::Card> cards = only<event::Card>(events);
    ASSERT_EQ(cards.size(), 1) << "the change ran";
    EXPECT_EQ(cards.first().symbol, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(events.last().as<event::Finished>()->error, std::nullopt);
}

TEST(PhoneQuestions, SilenceDeclinesAtTheLimit)
{
    Asked a(std::chrono::milliseconds(300));
    auto engine = a.trashing();
    fixture::Session session;
    QElapsedTimer clock;
    clock.start();
    mivel::test::await(a.questions->ask(kQuestion, QStringLiteral("Trash the ISO"), std::nullopt, session.computer, QUuid::createUuid(), false));
    EXPECT_GE(clock.elapsed(), 300);
    const QList<LinkEvent> events = session.events();
    EXPECT_EQ(only<event::Confirm>(events).size(), 1);
    EXPECT_TRUE(only<event::Card>(events).isEmpty()) << "declined, so nothing was done";
    ASSERT_EQ(engine->record->replies.size(), 1);
    EXPECT_EQ(a.questions->waiting(), 0);
}

TEST(PhoneQuestions, TheAutopilotRuleAndAPhotosEveryChangeAsked)
{
    struct Case {
        const char *name;
        bool act;
        bool dangerous;
        bool askEverything;
        bool allowed;
        bool confirmSent;
        bool ran;
    };
    const QList<Case> cases{
        {"asks by default", false, false, false, true, true, false},
        {"the autopilot runs a plain change", true, false, false, true, false, true},
        {"the autopilot still asks a dangerous one", true, true, false, true, true, false},
        {"a photo's question asks every change", true, false, true, true, true, false},
        {"a removed phone is never asked", false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        Asked a(std::chrono::milliseconds(200), c.dangerous ? Risk::Dangerous : Risk::Change);
        a.environment.testRun = false;
        if (c.act)
            a.settings.setValue(QStringLiteral("pro.autonomy"), QStringLiteral("act"));
        a.allowed = c.allowed;
        a.trashing();
        fixture::Session session;
        mivel::test::await(a.questions->ask(kQuestion, QStringLiteral("Trash the ISO"), std::nullopt, session.computer,
                                     QUuid::createUuid(), c.askEverything));
        const QList<LinkEvent> events = session.events();
        EXPECT_EQ(!only<event::Confirm>(events).isEmpty(), c.confirmSent) << c.name;
        EXPECT_EQ(!only<event::Card>(events).isEmpty(), c.ran) << c.name;
    }
}

TEST(PhoneQuestions, ABlankQuestionGetsOnlyItsEnd)
{
    Asked a;
    auto engine = a.engine({EngineEvent::text(QStringLiteral("never")), EngineEvent::finished(QStringLiteral("m"))});
    fixture::Session session;
    mivel::test::await(a.questions->ask(kQuestion, QStringLiteral("  \n "), std::nullopt, session.computer, QUuid::createUuid(), false));
    const QList<LinkEvent> events = session.events();
    ASSERT_EQ(events.size(), 1);
    ASSERT_TRUE(events.first().as<event::Finished>());
    EXPECT_EQ(events.first().as<event::Finished>()->error, std::nullopt);
    EXPECT_TRUE(engine->record->requests.isEmpty());
    EXPECT_EQ(a.store.saves, 0);
}

namespace {

QCoro::Task<std::expected<std::variant<food::Meal, food::NotFood>, QString>> notFood()
{
    co_return std::variant<food::Meal, food::NotFood>{food::NotFood{QStringLiteral("a cat")}};
}

} // namespace

TEST(PhoneQuestions, APhotoNoMealCameOfIsPutToTheAgentAsAMealWithTheKeptCopy)
{
    Asked a;
    auto engine = a.engine({EngineEvent::text(QStringLiteral("That looks like a cat, not a meal.")),
                            EngineEvent::finished(QStringLiteral("m"))});
    fixture::Stores f;
    PhoneRequests::Stores stores = f.stores();
    int mealReads = 0;
    stores.readMealPhoto = [&mealReads](QString) {
        ++mealReads;
        return notFood();
    };
    stores.questions.emplace(PhoneRequests::Questions{a.ports(), a.journal, QStringLiteral("/run/mcp.sock")});
    PhoneRequests requests(stores);
    fixture::Session session;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 90);

    const QUuid id = QUuid::createUuid();
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Photo{id, jpeg}, session.computer, QUuid::createUuid())));
    EXPECT_EQ(mealReads, 1);
    ASSERT_EQ(engine->record->requests.size(), 1);
    const QString inbox = f.dir.filePath(QStringLiteral("phone-inbox"));
    const QString prompt = engine->record->requests.first().prompt;
    EXPECT_TRUE(prompt.contains(QStringLiteral("This is a photo of something I ate (") + inbox)) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("log it with log_meal (photo: that path)"))) << prompt.toStdString();
    const QList<LinkEvent> events = session.events();
    const QList<event::Finished> ends = only<event::Finished>(events);
    ASSERT_EQ(ends.size(), 1) << "one photo request ends once";
    EXPECT_EQ(ends.first().id.value, id);
    EXPECT_FALSE(ends.first().error);
    EXPECT_EQ(joinedText(events), QStringLiteral("That looks like a cat, not a meal."));
}

// A question whose photo can't be read: the phone is told so first and the question is answered
// without it, the agent told there was one; a photo alone that can't be read ends with that error
// and asks nothing.
TEST(PhoneQuestions, AQuestionsPhotoThatCantBeReadIsSaidAndTheQuestionAnsweredWithoutIt)
{
    const struct {
        const char *name;
        const char *text;
        QByteArray photo;
    } cases[] = {
        {"not a picture", "What does this say?", QByteArray("%PDF-1.4 not a photo at all")},
        {"a cut JPEG", "What does this say?", QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11)},
        {"a photo alone", " \n", QByteArray("%PDF-1.4 not a photo at all")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Asked a;
        auto engine = a.engine({EngineEvent::text(QStringLiteral("I can't see a photo, but here is what I know.")),
                                EngineEvent::finished(QStringLiteral("m"))});
        fixture::Stores f;
        PhoneRequests::Stores stores = f.stores();
        stores.questions.emplace(PhoneRequests::Questions{a.ports(), a.journal, QStringLiteral("/run/mcp.sock")});
        PhoneRequests requests(stores);
        fixture::Session session;
        const QUuid id = QUuid::createUuid();
        ASSERT_TRUE(mivel::test::await(
            requests.handler()(request::Ask{id, QString::fromUtf8(c.text), Bytes(c.photo)}, session.computer, QUuid::createUuid())));
        const QList<LinkEvent> events = session.events();
        const QList<event::Finished> ends = only<event::Finished>(events);
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends.first().id.value, id);
        EXPECT_TRUE(QDir(f.dir.filePath(QStringLiteral("phone-inbox"))).entryList(QDir::Files).isEmpty()) << "nothing kept";
        if (QString::fromUtf8(c.text).trimmed().isEmpty()) {
            EXPECT_EQ(ends.first().error, QStringLiteral("The photo couldn't be read: That isn't a picture this computer can read."));
            EXPECT_TRUE(engine->record->requests.isEmpty());
            EXPECT_EQ(events.size(), 1);
            continue;
        }
        ASSERT_FALSE(events.isEmpty());
        const auto *told = events.first().as<event::Card>();
        ASSERT_NE(told, nullptr) << "the phone hears it before the answer";
        EXPECT_EQ(told->id.value, id);
        EXPECT_EQ(told->title, QStringLiteral("The photo couldn't be read"));
        EXPECT_EQ(told->detail,
                  QStringLiteral("That isn't a picture this computer can read. The question is answered without it."));
        ASSERT_EQ(engine->record->requests.size(), 1);
        const QString prompt = engine->record->requests.first().prompt;
        EXPECT_TRUE(prompt.contains(QStringLiteral("What does this say?"))) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QStringLiteral("A photo came with this question, but it couldn't be read, so it isn't attached.")))
            << prompt.toStdString();
        EXPECT_EQ(joinedText(events), QStringLiteral("I can't see a photo, but here is what I know."));
        EXPECT_FALSE(ends.first().error);
    }
}
