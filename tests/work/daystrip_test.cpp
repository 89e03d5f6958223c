// Today's strip under the time card: the window is 8 and 20 hours after the start of the day
// (so on the morning the clocks go forward it starts at 09:00 on the wall), only busy, timed
// meetings inside it are drawn, free time is never dropped, free slots are never drawn, a slot's
// outline turns to a fill once kept, the now marker shows only strictly inside the window, and the
// blocks keep their minimum widths and one-pixel insets. The view draws what the model gives, at
// its width.
#include "work/daystrip.h"

#include "support/zone.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "work/qml/workviews.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;

namespace {

class DayStripTest : public test::InRome
{
};

QDateTime at(int h, int m = 0, QDate day = QDate(2026, 3, 10))
{
    return QDateTime(day, QTime(h, m));
}

QString hhmm(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("HH:mm"));
}

brief::Event event(const QString &title, const QDateTime &start, const QDateTime &end)
{
    brief::Event e;
    e.uid = title;
    e.title = title;
    e.start = start;
    e.end = end;
    e.id = brief::eventId(e.uid, e.start);
    e.tint = QStringLiteral("#38BDF8");
    return e;
}

Slot slot(Slot::Use use, const QDateTime &start, int minutes, const QString &title, QStringList ids = {})
{
    Slot s;
    s.use = use;
    s.start = start;
    s.end = start.addSecs(60 * minutes);
    s.title = title;
    s.ids = std::move(ids);
    return s;
}

} // namespace

TEST_F(DayStripTest, TheWindowIsEightToTwentyHoursAfterTheDayStarts)
{
    const DayStrip plain = dayStrip({.now = at(12)}, hhmm);
    EXPECT_EQ(plain.from, at(8));
    EXPECT_EQ(plain.to, at(20));
    // The clocks go forward at 02:00 on 29 March in Rome: eight hours after midnight is 09:00.
    const QDate spring(2026, 3, 29);
    const DayStrip shifted = dayStrip({.now = at(12, 0, spring)}, hhmm);
    EXPECT_EQ(shifted.from, at(9, 0, spring));
    EXPECT_EQ(shifted.to, at(21, 0, spring));
    // Hour marks stand at their own elapsed hours: 14:00 is the middle of an ordinary day.
    QStringList marks;
    for (const DayStrip::Hour &h : plain.hours)
        marks << QStringLiteral("%1@%2").arg(h.hour).arg(h.at, 0, 'f', 3);
    EXPECT_EQ(marks.join(u' '), "8@0.000 10@0.167 12@0.333 14@0.500 16@0.667 18@0.833 20@1.000");
    const QVariantList hours = stripMap(plain).value("hours").toList();
    ASSERT_EQ(hours.size(), 7);
    EXPECT_EQ(hours.first().toMap().value("text").toString(), "08");
}

TEST_F(DayStripTest, TheNowMarkerShowsOnlyStrictlyInsideTheWindow)
{
    const struct {
        QDateTime now;
        double at; // -1: none
    } cases[] = {{at(7, 30), -1}, {at(8), -1}, {at(20), -1}, {at(20, 30), -1}, {at(14), 0.5}, {at(8, 1), 1.0 / 720}};
    for (const auto &c : cases) {
        const DayStrip strip = dayStrip({.now = c.now}, hhmm);
        const double got = strip.now ? *strip.now : -1;
        EXPECT_NEAR(got, c.at, 1e-9) << hhmm(c.now).toStdString();
        EXPECT_EQ(strip.nowText.isEmpty(), c.at < 0) << hhmm(c.now).toStdString();
        EXPECT_DOUBLE_EQ(stripMap(strip).value("now").toDouble(), got);
    }
}

TEST_F(DayStripTest, OnlyBusyTimedMeetingsInsideTheWindowAreDrawn)
{
    brief::Event allDay = event("Holiday", at(0), at(0).addDays(1));
    allDay.allDay = true;
    brief::Event free = event("Optional", at(10), at(11));
    free.busy = false;
    brief::Event untinted = event("Plain", at(16), at(17));
    untinted.tint.clear();
    const DayStrip strip = dayStrip({.events = {event("Early", at(7), at(9)), allDay, free, event("Before", at(6), at(8)),
                                                event("After", at(20), at(21)), event("Late", at(19), at(21)),
                                                event("Standup", at(9, 30), at(9, 30)), untinted},
                                     .now = at(12)},
                                    hhmm);
    QStringList drawn;
    for (const StripBlock &b : strip.meetings)
        drawn << b.title;
    EXPECT_EQ(drawn.join(u','), "Early,Late,Standup,Plain");
    ASSERT_EQ(strip.meetings.size(), 4);
    EXPECT_EQ(strip.meetings[0].tip, QStringLiteral("Early · 07:00–09:00"));
    EXPECT_EQ(strip.meetings[3].tint, "#8E8E96");

    // On a strip 400 wide: one that starts before 08:00 from x 1 to x(09:00) − 1, one that ends
    // after 20:00 ends 1 before the right end, a zero-length one is 3 wide.
    const StripRect early = blockRect(strip.meetings[0], 400, kMeetingMinWidth);
    EXPECT_DOUBLE_EQ(early.left, 1);
    EXPECT_DOUBLE_EQ(early.left + early.width, 400.0 / 12 - 1);
    const StripRect late = blockRect(strip.meetings[1], 400, kMeetingMinWidth);
    EXPECT_DOUBLE_EQ(late.left + late.width, 399);
    const StripRect standup = blockRect(strip.meetings[2], 400, kMeetingMinWidth);
    EXPECT_DOUBLE_EQ(standup.width, 3);
    EXPECT_DOUBLE_EQ(standup.left, 400 * 1.5 / 12 + 1);
}

// Meetings at the same time share the block's height, each in the first lane free by its start;
// one that starts as another ends follows it in the same lane.
TEST_F(DayStripTest, MeetingsAtTheSameTimeShareTheBlocksHeight)
{
    struct Case {
        const char *name;
        QList<brief::Event> events;
        const char *lanes; // "title lane/lanes" for each meeting, in list order
    };
    const Case cases[]{
        {"one after another", {event("A", at(10), at(11)), event("B", at(11), at(12))}, "A 0/1,B 0/1"},
        {"two on one another", {event("A", at(10), at(11)), event("B", at(10, 30), at(11, 30))}, "A 0/2,B 1/2"},
        {"a third after the second, the first still on",
         {event("A", at(14), at(15)), event("B", at(14), at(14, 30)), event("C", at(14, 30), at(15))}, "A 0/2,B 1/2,C 1/2"},
        {"three at once, then one alone",
         {event("A", at(9), at(12)), event("B", at(9, 30), at(10, 30)), event("C", at(10), at(11)), event("D", at(12), at(13))},
         "A 0/3,B 1/3,C 2/3,D 0/1"},
        {"listed latest first", {event("B", at(10, 30), at(11, 30)), event("A", at(10), at(11))}, "B 1/2,A 0/2"},
    };
    for (const Case &c : cases) {
        const DayStrip strip = dayStrip({.events = c.events, .now = at(8)}, hhmm);
        QStringList lanes;
        for (const StripBlock &b : strip.meetings)
            lanes << QStringLiteral("%1 %2/%3").arg(b.title).arg(b.lane).arg(b.lanes);
        EXPECT_EQ(lanes.join(u','), QString::fromLatin1(c.lanes)) << c.name;
    }
}

TEST_F(DayStripTest, FreeTimeIsNeverDroppedAndFreeSlotsAreNeverDrawn)
{
    Project atlas;
    atlas.name = QStringLiteral("atlas");
    atlas.path = QStringLiteral("/home/me/atlas");
    atlas.colour = QStringLiteral("#34D399");
    const Slot deep = slot(Slot::Use::Deep, at(9), 90, QStringLiteral("Deep work · atlas"), {*atlas.path});
    const Slot quick = slot(Slot::Use::Quick, at(11), 15, QStringLiteral("Quick replies"));
    const Slot item = slot(Slot::Use::Item, at(13), 30, QStringLiteral("Review"));
    const Slot unknownDeep = slot(Slot::Use::Deep, at(15), 45, QStringLiteral("Deep work"), {QStringLiteral("/gone")});
    const Slot freeSlot = slot(Slot::Use::Free, at(16), 60, QStringLiteral("Free"));
    const Slot evening = slot(Slot::Use::Item, at(20), 30, QStringLiteral("After hours"));
    const DayStrip strip = dayStrip({.free = {{at(6), at(7)}, {at(9), at(12)}},
                                     .planned = {deep, quick, item, unknownDeep, freeSlot, evening},
                                     .kept = {deep.id()},
                                     .projects = {atlas},
                                     .now = at(8, 30)},
                                    hhmm);
    ASSERT_EQ(strip.free.size(), 2);
    EXPECT_EQ(strip.free[0].from, 0);
    EXPECT_EQ(strip.free[0].to, 0);
    const StripRect early = blockRect(strip.free[0], 400, kFreeMinWidth);
    EXPECT_DOUBLE_EQ(early.left, 1);
    EXPECT_DOUBLE_EQ(early.width, 2);
    QStringList drawn;
    for (const StripBlock &b : strip.planned)
        drawn << b.title + u' ' + b.tint + (b.kept ? QStringLiteral(" kept") : QString());
    EXPECT_EQ(drawn, (QStringList{"Deep work · atlas #34D399 kept", "Quick replies #FDBA74", "Review #A78BFA", "Deep work #A78BFA"}));
    EXPECT_EQ(strip.planned[0].id, deep.id());
}

TEST_F(DayStripTest, ARatioThatIsNotANumberIsTheLeftEnd)
{
    EXPECT_EQ(stripFraction(at(9), at(9), at(9)), 0);
    EXPECT_EQ(stripFraction(QDateTime(), at(8), at(20)), 0);
    EXPECT_EQ(stripFraction(at(21), at(8), at(20)), 1);
    EXPECT_EQ(stripFraction(at(7), at(8), at(20)), 0);
}

// The view at 400 wide: blocks where the model puts them, a meeting's title only in a block
// wider than 56, a planned slot outlined and a kept one filled, the now label inside the strip.
TEST_F(DayStripTest, TheViewDrawsTheModelAtItsWidth)
{
    QQmlEngine engine;
    prepareWorkPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/DayStrip.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const Slot planned = slot(Slot::Use::Item, at(13), 30, QStringLiteral("Review"));
    const Slot kept = slot(Slot::Use::Quick, at(15), 15, QStringLiteral("Quick replies"));
    const auto make = [&](const QDateTime &now) {
        return stripMap(dayStrip({.events = {event("Long review", at(9), at(11)), event("Chat", at(11), at(11, 30))},
                                  .free = {{at(12), at(13)}},
                                  .planned = {planned, kept},
                                  .kept = {kept.id()},
                                  .now = now},
                                 hhmm));
    };
    QQuickWindow window;
    window.resize(400, 100);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("strip"), make(at(19, 55))}}));
    auto *view = qobject_cast<QQuickItem *>(made.get());
    ASSERT_NE(view, nullptr);
    view->setParentItem(window.contentItem());
    view->setWidth(400);
    view->setHeight(76);
    QList<QQuickItem *> all;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
        all << i;
        for (QQuickItem *c : i->childItems())
            walk(c);
    };
    const auto named = [&](const QString &name) {
        all.clear();
        walk(view);
        QList<QQuickItem *> found;
        for (QQuickItem *i : std::as_const(all))
            if (i->objectName() == name)
                found << i;
        return found;
    };
    const auto meetings = named("stripMeeting");
    ASSERT_EQ(meetings.size(), 2);
    EXPECT_DOUBLE_EQ(meetings[0]->x(), 400.0 / 12 + 1);
    EXPECT_DOUBLE_EQ(meetings[0]->width(), 400.0 / 6 - 2);
    const auto titles = named("stripMeetingTitle");
    ASSERT_EQ(titles.size(), 2);
    EXPECT_TRUE(titles[0]->isVisible());  // 64.7 wide
    EXPECT_FALSE(titles[1]->isVisible()); // 14.7 wide
    // Each layer in its own colour and strength: the track solid, free time faint and edged,
    // meetings in their tint at 60 % with a white title, a kept slot filled at 55 %.
    const auto colour = [](QQuickItem *i, const char *name) { return i->property(name).value<QColor>(); };
    EXPECT_EQ(colour(named("stripTrack")[0], "color"), QColor(QStringLiteral("#1F1F23")));
    QColor freeFill(QStringLiteral("#4ADE80"));
    freeFill.setAlphaF(0.08);
    QColor freeEdge(QStringLiteral("#4ADE80"));
    freeEdge.setAlphaF(0.18);
    EXPECT_NEAR(colour(named("stripFree")[0], "color").alphaF(), freeFill.alphaF(), 0.01);
    EXPECT_EQ(colour(named("stripFree")[0], "color").rgb(), freeFill.rgb());
    EXPECT_NEAR(named("stripFree")[0]->property("border").value<QObject *>()->property("color").value<QColor>().alphaF(),
                freeEdge.alphaF(), 0.01);
    EXPECT_NEAR(colour(meetings[0], "color").alphaF(), 0.6, 0.01);
    EXPECT_EQ(colour(titles[0], "color"), QColor(Qt::white));
    EXPECT_EQ(named("stripSlotPlanned").size(), 1);
    EXPECT_EQ(named("stripSlotKept").size(), 1);
    // A planned slot's dashed outline rounds its corners as the kept fill does.
    ASSERT_EQ(named("stripSlotOutline").size(), 2);
    int outlined = 0;
    for (QQuickItem *outline : named("stripSlotOutline"))
        if (outline->isVisible()) {
            ++outlined;
            EXPECT_NEAR(outline->property("corner").toDouble() + 0.7, 7.0, 0.01);
        }
    EXPECT_EQ(outlined, 1);
    EXPECT_EQ(named("stripFree").size(), 1);
    ASSERT_EQ(named("stripNowLabel").size(), 1);
    EXPECT_DOUBLE_EQ(named("stripNowLabel")[0]->x(), 400 - 48);
    EXPECT_TRUE(named("stripNow")[0]->isVisible());
    view->setProperty("strip", make(at(8, 5)));
    EXPECT_DOUBLE_EQ(named("stripNowLabel")[0]->x(), 0);
    view->setProperty("strip", make(at(20, 30)));
    EXPECT_FALSE(named("stripNow")[0]->isVisible());
    const auto hours = named("stripHour");
    ASSERT_EQ(hours.size(), 7);
    EXPECT_DOUBLE_EQ(hours[0]->x(), 0);
    EXPECT_DOUBLE_EQ(hours[3]->x(), 200 - 12);
    EXPECT_DOUBLE_EQ(hours[6]->x(), 400 - 24);
}
