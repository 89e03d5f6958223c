// The routine store: both files round trip, upsert keeps places, finding by name, entries a
// newer build wrote survive a rewrite, damaged files are set aside (never emptied) and a save
// that fails says so and changes nothing.
#include "routines/routinestore.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::test;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

Routine routine(const QString &name, Trigger trigger = Trigger::plain(Trigger::Kind::Wake))
{
    Routine r;
    r.id = QUuid::createUuid();
    r.name = name;
    r.instruction = QStringLiteral("Tidy the Downloads folder");
    r.trigger = std::move(trigger);
    r.approval = Approval::Auto;
    r.enabled = true;
    r.created = QDateTime::fromSecsSinceEpoch(1772700000, Qt::UTC);
    return r;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QJsonArray arrayIn(const QString &path)
{
    return QJsonDocument::fromJson(readAll(path)).array();
}

QStringList setAside(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files);
}

// The file as jq (an independent JSON reader) sees it.
QString jq(const QString &filter, const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter, file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(RoutineStore, BothFilesRoundTrip)
{
    TempFolder folder;
    Routine morning = routine("Morning news", Trigger::daily(7, 5, {2, 3, 4, 5, 6}));
    morning.lastRun = QDateTime::fromMSecsSinceEpoch(1772786700500, Qt::UTC);
    morning.modeID = QUuid::createUuid();
    morning.builtIn = QStringLiteral("morning");
    morning.approval = Approval::Ask;
    const Routine downloads = routine("Sort downloads", Trigger::fileAdded("/home/ada/Downloads", {"pdf"}));
    {
        RoutineStore store(folder.path());
        ASSERT_TRUE(store.upsert(morning).has_value());
        ASSERT_TRUE(store.upsert(downloads).has_value());
    }
    const RoutineStore again(folder.path());
    EXPECT_EQ(again.routines(), (QList<Routine>{morning, downloads}));
    EXPECT_TRUE(again.unknownRoutines().isEmpty());

    // The file's own form: an array of objects, dates as seconds since 1970, UUIDs upper case.
    const QJsonObject first = arrayIn(folder.file("routines.json")).at(0).toObject();
    EXPECT_EQ(first.value("approval").toString(), "ask");
    EXPECT_EQ(first.value("lastRun").toDouble(), 1772786700.5);
    EXPECT_EQ(first.value("id").toString(), morning.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(first.value("trigger").toObject().value("daily").toObject().value("hour").toInt(), 7);
    // Optional fields that are absent are left out.
    EXPECT_FALSE(arrayIn(folder.file("routines.json")).at(1).toObject().contains("lastRun"));

    for (const QString &name : {QStringLiteral("routines.json"), QStringLiteral("routine-runs.json")}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder.file(name)).constData(), &info), 0) << name.toStdString();
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name.toStdString();
    }
    EXPECT_EQ(arrayIn(folder.file("routine-runs.json")), QJsonArray());
    EXPECT_EQ(jq(".[0] | [.approval, .created, .lastRun, .trigger.daily.weekdays, .enabled]", folder.file("routines.json")),
              R"(["ask",1772700000,1772786700.5,[2,3,4,5,6],true])");
}

TEST(RoutineStore, RunsAreReadAsWritten)
{
    TempFolder folder;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString routineID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString undo = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray runs = QStringLiteral(
        R"([{"id":"%1","routineID":"%2","routineName":"Morning news","started":1772700000,)"
        R"("finished":1772700042.25,"status":"done","summary":"Read three headlines.","undoIDs":["%3"],"undone":false},)"
        R"({"id":"%1","routineID":"%2","routineName":"Morning news","started":"soon"}])")
                                .arg(id, routineID, undo)
                                .toUtf8();
    folder.write("routine-runs.json", runs);
    RoutineStore store(folder.path());
    ASSERT_EQ(store.runs().size(), 1);
    const RoutineRun run = store.runs().first();
    EXPECT_EQ(run.routineName, "Morning news");
    EXPECT_EQ(run.finished->toMSecsSinceEpoch(), 1772700042250);
    EXPECT_EQ(run.undoIDs, (QList<QUuid>{QUuid::fromString(undo)}));
    ASSERT_EQ(store.unknownRuns().size(), 1);

    // A routine saved later rewrites both files: the runs file keeps both of its entries.
    ASSERT_TRUE(store.upsert(routine("Morning news")).has_value());
    const QJsonArray written = arrayIn(folder.file("routine-runs.json"));
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written.at(1).toObject().value("started").toString(), "soon");
    EXPECT_EQ(RoutineStore(folder.path()).runs(), store.runs());
}

TEST(RoutineStore, UpsertReplacesInPlaceOrAppendsAndTellsOnce)
{
    TempFolder folder;
    RoutineStore store(folder.path());
    int changes = 0;
    store.setOnChange([&] { ++changes; });
    const Routine a = routine("A"), b = routine("B"), c = routine("C");
    for (const Routine &r : {a, b, c})
        ASSERT_TRUE(store.upsert(r).has_value());
    EXPECT_EQ(changes, 3);

    Routine renamed = b;
    renamed.name = QStringLiteral("B, renamed");
    renamed.enabled = false;
    ASSERT_TRUE(store.upsert(renamed).has_value());
    EXPECT_EQ(store.routines(), (QList<Routine>{a, renamed, c}));
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(RoutineStore(folder.path()).routines(), store.routines());
}

TEST(RoutineStore, FindingByName)
{
    RoutineStore store(std::nullopt);
    const Routine morningNews = routine("Morning news");
    const Routine news = routine("News");
    const Routine ete = routine(QStringLiteral("Rappel d'\u00E9t\u00E9"));
    for (const Routine &r : {morningNews, news, ete})
        ASSERT_TRUE(store.upsert(r).has_value());
    const std::pair<QString, std::optional<QUuid>> table[] = {
        {"news", news.id},              // exactly named, though "Morning news" comes first
        {"NEWS", news.id},              // in another letter case
        {"morning", morningNews.id},    // contained in one name only
        {"ING NE", morningNews.id},     // contained, any case
        {QStringLiteral("\u00C9T\u00C9"), ete.id}, // letters beyond ASCII fold too
        {"weather", std::nullopt},
        {"", std::nullopt},             // an empty text names nothing
    };
    for (const auto &[text, id] : table) {
        const std::optional<Routine> found = store.find(text);
        EXPECT_EQ(found ? std::optional<QUuid>(found->id) : std::nullopt, id) << text.toStdString();
    }
}

TEST(RoutineStore, EntriesItCantReadAreWrittenBackAfterTheOthers)
{
    TempFolder folder;
    const Routine known = routine("Known");
    auto knownJson = json::toValue(known);
    ASSERT_TRUE(knownJson.has_value());
    QJsonObject newer = knownJson->toObject();
    newer["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    newer["name"] = "From a newer build";
    newer["trigger"] = QJsonObject{{"teleported", QJsonObject{{"where", "Mars"}}}};
    QJsonObject twoKeys = newer;
    twoKeys["trigger"] = QJsonObject{{"wake", QJsonObject{}}, {"atLaunch", QJsonObject{}}};
    const QJsonArray file{newer, *knownJson, 5, "text", twoKeys};
    folder.write("routines.json", QJsonDocument(file).toJson());

    RoutineStore store(folder.path());
    EXPECT_EQ(store.routines(), QList<Routine>{known});
    EXPECT_EQ(store.unknownRoutines(), (QList<QJsonValue>{newer, 5, "text", twoKeys}));

    const Routine added = routine("Added");
    ASSERT_TRUE(store.upsert(added).has_value());
    const QJsonArray written = arrayIn(folder.file("routines.json"));
    ASSERT_EQ(written.size(), 6);
    EXPECT_EQ(written.at(0).toObject().value("name").toString(), "Known");
    EXPECT_EQ(written.at(1).toObject().value("name").toString(), "Added");
    EXPECT_EQ(written.at(2), QJsonValue(newer));
    EXPECT_EQ(written.at(3), QJsonValue(5));
    EXPECT_EQ(written.at(4), QJsonValue("text"));
    EXPECT_EQ(written.at(5), QJsonValue(twoKeys));
    EXPECT_TRUE(setAside(folder.path()).isEmpty());
    EXPECT_EQ(jq("[.[] | if type == \"object\" then (.trigger | keys[0]) else . end]", folder.file("routines.json")),
              R"(["wake","wake","teleported",5,"text","atLaunch"])");
}

TEST(RoutineStore, ADamagedFileIsSetAsideNeverEmptied)
{
    const std::pair<const char *, QByteArray> damaged[] = {
        {"an object", R"({"routines":[]})"},
        {"not JSON", R"([{"id": "cut off here)"},
        {"a bare number", "42"},
        {"nothing", ""},
    };
    for (const auto &[what, bytes] : damaged) {
        TempFolder folder;
        folder.write("routines.json", bytes);
        const QByteArray runs = "[]";
        folder.write("routine-runs.json", runs);

        RoutineStore store(folder.path());
        EXPECT_TRUE(store.routines().isEmpty()) << what;
        const QStringList aside = setAside(folder.path());
        ASSERT_EQ(aside.size(), 1) << what;
        EXPECT_TRUE(aside.first().startsWith("routines.unreadable-")) << what;
        EXPECT_TRUE(aside.first().endsWith(".json")) << what;
        EXPECT_EQ(readAll(folder.file(aside.first())), bytes) << what;

        // The store goes on working; what was set aside stays as it was.
        ASSERT_TRUE(store.upsert(routine("Fresh")).has_value()) << what;
        EXPECT_EQ(RoutineStore(folder.path()).routines().size(), 1) << what;
        EXPECT_EQ(readAll(folder.file(aside.first())), bytes) << what;
        EXPECT_EQ(setAside(folder.path()).size(), 1) << what;
    }
}

TEST(RoutineStore, AFailedSaveSaysSoAndChangesNothing)
{
    TempFolder root;
    // The folder is a file: nothing can be written inside it.
    const QString notAFolder = root.write("occupied", "x");
    RoutineStore store(notAFolder);
    int changes = 0;
    store.setOnChange([&] { ++changes; });

    const auto added = store.upsert(routine("Lost"));
    ASSERT_FALSE(added.has_value());
    EXPECT_TRUE(added.error().startsWith("Couldn't save routines.json")) << added.error().toStdString();
    EXPECT_TRUE(store.routines().isEmpty());
    EXPECT_EQ(changes, 0);

    // A replacement that can't be saved leaves the routine as it was.
    const Routine kept = routine("Kept");
    TempFolder folder;
    {
        RoutineStore good(folder.path());
        ASSERT_TRUE(good.upsert(kept).has_value());
    }
    RoutineStore reread(folder.path());
    // Swap the folder for a file between reading and saving.
    ASSERT_TRUE(QDir(folder.path()).removeRecursively());
    QFile blocker(folder.path());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Routine changed = kept;
    changed.name = QStringLiteral("Changed");
    ASSERT_FALSE(reread.upsert(changed).has_value());
    EXPECT_EQ(reread.routines(), QList<Routine>{kept});

    // The routines file written and only the runs file after it failing: the routine is on
    // disk, so the store shows it too, and the failure is still told.
    TempFolder third;
    RoutineStore runsBlocked(third.path());
    ASSERT_TRUE(QDir(third.path()).mkdir("routine-runs.json"));
    const Routine saved = routine("Saved");
    const auto told = runsBlocked.upsert(saved);
    ASSERT_FALSE(told.has_value());
    EXPECT_TRUE(told.error().startsWith("Couldn't save routine-runs.json")) << told.error().toStdString();
    EXPECT_EQ(runsBlocked.routines(), QList<Routine>{saved});
    EXPECT_EQ(arrayIn(third.file("routines.json")).size(), 1);
}

} // namespace
