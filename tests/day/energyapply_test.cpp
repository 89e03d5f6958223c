// Carrying out the energy planner's suggestions in a vdir calendar: "Move it" on a repeating focus
// block moves only today's occurrence (khal lists the other days where they were) and the one
// journal entry's Undo, through the app's undoer, puts that occurrence back; a new focus block
// is a busy "Focus" event khal reads; a move whose occurrence isn't there as planned (gone, a UID
// that only begins the block's, moved meanwhile, someone else's meeting now, a read-only
// calendar) is left alone with nothing journaled; a write failing part-way puts back what the
// call moved, and what can't be put back is journaled so Undo still can.
#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "app/undocalendar.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "day/energyapply.h"

#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::day;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime at(int d, int h, int min = 0)
{
    return QDateTime(QDate(2026, 3, d), QTime(h, min), kBerlin);
}

// Writes a calendar file as another client would.
void writeIcs(const QString &path, const QByteArray &events)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events + "END:VCALENDAR\r\n");
}

QByteArray vevent(const char *uid, const char *summary, const char *start, const char *end, const char *extra = "")
{
    return QByteArray("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTAMP:20260301T000000Z\r\nSUMMARY:" + summary
           + "\r\nDTSTART;TZID=Europe/Berlin:" + start + "\r\nDTEND;TZID=Europe/Berlin:" + end + "\r\n" + extra
           + "END:VEVENT\r\n";
}

EnergyDay::Move moveOf(const QString &uid, const QString &title, QDateTime from, QDateTime to, double length = 3600)
{
    EnergyDay::Move m;
    m.uid = uid;
    m.id = brief::eventId(uid, from);
    m.title = title;
    m.from = from;
    m.to = to;
    m.length = length;
    return m;
}

// Fails the moves of one UID (the first `failures` times), else the vdir store.
class FailingStore final : public EventStore
{
public:
    FailingStore(QStringList folders, QString failing, int failures = 1)
        : m_store(std::move(folders))
        , m_failing(std::move(failing))
        , m_failures(failures)
    {
    }
    std::expected<void, CalendarError> removeEvent(const QString &id) override { return m_store.removeEvent(id); }
    std::expected<void, CalendarError> reopenReminder(const QString &id) override { return m_store.reopenReminder(id); }
    std::expected<void, CalendarError> removeReminder(const QString &id) override { return m_store.removeReminder(id); }
    std::expected<void, CalendarError> moveEvent(const QString &id, const QDateTime &s, const QDateTime &e) override
    {
        return m_store.moveEvent(id, s, e);
    }
    std::expected<void, CalendarError> moveOccurrence(const QString &id, const QDateTime &a, const QDateTime &s,
                                                      const QDateTime &e) override
    {
        if (id == m_failing && m_failures != 0) {
            --m_failures;
            return std::unexpected(CalendarError{CalendarError::Kind::Failed, QStringLiteral("the disk is full")});
        }
        return m_store.moveOccurrence(id, a, s, e);
    }

private:
    VdirEventStore m_store;
    QString m_failing;
    int m_failures;
};

class EnergyApply : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("cal/work"));
        settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("cfg")), QStringLiteral("test"));
        settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath(QStringLiteral("cal"))});
        settings->setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
        // A daily focus block at 14:00, a single one at 15:30, and a UID that begins another's.
        writeIcs(folder() + QStringLiteral("/deep.ics"),
                 vevent("deep", "Deep work", "20260309T140000", "20260309T150000", "RRULE:FREQ=DAILY;COUNT=5\r\n"));
        writeIcs(folder() + QStringLiteral("/report.ics"), vevent("report", "Write report", "20260311T153000", "20260311T163000"));
        writeIcs(folder() + QStringLiteral("/deep-2.ics"), vevent("deep-2", "Deep work 2", "20260311T170000", "20260311T173000"));
    }

    [[nodiscard]] QString folder() const { return m_dir.filePath(QStringLiteral("cal/work")); }
    [[nodiscard]] EnergyCalendar calendar() const
    {
        EnergyCalendar c = EnergyCalendar::fromSettings(*settings);
        c.zone = kBerlin;
        return c;
    }
    [[nodiscard]] QByteArray files() const
    {
        QByteArray all;
        for (const QString &name : QDir(folder()).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name)) {
            QFile f(QDir(folder()).filePath(name));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            all += name.toUtf8() + '\n' + f.readAll();
        }
        return all;
    }

    QString khal(const QString &day)
    {
        const QString config = m_dir.filePath(QStringLiteral("khal.conf"));
        QFile f(config);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[calendars]\n[[work]]\npath = %1\n[locale]\ntimeformat = %H:%M\n"
                               "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                               "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                               "local_timezone = Europe/Berlin\ndefault_timezone = Europe/Berlin\n"
                               "[default]\ndefault_calendar = work\n")
                    .arg(folder())
                    .toUtf8());
        f.close();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        process.setProcessEnvironment(environment);
        process.start(QStandardPaths::findExecutable(QStringLiteral("khal")),
                      {QStringLiteral("-c"), config, QStringLiteral("list"), day, QStringLiteral("1d")});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    std::unique_ptr<SettingsStore> settings;
    QTemporaryDir m_dir;
};

TEST_F(EnergyApply, MoveItMovesOnlyTodaysOccurrenceAndUndoPutsItBack)
{
    UndoJournal journal(std::nullopt);
    EnergyDay::Plan plan;
    plan.moves = {moveOf(QStringLiteral("deep"), QStringLiteral("Deep work"), at(11, 14), at(11, 10))};
    const auto applied = applyEnergy(plan, journal, calendar(), at(11, 8));
    ASSERT_TRUE(applied) << qPrintable(applied.error());
    EXPECT_EQ(applied->said, QStringLiteral("Moved 1 focus block to a better time"));
    ASSERT_TRUE(applied->undo);

    const QString moved = khal(QStringLiteral("2026-03-11"));
    EXPECT_TRUE(moved.contains(QStringLiteral("10:00-11:00 Deep work"))) << qPrintable(moved);
    EXPECT_FALSE(moved.contains(QStringLiteral("14:00-15:00 Deep work"))) << qPrintable(moved);
    for (const char *other : {"2026-03-10", "2026-03-12"}) {
        const QString day = khal(QString::fromLatin1(other));
        EXPECT_TRUE(day.contains(QStringLiteral("14:00-15:00 Deep work"))) << other << qPrintable(day);
    }

    const auto entry = journal.entry(*applied->undo);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->events);
    ASSERT_TRUE(entry->eventTimes);
    ASSERT_EQ(entry->eventTimes->size(), 1);
    EXPECT_EQ(entry->eventTimes->at(0).start, at(11, 14));
    EXPECT_EQ(entry->eventTimes->at(0).occurrence, at(11, 10));

    SettingFolderEventStore store(*settings);
    Undoer undoer(journal, Undoer::Services{nullptr, &store, nullptr, nullptr, nullptr, nullptr});
    const auto undone = test::await(undoer.undo(*applied->undo));
    ASSERT_TRUE(undone);
    const QString back = khal(QStringLiteral("2026-03-11"));
    EXPECT_TRUE(back.contains(QStringLiteral("14:00-15:00 Deep work"))) << qPrintable(back);
    EXPECT_FALSE(back.contains(QStringLiteral("10:00-11:00 Deep work"))) << qPrintable(back);
    EXPECT_TRUE(khal(QStringLiteral("2026-03-12")).contains(QStringLiteral("14:00-15:00 Deep work")));
}

TEST_F(EnergyApply, AnOccurrenceMovedBeforeMovesAgainAndComesBackToItsLastPlace)
{
    UndoJournal journal(std::nullopt);
    EnergyDay::Plan first;
    first.moves = {moveOf(QStringLiteral("deep"), QStringLiteral("Deep work"), at(11, 14), at(11, 12))};
    ASSERT_TRUE(applyEnergy(first, journal, calendar(), at(11, 8)));
    EnergyDay::Plan second;
    second.moves = {moveOf(QStringLiteral("deep"), QStringLiteral("Deep work"), at(11, 12), at(11, 9))};
    const auto applied = applyEnergy(second, journal, calendar(), at(11, 8));
    ASSERT_TRUE(applied && applied->undo);
    EXPECT_TRUE(khal(QStringLiteral("2026-03-11")).contains(QStringLiteral("09:00-10:00 Deep work")));

    SettingFolderEventStore store(*settings);
    Undoer undoer(journal, Undoer::Services{nullptr, &store, nullptr, nullptr, nullptr, nullptr});
    ASSERT_TRUE(test::await(undoer.undo(*applied->undo)));
    const QString back = khal(QStringLiteral("2026-03-11"));
    EXPECT_TRUE(back.contains(QStringLiteral("12:00-13:00 Deep work"))) << qPrintable(back);
    EXPECT_EQ(back.count(QStringLiteral("Deep work ⟳")), 1) << qPrintable(back); // khal marks a repeating one
}

TEST_F(EnergyApply, BlockItAddsABusyFocusEventAndUndoTakesItOut)
{
    UndoJournal journal(std::nullopt);
    EnergyDay::Plan plan;
    plan.newFocus = Interval{at(11, 9, 30), at(11, 11)};
    const auto applied = applyEnergy(plan, journal, calendar(), at(11, 8));
    ASSERT_TRUE(applied) << qPrintable(applied.error());
    EXPECT_EQ(applied->said, QStringLiteral("Added focus time to your calendar"));
    const QString listed = khal(QStringLiteral("2026-03-11"));
    EXPECT_TRUE(listed.contains(QStringLiteral("09:30-11:00 Focus"))) << qPrintable(listed);
    EXPECT_TRUE(files().contains("Put in your best hours by Mivel."));
    EXPECT_FALSE(files().contains("TRANSP:TRANSPARENT"));

    const auto entry = journal.entry(*applied->undo);
    ASSERT_TRUE(entry && entry->events && entry->eventTimes);
    EXPECT_EQ(entry->events->size(), 1);
    EXPECT_TRUE(entry->eventTimes->isEmpty()) << "an empty list, not a missing one";

    SettingFolderEventStore store(*settings);
    Undoer undoer(journal, Undoer::Services{nullptr, &store, nullptr, nullptr, nullptr, nullptr});
    ASSERT_TRUE(test::await(undoer.undo(*applied->undo)));
    EXPECT_FALSE(khal(QStringLiteral("2026-03-11")).contains(QStringLiteral("Focus")));
}

TEST_F(EnergyApply, AMoveWhoseOccurrenceIsNotThereAsPlannedIsLeftAlone)
{
    struct Case {
        const char *name;
        EnergyDay::Move move;
        bool attendees = false;
        bool writable = true;
    };
    const QList<Case> cases{
        {"a UID that only begins the block's", moveOf(QStringLiteral("deep-"), QStringLiteral("Deep work 2"), at(11, 17), at(11, 10), 1800)},
        {"an occurrence that has gone", moveOf(QStringLiteral("standup"), QStringLiteral("Standup"), at(11, 9), at(11, 10))},
        {"moved a minute or more since planning", moveOf(QStringLiteral("report"), QStringLiteral("Write report"), at(11, 15, 29), at(11, 10))},
        {"someone else's meeting now", moveOf(QStringLiteral("report"), QStringLiteral("Write report"), at(11, 15, 30), at(11, 10)), true},
        {"in a calendar Mivel can't write", moveOf(QStringLiteral("report"), QStringLiteral("Write report"), at(11, 15, 30), at(11, 10)), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EnergyCalendar cal = calendar();
        const auto read = cal.read;
        cal.read = [read, c](const QDateTime &from, const QDateTime &to) {
            auto events = read(from, to);
            for (auto &[event, writable] : events) {
                if (c.attendees)
                    event.attendees = {QStringLiteral("Bo")};
                writable = c.writable;
            }
            return events;
        };
        const QByteArray before = files();
        UndoJournal journal(std::nullopt);
        EnergyDay::Plan plan;
        plan.moves = {c.move};
        const auto applied = applyEnergy(plan, journal, cal, at(11, 8));
        ASSERT_TRUE(applied);
        EXPECT_EQ(applied->said, QStringLiteral("Nothing needed moving"));
        EXPECT_FALSE(applied->undo);
        EXPECT_TRUE(journal.entries().isEmpty());
        EXPECT_EQ(files(), before);
    }
}

TEST_F(EnergyApply, AWriteFailingPartWayPutsBackWhatTheCallMoved)
{
    EnergyDay::Plan plan;
    plan.moves = {moveOf(QStringLiteral("deep"), QStringLiteral("Deep work"), at(11, 14), at(11, 10)),
                  moveOf(QStringLiteral("report"), QStringLiteral("Write report"), at(11, 15, 30), at(11, 11))};
    // The second move fails: the first is put back, nothing is journaled.
    {
        EnergyCalendar cal = calendar();
        cal.store = std::make_shared<FailingStore>(QStringList{folder()}, QStringLiteral("report"));
        UndoJournal journal(std::nullopt);
        const auto applied = applyEnergy(plan, journal, cal, at(11, 8));
        ASSERT_FALSE(applied);
        EXPECT_TRUE(applied.error().contains(QStringLiteral("Couldn't move “Write report”: the disk is full.")))
            << qPrintable(applied.error());
        EXPECT_TRUE(applied.error().contains(QStringLiteral("Nothing in your calendar was changed.")));
        EXPECT_TRUE(journal.entries().isEmpty());
        const QString day = khal(QStringLiteral("2026-03-11"));
        EXPECT_TRUE(day.contains(QStringLiteral("14:00-15:00 Deep work"))) << qPrintable(day);
        EXPECT_TRUE(day.contains(QStringLiteral("15:30-16:30 Write report"))) << qPrintable(day);
    }

    // The new focus block can't be written: the moves go back too.
    {
        EnergyDay::Plan withFocus;
        withFocus.moves = {plan.moves[0]};
        withFocus.newFocus = Interval{at(11, 16, 30), at(11, 17)};
        EnergyCalendar cal = calendar();
        cal.write = [](const QString &, const NewEvent &, const QTimeZone &) -> std::expected<QString, QString> {
            return std::unexpected(QStringLiteral("the calendar is read-only"));
        };
        UndoJournal journal(std::nullopt);
        const auto applied = applyEnergy(withFocus, journal, cal, at(11, 8));
        ASSERT_FALSE(applied);
        EXPECT_TRUE(applied.error().startsWith(QStringLiteral("Couldn't add focus time to your calendar: the calendar is read-only.")));
        EXPECT_TRUE(journal.entries().isEmpty());
        EXPECT_TRUE(khal(QStringLiteral("2026-03-11")).contains(QStringLiteral("14:00-15:00 Deep work")));
    }

    // Putting back fails as well: what stayed moved is journaled, and its Undo puts it back.
    {
        EnergyCalendar cal = calendar();
        // The first move goes through, the second fails, and the first's way back fails once.
        auto store = std::make_shared<FailingStore>(QStringList{folder()}, QStringLiteral("report"), 1);
        struct Chain final : EventStore {
            std::shared_ptr<FailingStore> inner;
            int deepMoves = 0;
            std::expected<void, CalendarError> removeEvent(const QString &id) override { return inner->removeEvent(id); }
            std::expected<void, CalendarError> reopenReminder(const QString &id) override { return inner->reopenReminder(id); }
            std::expected<void, CalendarError> removeReminder(const QString &id) override { return inner->removeReminder(id); }
            std::expected<void, CalendarError> moveEvent(const QString &id, const QDateTime &s, const QDateTime &e) override
            {
                return inner->moveEvent(id, s, e);
            }
            std::expected<void, CalendarError> moveOccurrence(const QString &id, const QDateTime &a, const QDateTime &s,
                                                              const QDateTime &e) override
            {
                if (id == QLatin1String("deep") && ++deepMoves == 2)
                    return std::unexpected(CalendarError{CalendarError::Kind::Failed, QStringLiteral("locked")});
                return inner->moveOccurrence(id, a, s, e);
            }
        };
        auto chain = std::make_shared<Chain>();
        chain->inner = store;
        cal.store = chain;
        UndoJournal journal(std::nullopt);
        // Answered as a change, so the page offers the Undo its words point to.
        const auto applied = applyEnergy(plan, journal, cal, at(11, 8));
        ASSERT_TRUE(applied);
        EXPECT_TRUE(applied->said.contains(QStringLiteral("1 focus block stayed at the new time; Undo puts it back.")))
            << qPrintable(applied->said);
        ASSERT_EQ(journal.entries().size(), 1);
        const UndoJournal::Entry entry = journal.entries().first();
        EXPECT_EQ(applied->undo, entry.id);
        EXPECT_EQ(entry.title, QStringLiteral("Moved 1 focus block to a better time"));
        EXPECT_TRUE(khal(QStringLiteral("2026-03-11")).contains(QStringLiteral("10:00-11:00 Deep work")));
        SettingFolderEventStore undoStore(*settings);
        Undoer undoer(journal, Undoer::Services{nullptr, &undoStore, nullptr, nullptr, nullptr, nullptr});
        ASSERT_TRUE(test::await(undoer.undo(entry.id)));
        EXPECT_TRUE(khal(QStringLiteral("2026-03-11")).contains(QStringLiteral("14:00-15:00 Deep work")));
    }
}

TEST_F(EnergyApply, WithoutAccessOrAWritableCalendarNothingIsWritten)
{
    const QByteArray before = files();
    EnergyDay::Plan plan;
    plan.moves = {moveOf(QStringLiteral("report"), QStringLiteral("Write report"), at(11, 15, 30), at(11, 10))};
    plan.newFocus = Interval{at(11, 9), at(11, 10)};
    UndoJournal journal(std::nullopt);

    settings->remove(QLatin1String(calendarfolders::kCalendarAccessKey));
    auto applied = applyEnergy(plan, journal, calendar(), at(11, 8));
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error(), QString::fromUtf8(kNoCalendarAccess));

    settings->setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
    EnergyCalendar noFolder = calendar();
    noFolder.folder.reset();
    applied = applyEnergy(plan, journal, noFolder, at(11, 8));
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error(), QStringLiteral("There is no calendar Mivel can write to."));
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(journal.entries().isEmpty());
}

TEST(EnergySummary, CountsTheMovesAndTheNewBlock)
{
    struct Case {
        qsizetype moved;
        bool added;
        const char *said;
    };
    for (const Case &c : {Case{0, false, "Nothing needed moving"}, Case{0, true, "Added focus time to your calendar"},
                          Case{1, false, "Moved 1 focus block to a better time"},
                          Case{3, true, "Moved 3 focus blocks to a better time, and added one"}})
        EXPECT_EQ(energySummary(c.moved, c.added), QString::fromUtf8(c.said));
}

} // namespace
