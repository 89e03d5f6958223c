// Modes: the words of a step, the summary of a run, the name a user says, and "modes.json"
// (round trip read back by Python's json, an entry of a newer build kept, a damaged file set
// aside, the change signal, a failed save changing nothing).
#include "routines/modestore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

Mode mode(const char *name, QList<ModeStep> steps = {})
{
    Mode m;
    m.id = QUuid::createUuid();
    m.name = QString::fromUtf8(name);
    m.symbol = QStringLiteral("moon.fill");
    m.steps = std::move(steps);
    m.created = QDateTime::fromSecsSinceEpoch(1781510400);
    return m;
}

TEST(Modes, StepTexts)
{
    struct Case {
        const char *tool;
        const char *args;
        const char *text;
    };
    const QList<Case> cases{
        {"system_settings", R"({"setting":"dark_mode","value":"on"})", "Dark mode on"},
        {"system_settings", R"({"setting":"volume","value":"20"})", "Volume 20%"},
        {"system_settings", R"({"setting":"volume","value":35})", "Volume 35%"},
        {"system_settings", R"({"setting":"mute","value":"on"})", "Mute the sound"},
        {"system_settings", R"({"setting":"mute","value":"off"})", "Unmute the sound"},
        {"music", R"({"action":"pause"})", "Pause music"},
        {"open_workspace", R"({"name":"Writing"})", "Open the workspace \u201CWriting\u201D"},
        {"home_set", R"({"device":"Desk lamp"})", "Home set"},
        {"system_settings", "not json", "System settings"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stepText(QString::fromUtf8(c.tool), QString::fromUtf8(c.args)), QString::fromUtf8(c.text)) << c.args;
}

TEST(Modes, OutcomeSummary)
{
    EXPECT_EQ(outcomeSummary({{}, {QStringLiteral("a")}, {}, {}}), QStringLiteral("1 step done"));
    EXPECT_EQ(outcomeSummary({{}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {}, {}}),
              QStringLiteral("3 steps done"));
    EXPECT_EQ(outcomeSummary({{}, {}, {}, {}}), QStringLiteral("0 steps done"));
    EXPECT_EQ(outcomeSummary({{}, {QStringLiteral("a")}, {QStringLiteral("Volume 20% (no sound)"), QStringLiteral("Pause music (no player)")}, {}}),
              QStringLiteral("1 done \u00B7 couldn't: Volume 20% (no sound); Pause music (no player)"));
}

TEST(Modes, NamedByWhatTheUserSays)
{
    const QList<Mode> modes{mode("Night"), mode("Deep work"), mode("Movie night")};
    struct Case {
        const char *text;
        const char *found; // none: nullptr
    };
    const QList<Case> cases{
        {"/night", "Night"},
        {"night mode", "Night"},
        {"Switch to night mode please", "Night"},
        {"turn on the night mode", "Night"},
        {"night", nullptr},          // a one-word name needs "/" or " mode"
        {"deep work", "Deep work"},  // several words match on their own
        {"Start deep work now!", "Deep work"},
        {"activate the movie night mode.", "Movie night"},
        {"movie", nullptr},
        {"  ", nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<Mode> found = namedMode(modes, QString::fromUtf8(c.text));
        if (c.found)
            EXPECT_EQ(found ? found->name : QStringLiteral("none"), QString::fromUtf8(c.found)) << c.text;
        else
            EXPECT_FALSE(found) << c.text << " found " << (found ? found->name.toStdString() : "");
    }
}

TEST(Modes, StoreKeepsTheFileAndUnknownEntries)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(ModeStore::fileName());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"([{"id":"not a uuid","future":true}])");
    }
    Mode night = mode("Night", {{QStringLiteral("system_settings"), QStringLiteral(R"({"setting":"dark_mode","value":"on"})")}});
    {
        ModeStore store(dir.path());
        EXPECT_TRUE(store.list().isEmpty());
        QSignalSpy changed(&store, &ModeStore::changed);
        ASSERT_TRUE(store.upsert(night));
        EXPECT_EQ(changed.count(), 1);
        night.name = QStringLiteral("Late night");
        ASSERT_TRUE(store.upsert(night));
        ASSERT_TRUE(store.stampRun(night.id, QDateTime::fromSecsSinceEpoch(1781600000)));
        ASSERT_TRUE(store.stampRun(QUuid::createUuid(), QDateTime::currentDateTime())) << "no such mode: nothing";
    }
    EXPECT_EQ(QFile(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral("import json,sys; d=json.load(open(sys.argv[1])); "
                                                       "print(len(d), d[0]['name'], d[0]['lastRun'], d[0]['steps'][0]['tool'], d[1]['future'])"),
                  file});
    ASSERT_TRUE(python.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("2 Late night 1781600000 system_settings True"));
    ModeStore again(dir.path());
    ASSERT_EQ(again.list().size(), 1);
    EXPECT_EQ(again.list().first().name, QStringLiteral("Late night"));
    EXPECT_EQ(again.list().first().lastRun, QDateTime::fromSecsSinceEpoch(1781600000));
    EXPECT_EQ(again.named(QStringLiteral("late night")).value_or(Mode{}).id, night.id);
}

TEST(Modes, ADamagedFileIsSetAsideAndAFailedSaveChangesNothing)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(ModeStore::fileName());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"modes": "an object, not a list"})");
    }
    {
        ModeStore store(dir.path());
        EXPECT_TRUE(store.list().isEmpty());
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("modes.unreadable*")}).size(), 1);
    }
    // A folder that can't be: its parent is a file. Saving fails and the store shows what is on disk.
    QTemporaryDir other;
    {
        QFile blocker(QDir(other.path()).filePath(QStringLiteral("data")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ModeStore store(QDir(other.path()).filePath(QStringLiteral("data/mivel")));
    QSignalSpy changed(&store, &ModeStore::changed);
    const auto saved = store.upsert(mode("Night"));
    EXPECT_FALSE(saved);
    EXPECT_TRUE(store.list().isEmpty());
    EXPECT_EQ(changed.count(), 0);
}

TEST(Modes, RunWithoutARunnerOrAModeSaysWhy)
{
    ModeStore store(std::nullopt);
    const Mode night = mode("Night");
    ASSERT_TRUE(store.upsert(night));
    auto task = store.run(night.id, QStringLiteral("Home"));
    const ModeOutcome none = QCoro::waitFor(std::move(task));
    EXPECT_EQ(none.failed, QStringList{QStringLiteral("Modes can't run their steps in this build.")});
    store.useRunner([](Mode m, QString) -> QCoro::Task<ModeOutcome> { co_return ModeOutcome{m, {QStringLiteral("ran")}, {}, {}}; });
    auto ran = store.run(night.id, QStringLiteral("Home"));
    EXPECT_EQ(QCoro::waitFor(std::move(ran)).done, QStringList{QStringLiteral("ran")});
    auto gone = store.run(QUuid::createUuid(), QStringLiteral("Home"));
    EXPECT_EQ(QCoro::waitFor(std::move(gone)).failed, QStringList{QStringLiteral("That mode isn't saved any more.")});
}

} // namespace
