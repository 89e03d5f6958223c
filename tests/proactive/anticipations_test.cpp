// The built-in anticipations as routines of the store: installed under their fixed ids while
// their switches are on (meetings and disk space by default), taking the lead and threshold of
// the proactive settings and the approval of the autonomy level; what the user changed on them
// (switched off, approval) survives a sync that doesn't reset it; a switch turned off, or the
// level "off", takes them out; nothing else in the store is touched, and an unchanged sync
// writes nothing.
#include "app/settingsstore.h"
#include "brief/anticipations.h"
#include "routines/routinestore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QUuid kMeetings(QStringLiteral("0B000000-0000-0000-0000-000000000001"));
const QUuid kDownloads(QStringLiteral("0B000000-0000-0000-0000-000000000002"));
const QUuid kDisk(QStringLiteral("0B000000-0000-0000-0000-000000000003"));

class Builtins : public ::testing::Test
{
protected:
    Builtins() { store.setOnChange([this] { ++saves; }); }

    void sync(bool reset = false, Anticipations::Values values = {5, 15})
    {
        Anticipations::sync(settings, store, reset, values, now);
    }
    std::optional<Routine> stored(const QUuid &id) const
    {
        for (const Routine &r : store.routines())
            if (r.id == id)
                return r;
        return std::nullopt;
    }
    QList<QUuid> ids() const
    {
        QList<QUuid> found;
        for (const Routine &r : store.routines())
            found << r.id;
        return found;
    }

    QTemporaryDir folder;
    SettingsStore settings{folder.path(), QStringLiteral("anticipations-test")};
    RoutineStore store{folder.path()};
    int saves = 0;
    QDateTime now = QDateTime::fromSecsSinceEpoch(1781600000);
};

TEST_F(Builtins, InstalledByDefaultAndWrittenOnlyWhenTheyChange)
{
    Routine mine;
    mine.id = QUuid::createUuid();
    mine.name = QStringLiteral("Mine");
    mine.trigger = Trigger::every(60);
    mine.created = now;
    ASSERT_TRUE(store.upsert(mine));
    saves = 0;

    sync();
    EXPECT_EQ(ids(), (QList<QUuid>{mine.id, kMeetings, kDisk})) << "filing downloads is off by default";
    const Routine meetings = *stored(kMeetings);
    EXPECT_EQ(meetings.trigger, Trigger::beforeMeeting(5));
    EXPECT_EQ(meetings.approval, Approval::Ask);
    EXPECT_TRUE(meetings.enabled);
    EXPECT_EQ(meetings.builtIn, std::optional<QString>(QStringLiteral("meetings")));
    EXPECT_EQ(stored(kDisk)->trigger, Trigger::diskBelow(15));
    EXPECT_EQ(stored(kDisk)->builtIn, std::optional<QString>(QStringLiteral("diskSpace")));
    const int afterInstall = saves;

    now = now.addSecs(3600);
    sync();
    EXPECT_EQ(saves, afterInstall) << "nothing changed, nothing written";
    EXPECT_EQ(stored(kMeetings)->created, meetings.created) << "its creation date stays";

    // Read back from the files, as at the next launch.
    RoutineStore again(folder.path());
    EXPECT_EQ(again.routines(), store.routines());
}

TEST_F(Builtins, WhatTheUserChangedStaysUnlessTheLevelChanges)
{
    sync();
    Routine meetings = *stored(kMeetings);
    meetings.enabled = false;
    meetings.approval = Approval::Auto;
    meetings.lastRun = now;
    ASSERT_TRUE(store.upsert(meetings));

    sync(false, {10, 20});
    Routine after = *stored(kMeetings);
    EXPECT_EQ(after.trigger, Trigger::beforeMeeting(10)) << "the new lead";
    EXPECT_FALSE(after.enabled);
    EXPECT_EQ(after.approval, Approval::Auto);
    EXPECT_EQ(after.lastRun, meetings.lastRun);
    EXPECT_EQ(stored(kDisk)->trigger, Trigger::diskBelow(20));

    settings.setValue(QStringLiteral("pro.autonomy"), QStringLiteral("ask"));
    sync(true, {10, 20});
    EXPECT_EQ(stored(kMeetings)->approval, Approval::Ask) << "a new level resets the approval";
    EXPECT_FALSE(stored(kMeetings)->enabled);

    settings.setValue(QStringLiteral("pro.autonomy"), QStringLiteral("act"));
    sync(true, {10, 20});
    EXPECT_EQ(stored(kMeetings)->approval, Approval::Auto);
    EXPECT_EQ(stored(kDisk)->approval, Approval::Auto);
}

TEST_F(Builtins, SwitchesOffAndTheLevelOffTakeThemOut)
{
    Routine mine;
    mine.id = QUuid::createUuid();
    mine.name = QStringLiteral("Mine");
    mine.trigger = Trigger::every(30);
    mine.created = now;
    ASSERT_TRUE(store.upsert(mine));
    settings.setValue(Anticipations::key(Anticipations::Kind::Downloads), true);
    sync();
    EXPECT_EQ(ids(), (QList<QUuid>{mine.id, kMeetings, kDownloads, kDisk}));

    Anticipations::setOn(settings, Anticipations::Kind::Meetings, false);
    sync();
    EXPECT_EQ(ids(), (QList<QUuid>{mine.id, kDownloads, kDisk}));

    settings.setValue(QStringLiteral("pro.autonomy"), QStringLiteral("off"));
    sync(true);
    EXPECT_EQ(ids(), QList<QUuid>{mine.id}) << "only the user's own stays";
    EXPECT_EQ(RoutineStore(folder.path()).routines().size(), 1) << "taken out of the file too";

    settings.setValue(QStringLiteral("pro.autonomy"), QStringLiteral("ask"));
    Anticipations::setOn(settings, Anticipations::Kind::Meetings, true);
    sync(true);
    EXPECT_EQ(ids(), (QList<QUuid>{mine.id, kMeetings, kDownloads, kDisk}));
}

// Filing downloads, switched on, is a routine waiting for any file that lands in ~/Downloads,
// asking before it moves anything (unless on Autopilot); switched off again, it goes.
TEST_F(Builtins, FilingDownloadsWaitsForNewFilesInDownloads)
{
    Anticipations::setOn(settings, Anticipations::Kind::Downloads, true);
    sync();
    const std::optional<Routine> downloads = stored(kDownloads);
    ASSERT_TRUE(downloads);
    EXPECT_EQ(downloads->name, QStringLiteral("File new downloads where they belong"));
    EXPECT_EQ(downloads->trigger, Trigger::fileAdded(QDir::homePath() + QStringLiteral("/Downloads"), {}));
    EXPECT_EQ(downloads->approval, Approval::Ask);
    EXPECT_EQ(downloads->builtIn, std::optional<QString>(QStringLiteral("downloads")));
    EXPECT_TRUE(downloads->instruction.contains(QStringLiteral("never delete")));
    EXPECT_EQ(RoutineStore(folder.path()).routines(), store.routines()) << "kept in the file";

    Anticipations::setOn(settings, Anticipations::Kind::Downloads, false);
    sync();
    EXPECT_FALSE(stored(kDownloads));
}

TEST(AnticipationKeys, WhichSettingsCallForASync)
{
    struct Case {
        const char *key;
        bool concerns;
        bool reset;
    };
    for (const Case &c : {Case{"pro.autonomy", true, true}, Case{"pro.ant.meetings", true, false},
                          Case{"pro.ant.diskSpace", true, false}, Case{"pro.prepMinutes", true, false},
                          Case{"pro.diskAlertGB", true, false}, Case{"pro.meetingPrep", false, false},
                          Case{"pro.autonomyX", false, false}}) {
        bool reset = !c.reset;
        EXPECT_EQ(Anticipations::concerns(QString::fromLatin1(c.key), &reset), c.concerns) << c.key;
        EXPECT_EQ(reset, c.reset) << c.key;
    }
}

} // namespace
