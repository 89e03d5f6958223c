// The panel's automations page as the panel loads it, over the real routine store, runner, mode
// store, undo journal and Undoer: each automation with what starts it and when it last ran; its
// switch turns it off in "routines.json"; Run now queues it, shows it running and in the panel's
// run strip until the run ends; Delete takes it out with Undo putting it back (Mivel's own have
// no Delete); Back and New automation hand the panel back to the composer.
#include "agent/panel/panelstate.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "platform/signalwait.h"
#include "routines/automationtools.h"
#include "routines/modestore.h"
#include "routines/qml/automationlist.h"
#include "routines/qml/routineviews.h"
#include "routines/routineexecution.h"
#include "routines/routinestore.h"
#include "support/wait.h"

#include <QColor>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

// The composer's side of the chat: its draft.
class Draft : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString draft MEMBER draft)
public:
    QString draft;
};

// A run holds until the test opens the gate.
class Gate : public QObject
{
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

QCoro::Task<RoutineRunner::TurnResult> heldTurn(Gate *gate, QStringList *prompts, QString prompt)
{
    prompts->append(prompt);
    SignalWait wait(std::chrono::seconds(20));
    wait.on(gate, &Gate::opened);
    co_await wait;
    co_return RoutineRunner::TurnResult{QStringLiteral("Tidied 3 files."), false, std::nullopt};
}

QCoro::Task<std::optional<QString>> undoWith(Undoer *undoer, QUuid entry)
{
    auto undone = co_await undoer->undo(entry);
    if (!undone)
        co_return undone.error().message;
    const QString problem = undone->message();
    co_return problem.isEmpty() ? std::nullopt : std::optional<QString>(problem);
}

// The items under `root` in the item tree (the rows a Repeater makes are items, not children).
QList<QQuickItem *> named(QObject *root, const QString &name)
{
    QList<QQuickItem *> found;
    QList<QQuickItem *> next{qobject_cast<QQuickItem *>(root)};
    while (!next.isEmpty()) {
        QQuickItem *item = next.takeFirst();
        if (!item)
            continue;
        if (item->objectName() == name)
            found << item;
        next << item->childItems();
    }
    return found;
}

// The row of the automation called `name`, and a control in it.
QQuickItem *rowOf(QObject *root, const QString &name)
{
    // Rows the list made again are gone first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QQuickItem *row : named(root, QStringLiteral("automation")))
        if (row->property("name").toString() == name)
            return row;
    return nullptr;
}

QQuickItem *inRow(QQuickItem *row, const char *control)
{
    if (!row)
        return nullptr;
    const QList<QQuickItem *> found = named(row, QString::fromLatin1(control));
    return found.isEmpty() ? nullptr : found.first();
}

class AutomationsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        records.add(QString::fromLatin1(kAutomationUndoStore),
                    [this](const UndoJournal::Record &record) { return restoreAutomation(store, record); });
        RoutineRunner::Parts parts{store, journal, [this](QString prompt, RoutineRunner::TurnAbout, ToolContextPtr) {
                                       return heldTurn(&gate, &prompts, std::move(prompt));
                                   }, {}, {}};
        parts.clock = [this] { return now; };
        runner = std::make_unique<RoutineRunner>(std::move(parts));
        AutomationListServices services;
        services.routines = &store;
        services.runner = runner.get();
        services.modes = &modes;
        services.journal = &journal;
        services.undo = [this](QUuid entry) { return undoWith(&undoer, entry); };
        services.runMode = [this](QUuid id) { modesRun << id; };
        services.clock = [this] { return now; };
        services.zone = QTimeZone::utc();
        AutomationList::use(std::move(services));
    }
    void TearDown() override
    {
        delete page;
        AutomationList::use({});
    }

    Routine add(const char *name, Trigger trigger, std::optional<QString> builtIn = std::nullopt)
    {
        Routine r;
        r.id = QUuid::createUuid();
        r.name = QString::fromUtf8(name);
        r.instruction = QStringLiteral("Tidy my Downloads folder");
        r.trigger = std::move(trigger);
        r.created = now.addDays(-3);
        r.builtIn = std::move(builtIn);
        EXPECT_TRUE(store.upsert(r));
        return r;
    }

    void load()
    {
        prepareRoutineViews(engine);
        QQmlComponent component(&engine, automationsPage());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        page = component.createWithInitialProperties(
            {{QStringLiteral("panelState"), QVariant::fromValue<QObject *>(&state)},
             {QStringLiteral("chat"), QVariant::fromValue<QObject *>(&chat)}});
        ASSERT_NE(page, nullptr) << component.errorString().toStdString();
    }
    AutomationList *list() const { return page->property("list").value<AutomationList *>(); }
    // The page's message line: a failure or refusal has the warning mark and the same red ink;
    // anything else no mark and its own ink.
    void expectMessageLook(bool failed) const
    {
        EXPECT_EQ(list()->failed(), failed);
        const QList<QQuickItem *> marks = named(page, QStringLiteral("messageMark"));
        const QList<QQuickItem *> texts = named(page, QStringLiteral("messageText"));
        ASSERT_EQ(marks.size(), 1);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(marks.first()->property("visible").toBool(), failed);
        EXPECT_EQ(marks.first()->property("name").toString(), QStringLiteral("exclamationmark.triangle.fill"));
        EXPECT_EQ(texts.first()->property("color").value<QColor>() == marks.first()->property("color").value<QColor>(),
                  failed);
    }
    QString text(QQuickItem *row, const char *label) const
    {
        QQuickItem *item = inRow(row, label);
        return item ? item->property("text").toString() : QString();
    }

    QTemporaryDir folder;
    QDateTime now = QDateTime(QDate(2026, 6, 15), QTime(9, 0), QTimeZone::utc());
    RoutineStore store{folder.path()};
    ModeStore modes{std::nullopt};
    UndoJournal journal{std::nullopt};
    RecordRestorers records;
    Undoer undoer{journal, Undoer::Services{nullptr, nullptr, nullptr, nullptr, nullptr, &records}};
    Gate gate;
    QStringList prompts;
    QList<QUuid> modesRun;
    std::unique_ptr<RoutineRunner> runner;
    PanelState state;
    Draft chat;
    QQmlEngine engine;
    QObject *page = nullptr;
};

} // namespace

TEST_F(AutomationsPage, ListsEachAutomationWithWhatStartsItAndItsLastRun)
{
    Routine tidy = add("Evening tidy", Trigger::every(90));
    tidy.lastRun = now.addSecs(-300);
    ASSERT_TRUE(store.upsert(tidy));
    add("Firefox tabs", Trigger::appOpened(QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR")));
    add("Make room when the disk is low", Trigger::diskBelow(15), QStringLiteral("diskSpace"));
    load();

    QQuickItem *row = rowOf(page, QStringLiteral("Evening tidy"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(text(row, "automationWhen"), QStringLiteral("Every 90 minutes"));
    EXPECT_EQ(text(row, "automationRan"), QStringLiteral("Ran 5 minutes ago"));
    EXPECT_TRUE(inRow(row, "automationSwitch")->property("checked").toBool());
    EXPECT_EQ(text(rowOf(page, QStringLiteral("Firefox tabs")), "automationWhen"), QStringLiteral("When Firefox ESR opens"));
    EXPECT_EQ(text(rowOf(page, QStringLiteral("Firefox tabs")), "automationRan"), QStringLiteral("Never run"));
    QQuickItem *own = rowOf(page, QStringLiteral("Make room when the disk is low"));
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(inRow(own, "deleteAutomation")->isVisible()) << "Mivel's own are switched in Settings";
    EXPECT_TRUE(inRow(row, "deleteAutomation")->isVisible());
    EXPECT_TRUE(text(own, "automationRan").endsWith(QStringLiteral("Mivel's own")));
}

TEST_F(AutomationsPage, ItsSwitchTurnsAnAutomationOffInTheFile)
{
    const Routine tidy = add("Evening tidy", Trigger::every(90));
    load();
    QQuickItem *toggle = inRow(rowOf(page, QStringLiteral("Evening tidy")), "automationSwitch");
    ASSERT_NE(toggle, nullptr);
    toggle->setProperty("checked", false);
    QMetaObject::invokeMethod(toggle, "toggled");
    EXPECT_FALSE(RoutineStore(folder.path()).routines().first().enabled) << "written to routines.json";
    EXPECT_FALSE(inRow(rowOf(page, QStringLiteral("Evening tidy")), "automationSwitch")->property("checked").toBool());

    QQuickItem *again = inRow(rowOf(page, QStringLiteral("Evening tidy")), "automationSwitch");
    again->setProperty("checked", true);
    QMetaObject::invokeMethod(again, "toggled");
    EXPECT_TRUE(store.routines().first().enabled);
}

TEST_F(AutomationsPage, RunNowShowsTheRunAsItGoesInThePageAndThePanel)
{
    add("Evening tidy", Trigger::every(90));
    load();
    QQuickItem *run = inRow(rowOf(page, QStringLiteral("Evening tidy")), "runNow");
    ASSERT_NE(run, nullptr);
    QMetaObject::invokeMethod(run, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return prompts.size() == 1; }));
    EXPECT_EQ(prompts.first(), QStringLiteral("\u26A1 Evening tidy: Tidy my Downloads folder\n(Triggered: Run by hand)"));
    ASSERT_TRUE(test::waitUntil([&] {
        return text(rowOf(page, QStringLiteral("Evening tidy")), "automationRan") == QStringLiteral("Running now\u2026");
    }));
    EXPECT_TRUE(state.hasRun());
    EXPECT_EQ(state.runName(), QStringLiteral("Evening tidy"));
    EXPECT_FALSE(state.runFinished());

    // Run again while it runs: it isn't queued twice, and the page says so.
    list()->runNow(store.routines().first().id.toString(QUuid::WithoutBraces), &state);
    EXPECT_EQ(list()->message(), QStringLiteral("\u201cEvening tidy\u201d is already running or waiting to run."));
    expectMessageLook(true);

    now = now.addSecs(60);
    gate.open();
    ASSERT_TRUE(test::waitUntil([&] { return state.runFinished(); }));
    EXPECT_FALSE(state.runFailed());
    EXPECT_EQ(state.runText(), QStringLiteral("Tidied 3 files."));
    ASSERT_TRUE(test::waitUntil([&] {
        return text(rowOf(page, QStringLiteral("Evening tidy")), "automationRan") == QStringLiteral("Ran a minute ago");
    }));
    EXPECT_EQ(store.runs().size(), 1);
}

TEST_F(AutomationsPage, DeleteTakesItOutAndUndoPutsItBack)
{
    const Routine tidy = add("Evening tidy", Trigger::every(90));
    add("Other", Trigger::plain(Trigger::Kind::Wake));
    load();
    QMetaObject::invokeMethod(inRow(rowOf(page, QStringLiteral("Evening tidy")), "deleteAutomation"), "clicked");
    EXPECT_EQ(RoutineStore(folder.path()).routines().size(), 1) << "taken out of routines.json";
    EXPECT_EQ(rowOf(page, QStringLiteral("Evening tidy")), nullptr);
    EXPECT_EQ(list()->message(), QStringLiteral("Deleted \u201cEvening tidy\u201d."));
    expectMessageLook(false);
    ASSERT_TRUE(list()->canUndo());
    const QList<QQuickItem *> undo = named(page, QStringLiteral("undoButton"));
    ASSERT_EQ(undo.size(), 1);
    EXPECT_TRUE(undo.first()->isVisible());
    ASSERT_FALSE(journal.entries().isEmpty());
    EXPECT_EQ(journal.entries().last().title, QStringLiteral("Deleted the automation Evening tidy")) << "in History too";

    QMetaObject::invokeMethod(undo.first(), "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return rowOf(page, QStringLiteral("Evening tidy")) != nullptr; }));
    const QList<Routine> back = RoutineStore(folder.path()).routines();
    ASSERT_EQ(back.size(), 2);
    EXPECT_TRUE(std::any_of(back.begin(), back.end(), [&](const Routine &r) { return r == tidy; })) << "as it was";
    EXPECT_FALSE(list()->canUndo());
}

TEST_F(AutomationsPage, BackAndNewAutomationHandThePanelBackToTheComposer)
{
    load();
    EXPECT_TRUE(named(page, QStringLiteral("emptyText")).first()->isVisible());
    state.setShowAutomations(true);
    QMetaObject::invokeMethod(named(page, QStringLiteral("backButton")).first(), "clicked");
    EXPECT_FALSE(state.showAutomations());

    state.setShowAutomations(true);
    const qint64 tick = state.focusTick();
    QMetaObject::invokeMethod(named(page, QStringLiteral("newAutomation")).first(), "clicked");
    EXPECT_FALSE(state.showAutomations());
    EXPECT_EQ(state.focusTick(), tick + 1) << "the composer takes focus";
    EXPECT_EQ(chat.draft, QStringLiteral("Make an automation that "));
}

TEST(AutomationRan, HowLongAgoItLastRan)
{
    const QTimeZone utc = QTimeZone::utc();
    const QDateTime now(QDate(2026, 6, 15), QTime(9, 0), utc);
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    struct Case {
        std::optional<QDateTime> ran;
        const char *text;
    };
    const QList<Case> cases{
        {std::nullopt, "Never run"},
        {now.addSecs(-20), "Ran just now"},
        {now.addSecs(-61), "Ran a minute ago"},
        {now.addSecs(-3599), "Ran 59 minutes ago"},
        {now.addSecs(-3 * 3600), "Ran 3 hours ago"},
        {now.addSecs(-10 * 3600), "Ran yesterday"},
        {now.addDays(-6), "Ran 6 days ago"},
        {now.addDays(-40), "Ran on 06/05/2026"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AutomationList::ranText(c.ran, now, utc, english), QString::fromUtf8(c.text));
}

#include "automationspage_test.moc"

// In the panel's narrowest room, an automation's name, its trigger and its last run, and a mode's
// name and steps, cut with "…", show whole in a tooltip.
TEST_F(AutomationsPage, ACutTextShowsWholeInATooltip)
{
    Routine tidy = add("Tidy the Downloads folder every evening and empty the old installers from it",
                       Trigger::appOpened(QStringLiteral("org.example.TheLongestNamedPhotoEditorThatExists"),
                                          QStringLiteral("The Longest Named Photo Editor That Exists On This Computer")));
    tidy.lastRun = now.addSecs(-300);
    ASSERT_TRUE(store.upsert(tidy));
    load();
    QQuickWindow window;
    auto *item = qobject_cast<QQuickItem *>(page);
    ASSERT_NE(item, nullptr);
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(240, 600));
    window.resize(240, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(100);
    QQuickItem *row = rowOf(page, tidy.name);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(inRow(row, "automationName")->property("truncated").toBool());
    int cut = 0, tipped = 0;
    QList<QQuickItem *> pending{item};
    while (!pending.isEmpty()) {
        QQuickItem *each = pending.takeFirst();
        pending << each->childItems();
        if (!each->isVisible() || !each->property("truncated").toBool())
            continue;
        ++cut;
        // The tooltip lives in what the text's CutTip loaded.
        for (QQuickItem *child : each->childItems())
            if (child->property("cut").value<QQuickItem *>() == each && child->property("item").value<QQuickItem *>())
                ++tipped;
    }
    EXPECT_GE(cut, 2);
    EXPECT_EQ(tipped, cut);
}
