// The work page's time card over a real vdir calendar read as the briefs read it: the free
// time left, the planned slots around a meeting, Keep writing the event with its journal entry
// (kept across the reload that brings the event back, and not offered again at another hour),
// Undo through the app's real undoer taking exactly it out; a calendar Mivel may not read shows
// no slots, and a Keep with nowhere to write says why on the card. The view's Keep and Undo
// buttons do the same from the page, and the card sits beside the next move at a third of the
// page (300 to 430 wide) or under it on a narrow page.
#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "app/undocalendar.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "brief/briefevent.h"
#include "work/workpage.h"
#include "workpageview.h"

#include "support/coro.h"
#include "support/wait.h"
#include "support/zone.h"

#include <QDir>
#include <QFontMetricsF>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;

namespace {

QDateTime at(int h, int m = 0)
{
    return QDateTime(QDate(2026, 3, 10), QTime(h, m));
}

QString stamp(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

struct TimeRig {
    TimeRig()
        : settings(config.path(), QStringLiteral("test"))
        , events(settings)
        , undoer(journal, Undoer::Services{nullptr, &events, nullptr, nullptr, nullptr, nullptr})
    {
        folder = home.path() + QStringLiteral("/calendars/personal");
        QDir().mkpath(folder);
        settings.setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{home.path() + QStringLiteral("/calendars")});
        settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
        QFile file(folder + QStringLiteral("/lunch.ics"));
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:lunch-1\r\n"
                                  "DTSTAMP:%1\r\nDTSTART:%1\r\nDTEND:%2\r\nSUMMARY:Lunch with Ana\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
                       .arg(stamp(at(12)), stamp(at(13)))
                       .toUtf8());
        file.close();
        agent.pid = 4242;
        agent.kind = QStringLiteral("Claude Code");
        agent.folder = QStringLiteral("atlas");
        agent.folderPath = home.path() + QStringLiteral("/atlas");
        agent.status.working = true;
    }

    WorkPage::Services services()
    {
        WorkPage::Services s;
        s.agents.list = [this] { return QList<AgentProcess>{agent}; };
        s.settings = &settings;
        s.home = home.path();
        s.clock = [] { return at(8, 30); };
        s.timeText = [](const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("HH:mm")); };
        s.events = [this](QDateTime from, QDateTime to) {
            return brief::fetchEvents(brief::EventReach::fromSettings(settings), from, to);
        };
        // 09:00 to 17:00 around the busy events.
        s.freeTime = [](const QList<brief::Event> &busy, const QDateTime &) {
            QList<FreeSpan> free{{at(9), at(17)}};
            for (const brief::Event &event : busy) {
                QList<FreeSpan> cut;
                for (const FreeSpan &span : free) {
                    if (!event.busy || event.end <= span.start || event.start >= span.end) {
                        cut << span;
                        continue;
                    }
                    if (span.start < event.start)
                        cut << FreeSpan{span.start, event.start};
                    if (event.end < span.end)
                        cut << FreeSpan{event.end, span.end};
                }
                free = cut;
            }
            return free;
        };
        s.journal = &journal;
        s.undo = [this](QUuid entry) -> QCoro::Task<std::optional<QString>> {
            auto undoing = undoer.undo(entry);
            const auto undone = co_await std::move(undoing);
            if (!undone)
                co_return undone.error().message;
            const QString problem = undone->message();
            co_return problem.isEmpty() ? std::nullopt : std::optional<QString>(problem);
        };
        return s;
    }

    [[nodiscard]] int files() const { return int(QDir(folder).entryList({QStringLiteral("*.ics")}, QDir::Files).size()); }

    QTemporaryDir home;
    QTemporaryDir config;
    SettingsStore settings;
    UndoJournal journal{std::nullopt};
    SettingFolderEventStore events;
    Undoer undoer;
    QString folder;
    AgentProcess agent;
};

// "09:00 Free kept" per row.
QStringList rows(const WorkPage &page)
{
    QStringList out;
    for (const QVariant &v : page.timeCard().value(QStringLiteral("rows")).toList()) {
        const QVariantMap row = v.toMap();
        out << row.value("time").toString() + u' ' + row.value("title").toString() + (row.value("kept").toBool() ? " kept" : "");
    }
    return out;
}

QString rowId(const WorkPage &page, const QString &title)
{
    for (const QVariant &v : page.timeCard().value(QStringLiteral("rows")).toList())
        if (v.toMap().value("title").toString() == title)
            return v.toMap().value("id").toString();
    return {};
}

QList<QQuickItem *> visibleNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (root->objectName() == name && root->isVisible())
        found << root;
    for (QQuickItem *child : root->childItems())
        found << visibleNamed(child, name);
    return found;
}

bool settle(WorkPage &page)
{
    return test::waitUntil([&] { return page.loaded() && !page.reloading(); });
}

} // namespace

TEST(WorkTime, KeepWritesTheSlotKeepsItAcrossTheReloadAndUndoTakesExactlyItOut)
{
    TimeRig rig;
    WorkPage page(rig.services());
    page.reload();
    ASSERT_TRUE(settle(page));
    ASSERT_TRUE(test::waitUntil([&] { return !rows(page).isEmpty(); }));
    const QVariantMap card = page.timeCard();
    EXPECT_TRUE(card.value("readable").toBool());
    EXPECT_EQ(card.value("status").toString(), QStringLiteral("7 h free"));
    EXPECT_EQ(rows(page), (QStringList{QStringLiteral("09:00 Free"), QStringLiteral("13:00 Deep work · atlas"),
                                       QStringLiteral("14:30 Free")}));
    // A free stretch has nothing to keep.
    EXPECT_FALSE(page.keep(rowId(page, QStringLiteral("Free"))));
    EXPECT_EQ(rig.files(), 1);

    const QString deep = rowId(page, QStringLiteral("Deep work · atlas"));
    ASSERT_TRUE(page.keep(deep));
    EXPECT_EQ(rig.files(), 2);
    ASSERT_EQ(rig.journal.entries().size(), 1);
    EXPECT_EQ(rig.journal.entries().first().title, QStringLiteral("Kept 90 min for deep work · atlas"));
    // A second press on a kept slot writes nothing more.
    EXPECT_FALSE(page.keep(deep));
    EXPECT_EQ(rig.files(), 2);

    // The calendar brings the kept event back as busy time: the slot stays, kept, and the deep
    // work isn't offered again in what is left.
    page.reload();
    ASSERT_TRUE(settle(page));
    ASSERT_TRUE(test::waitUntil([&] { return page.timeCard().value("status").toString() == QStringLiteral("5 h 30 free"); }));
    EXPECT_EQ(rows(page), (QStringList{QStringLiteral("09:00 Free"), QStringLiteral("13:00 Deep work · atlas kept"),
                                       QStringLiteral("14:30 Free")}));

    page.undoKeep(deep);
    ASSERT_TRUE(test::waitUntil([&] { return rig.files() == 1 && !rows(page).join(u'|').contains(QStringLiteral("kept")); }));
    EXPECT_TRUE(QFile::exists(rig.folder + QStringLiteral("/lunch.ics")));
    EXPECT_TRUE(page.timeCard().value("problem").toString().isEmpty());
}

TEST(WorkTime, ACalendarMivelMayNotReadShowsNoSlotsAndAFailedKeepSaysWhy)
{
    TimeRig rig;
    rig.settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), false);
    {
        WorkPage page(rig.services());
        page.reload();
        ASSERT_TRUE(settle(page));
        ASSERT_TRUE(test::waitUntil([&] { return page.timeCard().value("status").toString() == QStringLiteral("calendar not allowed"); }));
        const QVariantMap card = page.timeCard();
        EXPECT_FALSE(card.value("readable").toBool());
        EXPECT_TRUE(card.value("rows").toList().isEmpty());
        EXPECT_FALSE(card.value("full").toBool());
    }

    rig.settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
    WorkPage::Services services = rig.services();
    services.calendar = [] { return KeepTarget{std::nullopt, true}; }; // no folder to write to
    WorkPage page(std::move(services));
    page.reload();
    ASSERT_TRUE(settle(page));
    ASSERT_TRUE(test::waitUntil([&] { return !rows(page).isEmpty(); }));
    const QString deep = rowId(page, QStringLiteral("Deep work · atlas"));
    EXPECT_FALSE(page.keep(deep));
    EXPECT_EQ(page.timeCard().value("problem").toString(), QStringLiteral("There is no calendar Mivel can write to."));
    EXPECT_FALSE(rows(page).join(u'|').contains(QStringLiteral("kept")));
    EXPECT_TRUE(rig.journal.entries().isEmpty());
}

TEST(WorkTime, TheCardsKeepAndUndoButtons)
{
    TimeRig rig;
    WorkPage page(rig.services());
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(settle(page));
    ASSERT_TRUE(test::waitUntil([&] { return rows(page).size() == 3; }));
    QQuickItem *card = findItem(view.item, QStringLiteral("timeCard"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(test::waitUntil([&] { return card->isVisible(); }));
    EXPECT_EQ(findItem(card, QStringLiteral("timeStatus"))->property("text").toString(), QStringLiteral("7 h free"));

    // The deep-work row's Keep; a free row has none. The rows are made again with each change of
    // the card, so the buttons are looked for afresh.
    ASSERT_TRUE(test::waitUntil([&] { return visibleNamed(card, QStringLiteral("keepButton")).size() == 1; }));
    QQuickItem *keep = visibleNamed(card, QStringLiteral("keepButton")).first();
    EXPECT_EQ(keep->property("text").toString(), QStringLiteral("Keep"));
    QMetaObject::invokeMethod(keep, "clicked");
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<QQuickItem *> kept = visibleNamed(card, QStringLiteral("keepButton"));
        return kept.size() == 1 && kept.first()->property("text").toString() == QStringLiteral("Kept") && !kept.first()->isEnabled();
    }));
    EXPECT_EQ(rig.files(), 2);
    ASSERT_TRUE(test::waitUntil([&] { return visibleNamed(card, QStringLiteral("undoKeepButton")).size() == 1; }));
    QMetaObject::invokeMethod(visibleNamed(card, QStringLiteral("undoKeepButton")).first(), "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return rig.files() == 1; }));
}

TEST(WorkTime, TheNextMoveAndTheTimeCardSideBySideWhenWideStackedWhenNarrow)
{
    TimeRig rig;
    // The agent waits: it is the next move.
    rig.agent.status.working = false;
    rig.agent.status.since = double(at(8, 30).toSecsSinceEpoch() - 600);
    WorkPage page(rig.services());
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(settle(page));
    QQuickItem *next = findItem(view.item, QStringLiteral("nextMoveCard"));
    QQuickItem *time = findItem(view.item, QStringLiteral("timeCard"));
    ASSERT_TRUE(next && time);
    ASSERT_TRUE(test::waitUntil([&] { return next->isVisible() && time->isVisible(); }));

    const struct {
        double page;      // the page's width
        bool side;        // side by side
        double timeWidth; // the time card's
    } widths[] = {
        {1400, true, 388}, // the page's column stops at 1260: (1260 − 96) / 3
        {1100, true, 334.67},
        {900, true, 300},  // a third would be 268: never under 300
        {700, false, 636}, // the page's column: stacked, each the whole width
    };
    // The item's buttons stand 8 below its reason.
    QQuickItem *why = findItem(next, QStringLiteral("nextWhy"));
    QQuickItem *buttons = findItem(next, QStringLiteral("nextButtons"));
    ASSERT_TRUE(why && buttons);
    EXPECT_NEAR(buttons->mapToScene(QPointF(0, 0)).y() - why->mapToScene(QPointF(0, why->height())).y(), 8, 1e-6);
    for (const auto &w : widths) {
        view.window.resize(int(w.page), 1600);
        view.item->setSize(QSizeF(w.page, 1600));
        const double column = std::min(w.page, 1260.0) - 64;
        ASSERT_TRUE(test::waitUntil([&] { return std::abs(time->width() - w.timeWidth) < 0.01; }))
            << w.page << " wide: the time card is " << time->width();
        QCoreApplication::processEvents();
        if (w.side) {
            EXPECT_DOUBLE_EQ(next->width() + 16 + time->width(), column) << w.page;
            EXPECT_DOUBLE_EQ(time->x(), next->x() + next->width() + 16) << w.page;
            EXPECT_DOUBLE_EQ(time->y(), next->y()) << w.page;
            // As tall as the taller of the two.
            EXPECT_DOUBLE_EQ(next->height(), time->height()) << w.page;
            EXPECT_DOUBLE_EQ(next->height(), std::max(next->implicitHeight(), time->implicitHeight())) << w.page;
        } else {
            EXPECT_DOUBLE_EQ(next->width(), column) << w.page;
            EXPECT_DOUBLE_EQ(time->x(), next->x()) << w.page;
            EXPECT_DOUBLE_EQ(time->y(), next->y() + next->height() + 16) << w.page;
            EXPECT_DOUBLE_EQ(next->height(), next->implicitHeight()) << w.page;
            EXPECT_DOUBLE_EQ(time->height(), time->implicitHeight()) << w.page;
        }
        // The queue's card comes under the row, never over it.
        QQuickItem *row = findItem(view.item, QStringLiteral("todayRow"));
        ASSERT_TRUE(row);
        EXPECT_GE(row->height(), time->y() + time->height()) << w.page;
    }

    // No next move: the card says "All clear" and keeps its place beside the time card.
    view.window.resize(1100, 1600);
    view.item->setSize(QSizeF(1100, 1600));
    rig.agent.status.working = true;
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] {
        QQuickItem *clear = findItem(next, QStringLiteral("allClearTitle"));
        return clear && clear->isVisible() && next->isVisible() && time->isVisible();
    }));
    ASSERT_TRUE(test::waitUntil([&] { return std::abs(time->width() - 334.67) < 0.01; })) << time->width();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(next->x(), 0);
    EXPECT_DOUBLE_EQ(next->width() + 16 + time->width(), 1100 - 64);
    EXPECT_DOUBLE_EQ(time->x(), next->x() + next->width() + 16);
    EXPECT_DOUBLE_EQ(time->y(), next->y());
    EXPECT_DOUBLE_EQ(next->height(), std::max(next->implicitHeight(), time->implicitHeight()));
}

// With nothing in the queue the next move says "All clear" and what was done today (none, one
// without the "s", three), and offers the day's deep-work slot; keeping a slot of 89 min 59 s
// keeps 89 minutes, after which the button says so and can't be pressed again.
TEST(WorkTime, AllClearSaysWhatWasClearedAndKeepsTheDeepSlotToTheMinute)
{
    const struct {
        int done;
        QString line;
    } cases[] = {
        {0, QStringLiteral("Nothing is waiting on you")},
        {1, QStringLiteral("You cleared 1 thing today")},
        {3, QStringLiteral("You cleared 3 things today")},
    };
    for (const auto &c : cases) {
        TimeRig rig;
        // Yesterday's count doesn't come into today's.
        WorkPage::addDone(rig.settings, QStringLiteral("old"), at(8, 30).addDays(-1));
        for (int i = 0; i < c.done; ++i)
            WorkPage::addDone(rig.settings, QStringLiteral("Reply to Ana %1").arg(i), at(8, 30));
        WorkPage::Services services = rig.services();
        services.freeTime = [](const QList<brief::Event> &, const QDateTime &) {
            return QList<FreeSpan>{{at(9), QDateTime(QDate(2026, 3, 10), QTime(10, 29, 59))}};
        };
        WorkPage page(std::move(services));
        WorkPageView view;
        ASSERT_TRUE(view.open(page));
        ASSERT_TRUE(settle(page));
        QQuickItem *next = findItem(view.item, QStringLiteral("nextMoveCard"));
        ASSERT_TRUE(next);
        ASSERT_TRUE(test::waitUntil([&] { return findItem(next, QStringLiteral("allClearTitle"))->isVisible(); }));
        EXPECT_EQ(findItem(next, QStringLiteral("allClearLine"))->property("text").toString(), c.line) << c.done;
        EXPECT_FALSE(findItem(next, QStringLiteral("nextPosition"))->isVisible());
        EXPECT_TRUE(findItem(next, QStringLiteral("nextFooter"))->isVisible());
        if (c.done != 3)
            continue;

        QQuickItem *deep = findItem(next, QStringLiteral("allClearDeep"));
        ASSERT_TRUE(test::waitUntil([&] { return deep->isVisible(); }));
        EXPECT_EQ(deep->property("text").toString(), QStringLiteral("Deep work · atlas · 09:00–10:29"));
        QQuickItem *keep = findItem(next, QStringLiteral("keepDeepButton"));
        ASSERT_TRUE(keep && keep->isVisible());
        EXPECT_EQ(keep->property("text").toString(), QStringLiteral("Keep this time for it"));
        // The button stands 8 below the slot's line.
        EXPECT_NEAR(keep->mapToScene(QPointF(0, 0)).y() - deep->mapToScene(QPointF(0, deep->height())).y(), 8, 1e-6);
        QMetaObject::invokeMethod(keep, "clicked");
        ASSERT_TRUE(test::waitUntil([&] { return keep->property("text").toString() == QStringLiteral("Kept in your calendar"); }));
        EXPECT_FALSE(keep->isEnabled());
        ASSERT_EQ(rig.journal.entries().size(), 1);
        EXPECT_EQ(rig.journal.entries().first().title, QStringLiteral("Kept 89 min for deep work · atlas"));
        EXPECT_EQ(rig.files(), 2);

        // The glow beside it, 180 across: brightest in the middle (lilac at 55 %), amber at 12 %
        // halfway out, clear at the rim, the same all round.
        QQuickItem *glow = findItem(next, QStringLiteral("allClearGlow"));
        ASSERT_TRUE(glow && glow->isVisible());
        const QImage shot = grabOf(glow);
        ASSERT_EQ(shot.size(), QSize(180, 180));
        EXPECT_TRUE(glowFades(shot, {{2, 135}, {20, 92}, {44, 33}, {70, 14}, {89, 0}}));
        const QColor middle = glowRing(shot, 2).right, half = glowRing(shot, 45).right;
        EXPECT_GT(middle.blue(), middle.red()); // lilac
        EXPECT_GT(half.red(), half.blue());     // amber
    }
}

// The next move's Keep is the time card's: once the calendar brings the event back, the card
// still names the kept hour, the planner offers no second one, and the time card undoes it.
TEST(WorkTime, TheNextMovesKeepNamesTheKeptTimeAndIsTheTimeCardsToo)
{
    TimeRig rig;
    WorkPage page(rig.services());
    page.reload();
    ASSERT_TRUE(settle(page));
    ASSERT_TRUE(test::waitUntil([&] { return !rows(page).isEmpty(); }));
    const QString kept = QStringLiteral("Deep work · atlas · 13:00–14:30");
    EXPECT_EQ(page.allClear().value("deep").toString(), kept);
    ASSERT_TRUE(page.keepDeep());
    EXPECT_EQ(rig.files(), 2);
    EXPECT_FALSE(page.keepDeep());
    EXPECT_FALSE(page.keep(rowId(page, QStringLiteral("Deep work · atlas"))));
    EXPECT_EQ(rig.files(), 2);

    page.reload();
    ASSERT_TRUE(settle(page));
    ASSERT_TRUE(test::waitUntil([&] { return page.timeCard().value("status").toString() == QStringLiteral("5 h 30 free"); }));
    EXPECT_EQ(page.allClear().value("deep").toString(), kept);
    EXPECT_TRUE(page.allClear().value("kept").toBool());
    EXPECT_EQ(rows(page), (QStringList{QStringLiteral("09:00 Free"), QStringLiteral("13:00 Deep work · atlas kept"),
                                       QStringLiteral("14:30 Free")}));
    EXPECT_FALSE(page.keepDeep());
    EXPECT_EQ(rig.files(), 2);

    page.undoKeep(rowId(page, QStringLiteral("Deep work · atlas")));
    ASSERT_TRUE(test::waitUntil([&] { return rig.files() == 1 && !page.allClear().value("kept").toBool(); }));
}

// The quick replies kept together start at the first free time and end by its end at the
// latest: five of them ask for 25 minutes, but a meeting 20 minutes on leaves 20.
TEST(WorkTime, TheQuickRepliesKeptTogetherStopAtTheNextMeeting)
{
    const struct {
        QDateTime freeEnd; // the end of the first free time, from 09:00
        QString line;
        QString kept;
        QDateTime ends;
    } cases[] = {
        {at(9, 20), QStringLiteral("5 quick ones, about 20 min"), QStringLiteral("Kept 20 min for quick replies"), at(9, 20)},
        {at(11), QStringLiteral("5 quick ones, about 25 min"), QStringLiteral("Kept 25 min for quick replies"), at(9, 25)},
    };
    for (const auto &c : cases) {
        TimeRig rig;
        rig.agent.status.working = true;
        WorkPage::Services services = rig.services();
        // The first is the next move; the other five are quick.
        services.issues = [](QDateTime) -> QCoro::Task<QList<Item>> {
            QList<Item> made;
            for (int i = 0; i < 6; ++i) {
                Item item;
                item.id = QStringLiteral("quick%1").arg(i);
                item.kind = ItemKind::Issue;
                item.title = QStringLiteral("Reply %1").arg(i);
                item.score = 60 - i;
                item.minutes = 5;
                made << item;
            }
            co_return made;
        };
        services.freeTime = [end = c.freeEnd](const QList<brief::Event> &, const QDateTime &) {
            return QList<FreeSpan>{{at(9), end}, {at(14), at(16)}};
        };
        WorkPage page(std::move(services));
        page.reload();
        ASSERT_TRUE(settle(page));
        ASSERT_TRUE(test::waitUntil([&] { return page.quick().value("shown").toBool(); }));
        EXPECT_EQ(page.quick().value("line").toString(), c.line);
        ASSERT_TRUE(page.keepQuick());
        ASSERT_EQ(rig.journal.entries().size(), 1);
        EXPECT_EQ(rig.journal.entries().first().title, c.kept);
        const QDateTime from = at(9).addSecs(-60), to = at(17);
        const brief::Events read = test::await(brief::fetchEvents(brief::EventReach::fromSettings(rig.settings), from, to));
        QList<brief::Event> quick;
        for (const brief::Event &event : read.events)
            if (event.title == QStringLiteral("Quick replies · Mivel"))
                quick << event;
        ASSERT_EQ(quick.size(), 1);
        EXPECT_EQ(quick.first().start, at(9));
        EXPECT_EQ(quick.first().end, c.ends);
    }
}

// "Your recap" stands in the header from the recap hour on, not a minute before, and opens the
// day's recap.
TEST(WorkTime, TheRecapComesAtTheRecapHour)
{
    const struct {
        QDateTime now;
        bool shown;
    } cases[] = {
        {at(17, 0), false},
        {QDateTime(QDate(2026, 3, 10), QTime(17, 59, 59)), false},
        {at(18, 0), true},
        {at(23, 10), true},
    };
    for (const auto &c : cases) {
        TimeRig rig;
        int opened = 0;
        WorkPage::Services services = rig.services();
        services.clock = [now = c.now] { return now; };
        services.recapHour = [] { return 18; };
        services.openRecap = [&opened] { ++opened; };
        WorkPage page(std::move(services));
        WorkPageView view;
        ASSERT_TRUE(view.open(page));
        ASSERT_TRUE(settle(page));
        QQuickItem *recap = findItem(view.item, QStringLiteral("recapButton"));
        ASSERT_TRUE(recap);
        EXPECT_EQ(recap->isVisible(), c.shown) << c.now.toString().toStdString();
        if (!c.shown)
            continue;
        EXPECT_EQ(recap->property("text").toString(), QStringLiteral("Your recap"));
        EXPECT_TRUE(recap->property("prominent").toBool());
        // The header draws only its actions: no line of its own, and no button beyond the two.
        QQuickItem *header = findItem(view.item, QStringLiteral("workHeader"));
        ASSERT_TRUE(header);
        EXPECT_TRUE(header->property("subtitle").toString().isEmpty());
        QStringList buttons;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->isVisible() && item->metaObject()->indexOfSignal("clicked()") >= 0)
                buttons << item->property("text").toString();
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(header);
        buttons.removeAll(QStringLiteral("Ask about work"));
        EXPECT_EQ(buttons, QStringList{QStringLiteral("Your recap")});
        QMetaObject::invokeMethod(recap, "clicked");
        EXPECT_EQ(opened, 1);
    }
}

// The header's actions ("Ask about work", "Your recap") draw their labels at the regular
// button's 12.5, between the 12 and 13 pixel widths, and measure them as drawn.
TEST(WorkTime, TheHeaderActionsDrawTheirLabelsAtTwelveAndAHalf)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    TimeRig rig;
    WorkPage::Services services = rig.services();
    services.clock = [] { return at(19, 50); };
    services.recapHour = [] { return 18; };
    services.openRecap = [] {};
    services.ask = [](const QString &) {};
    WorkPage page(std::move(services));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(settle(page));
    for (const char *name : {"askButton", "recapButton"}) {
        QQuickItem *button = findItem(view.item, QString::fromLatin1(name));
        ASSERT_TRUE(button && button->isVisible()) << name;
        QQuickItem *box = findItem(button, QStringLiteral("headerActionLabel"));
        ASSERT_TRUE(box && box->isVisible()) << name;
        QQuickItem *words = box->childItems().value(0);
        ASSERT_TRUE(words) << name;
        const QString text = box->property("text").toString();
        EXPECT_EQ(text, button->property("text").toString()) << name;
        QFont below = box->property("font").value<QFont>();
        below.setPixelSize(12);
        QFont above = below;
        above.setPixelSize(13);
        const qreal drawn = words->mapRectToScene(QRectF(0, 0, words->implicitWidth(), words->implicitHeight())).width();
        EXPECT_GT(drawn, QFontMetricsF(below).horizontalAdvance(text) + 0.3) << name;
        EXPECT_LT(drawn, QFontMetricsF(above).horizontalAdvance(text) - 0.3) << name;
        // The header's fit is reckoned on what is drawn.
        const qreal padding = button->property("leftPadding").toReal() + button->property("rightPadding").toReal();
        const qreal symbol = button->property("symbol").toString().isEmpty() ? 0 : 12.5 + 5;
        EXPECT_NEAR(button->property("fullWidth").toReal(), drawn + symbol + padding, 0.6) << name;
    }
}

namespace {

QQuickItem *findText(QQuickItem *root, const QString &text)
{
    if (root->property("text").toString() == text && root->metaObject()->indexOfSignal("clicked()") >= 0)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findText(child, text))
            return found;
    return nullptr;
}

} // namespace

// A calendar Mivel may not read: the sun's path and the day strip stay, dimmed to 35 %, with
// "Allow calendar access". Never asked, the button lets Mivel read it and the slots come; turned
// off in Settings, it opens the Settings tab where it is turned on.
TEST(WorkTime, ABlockedCalendarDimsTheDayAndOffersAccess)
{
    for (const bool refused : {false, true}) {
        TimeRig rig;
        if (refused)
            rig.settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), false);
        else
            rig.settings.remove(QLatin1String(calendarfolders::kCalendarAccessKey));
        QStringList tabs;
        WorkPage::Services services = rig.services();
        services.openSettings = [&tabs](const QString &tab) { tabs << tab; };
        WorkPage page(std::move(services));
        WorkPageView view;
        ASSERT_TRUE(view.open(page));
        ASSERT_TRUE(settle(page));
        QQuickItem *card = findItem(view.item, QStringLiteral("timeCard"));
        ASSERT_TRUE(card);
        ASSERT_TRUE(test::waitUntil([&] { return card->isVisible() && page.timeCard().value("status").toString() == QStringLiteral("calendar not allowed"); }));
        QQuickItem *arc = findItem(card, QStringLiteral("sunArc"));
        QQuickItem *strip = findItem(card, QStringLiteral("dayStrip"));
        ASSERT_TRUE(arc && strip);
        EXPECT_TRUE(arc->isVisible() && strip->isVisible()) << refused;
        EXPECT_DOUBLE_EQ(arc->opacity(), 0.35);
        EXPECT_DOUBLE_EQ(strip->opacity(), 0.35);
        EXPECT_TRUE(findItem(card, QStringLiteral("calendarNeeded"))->isVisible());
        EXPECT_TRUE(visibleNamed(card, QStringLiteral("slotRow")).isEmpty());
        QQuickItem *allow = findItem(card, QStringLiteral("allowCalendarButton"));
        ASSERT_TRUE(allow && allow->isVisible());
        EXPECT_EQ(allow->property("text").toString(), QStringLiteral("Allow calendar access"));
        QMetaObject::invokeMethod(allow, "clicked");
        if (refused) {
            EXPECT_EQ(tabs, QStringList{QStringLiteral("general")});
            EXPECT_FALSE(rig.settings.boolValue(QLatin1String(calendarfolders::kCalendarAccessKey)));
            continue;
        }
        EXPECT_TRUE(tabs.isEmpty());
        ASSERT_TRUE(test::waitUntil([&] { return visibleNamed(card, QStringLiteral("slotRow")).size() == 3; }));
        EXPECT_DOUBLE_EQ(arc->opacity(), 1);
        EXPECT_DOUBLE_EQ(strip->opacity(), 1);
        EXPECT_FALSE(findItem(card, QStringLiteral("calendarNeeded"))->isVisible());
    }
}

// The Focus part with the memory off says so, and its "Open Settings" opens the Memory tab.
TEST(WorkTime, MemoryOffOpensTheMemorySettings)
{
    TimeRig rig;
    QStringList tabs;
    WorkPage::Services services = rig.services();
    services.memory.on = [] { return false; };
    services.openSettings = [&tabs](const QString &tab) { tabs << tab; };
    WorkPage page(std::move(services));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(settle(page));
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("focus")));
    QQuickItem *off = findItem(view.item, QStringLiteral("focusMemoryOff"));
    ASSERT_TRUE(off);
    ASSERT_TRUE(test::waitUntil([&] { return off->isVisible(); }));
    EXPECT_EQ(off->property("title").toString(), QStringLiteral("Memory is off"));
    QQuickItem *open = findText(off, QStringLiteral("Open Settings"));
    ASSERT_TRUE(open && open->isVisible());
    QMetaObject::invokeMethod(open, "clicked");
    EXPECT_EQ(tabs, QStringList{QStringLiteral("memory")});
}

namespace {

class WorkTimeInTokyo : public test::InZone
{
protected:
    WorkTimeInTokyo()
        : InZone("Asia/Tokyo")
    {
    }
};

} // namespace

// The sun's path and the day strip are of the user's own day: at 05:35 UTC it is 14:35 in Tokyo,
// the day began at 15:00 UTC the evening before, and the sun is up.
TEST_F(WorkTimeInTokyo, TheSunsDayIsTheLocalDay)
{
    TimeRig rig;
    WorkPage::Services services = rig.services();
    const QDateTime now(QDate(2026, 6, 10), QTime(5, 35), Qt::UTC);
    services.clock = [now] { return now; };
    WorkPage page(std::move(services));
    page.reload();
    ASSERT_TRUE(settle(page));
    const QDateTime localStart(QDate(2026, 6, 10), QTime(0, 0));
    ASSERT_EQ(localStart.toUTC(), QDateTime(QDate(2026, 6, 9), QTime(15, 0), Qt::UTC));
    EXPECT_EQ(page.timeCard().value("dayStart").toDouble(), double(localStart.toMSecsSinceEpoch()));
    EXPECT_EQ(page.timeCard().value("now").toDouble(), double(now.toMSecsSinceEpoch()));
}

// "Your recap" comes at the recap hour of the user's own clock: 18:00 in Tokyo is 09:00 UTC.
TEST_F(WorkTimeInTokyo, TheRecapComesAtTheLocalRecapHour)
{
    const struct {
        QTime utc;
        bool late;
    } cases[] = {{QTime(8, 59), false}, {QTime(9, 0), true}, {QTime(14, 30), true}};
    for (const auto &c : cases) {
        TimeRig rig;
        WorkPage::Services services = rig.services();
        const QDateTime now(QDate(2026, 6, 10), c.utc, Qt::UTC);
        services.clock = [now] { return now; };
        services.recapHour = [] { return 18; };
        services.openRecap = [] {};
        WorkPage page(std::move(services));
        page.reload();
        ASSERT_TRUE(settle(page));
        EXPECT_EQ(page.late(), c.late) << c.utc.toString().toStdString();
    }
}

// The card's line on the free time left: from 15 minutes on their length and " free", below it
// "no free time left"; a free span that began before now counts from now. Without a slot planned
// the card says the calendar is full; with more slots than five, five rows.
TEST(WorkTime, TheFreeTimeLeftAndAtMostFiveSlots)
{
    const struct {
        QList<FreeSpan> free;
        QString status;
        bool full;
    } cases[] = {
        {{{at(9), at(9, 15)}}, durationText(900) + QStringLiteral(" free"), true}, // no slot that short
        {{{at(9), at(9, 15).addSecs(-1)}}, QStringLiteral("no free time left"), true}, // too short for a slot
        {{{at(8), at(8, 45)}}, durationText(900) + QStringLiteral(" free"), false}, // from 08:30
        {{}, QStringLiteral("no free time left"), true},
    };
    for (const auto &c : cases) {
        TimeRig rig;
        WorkPage::Services services = rig.services();
        services.freeTime = [free = c.free](const QList<brief::Event> &, const QDateTime &) { return free; };
        WorkPage page(std::move(services));
        WorkPageView view;
        ASSERT_TRUE(view.open(page));
        ASSERT_TRUE(settle(page));
        QQuickItem *card = findItem(view.item, QStringLiteral("timeCard"));
        ASSERT_TRUE(card);
        EXPECT_EQ(page.timeCard().value("status").toString(), c.status) << c.free.size();
        EXPECT_EQ(findItem(card, QStringLiteral("calendarFull"))->isVisible(), c.full) << c.free.value(0).start.toString().toStdString();
    }

    // Seven free hours apart, a slot in each: five rows.
    TimeRig rig;
    WorkPage::Services services = rig.services();
    QList<FreeSpan> free;
    for (int h = 9; h < 16; ++h)
        free << FreeSpan{at(h), at(h, 30)};
    services.freeTime = [free](const QList<brief::Event> &, const QDateTime &) { return free; };
    WorkPage page(std::move(services));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(settle(page));
    QQuickItem *card = findItem(view.item, QStringLiteral("timeCard"));
    ASSERT_TRUE(card);
    ASSERT_EQ(plan(page.items(), free, {}).size(), 7);
    EXPECT_EQ(visibleNamed(card, QStringLiteral("slotRow")).size(), 5);
    EXPECT_FALSE(findItem(card, QStringLiteral("calendarFull"))->isVisible());
}
