// Reading a meal photo through an engine: the answer read leniently but only for its shape
// (a table of answers), the run's two time limits on a scripted engine that answers late, goes
// silent or runs on, one reading at a time, the request as the engine gets it (the photo, the
// model of the setting, no tools, the "stays on this computer" line only for a model on this
// computer's own address), a reading stopped by the shut-down, and one asked from a worker.
#include "food/mealvision.h"

#include "app/settingsstore.h"
#include "platform/signalwait.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::food;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

TEST(PhotoAnswer, IsReadForItsShapeOnly)
{
    const QString meal = QStringLiteral(
        R"({"food": true, "title": "Breakfast", "kind": "breakfast", "items": [{"name": "Croissant", "grams": 60, "calories": 250}]})");
    struct Case {
        const char *what;
        QString answer;
        std::optional<PhotoLook> look;
    };
    const QJsonArray croissant{QJsonObject{{QStringLiteral("name"), QStringLiteral("Croissant")},
                                           {QStringLiteral("grams"), 60},
                                           {QStringLiteral("calories"), 250}}};
    const PhotoMeal breakfast{QStringLiteral("Breakfast"), QStringLiteral("breakfast"), croissant};
    const Case cases[] = {
        {"the object alone", meal, breakfast},
        {"in prose and a code fence", QStringLiteral("Sure! Here it is:\n```json\n") + meal + QStringLiteral("\n```\nEnjoy."), breakfast},
        {"braces inside its texts", QStringLiteral(R"({"title": "A {b} c", "items": [{"name": "}"}]})"),
         PhotoMeal{QStringLiteral("A {b} c"), std::nullopt, QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("}")}}}}},
        {"not food, with its words", QStringLiteral(R"({"food": false, "what": "a cat on a sofa"})"), NotFood{QStringLiteral("a cat on a sofa")}},
        {"not food, without words", QStringLiteral(R"({"food": false})"), NotFood{QStringLiteral("not food")}},
        {"not food, words not a text", QStringLiteral(R"({"food": false, "what": 3})"), NotFood{QStringLiteral("not food")}},
        {"\"food\" not a Boolean reads the foods", QStringLiteral(R"({"food": "no", "items": [{"name": "x"}]})"),
         PhotoMeal{QString(), std::nullopt, QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}}}}},
        {"a capitalised kind is no kind", QStringLiteral(R"({"kind": "Lunch", "items": [{}]})"), PhotoMeal{QString(), std::nullopt, QJsonArray{QJsonObject{}}}},
        {"a kind that isn't one", QStringLiteral(R"({"kind": "brunch", "items": [{}]})"), PhotoMeal{QString(), std::nullopt, QJsonArray{QJsonObject{}}}},
        {"a title with line breaks and controls is one line", QStringLiteral("{\"title\": \"Pasta\\n\\u0007al forno\\u2028\", \"items\": [{}]}"),
         PhotoMeal{QStringLiteral("Pasta al forno"), std::nullopt, QJsonArray{QJsonObject{}}}},
        {"a title not a text is empty", QStringLiteral(R"({"title": 7, "items": [{}]})"), PhotoMeal{QString(), std::nullopt, QJsonArray{QJsonObject{}}}},
        {"no items", QStringLiteral(R"({"food": true, "title": "Lunch"})"), std::nullopt},
        {"empty items, even with a title", QStringLiteral(R"({"title": "Lunch", "items": []})"), std::nullopt},
        {"an item that isn't an object", QStringLiteral(R"({"items": [{"name": "a"}, 3]})"), std::nullopt},
        {"items not a list", QStringLiteral(R"({"items": {"name": "a"}})"), std::nullopt},
        {"no object", QStringLiteral("I can't tell what this is."), std::nullopt},
        {"the last } before the first {", QStringLiteral("} nothing {"), std::nullopt},
        {"not JSON between the braces", QStringLiteral("{food: yes}"), std::nullopt},
        {"a list around the object: the object is read", QStringLiteral(R"([{"items": [{}]}])"),
         PhotoMeal{QString(), std::nullopt, QJsonArray{QJsonObject{}}}},
        {"two objects make no one object", QStringLiteral(R"({"items": [{}]} and {"items": [{}]})"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parsePhotoAnswer(c.answer), c.look) << c.what;

    // Far more items than a meal has, an endless answer and a long title are held to their bounds.
    QJsonArray many;
    for (int i = 0; i <= kMostLookItems; ++i)
        many.append(QJsonObject{});
    EXPECT_EQ(parsePhotoAnswer(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("items"), many}}).toJson())), std::nullopt);
    EXPECT_EQ(parsePhotoAnswer(meal + QString(kMostAnswerChars, u' ')), std::nullopt);
    const auto titled = parsePhotoAnswer(QStringLiteral("{\"title\": \"%1\", \"items\": [{}]}").arg(QString(500, u'a')));
    ASSERT_TRUE(titled);
    EXPECT_EQ(std::get<PhotoMeal>(*titled).title.size(), kMostLookTitle);
}

TEST(PhotoEngine, OnlyAModelServerAtThisComputersOwnAddressKeepsThePhotoHere)
{
    using Kind = EngineSettings::Kind;
    struct Case {
        Kind kind;
        const char *url;
        bool here;
    };
    const Case cases[] = {
        {Kind::Ollama, "http://localhost:11434", true},
        {Kind::Ollama, "http://LOCALHOST:11434/", true},
        {Kind::Ollama, "http://127.0.0.1:11434", true},
        {Kind::Ollama, "http://127.8.0.1:11434", true},
        {Kind::Ollama, "http://[::1]:11434", true},
        {Kind::Ollama, "http://192.168.1.20:11434", false},
        {Kind::Ollama, "https://ollama.example.com", false},
        {Kind::Ollama, "http://localhost.example.com", false},
        {Kind::Ollama, "", false},
        {Kind::OpenAI, "http://localhost:11434", false},
        {Kind::Anthropic, "http://localhost:11434", false},
        {Kind::ClaudeCode, "http://localhost:11434", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runsOnThisComputer(c.kind, QLatin1String(c.url)), c.here) << c.url << " " << int(c.kind);
    EXPECT_TRUE(photoSystemPrompt(true).contains(QStringLiteral("Stays on this computer.")));
    EXPECT_FALSE(photoSystemPrompt(false).contains(QStringLiteral("on this computer")));
    EXPECT_FALSE(photoSystemPrompt(false).contains(QStringLiteral("Mac")));
}

// One step of a scripted run: after `wait`, the event (none: just the wait).
struct Step {
    std::chrono::milliseconds wait{0};
    std::optional<EngineEvent> event;
};

struct Seen {
    QList<EngineRequest> requests;
    int cancels = 0;
    int running = 0;
    int mostAtOnce = 0;
};

EngineStream scriptedRun(QList<Step> steps, std::shared_ptr<RunHandle> handle, std::shared_ptr<Seen> seen)
{
    ++seen->running;
    seen->mostAtOnce = std::max(seen->mostAtOnce, seen->running);
    for (const Step &step : steps) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < step.wait.count() && !handle->isCancelled())
            co_await sleepFor(5ms);
        if (handle->isCancelled()) {
            ++seen->cancels;
            --seen->running;
            EngineResult stopped = std::unexpected(EngineFailure::cancelled());
            co_yield stopped;
            co_return;
        }
        if (step.event) {
            EngineResult item = *step.event;
            co_yield item;
        }
    }
    --seen->running;
    EngineResult done = EngineEvent::finished(QStringLiteral("seeing-model"));
    co_yield done;
}

class ScriptedEngine final : public Engine
{
public:
    ScriptedEngine(QList<Step> steps, EngineHealth health = {true, QStringLiteral("ready"), std::nullopt})
        : m_steps(std::move(steps))
        , m_health(std::move(health))
    {
    }
    QString id() const override { return QStringLiteral("ollama"); }
    QString name() const override { return QStringLiteral("Ollama"); }
    QList<EngineModel> models() const override { return {{QStringLiteral("seeing-model"), QStringLiteral("Seeing")}}; }
    bool readsWithoutTools() const override { return true; }
    QCoro::Task<EngineHealth> health(std::shared_ptr<RunHandle>) const override { return healthNow(m_health); }
    EngineStream stream(EngineRequest request, std::shared_ptr<RunHandle> handle) const override
    {
        seen->requests.append(request);
        return scriptedRun(m_steps, std::move(handle), seen);
    }
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();

private:
    static QCoro::Task<EngineHealth> healthNow(EngineHealth health) { co_return health; }
    QList<Step> m_steps;
    EngineHealth m_health;
};

const QString kAnswer = QStringLiteral(R"({"food": true, "title": "Breakfast", "items": [{"name": "Croissant", "grams": 60, "calories": 250}]})");

// Pieces of the answer, `gap` apart.
QList<Step> inPieces(std::chrono::milliseconds first, std::chrono::milliseconds gap, int pieces)
{
    QList<Step> steps;
    const qsizetype size = (kAnswer.size() + pieces - 1) / pieces;
    for (int i = 0; i < pieces; ++i)
        steps.append(Step{i == 0 ? first : gap, EngineEvent::text(kAnswer.mid(i * size, size))});
    return steps;
}

class MealVisionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        ASSERT_TRUE(image.save(photo));
    }

    std::unique_ptr<MealVision> reader(std::shared_ptr<ScriptedEngine> engine, bool here = false,
                                       MealVision::Limits limits = {200ms, 800ms})
    {
        return std::make_unique<MealVision>(
            [engine, here, this]() -> std::optional<PhotoEngine> {
                if (!engine)
                    return std::nullopt;
                return PhotoEngine{engine, settings.stringValue(QLatin1String(kPhotoModelKey)), here};
            },
            limits, QTimeZone("Europe/Rome"));
    }

    TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    QString photo = folder.file(QStringLiteral("lunch.jpg"));
    QDateTime at{QDate(2026, 3, 5), QTime(8, 15), QTimeZone("Europe/Rome")};
};

TEST_F(MealVisionTest, TheFirstTextMustComeInTimeAndTheWholeAnswerWithinItsLimit)
{
    struct Case {
        const char *what;
        QList<Step> steps;
        const char *says; // empty: read
        int cancels;
    };
    const Case cases[] = {
        // The first text comes before the first limit, the answer well after it: read.
        {"a late start that then flows", inPieces(150ms, 60ms, 6), "", 0},
        {"silent past the first limit", {Step{400ms, EngineEvent::text(kAnswer)}}, "didn't start answering", 1},
        // Text comes, but the run goes on past the total limit: stopped, nothing half-read.
        {"text that runs on past the total", inPieces(20ms, 150ms, 8), "took longer than", 1},
        {"a run that ends without text", {Step{10ms, std::nullopt}}, "didn't list the foods", 0},
    };
    for (const Case &c : cases) {
        auto engine = std::make_shared<ScriptedEngine>(c.steps);
        auto vision = reader(engine);
        QElapsedTimer took;
        took.start();
        const MealVision::Look look = await(vision->read(photo, at));
        if (QLatin1String(c.says).isEmpty()) {
            ASSERT_TRUE(look) << c.what << ": " << look.error().toStdString();
            EXPECT_EQ(std::get<PhotoMeal>(*look).title, QStringLiteral("Breakfast")) << c.what;
        } else {
            ASSERT_FALSE(look) << c.what;
            EXPECT_TRUE(look.error().contains(QLatin1String(c.says))) << c.what << ": " << look.error().toStdString();
            EXPECT_LT(took.elapsed(), 1500) << c.what;
        }
        EXPECT_EQ(engine->seen->cancels, c.cancels) << c.what;
        EXPECT_FALSE(vision->reading()) << c.what;
    }
}

TEST_F(MealVisionTest, OnePhotoIsReadAtATime)
{
    auto engine = std::make_shared<ScriptedEngine>(inPieces(50ms, 50ms, 3));
    auto vision = reader(engine);
    std::optional<MealVision::Look> first;
    auto running = [](MealVision *v, QString p, QDateTime t, std::optional<MealVision::Look> *out) -> QCoro::Task<void> {
        *out = co_await v->read(p, t);
    }(vision.get(), photo, at, &first);
    ASSERT_TRUE(vision->reading());
    const MealVision::Look second = await(vision->read(photo, at));
    ASSERT_FALSE(second);
    EXPECT_TRUE(second.error().contains(QStringLiteral("Another photo"))) << second.error().toStdString();
    await(std::move(running));
    ASSERT_TRUE(first && *first);
    EXPECT_EQ(engine->seen->requests.size(), 1) << "the second was refused, not queued";
    EXPECT_EQ(engine->seen->mostAtOnce, 1);
    // Once the first is done, the next is read.
    EXPECT_TRUE(await(vision->read(photo, at)));
    EXPECT_EQ(engine->seen->requests.size(), 2);
}

TEST_F(MealVisionTest, TheEngineGetsThePhotoAndTheModelOfTheSettingWithoutTools)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto engine = std::make_shared<ScriptedEngine>(inPieces(0ms, 0ms, 1));
    for (const bool here : {false, true}) {
        settings.setValue(QLatin1String(kPhotoModelKey), here ? QStringLiteral("llava:7b") : QString());
        ASSERT_TRUE(await(reader(engine, here)->read(photo, at)));
        const EngineRequest request = engine->seen->requests.last();
        EXPECT_EQ(request.images, QStringList{photo});
        EXPECT_EQ(request.model, here ? QStringLiteral("llava:7b") : QString()) << "empty: the engine's own";
        EXPECT_TRUE(request.lean);
        EXPECT_FALSE(request.allowWeb || request.allowFileReading || request.allowComputer);
        EXPECT_FALSE(request.resume);
        EXPECT_EQ(request.effort, QStringLiteral("low"));
        EXPECT_TRUE(request.prompt.startsWith(QStringLiteral("The photo is something I'm eating, at ")));
        EXPECT_TRUE(request.prompt.contains(QStringLiteral("8:15"))) << "the meal's time in Rome: " << request.prompt.toStdString();
        EXPECT_EQ(request.systemPrompt.contains(QStringLiteral("on this computer")), here);
    }
}

TEST_F(MealVisionTest, WhatCantBeReadIsToldAndNothingRuns)
{
    const QString text = folder.file(QStringLiteral("notes.jpg.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    auto engine = std::make_shared<ScriptedEngine>(inPieces(0ms, 0ms, 1));
    auto notReady = std::make_shared<ScriptedEngine>(inPieces(0ms, 0ms, 1),
                                                     EngineHealth{false, QStringLiteral("Ollama isn't running"), std::nullopt});
    struct Case {
        const char *what;
        std::shared_ptr<ScriptedEngine> engine;
        QString path;
        const char *says;
    };
    const Case cases[] = {
        {"no engine", nullptr, photo, "No AI engine"},
        {"not a picture", engine, text, "isn't a photo"},
        {"no such file", engine, folder.file(QStringLiteral("gone.jpg")), "isn't a photo"},
        {"a folder named like a picture", engine, folder.path(), "isn't a photo"},
        {"an engine that isn't ready", notReady, photo, "Ollama isn't running"},
    };
    for (const Case &c : cases) {
        const MealVision::Look look = await(reader(c.engine)->read(c.path, at));
        ASSERT_FALSE(look) << c.what;
        EXPECT_TRUE(look.error().contains(QLatin1String(c.says))) << c.what << ": " << look.error().toStdString();
    }
    EXPECT_TRUE(engine->seen->requests.isEmpty());
    EXPECT_TRUE(notReady->seen->requests.isEmpty());
}

TEST_F(MealVisionTest, TheShutDownStopsAReadingUnderWay)
{
    auto engine = std::make_shared<ScriptedEngine>(QList<Step>{Step{5000ms, EngineEvent::text(kAnswer)}});
    auto vision = reader(engine, false, {10000ms, 20000ms});
    std::optional<MealVision::Look> look;
    auto running = [](MealVision *v, QString p, QDateTime t, std::optional<MealVision::Look> *out) -> QCoro::Task<void> {
        *out = co_await v->read(p, t);
    }(vision.get(), photo, at, &look);
    await([]() -> QCoro::Task<void> { co_await sleepFor(50ms); }());
    QElapsedTimer took;
    took.start();
    vision->shutDown();
    vision.reset(); // the reader goes; the reading ends on its own state
    await(std::move(running));
    EXPECT_LT(took.elapsed(), 1000);
    ASSERT_TRUE(look);
    ASSERT_FALSE(*look);
    EXPECT_EQ(look->error(), QStringLiteral("Stopped."));
    EXPECT_EQ(engine->seen->cancels, 1);
}

TEST_F(MealVisionTest, AWorkerGetsTheReadingDoneOnTheReadersThread)
{
    auto engine = std::make_shared<ScriptedEngine>(inPieces(10ms, 10ms, 2));
    auto vision = reader(engine);
    QPointer<MealVision> held(vision.get());
    const QString path = photo;
    const QDateTime when = at;
    QFuture<MealVision::Look> asked = QtConcurrent::run([held, path, when] {
        return QCoro::waitFor(MealVision::readFrom(held, path, when));
    });
    QElapsedTimer waited;
    waited.start();
    while (!asked.isFinished() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(asked.isFinished());
    const MealVision::Look look = asked.result();
    ASSERT_TRUE(look) << look.error().toStdString();
    EXPECT_EQ(std::get<PhotoMeal>(look.value()).items.size(), 1);
}

} // namespace
