// The morning window's rules as tables: the timeline's lines (Now, free stretches of an hour
// or more, the trailing stretch to 18:00 of the brief's day, keys of repeating events), the free
// and countdown texts, the wide rule, the card's place in its panel and the panel's on the screen,
// the chip rows, the notification's summary and the spoken form; in Rome's time zone, across the
// day the clocks go forward.
#include "morning/morningbrief.h"
#include "ui/symbols.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

using namespace mivel;
using namespace mivel::morning;

namespace {

const bool kRome = [] {
    qputenv("TZ", "Europe/Rome");
    ::tzset();
    return true;
}();

const QTimeZone kZone("Europe/Rome");
const QDate kDay(2026, 6, 15);

QDateTime at(int h, int m, int s = 0, QDate day = kDay)
{
    return QDateTime(day, QTime(h, m, s), kZone);
}

brief::Event ev(const char *uid, QDateTime start, QDateTime end, bool allDay = false)
{
    brief::Event e;
    e.uid = QString::fromLatin1(uid);
    e.title = e.uid;
    e.start = start;
    e.end = end;
    e.allDay = allDay;
    e.id = brief::eventId(e.uid, start);
    return e;
}

// "E:a", "F:10:00-14:00", "N": the lines in short form.
QStringList shape(const QList<TimelineLine> &lines)
{
    QStringList out;
    for (const TimelineLine &l : lines) {
        switch (l.kind) {
        case TimelineLine::Kind::Event:
            out << QStringLiteral("E:") + l.event.uid;
            break;
        case TimelineLine::Kind::Now:
            out << QStringLiteral("N");
            break;
        case TimelineLine::Kind::Free:
            out << QStringLiteral("F:") + l.from.toTimeZone(kZone).toString(QStringLiteral("HH:mm:ss")) + u'-'
                    + l.to.toTimeZone(kZone).toString(QStringLiteral("HH:mm"));
            break;
        }
    }
    return out;
}

TEST(MorningTimeline, LinesAsTheDayRuns)
{
    ASSERT_TRUE(kRome);
    struct Case {
        const char *name;
        QList<brief::Event> events;
        QDateTime now;
        bool showsNow, showsFree;
        QStringList lines;
    };
    const brief::Event a = ev("a", at(9, 0), at(10, 0));
    const brief::Event b = ev("b", at(11, 0), at(11, 30));
    const brief::Event allDay = ev("h", at(0, 0), at(23, 59), true);
    const Case cases[] = {
        {"empty", {}, at(8, 0), true, true, {}},
        {"all-day alone", {allDay, ev("h2", at(0, 0), at(23, 59), true)}, at(8, 0), true, true, {"E:h", "E:h2"}},
        {"one event ahead", {a}, at(8, 0), true, true, {"N", "E:a", "F:10:00:00-18:00"}},
        {"an hour is enough, now at the end before the trailing stretch", {b, a}, at(12, 0), true, true,
         {"E:a", "F:10:00:00-11:00", "E:b", "N", "F:11:30:00-18:00"}},
        {"now inside an event, before the free line",
         {ev("x", at(10, 0), at(11, 0)), ev("y", at(12, 0), at(13, 0))}, at(10, 30), true, true,
         {"E:x", "N", "F:11:00:00-12:00", "E:y", "F:13:00:00-18:00"}},
        {"3599 s is no free stretch", {a, ev("c", at(10, 59, 59), at(11, 30))}, at(8, 0), false, true,
         {"E:a", "E:c", "F:11:30:00-18:00"}},
        {"a nested event opens nothing",
         {ev("l", at(9, 0), at(12, 0)), ev("n", at(10, 0), at(10, 30)), ev("m", at(13, 0), at(14, 0))}, at(8, 0), false,
         true, {"E:l", "E:n", "F:12:00:00-13:00", "E:m", "F:14:00:00-18:00"}},
        {"ends at 17:00: the last hour", {ev("e", at(16, 0), at(17, 0))}, at(8, 0), false, true,
         {"E:e", "F:17:00:00-18:00"}},
        {"ends at 17:00:01: none", {ev("e", at(16, 0), at(17, 0, 1))}, at(8, 0), false, true, {"E:e"}},
        {"ends after 18:00: none", {ev("e", at(16, 0), at(19, 0))}, at(8, 0), false, true, {"E:e"}},
        {"an event starting now stays above the line", {ev("s", at(9, 0), at(9, 30)), b}, at(9, 0), true, false,
         {"E:s", "N", "E:b"}},
        {"all-day first, even before a leading now", {a, allDay}, at(8, 0), true, false, {"E:h", "N", "E:a"}},
        {"same start keeps the given order", {ev("p", at(9, 0), at(9, 30)), ev("q", at(9, 0), at(9, 20))}, at(8, 0),
         false, false, {"E:p", "E:q"}},
        // An event that began yesterday evening doesn't take today's trailing stretch away.
        {"begun yesterday", {ev("y", at(22, 0, 0, kDay.addDays(-1)), at(9, 0))}, at(8, 0), false, true,
         {"E:y", "F:09:00:00-18:00"}},
        {"a free line is never before the first event", {ev("late", at(15, 0), at(16, 0))}, at(8, 0), false, true,
         {"E:late", "F:16:00:00-18:00"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shape(timelineLines(c.events, c.showsNow, c.showsFree, c.now, kDay, kZone)), c.lines) << c.name;
}

TEST(MorningTimeline, KeysOfARepeatingEventDiffer)
{
    // Two occurrences share the UID; their lines keep apart by the start.
    brief::Event first = ev("daily", at(9, 0), at(9, 15));
    brief::Event second = ev("daily", at(17, 0), at(17, 15));
    second.id = first.id; // as a reader that keys by UID alone would give them
    const QList<TimelineLine> lines = timelineLines({first, second}, true, true, at(8, 0), kDay, kZone);
    QStringList keys;
    for (const TimelineLine &l : lines)
        keys << l.key();
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << keys.join(u' ').toStdString();
}

TEST(MorningTimeline, TheTrailingStretchOnTheDayTheClocksGoForward)
{
    // 29 March 2026: 02:00 doesn't exist in Rome; 18:00 does, an hour nearer in UTC.
    const QDate spring(2026, 3, 29);
    const QList<TimelineLine> lines =
        timelineLines({ev("m", at(1, 0, 0, spring), at(3, 30, 0, spring))}, false, true, at(0, 0, 0, spring), spring, kZone);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].to, QDateTime(spring, QTime(18, 0), kZone));
    EXPECT_EQ(lines[1].to.toUTC().time(), QTime(16, 0));
}

TEST(MorningTexts, FreeLengthAndCountdown)
{
    struct Length {
        qint64 seconds;
        const char *text;
    };
    for (const Length &c : {Length{3600, "60 min"}, Length{116 * 60, "116 min"}, Length{117 * 60, "2 h"},
                            Length{4 * 3600, "4 h"}, Length{9000, "3 h"}, Length{3 * 3600 + 1800, "4 h"}})
        EXPECT_EQ(freeLengthText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    struct Soon {
        qint64 ahead;
        std::optional<int> minutes;
    };
    for (const Soon &c : {Soon{30, 1}, Soon{59 * 60 + 50, 59}, Soon{3600, std::nullopt}, Soon{0, std::nullopt},
                          Soon{-60, std::nullopt}, Soon{12 * 60 + 5, 12}})
        EXPECT_EQ(soonMinutes(at(9, 0).addSecs(c.ahead), at(9, 0)), c.minutes) << c.ahead;
}

TEST(MorningLayout, WideOnlyWithSideMatter)
{
    MorningBrief day;
    day.brief.greeting = QStringLiteral("Good morning");
    day.brief.events << ev("a", at(9, 0), at(10, 0));
    day.brief.reminders << brief::Reminder{QStringLiteral("r"), QStringLiteral("Call"), std::nullopt, {}, {}};
    day.trips << Trip{};
    EXPECT_FALSE(isWide(day)) << "events, to-dos and trips alone stay narrow";
    MorningBrief withNote = day;
    withNote.brief.health = brief::HealthNote{QStringLiteral("Resting heart rate up"), {}, {}, {}};
    EXPECT_TRUE(isWide(withNote));
    MorningBrief evening = day;
    evening.brief.evening = brief::Evening{at(23, 0), at(7, 0, 0, kDay.addDays(1)), 8, {}, {}};
    EXPECT_TRUE(isWide(evening));
}

TEST(MorningLayout, TheCardsPlaceInItsPanel)
{
    struct Case {
        double panel, measured, top, maxHeight;
    };
    const Case cases[] = {
        {980, 400, 250, 710},     // centred, raised 40
        {980, 2000, 20, 940},     // taller than the room: from the top, scrolling
        {980, 940, 20, 940},      // exactly the room
        {300, 100, 60, 220},
        {980, std::nan(""), 20, 940}, // a height that isn't a number measures as the room
    };
    for (const Case &c : cases)
        EXPECT_EQ(placeCard(c.panel, c.measured), (Placement{c.top, c.maxHeight})) << c.panel << " " << c.measured;
    // The panel: centred on the free area, 10 free above and below, never wider than the screen.
    EXPECT_EQ(panelGeometry(QRect(0, 27, 1920, 1053), true), QRect(450, 37, 1020, 1033));
    EXPECT_EQ(panelGeometry(QRect(1920, 0, 1280, 1000), false), QRect(1920 + 310, 10, 660, 980));
    EXPECT_EQ(panelGeometry(QRect(0, 0, 800, 600), true), QRect(0, 10, 800, 580));
}

TEST(MorningChips, TheRowsSayWhatTheBriefHolds)
{
    TripClock clock;
    clock.zone = kZone;
    clock.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    clock.hours = HourCycle::TwentyFour;
    MorningBrief day;
    auto texts = [&](const QList<Chip> &chips) {
        QStringList t;
        for (const Chip &c : chips)
            t << c.text;
        return t;
    };
    day.brief.events << ev("h", at(0, 0), at(23, 59), true) << ev("h2", at(0, 0), at(23, 59), true);
    EXPECT_EQ(texts(dayChips(day, at(8, 0), clock)), QStringList{"No meetings"});
    day.brief.events << ev("a", at(9, 0), at(10, 0)) << ev("b", at(11, 0), at(12, 0));
    day.brief.reminders << brief::Reminder{QStringLiteral("r"), QStringLiteral("Call"), std::nullopt, {}, {}};
    // The meeting under way is the next one.
    EXPECT_EQ(texts(dayChips(day, at(9, 30), clock)), (QStringList{"2 events", "Next 09:00", "1 to do"}));
    EXPECT_EQ(texts(dayChips(day, at(12, 30), clock)), (QStringList{"2 events", "1 to do"}));
    day.brief.weather = brief::Weather{{}, 18, 21, 12, 39, {}, {}};
    EXPECT_EQ(texts(dayChips(day, at(12, 30), clock)).size(), 2);
    day.brief.weather->rain = 40;
    EXPECT_EQ(texts(dayChips(day, at(12, 30), clock)).last(), "40% rain");

    day.brief.evening = brief::Evening{at(23, 0), at(7, 0, 0, kDay.addDays(1)), 8, {}, {}};
    EXPECT_EQ(texts(eveningChips(day, clock)), (QStringList{"Bed by 23:00", "Up at 07:00", "Tomorrow 09:00", "1 still open"}));
    clock.hours = HourCycle::Twelve;
    clock.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(texts(eveningChips(day, clock)).first(), "Bed by 11:00\u202FPM");
}

// A day whose calendars couldn't be read is not a free day: the chip, the notification and the
// spoken brief say so instead of claiming there is nothing.
TEST(MorningTexts, UnreadCalendarsAreNotAnEmptyDay)
{
    TripClock clock;
    clock.zone = kZone;
    clock.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    clock.hours = HourCycle::TwentyFour;
    struct Row {
        bool blocked;
        const char *chip;
        const char *summary;
        const char *spoken;
    };
    for (const Row &row : {Row{false, "No meetings", "no events ahead", "Good morning. Your calendar is clear."},
                           Row{true, "Calendars can't be read", "calendars can't be read",
                               "Good morning. I can't read your calendars."}}) {
        SCOPED_TRACE(row.chip);
        MorningBrief day;
        day.brief.greeting = QStringLiteral("Good morning");
        day.brief.calendarBlocked = row.blocked;
        EXPECT_EQ(dayChips(day, at(8, 0), clock).first().text, QString::fromUtf8(row.chip));
        EXPECT_EQ(summary(day, at(8, 0), clock), QString::fromUtf8(row.summary));
        EXPECT_EQ(speech(day, at(8, 0), clock), QString::fromUtf8(row.spoken));
    }
}

TEST(MorningTexts, SummaryAndSpeech)
{
    TripClock clock;
    clock.zone = kZone;
    clock.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    clock.hours = HourCycle::TwentyFour;
    MorningBrief day;
    day.brief.greeting = QStringLiteral("Good morning");
    EXPECT_EQ(summary(day, at(8, 0), clock), "no events ahead");
    EXPECT_EQ(speech(day, at(8, 0), clock), "Good morning. Your calendar is clear.");
    day.brief.events << ev("Stand-up", at(9, 30), at(9, 45)) << ev("Review", at(11, 0), at(12, 0))
                     << ev("Old", at(7, 0), at(7, 30));
    day.brief.reminders << brief::Reminder{QStringLiteral("r"), QStringLiteral("Send the slides"), std::nullopt, {}, {}};
    brief::Promise promise;
    promise.text = QStringLiteral("I'll send you the photos");
    promise.to = QStringLiteral("Anna");
    day.brief.promises << promise;
    EXPECT_EQ(summary(day, at(8, 0), clock), "2 events, the first at 09:30 · 1 to-do · 1 promise");
    EXPECT_EQ(speech(day, at(8, 0), clock),
              "Good morning. 2 events left today. Next is Stand-up at 09:30. 1 to-do due, starting with Send the slides. "
              "And you promised: Send Anna the photos.");
    // The weather comes after the greeting; a place unnamed is left out.
    MorningBrief weathered;
    weathered.brief.greeting = QStringLiteral("Good morning");
    weathered.brief.weather = brief::Weather{QStringLiteral("Berlin"), 12, 21, 12, 40, QStringLiteral("sun.max.fill"), QStringLiteral("Sunny")};
    EXPECT_EQ(speech(weathered, at(8, 0), clock),
              "Good morning. It's 12 degrees and sunny in Berlin, with a high of 21. Your calendar is clear.");
    weathered.brief.weather->place.clear();
    EXPECT_EQ(speech(weathered, at(8, 0), clock), "Good morning. It's 12 degrees and sunny, with a high of 21. Your calendar is clear.");
    EXPECT_EQ(weatherLines(weathered), (WeatherLines{QStringLiteral("sun.max.fill"), QStringLiteral("12°"),
                                                     QStringLiteral("Sunny · H 21° L 12°"), QString()}));
    EXPECT_FALSE(weatherLines(day));
    day.brief.greeting = QStringLiteral("Good evening");
    day.brief.evening = brief::Evening{at(23, 0), at(7, 0, 0, kDay.addDays(1)), 8, {}, {}};
    EXPECT_EQ(speech(day, at(21, 0), clock),
              "Good evening. 2 things still open, starting with Send the slides. Tomorrow starts with Old at 07:00. Bed by 23:00.");
}

TEST(MorningTodos, TheDueLabel)
{
    TripClock clock;
    clock.zone = kZone;
    clock.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    clock.hours = HourCycle::TwentyFour;
    const auto label = [&](std::optional<QDateTime> due) {
        return dueLabel(brief::Reminder{QStringLiteral("r"), QStringLiteral("T"), due, {}, {}}, at(8, 0), clock);
    };
    EXPECT_FALSE(label(std::nullopt));
    EXPECT_EQ(label(at(0, 0)), (DueLabel{QStringLiteral("Today"), false}));
    EXPECT_EQ(label(at(14, 30)), (DueLabel{QStringLiteral("14:30"), false}));
    EXPECT_EQ(label(at(7, 0)), (DueLabel{QStringLiteral("07:00"), false})) << "earlier today is not overdue";
    EXPECT_EQ(label(at(23, 0, 0, kDay.addDays(-1))), (DueLabel{QStringLiteral("Overdue"), true}));
    EXPECT_EQ(label(at(9, 0, 0, kDay.addDays(3))), (DueLabel{QStringLiteral("09:00"), false})) << "a time, whatever the day";
    const QDate later = kDay.addDays(4);
    EXPECT_EQ(label(at(0, 0, 0, later))->text,
              clock.locale.toString(later, QStringLiteral("ddd")) + u' ' + QString::number(later.day()));
    // The folded-out line: a date without a time is the day alone, never "00:00".
    const QString longDay = clock.locale.toString(kDay, QLocale::LongFormat);
    EXPECT_EQ(dueLine(at(0, 0), clock), longDay);
    EXPECT_EQ(dueLine(at(14, 30), clock), longDay + QStringLiteral(", 14:30"));
    EXPECT_EQ(dueLine(at(0, 30), clock), longDay + QStringLiteral(", 00:30"));
}

TEST(MorningChips, UnreadMailAndLastNight)
{
    TripClock clock;
    clock.zone = kZone;
    clock.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    clock.hours = HourCycle::TwentyFour;
    MorningBrief day;
    auto texts = [&] {
        QStringList t;
        for (const Chip &c : dayChips(day, at(8, 0), clock))
            t << c.text;
        return t;
    };
    day.mail = MailPart{0, {}};
    EXPECT_EQ(texts(), QStringList{"No meetings"}) << "mail with nothing unread has no chip";
    day.mail->unread = 4;
    day.brief.weather = brief::Weather{{}, 18, 21, 12, 60, {}, {}};
    EXPECT_EQ(texts(), (QStringList{"No meetings", "4 unread", "60% rain"}));
    // Last night: the recovery's whole part, else the sleep, else nothing; a value that isn't a
    // number is none.
    struct Case {
        std::optional<double> recovery, sleep;
        QString chip;
    };
    const Case cases[] = {
        {67.8, 7.5, "Recovery 67%"},
        {std::nullopt, 7.5, "Slept 7.5 h"},
        {std::nullopt, 8.0, "Slept 8 h"},
        {std::nan(""), 6.25, "Slept 6.25 h"},
        {std::numeric_limits<double>::infinity(), std::nullopt, ""},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case &c : cases) {
        health::Readiness r;
        r.recovery = c.recovery;
        r.sleep = c.sleep;
        day.readiness = r;
        const QStringList t = texts();
        if (c.chip.isEmpty())
            EXPECT_EQ(t.size(), 3) << t.join('|').toStdString();
        else
            EXPECT_EQ(t.last(), c.chip);
    }
}

TEST(MorningWork, TheWorkAndFocusCard)
{
    // Nothing recorded: zero times, blank notes, no bar and no rows.
    const WorkCard empty = workCard(day::DayStats{});
    ASSERT_EQ(empty.tiles.size(), 3);
    EXPECT_EQ(empty.tiles[0], (WorkCard::Tile{"Active", "0 h", "laptopcomputer", "#0EA5E9", ""}));
    EXPECT_EQ(empty.tiles[1].note, "");
    EXPECT_EQ(empty.tiles[2], (WorkCard::Tile{"Distracted", "0 h", "hourglass", "#F97316", "0 app switches"}));
    EXPECT_FALSE(empty.bar);
    EXPECT_TRUE(empty.top.isEmpty());

    day::DayStats stats;
    stats.active = 3 * 3600 + 20 * 60;
    stats.focus = 2 * 3600 + 5 * 60;
    stats.longestFocus = 45 * 60;
    stats.distracted = 59.6 * 60;
    stats.switches = 1;
    for (int i = 0; i < 5; ++i)
        stats.apps << day::StatItem{QStringLiteral("App %1").arg(i), 600.0 - i, QStringLiteral("app%1.desktop").arg(i)};
    const WorkCard card = workCard(stats);
    EXPECT_EQ(card.tiles[0].value, "3 h 20");
    EXPECT_EQ(card.tiles[0].note, "63% deep focus") << "62.5 rounds up";
    EXPECT_EQ(card.tiles[1].value, "2 h 05");
    EXPECT_EQ(card.tiles[1].note, "longest 45 min");
    EXPECT_EQ(card.tiles[2].value, "1 h") << "59.6 minutes round to the hour";
    EXPECT_EQ(card.tiles[2].note, "1 app switches");
    ASSERT_TRUE(card.bar);
    EXPECT_DOUBLE_EQ((*card.bar)[0] + (*card.bar)[1] + (*card.bar)[2], 1.0);
    EXPECT_DOUBLE_EQ((*card.bar)[0], stats.focus / stats.active);
    // No projects: the first three apps, with their desktop ids.
    ASSERT_EQ(card.top.size(), 3);
    EXPECT_EQ(card.top[2], (WorkCard::Row{"App 2", "10 min", QStringLiteral("app2.desktop")}));
    // One project: only the project.
    stats.projects << day::StatItem{QStringLiteral("mivel"), 5400, std::nullopt};
    EXPECT_EQ(workCard(stats).top, (QList<WorkCard::Row>{{"mivel", "1 h 30", std::nullopt}}));
    // Focus and distraction both none: the whole active time is "the rest"; a time that isn't a
    // number counts as none.
    day::DayStats idle;
    idle.active = 3600;
    idle.focus = std::nan("");
    const WorkCard idleCard = workCard(idle);
    ASSERT_TRUE(idleCard.bar);
    EXPECT_EQ(*idleCard.bar, (std::array<double, 3>{0, 1, 0}));
    EXPECT_EQ(idleCard.tiles[0].note, "0% deep focus");
    EXPECT_EQ(idleCard.tiles[1].value, "0 h");
}

TEST(MorningMail, HeadlineLinesSpeechAndLayout)
{
    EXPECT_EQ(mailHeadline(1), "unread email");
    EXPECT_EQ(mailHeadline(0), "unread emails");
    EXPECT_EQ(mailHeadline(2), "unread emails");
    MailPart mail{2, {{QStringLiteral("<b>Invoice</b>"), QStringLiteral("Anna")}, {QStringLiteral("Hi"), QStringLiteral("Bo")}}};
    EXPECT_EQ(mailLines(mail), (QStringList{"Anna \u2014 <b>Invoice</b>", "Bo \u2014 Hi"})) << "outside text stays as it came";

    TripClock clock;
    clock.zone = kZone;
    clock.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    clock.hours = HourCycle::TwentyFour;
    MorningBrief day;
    day.brief.greeting = QStringLiteral("Good morning");
    day.mail = mail;
    day.work = day::DayStats{};
    day.work->active = 5 * 3600;
    day.work->focus = 2 * 3600;
    EXPECT_EQ(speech(day, at(8, 0), clock),
              "Good morning. Your calendar is clear. You have 2 unread emails. "
              "You were on the computer for 5 h, 2 h of deep focus.");
    // Work makes the card wide; mail and unsure findings don't.
    EXPECT_TRUE(isWide(day));
    day.work.reset();
    day.maybes << Maybe{};
    EXPECT_FALSE(isWide(day));
}

TEST(MorningSample, ASampleDayOfItsOwn)
{
    const MorningBrief day = sampleBrief(at(8, 0), kZone);
    EXPECT_TRUE(day.sample);
    ASSERT_FALSE(day.brief.promises.isEmpty());
    EXPECT_TRUE(day.brief.promises.first().source.endsWith(QStringLiteral("(sample)")));
    for (const brief::Event &e : day.brief.events)
        EXPECT_TRUE(e.title.startsWith(QStringLiteral("Sample: "))) << e.title.toStdString();
    EXPECT_FALSE(isWide(day));
}

} // namespace

TEST(MorningLayout, ReadinessAndFoodMakeItWide)
{
    MorningBrief day;
    day.brief.greeting = QStringLiteral("Good morning");
    day.readiness = health::Readiness{};
    EXPECT_FALSE(isWide(day)) << "a readiness of unknown tier shows nothing";
    day.readiness->tier = health::Readiness::Tier::Steady;
    EXPECT_TRUE(isWide(day));
    MorningBrief fed;
    fed.food = FoodPart{QStringLiteral("Yesterday"), {}, 1, {}, false};
    EXPECT_TRUE(isWide(fed));
}

TEST(MorningReadiness, TheLastNightCard)
{
    using Tier = health::Readiness::Tier;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        health::Readiness in;
        QString title, tint;
        std::optional<int> score;
        QString source;
        QStringList stats; // "title=value|note"
        QStringList notes;
    };
    const QString fromHeart = QStringLiteral("From your sleep and heart, against your usual");
    const QString fromNight = QStringLiteral("Recovery from your night's HRV, heart and sleep");
    const Case cases[] = {
        {"every stat, rounded halves away from zero",
         {Tier::Push, 88, 7.5, 7.0, 81.0, QStringLiteral("WHOOP"), 54.5, 60.2, 51.5, 53.4,
          {QStringLiteral("Recovery is 81%."), QStringLiteral("Resting heart rate is a little low.")}},
         QStringLiteral("Ready to push"), QStringLiteral("#22C55E"), 88, QStringLiteral("Recovery from WHOOP"),
         {QStringLiteral("Sleep=7 h 30|usual 7 h"), QStringLiteral("HRV=55 ms|usual 60"), QStringLiteral("Resting HR=52|usual 53")},
         {QStringLiteral("Resting heart rate is a little low.")}},
        {"the source in lower case is another source",
         {Tier::Steady, 60, std::nullopt, std::nullopt, 60.0, QStringLiteral("whoop"), std::nullopt, std::nullopt,
          std::nullopt, std::nullopt, {}},
         QStringLiteral("A steady day"), QStringLiteral("#F59E0B"), 60, fromNight, {}, {}},
        {"a score out of range is held to 0…100",
         {Tier::Easy, 140, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
          std::nullopt, std::nullopt, {}},
         QStringLiteral("Take it easy today"), QStringLiteral("#EF4444"), 100, fromHeart, {}, {}},
        {"below zero too", {Tier::Easy, -3, {}, {}, {}, {}, {}, {}, {}, {}, {}}, QStringLiteral("Take it easy today"),
         QStringLiteral("#EF4444"), 0, fromHeart, {}, {}},
        {"what isn't a number is absent, a usual that isn't one drops only the note",
         {Tier::Steady, std::nullopt, nan, 7.0, nan, QStringLiteral("Oura"), nan, 60.0, 48.0, nan, {}},
         QStringLiteral("A steady day"), QStringLiteral("#F59E0B"), std::nullopt, fromHeart,
         {QStringLiteral("Resting HR=48|")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ReadinessCard card = readinessCard(c.in);
        EXPECT_EQ(card.title, c.title);
        EXPECT_EQ(card.tint, c.tint);
        EXPECT_EQ(card.score, c.score);
        EXPECT_EQ(card.source, c.source);
        QStringList stats;
        for (const ReadinessCard::Stat &s : card.stats)
            stats << s.title + u'=' + s.value + u'|' + s.note;
        EXPECT_EQ(stats, c.stats);
        EXPECT_EQ(card.notes, c.notes);
    }
}

TEST(MorningFood, TheDaysTotalsAndNoPartWithoutMeals)
{
    food::Meal breakfast;
    breakfast.items << food::FoodItem{};
    breakfast.items[0].calories = 420;
    breakfast.items[0].protein = 21;
    food::Meal lunch = breakfast;
    lunch.items[0].calories = 650.4;
    const std::optional<FoodPart> part = foodPart(QStringLiteral("Yesterday"), {breakfast, lunch}, {}, true);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->meals, 2);
    EXPECT_DOUBLE_EQ(part->total.calories, 1070.4);
    EXPECT_DOUBLE_EQ(part->total.protein, 42);
    EXPECT_TRUE(part->hideCalories);
    EXPECT_FALSE(foodPart(QStringLiteral("Yesterday"), {}, {}, false));
}

// Every chip of both rows names a symbol the window can draw (an unknown name draws the kit's
// stand-in shape).
TEST(MorningChips, EveryChipsSymbolIsDrawn)
{
    TripClock clock;
    clock.zone = kZone;
    MorningBrief day;
    day.brief.events << ev("a", at(9, 0), at(10, 0));
    day.brief.reminders << brief::Reminder{QStringLiteral("r"), QStringLiteral("Call"), std::nullopt, {}, {}};
    day.mail = MailPart{3, {}};
    day.brief.weather = brief::Weather{{}, 18, 21, 12, 60, {}, {}};
    QList<Chip> chips;
    for (const std::optional<double> recovery : {std::optional<double>(70.0), std::optional<double>()}) {
        health::Readiness r;
        r.recovery = recovery;
        r.sleep = 7.5;
        day.readiness = r;
        chips << dayChips(day, at(8, 0), clock);
    }
    day.brief.evening = brief::Evening{at(23, 0), at(7, 0, 0, kDay.addDays(1)), 8, {}, {}};
    chips << eveningChips(day, clock);
    ASSERT_EQ(chips.size(), 6 + 6 + 4);
    for (const Chip &c : chips)
        EXPECT_TRUE(Symbols::isKnown(c.symbol)) << c.symbol.toStdString() << " (" << c.text.toStdString() << ")";
}
