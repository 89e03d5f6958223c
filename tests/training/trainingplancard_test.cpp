// The week's training plan as the Training part's plan card shows and books it: start times that
// stay on the wall clock across a change of the clocks and within their day, the same plan
// whatever order the workouts come in; the card over a vdir calendar with a daily meeting (the
// sessions keep clear of it, go in as one undo, keep their times once booked, and come out again
// through the app's undoer), a calendar changed behind the card (nothing written, the new plan
// shown), no calendar access, a week with nothing to add, an undo that fails; and the card in a
// window beside the strength log, its button adding and then undoing.
#include "healthui/trainingsectionplan.h"

#include "app/calendarfolders.h"
#include "app/clocktext.h"
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "healthstore/healthstore.h"
#include "healthui/healthuiviews.h"
#include "support/coro.h"
#include "support/finditem.h"
#include "support/testenv.h"
#include "support/wait.h"
#include "training/trainingplan.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace mivel;
using namespace mivel::health;
using training::DayKind;
using training::PlanDay;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

Workout workout(const QString &sport, const QDateTime &start, int minutes, std::optional<double> strain = std::nullopt)
{
    Workout w;
    w.id = sport + QString::number(start.toSecsSinceEpoch());
    w.sport = sport;
    w.start = start;
    w.end = start.addSecs(qint64(minutes) * 60);
    w.source = QStringLiteral("WHOOP");
    w.strain = strain;
    return w;
}

QList<PlanDay> planAt(const QDateTime &now, QList<Workout> workouts = {}, training::BusyCheck busy = {})
{
    training::PlanInputs in;
    in.workouts = std::move(workouts);
    in.now = now;
    in.zone = kBerlin;
    in.busy = std::move(busy);
    return training::week(in);
}

} // namespace

// The slots are wall-clock times of their day: 18:30 on the Sunday the clocks go forward (not
// 19:30), and a usual hour just before midnight stays in its day at 23:45.
TEST(TrainingPlanTimes, SlotsKeepTheirWallClockAndTheirDay)
{
    // No workouts: training days 1, 3 and 5 at 18:30; tomorrow is 29 March, when Berlin skips an hour.
    const QList<PlanDay> spring = planAt(QDateTime(QDate(2026, 3, 28), QTime(12, 0), kBerlin));
    ASSERT_EQ(spring[0].kind, DayKind::Hard);
    ASSERT_TRUE(spring[0].start);
    EXPECT_EQ(spring[0].start->toTimeZone(kBerlin), QDateTime(QDate(2026, 3, 29), QTime(18, 30), kBerlin));
    EXPECT_EQ(spring[2].start->toTimeZone(kBerlin).time(), QTime(18, 30));
    // 25 October: the clocks go back; the day has 25 hours.
    const QList<PlanDay> autumn = planAt(QDateTime(QDate(2026, 10, 24), QTime(12, 0), kBerlin));
    EXPECT_EQ(autumn[0].start->toTimeZone(kBerlin), QDateTime(QDate(2026, 10, 25), QTime(18, 30), kBerlin));

    // Late sessions on three different Tuesdays (23:50, 23:55, 23:58): the median rounds to midnight.
    const QDateTime now(QDate(2026, 3, 9), QTime(12, 0), kBerlin); // a Monday
    QList<Workout> late;
    for (const auto &[back, minute] : {std::pair{6, 50}, std::pair{13, 55}, std::pair{20, 58}})
        late << workout(QStringLiteral("Run"), QDateTime(now.date().addDays(-back), QTime(23, minute), kBerlin), 30);
    const QList<PlanDay> plan = planAt(now, late);
    const auto tuesday = std::ranges::find_if(plan, [](const PlanDay &d) { return d.date.date().dayOfWeek() == 2; });
    ASSERT_NE(tuesday, plan.end());
    ASSERT_NE(tuesday->kind, DayKind::Rest);
    ASSERT_TRUE(tuesday->start);
    EXPECT_EQ(tuesday->start->toTimeZone(kBerlin), QDateTime(tuesday->date.date(), QTime(23, 45), kBerlin))
        << tuesday->start->toString(Qt::ISODate).toStdString();
}

// Two sports met equally often: whichever order the store hands the workouts in, the plan is the
// same (it is made again at every reload, so it must not flip).
TEST(TrainingPlanTimes, TheSamePlanWhateverTheWorkoutsOrder)
{
    const QDateTime now(QDate(2026, 3, 9), QTime(12, 0), kBerlin);
    QList<Workout> workouts{workout(QStringLiteral("Run"), now.addDays(-3), 50, 15),
                            workout(QStringLiteral("Ride"), now.addDays(-11), 70, 16),
                            workout(QStringLiteral("Swim"), now.addDays(-20), 40)};
    const QList<PlanDay> forward = planAt(now, workouts);
    std::ranges::reverse(workouts);
    EXPECT_EQ(planAt(now, workouts), forward);
    EXPECT_EQ(forward[0].sport, QStringLiteral("Ride")) << "the tie goes to the sport met first in time";
}

namespace {

// A daily meeting 18:00–19:00 (a recurring series), written as another app would.
const QByteArray kMeeting = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
                            "UID:standup-series\r\nDTSTAMP:20260301T080000Z\r\nDTSTART:20260301T170000Z\r\n"
                            "DTEND:20260301T180000Z\r\nRRULE:FREQ=DAILY;COUNT=40\r\nSUMMARY:Team sync\r\n"
                            "END:VEVENT\r\nEND:VCALENDAR\r\n";

QByteArray busyEvent(const QString &uid, const QDateTime &from, const QDateTime &to)
{
    const auto stamp = [](const QDateTime &t) { return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1(); };
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid.toLatin1()
           + "\r\nDTSTAMP:20260301T080000Z\r\nDTSTART:" + stamp(from) + "\r\nDTEND:" + stamp(to)
           + "\r\nSUMMARY:Busy\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

struct CardFixture {
    test::TempFolder folder;
    QString calendar = folder.file(QStringLiteral("calendars/personal"));
    SettingsStore settings{folder.file(QStringLiteral("config")), QStringLiteral("test")};
    HealthStore store{folder.file(QStringLiteral("health.json")), &settings, kBerlin};
    UndoJournal journal{folder.file(QStringLiteral("undo.json"))};
    SettingFolderEventStore events{settings};
    Undoer undoer{journal, Undoer::Services{.events = &events}};
    QDateTime now{QDate(2026, 3, 5), QTime(12, 0), kBerlin}; // a Thursday; the plan runs 6–12 March
    int written = 0;
    std::optional<QString> undoFails;

    CardFixture()
    {
        QDir().mkpath(calendar);
        QFile meeting(QDir(calendar).filePath(QStringLiteral("standup-series.ics")));
        meeting.open(QIODevice::WriteOnly);
        meeting.write(kMeeting);
        meeting.close();
        settings.setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{calendar});
        settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
    }

    TrainingPlanCard::Services services()
    {
        TrainingPlanCard::Services s;
        s.store = [this]() -> HealthStore & { return store; };
        s.settings = &settings;
        s.journal = &journal;
        s.undo = [this](QUuid entry) -> QCoro::Task<std::optional<QString>> {
            if (undoFails)
                co_return undoFails;
            QCoro::Task<std::expected<UndoReport, UndoError>> undoing = undoer.undo(entry);
            const auto undone = co_await std::move(undoing);
            if (!undone)
                co_return undone.error().message;
            co_return undone->message().isEmpty() ? std::nullopt : std::optional<QString>(undone->message());
        };
        s.now = [this] { return now; };
        s.zone = kBerlin;
        s.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
        s.clockHours = [] { return HourCycle::TwentyFour; };
        s.calendarWritten = [this] { ++written; };
        return s;
    }

    [[nodiscard]] QStringList sessionFiles() const
    {
        QStringList files = QDir(calendar).entryList({QStringLiteral("*.ics")}, QDir::Files);
        files.removeAll(QStringLiteral("standup-series.ics"));
        return files;
    }
};

QStringList times(const TrainingPlanCard &card)
{
    QStringList out;
    for (const QVariant &t : card.tiles())
        out << t.toMap().value(QStringLiteral("time")).toString();
    return out;
}

QList<bool> booked(const TrainingPlanCard &card)
{
    QList<bool> out;
    for (const QVariant &t : card.tiles())
        out << t.toMap().value(QStringLiteral("booked")).toBool();
    return out;
}

} // namespace

// The sessions keep clear of the daily meeting (07:00, since 18:30 would run into it), go in as
// one undo entry and stay at the times shown; a card made afterwards says they are in the
// calendar; Undo takes exactly them out again.
TEST(TrainingPlanCard, BooksAroundTheMeetingKeepsItsTimesAndUndoes)
{
    CardFixture f;
    TrainingPlanCard card(f.services());
    card.reload();
    card.waitForWork();
    ASSERT_TRUE(card.loaded());
    const QStringList shown = times(card);
    EXPECT_EQ(shown, (QStringList{"07:00", " ", "07:00", " ", "07:00", " ", " "}));
    const QVariantMap first = card.tiles().at(0).toMap();
    EXPECT_EQ(first.value("weekday").toString(), QStringLiteral("Fri"));
    EXPECT_EQ(first.value("symbol").toString(), QStringLiteral("flame.fill"));
    EXPECT_EQ(first.value("help").toString(), QStringLiteral("A day after rest \u2014 room to push \u00B7 about 60 min"));
    EXPECT_EQ(card.tiles().at(1).toMap().value("help").toString(), QStringLiteral("Rest lets the training land"));
    EXPECT_EQ(card.next(), QStringLiteral("Next: Run Friday, a day after rest \u2014 room to push."));
    EXPECT_EQ(card.state(), QStringLiteral("add"));

    card.add();
    card.waitForWork();
    EXPECT_EQ(card.problem(), QString());
    EXPECT_EQ(card.note(), QStringLiteral("Added 3 sessions to your calendar."));
    ASSERT_TRUE(card.added());
    EXPECT_EQ(card.state(), QStringLiteral("undo"));
    EXPECT_EQ(f.written, 1);
    const QStringList files = f.sessionFiles();
    ASSERT_EQ(files.size(), 3);
    const std::optional<UndoJournal::Entry> entry = f.journal.entry(*card.added());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, QStringLiteral("Planned 3 training sessions"));
    const QList<CalendarEvent> events = VdirCalendar({f.calendar}, kBerlin).events(f.now, f.now.addDays(9));
    int sessions = 0;
    for (const CalendarEvent &e : events) {
        if (!training::isPlannedSession(e))
            continue;
        ++sessions;
        EXPECT_EQ(e.start.toTimeZone(kBerlin).time(), QTime(7, 0));
        EXPECT_EQ(e.url, training::sessionLink(e.start));
    }
    EXPECT_EQ(sessions, 3);

    // Made again (the store changed, the page came back): the same times, now marked booked.
    card.reload();
    card.waitForWork();
    EXPECT_EQ(times(card), shown);
    EXPECT_EQ(booked(card), (QList<bool>{true, false, true, false, true, false, false}));
    TrainingPlanCard later(f.services());
    later.reload();
    later.waitForWork();
    EXPECT_EQ(later.state(), QStringLiteral("booked"));
    later.add(); // nothing is written twice
    later.waitForWork();
    EXPECT_EQ(later.note(), QStringLiteral("These sessions are already in your calendar."));
    EXPECT_EQ(f.sessionFiles().size(), 3);

    card.undo();
    card.waitForWork();
    EXPECT_EQ(card.problem(), QString());
    EXPECT_EQ(card.state(), QStringLiteral("add"));
    EXPECT_TRUE(f.sessionFiles().isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(f.calendar).filePath(QStringLiteral("standup-series.ics")))) << "only what it added";
    EXPECT_EQ(f.written, 2);
}

// Something took a shown time after the card was drawn: nothing is written and the new plan is
// shown. Without calendar access, or with no free time all week, nothing is written either, no
// undo entry is made, and the card says why. An undo that fails keeps Undo and says so.
TEST(TrainingPlanCard, WritesNothingItCantStandBehind)
{
    {
        CardFixture f;
        TrainingPlanCard card(f.services());
        card.reload();
        card.waitForWork();
        ASSERT_EQ(times(card).at(0), QStringLiteral("07:00"));
        QFile taken(QDir(f.calendar).filePath(QStringLiteral("dentist.ics")));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write(busyEvent(QStringLiteral("dentist"), QDateTime(QDate(2026, 3, 6), QTime(7, 0), kBerlin),
                              QDateTime(QDate(2026, 3, 6), QTime(8, 0), kBerlin)));
        taken.close();
        card.add();
        card.waitForWork();
        EXPECT_EQ(f.sessionFiles(), QStringList{QStringLiteral("dentist.ics")});
        EXPECT_FALSE(card.added());
        EXPECT_TRUE(f.journal.entries().isEmpty());
        EXPECT_TRUE(card.note().startsWith(QStringLiteral("Your calendar or workouts changed"))) << card.note().toStdString();
        EXPECT_EQ(times(card).at(0), QStringLiteral("12:30")) << "the plan on show is the new one";
    }
    {
        CardFixture f;
        f.settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), false);
        TrainingPlanCard card(f.services());
        card.reload();
        card.waitForWork();
        EXPECT_EQ(times(card).at(0), QStringLiteral("18:30")) << "unread, every time counts as free";
        card.add();
        card.waitForWork();
        EXPECT_EQ(card.problem(), QString::fromUtf8(kPlanNoCalendarAccess));
        EXPECT_EQ(card.state(), QStringLiteral("add"));
        EXPECT_TRUE(f.sessionFiles().isEmpty());
    }
    {
        CardFixture f;
        for (int d = 0; d < 9; ++d) {
            const QDate day = f.now.date().addDays(d);
            QFile full(QDir(f.calendar).filePath(QStringLiteral("full-%1.ics").arg(d)));
            ASSERT_TRUE(full.open(QIODevice::WriteOnly));
            full.write(busyEvent(QStringLiteral("full-%1").arg(d), QDateTime(day, QTime(0, 0), kBerlin),
                                 QDateTime(day, QTime(23, 59), kBerlin)));
        }
        TrainingPlanCard card(f.services());
        card.reload();
        card.waitForWork();
        EXPECT_EQ(times(card).at(0), QStringLiteral("\u2014"));
        EXPECT_TRUE(card.tiles().at(0).toMap().value("help").toString().contains(QStringLiteral("the calendar is full")));
        card.add();
        card.waitForWork();
        EXPECT_EQ(card.note(), QStringLiteral("Nothing to add: this week has no session with a free time."));
        EXPECT_EQ(card.state(), QStringLiteral("add")) << "no Undo for nothing";
        EXPECT_TRUE(f.journal.entries().isEmpty());
    }
    {
        CardFixture f;
        TrainingPlanCard card(f.services());
        card.reload();
        card.waitForWork();
        card.add();
        card.waitForWork();
        ASSERT_EQ(card.state(), QStringLiteral("undo"));
        f.undoFails = QStringLiteral("the calendar folder is read-only");
        card.undo();
        card.waitForWork();
        EXPECT_EQ(card.problem(), QStringLiteral("Couldn't take all the sessions out: the calendar folder is read-only"));
        EXPECT_EQ(card.state(), QStringLiteral("undo")) << "Undo stays, to try again";
        f.undoFails.reset();
        card.undo();
        card.waitForWork();
        EXPECT_EQ(card.problem(), QString());
        EXPECT_TRUE(f.sessionFiles().isEmpty());
    }
}

// The Training part's last row in a window: the plan card beside the strength log, its tiles,
// the button adding the week and then taking it out again; sport names stay plain text.
TEST(TrainingPlanCard, TheCardBesideTheStrengthLogAddsAndUndoes)
{
    CardFixture f;
    ASSERT_TRUE(f.store.importWorkouts({workout(QStringLiteral("<b>Run</b>"), f.now.addDays(-2), 50, 15)}).has_value());
    TrainingPlanCard card(f.services());
    card.reload();
    card.waitForWork();

    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/TrainingSection.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const QVariantList strength{QVariantMap{{"exercise", "Bench press"}, {"detail", "8×60 · 8×60 kg · 3 Mar"},
                                            {"next", "Next 62.5 kg"}, {"reason", "every set reached 8"}, {"raised", true}}};
    QQuickWindow window;
    window.resize(1200, 900);
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("plan"), QVariant::fromValue<QObject *>(&card)},
         {QStringLiteral("strength"), strength},
         {QStringLiteral("shownAtOnce"), true}}));
    auto *section = qobject_cast<QQuickItem *>(made.get());
    ASSERT_NE(section, nullptr) << component.errorString().toStdString();
    section->setParentItem(window.contentItem());
    section->setWidth(1200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto *planCard = qobject_cast<QQuickItem *>(test::findIn(section, QStringLiteral("planCard")));
    auto *strengthCard = qobject_cast<QQuickItem *>(test::findIn(section, QStringLiteral("strengthCard")));
    ASSERT_TRUE(planCard && strengthCard);
    ASSERT_TRUE(test::waitUntil([&] { return planCard->width() > 0 && strengthCard->width() > 0; }));
    const QPointF planAt = planCard->mapToScene(QPointF(0, 0));
    const QPointF strengthAt = strengthCard->mapToScene(QPointF(0, 0));
    EXPECT_LT(planAt.x() + planCard->width(), strengthAt.x() + 1) << "side by side";
    EXPECT_NEAR(planAt.y(), strengthAt.y(), 1);
    EXPECT_NEAR(planCard->height(), strengthCard->height(), 1) << "one row height";

    QObject *sport = test::findIn(test::findIn(planCard, QStringLiteral("planDay_0")), QStringLiteral("sport"));
    ASSERT_NE(sport, nullptr);
    EXPECT_EQ(sport->property("text").toString(), QStringLiteral("<b>Run</b>"));
    EXPECT_EQ(sport->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_NE(test::findIn(planCard, QStringLiteral("planDay_6")), nullptr);

    auto *button = qobject_cast<QQuickItem *>(test::findIn(planCard, QStringLiteral("planButton")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Add to calendar"));
    const auto click = [&] {
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    };
    click();
    ASSERT_TRUE(test::waitUntil([&] { return button->property("text").toString() == QLatin1String("Undo"); }));
    EXPECT_FALSE(f.sessionFiles().isEmpty());
    EXPECT_EQ(test::findIn(planCard, QStringLiteral("planNote"))->property("text").toString(),
              QStringLiteral("Added 2 sessions to your calendar.")) << "one run last week: Friday and Monday";
    ASSERT_TRUE(test::waitUntil([&] { return !card.working(); }));
    click();
    ASSERT_TRUE(test::waitUntil([&] { return button->property("text").toString() == QLatin1String("Add to calendar"); }));
    EXPECT_TRUE(f.sessionFiles().isEmpty());
}

// A week already in the calendar: the card says so in place of its button, at the label's
// half size (laid out a pixel larger and drawn scaled down, not rounded to a whole pixel).
TEST(TrainingPlanCard, AWeekInTheCalendarSaysSoAtItsSize)
{
    CardFixture f;
    ASSERT_TRUE(f.store.importWorkouts({workout(QStringLiteral("Run"), f.now.addDays(-2), 50, 15)}).has_value());
    {
        TrainingPlanCard first(f.services());
        first.reload();
        first.waitForWork();
        first.add();
        first.waitForWork();
    }
    TrainingPlanCard card(f.services());
    card.reload();
    card.waitForWork();
    ASSERT_EQ(card.state(), QStringLiteral("booked"));

    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/TrainingSection.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 900);
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("plan"), QVariant::fromValue<QObject *>(&card)}, {QStringLiteral("shownAtOnce"), true}}));
    auto *section = qobject_cast<QQuickItem *>(made.get());
    ASSERT_NE(section, nullptr) << component.errorString().toStdString();
    section->setParentItem(window.contentItem());
    section->setWidth(1200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto *label = qobject_cast<QQuickItem *>(test::findIn(section, QStringLiteral("plannedLabel")));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return label->isVisible() && label->width() > 0; }));
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("In your calendar"));
    EXPECT_FALSE(qobject_cast<QQuickItem *>(test::findIn(section, QStringLiteral("planButton")))->isVisible());
    // The size it is drawn at: the laid-out pixel size times the scale it is drawn at.
    auto *laid = label->property("label").value<QQuickItem *>();
    QQuickItem *drawn = laid ? laid : label;
    EXPECT_DOUBLE_EQ(drawn->property("font").value<QFont>().pixelSize() * drawn->scale(), 12.5);
}
