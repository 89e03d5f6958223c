// The today page's energy suggestions over a real vdir calendar: a repeating focus block in the
// afternoon dip is offered a better time and carries the dip mark; "Move it" moves today's
// occurrence once however often it is clicked, and Undo (the app's undoer) puts it back and the
// suggestion returns; "Keep it" stores the title and the move goes; "Not today" survives a new
// page; a move whose event has gone says "Nothing needed moving" and keeps the suggestions; the
// page's buttons do the same through clicks.
#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "app/undocalendar.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "day/qml/dayviews.h"
#include "day/todaymodel.h"

#include "support/coro.h"
#include "support/finditem.h"
#include "support/layoutcheck.h"
#include "support/wait.h"
#include "support/zone.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::day;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime at(int h, int min = 0)
{
    return QDateTime(QDate(2026, 3, 10), QTime(h, min), kBerlin);
}

class Suggestions : public mivel::test::InZone
{
protected:
    Suggestions()
        : InZone("Europe/Berlin")
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("cal/work"));
        settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("cfg")), QStringLiteral("test"));
        settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath(QStringLiteral("cal"))});
        settings->setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:deep\r\n"
                "DTSTAMP:20260301T000000Z\r\nSUMMARY:Deep work · Report\r\nDTSTART;TZID=Europe/Berlin:20260309T140000\r\n"
                "DTEND;TZID=Europe/Berlin:20260309T150000\r\nRRULE:FREQ=DAILY;COUNT=5\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        f.close();

        brief::Event deep;
        deep.uid = QStringLiteral("deep");
        deep.title = QStringLiteral("Deep work · Report");
        deep.start = at(14);
        deep.end = at(15);
        deep.id = brief::eventId(deep.uid, deep.start);
        deep.tint = QStringLiteral("#3B82F6");
        brief.events = {deep};
        brief.date = now;
        TodayLoaders loaders;
        loaders.brief = [this](QDateTime) -> QCoro::Task<brief::Brief> { co_return brief; };
        sources = std::make_unique<TodaySources>(loaders);
        test::await(sources->load(now));
    }

    [[nodiscard]] QString file() const { return m_dir.filePath(QStringLiteral("cal/work/deep.ics")); }
    [[nodiscard]] QByteArray written() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TodayServices services()
    {
        TodayServices s;
        s.sources = sources.get();
        s.settings = settings.get();
        s.journal = &journal;
        s.now = [this] { return now; };
        s.clock = [] {
            TripClock clock;
            clock.zone = kBerlin;
            clock.locale = QLocale::c();
            clock.hours = HourCycle::TwentyFour;
            return clock;
        };
        s.profile = [] { return UserProfile{}; };
        s.focusReading = [](const QString &title) -> std::optional<bool> {
            return title.startsWith(QStringLiteral("Deep work")) ? std::optional(true) : std::nullopt;
        };
        s.energyCalendar = [this] {
            EnergyCalendar c = EnergyCalendar::fromSettings(*settings);
            c.zone = kBerlin;
            return c;
        };
        s.undo = [this](QUuid id) -> QCoro::Task<std::optional<QString>> {
            // The undo store reads the folders the settings name when it undoes.
            SettingFolderEventStore store(*settings);
            Undoer undoer(journal, Undoer::Services{nullptr, &store, nullptr, nullptr, nullptr, nullptr});
            const auto done = co_await undoer.undo(id);
            co_return done ? std::nullopt : std::optional<QString>(QStringLiteral("it didn't go back"));
        };
        s.reloadDashboard = [this] { ++reloads; };
        return s;
    }

    static QStringList kinds(const TodayModel &model)
    {
        QStringList k;
        for (const QVariant &s : model.suggestions())
            k << s.toMap().value(QStringLiteral("kind")).toString();
        return k;
    }
    static QString idOf(const TodayModel &model, const QString &kind)
    {
        for (const QVariant &s : model.suggestions())
            if (s.toMap().value(QStringLiteral("kind")).toString() == kind)
                return s.toMap().value(QStringLiteral("id")).toString();
        return {};
    }

    QDateTime now = at(8, 30);
    brief::Brief brief;
    std::unique_ptr<TodaySources> sources;
    std::unique_ptr<SettingsStore> settings;
    UndoJournal journal{std::nullopt};
    int reloads = 0;
    QTemporaryDir m_dir;
};

TEST_F(Suggestions, MoveItMovesTodaysOccurrenceOnceAndUndoBringsTheSuggestionBack)
{
    TodayModel model(services());
    ASSERT_EQ(kinds(model), QStringList{QStringLiteral("move")});
    const QVariantMap move = model.suggestions().first().toMap();
    EXPECT_EQ(move.value(QStringLiteral("title")).toString(), QStringLiteral("Better time for deep work"));
    EXPECT_TRUE(move.value(QStringLiteral("detail")).toString().endsWith(QStringLiteral(" · estimated from a typical day")));
    EXPECT_GE(move.value(QStringLiteral("height")).toDouble(), 74);
    ASSERT_EQ(model.events().size(), 1);
    EXPECT_TRUE(model.events().first().toMap().value(QStringLiteral("dip")).toBool()) << "proposed and in the dip";

    const QString id = move.value(QStringLiteral("id")).toString();
    model.acceptSuggestion(id);
    model.acceptSuggestion(id);
    EXPECT_EQ(model.suggestionResult(), QStringLiteral("Moved 1 focus block to a better time"));
    EXPECT_TRUE(model.suggestionUndoable());
    EXPECT_TRUE(model.suggestionProblem().isEmpty());
    EXPECT_EQ(journal.entries().size(), 1) << "a second click moves nothing twice";
    EXPECT_TRUE(model.suggestions().isEmpty());
    EXPECT_FALSE(model.events().first().toMap().value(QStringLiteral("dip")).toBool());
    EXPECT_TRUE(written().contains("RECURRENCE-ID;TZID=Europe/Berlin:20260310T140000")) << written().constData();
    EXPECT_EQ(reloads, 1);

    model.undoSuggestion();
    ASSERT_TRUE(test::waitUntil([&] { return !model.suggestionBusy(); }));
    EXPECT_TRUE(model.suggestionResult().isEmpty());
    EXPECT_TRUE(model.suggestionProblem().isEmpty());
    EXPECT_EQ(kinds(model), QStringList{QStringLiteral("move")});
    EXPECT_TRUE(written().contains("DTSTART;TZID=Europe/Berlin:20260310T140000")) << written().constData();
}

TEST_F(Suggestions, KeepItAndNotTodayAreKeptAndNothingNeededMovingHoldsNothingBack)
{
    {
        TodayModel model(services());
        model.keepSuggestion(idOf(model, QStringLiteral("move")));
        EXPECT_EQ(EnergyDay::notFocus(*settings), QStringList{QStringLiteral("deep work · report")});
        EXPECT_EQ(model.keptInPlace(), QStringList{QStringLiteral("deep work · report")});
        // A day without focus blocks is offered one.
        ASSERT_EQ(kinds(model), QStringList{QStringLiteral("focus")});
        // Offered again, and kept again.
        model.offerAgain(QStringLiteral("Deep Work · Report"));
        EXPECT_TRUE(model.keptInPlace().isEmpty());
        EXPECT_EQ(kinds(model), QStringList{QStringLiteral("move")});
        model.keepSuggestion(idOf(model, QStringLiteral("move")));
        ASSERT_EQ(kinds(model), QStringList{QStringLiteral("focus")});
        model.dismissSuggestion(idOf(model, QStringLiteral("focus")));
        EXPECT_TRUE(model.suggestions().isEmpty());
    }
    // A new page (a relaunch) on the same day: still quiet; the next day it comes back.
    {
        TodayModel model(services());
        EXPECT_TRUE(model.suggestions().isEmpty());
        now = now.addDays(1);
        model.refresh();
        EXPECT_EQ(kinds(model), QStringList{QStringLiteral("focus")});
        now = now.addDays(-1);
    }
    // A move whose event has gone from the calendar: said, and the suggestion stays.
    settings->remove(QString::fromUtf8(kNotFocusKey));
    ASSERT_TRUE(QFile::remove(file()));
    TodayModel model(services());
    ASSERT_EQ(kinds(model), QStringList{QStringLiteral("move")});
    model.acceptSuggestion(idOf(model, QStringLiteral("move")));
    EXPECT_EQ(model.suggestionResult(), QStringLiteral("Nothing needed moving"));
    EXPECT_FALSE(model.suggestionUndoable());
    EXPECT_EQ(kinds(model), QStringList{QStringLiteral("move")});
    EXPECT_TRUE(journal.entries().isEmpty());
}

TEST_F(Suggestions, AFailedMoveIsShownAndTheSuggestionStays)
{
    settings->remove(QLatin1String(calendarfolders::kCalendarAccessKey));
    TodayServices s = services();
    TodayModel model(std::move(s));
    ASSERT_EQ(kinds(model), QStringList{QStringLiteral("move")});
    model.acceptSuggestion(idOf(model, QStringLiteral("move")));
    EXPECT_EQ(model.suggestionProblem(), QString::fromUtf8(kNoCalendarAccess));
    EXPECT_TRUE(model.suggestionResult().isEmpty());
    EXPECT_EQ(kinds(model), QStringList{QStringLiteral("move")});
    EXPECT_FALSE(written().contains("RECURRENCE-ID"));
}

TEST_F(Suggestions, TitlesWithoutAReadingAreReadOnceAndThePageDrawsAgain)
{
    TodayServices s = services();
    bool read = false;
    QList<QStringList> asked;
    s.focusReading = [&](const QString &) -> std::optional<bool> { return read ? std::optional(true) : std::nullopt; };
    s.readFocus = [&](QStringList titles) -> QCoro::Task<void> {
        asked << titles;
        read = true;
        co_return;
    };
    TodayModel model(std::move(s));
    ASSERT_TRUE(test::waitUntil([&] { return kinds(model) == QStringList{QStringLiteral("move")}; }));
    EXPECT_EQ(asked, QList<QStringList>{QStringList{QStringLiteral("Deep work · Report")}});
    read = false;
    model.refresh();
    EXPECT_EQ(asked.size(), 1) << "a title is asked about once";
}

QQuickItem *shown(QQuickItem *root, const QString &name)
{
    return qobject_cast<QQuickItem *>(test::findIn(root, name));
}

void click(QQuickWindow &window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

// The today page over `model` in a window of `size`, shown, as the dashboard loads it.
struct PageOnScreen {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> made;
    QQuickItem *page = nullptr;
};

void showPage(PageOnScreen &screen, TodayModel &model, QSize size)
{
    prepareTodayPage(screen.engine);
    QQmlComponent component(&screen.engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    screen.window.resize(size);
    screen.made.reset(component.createWithInitialProperties({{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}));
    ASSERT_NE(screen.made, nullptr) << component.errorString().toStdString();
    screen.page = qobject_cast<QQuickItem *>(screen.made.get());
    screen.page->setParentItem(screen.window.contentItem());
    screen.page->setSize(QSizeF(size));
    screen.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen.window));
}

TEST_F(Suggestions, ThePageOffersTheMoveAndItsUndo)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    TodayModel model(services());
    PageOnScreen screen;
    ASSERT_NO_FATAL_FAILURE(showPage(screen, model, QSize(1300, 1400)));
    QQuickItem *page = screen.page;
    QQuickWindow &window = screen.window;

    QQuickItem *card = shown(page, QStringLiteral("suggestion_move"));
    ASSERT_NE(card, nullptr);
    QQuickItem *act = shown(card, QStringLiteral("suggestionAct"));
    ASSERT_TRUE(test::waitUntil([&] { return act->isVisible() && act->width() > 0; }));
    EXPECT_EQ(act->property("text").toString(), QStringLiteral("Move it"));
    EXPECT_EQ(shown(card, QStringLiteral("suggestionKeep"))->property("text").toString(), QStringLiteral("Keep it"));
    // The timeline scrolls: the card is brought into view first.
    auto *timeline = shown(page, QStringLiteral("timeline"));
    ASSERT_NE(timeline, nullptr);
    timeline->setProperty("contentY", std::max(0.0, card->y() - 20));
    ASSERT_TRUE(test::waitUntil([&] { return act->mapToScene(QPointF(0, 0)).y() >= timeline->mapToScene(QPointF(0, 0)).y(); }));
    click(window, act);
    ASSERT_TRUE(test::waitUntil([&] { return model.suggestionUndoable(); }));
    EXPECT_EQ(journal.entries().size(), 1);
    QQuickItem *undo = shown(page, QStringLiteral("undoSuggestion"));
    ASSERT_TRUE(test::waitUntil([&] { return undo->isVisible() && undo->width() > 0; }));
    EXPECT_EQ(test::findIn(page, QStringLiteral("suggestionSaid"))->property("text").toString(),
              QStringLiteral("Moved 1 focus block to a better time"));
    click(window, undo);
    ASSERT_TRUE(test::waitUntil([&] { return !model.suggestionUndoable() && !model.suggestionBusy(); }));
    EXPECT_TRUE(written().contains("DTSTART;TZID=Europe/Berlin:20260310T140000"));
    ASSERT_TRUE(test::waitUntil([&] { return shown(page, QStringLiteral("suggestion_move")) != nullptr; }));
}

// A suggestion in a narrow lane cuts its title and its line of when and why; each shows whole
// under the pointer (the line's length follows the clock, so any lane may be too narrow for it).
TEST_F(Suggestions, ACutSuggestionLineShowsWholeUnderThePointer)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    TodayModel model(services());
    PageOnScreen screen;
    ASSERT_NO_FATAL_FAILURE(showPage(screen, model, QSize(1300, 1400)));
    QQuickItem *page = screen.page;

    QQuickItem *card = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (card = shown(page, QStringLiteral("suggestion_move"))) != nullptr; }));
    card->setWidth(120);
    QStringList cut;
    ASSERT_TRUE(test::waitUntil([&] {
        const QStringList faults = test::layoutFaults(card, card->mapRectToScene(card->boundingRect()));
        cut.clear();
        for (const QString &fault : faults)
            if (fault.startsWith(QStringLiteral("cut with no tooltip")))
                cut << fault;
        return cut.isEmpty();
    })) << cut.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Suggestions, AClicksResultAndItsUndoComeIntoTheWindow)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    TodayModel model(services());
    // A laptop's window: the day card's foot lies under the window's edge.
    PageOnScreen screen;
    ASSERT_NO_FATAL_FAILURE(showPage(screen, model, QSize(1280, 560)));
    QQuickItem *page = screen.page;
    QQuickWindow &window = screen.window;

    QQuickItem *card = shown(page, QStringLiteral("suggestion_move"));
    ASSERT_NE(card, nullptr);
    QQuickItem *act = shown(card, QStringLiteral("suggestionAct"));
    ASSERT_TRUE(test::waitUntil([&] { return act->isVisible() && act->width() > 0; }));
    auto *timeline = shown(page, QStringLiteral("timeline"));
    timeline->setProperty("contentY", std::max(0.0, card->y() - 20));
    ASSERT_TRUE(test::waitUntil([&] {
        const double y = act->mapToScene(QPointF(0, 0)).y();
        return y >= timeline->mapToScene(QPointF(0, 0)).y() && y + act->height() < window.height();
    }));
    const double dayCardFoot = shown(page, QStringLiteral("dayCard"))->mapToScene(QPointF(0, 0)).y()
        + shown(page, QStringLiteral("dayCard"))->height();
    ASSERT_GT(dayCardFoot, window.height()) << "the card's foot starts out of the window";
    click(window, act);
    ASSERT_TRUE(test::waitUntil([&] { return model.suggestionUndoable(); }));
    QQuickItem *undo = shown(page, QStringLiteral("undoSuggestion"));
    // The page scrolls until the result and its Undo show whole.
    ASSERT_TRUE(test::waitUntil([&] {
        const QRectF at = undo->mapRectToScene(QRectF(0, 0, undo->width(), undo->height()));
        return undo->isVisible() && at.top() >= 0 && at.bottom() <= window.height();
    })) << undo->mapToScene(QPointF(0, 0)).y();
    click(window, undo);
    ASSERT_TRUE(test::waitUntil([&] { return !model.suggestionUndoable() && !model.suggestionBusy(); }));
    EXPECT_TRUE(written().contains("DTSTART;TZID=Europe/Berlin:20260310T140000"));
}

TEST_F(Suggestions, APlannedBlockLiesOverTheSuggestionsAndHidesWhatItCovers)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    brief::Reminder report;
    report.id = QStringLiteral("t1");
    report.title = QStringLiteral("Write the report");
    report.due = at(18);
    brief.reminders = {report};
    test::await(sources->load(now));
    TodayModel model(services());
    model.openPlan();
    ASSERT_FALSE(model.planBlocks().isEmpty());
    ASSERT_FALSE(model.suggestions().isEmpty());
    PageOnScreen screen;
    ASSERT_NO_FATAL_FAILURE(showPage(screen, model, QSize(1300, 1400)));
    QQuickItem *page = screen.page;

    QQuickItem *planned = shown(page, QStringLiteral("ghost"));
    // The day's best stretch for focus, offered where the plan's block also goes.
    QQuickItem *move = shown(page, QStringLiteral("suggestion_") + model.suggestions()[0].toMap().value(QStringLiteral("kind")).toString());
    ASSERT_NE(planned, nullptr);
    ASSERT_NE(move, nullptr);
    ASSERT_EQ(planned->parentItem(), move->parentItem());
    const QList<QQuickItem *> layers = planned->parentItem()->childItems();
    EXPECT_GT(layers.indexOf(planned), layers.indexOf(move)) << "the planned block is drawn over the suggestion";
    // Its solid base shows only where it covers a suggestion.
    const bool overlaps = planned->y() < move->y() + move->height() && move->y() < planned->y() + planned->height();
    // The afternoon dip shows only as the mark on a block the planner would move, not as a band.
    EXPECT_EQ(test::findIn(page, QStringLiteral("dip")), nullptr);
    QQuickItem *base = shown(planned, QStringLiteral("ghostBase"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->isVisible(), overlaps);
}

} // namespace
