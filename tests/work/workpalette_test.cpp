// The palette's work commands over a real work area and a real palette: the week's best two
// hours on weekdays offered as a block tomorrow, asked first, written into a real vdir calendar
// with its reminder and taken out again by the palette's undo through the app's undoer; the
// agent starts of the first four projects (a project without a folder skipped, not replaced),
// asked first and started in that folder; a start whose folder went, and a block with no
// calendar to write to, say why in the palette; no week, no block.
#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "app/undocalendar.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "dashboard/palette/jumppalette.h"
#include "platform/terminallauncher.h"
#include "shell/workarea.h"
#include "shell/workpalette.h"

#include "support/wait.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

class RecordingTerminal final : public TerminalLauncher
{
public:
    std::expected<void, QString> start(const QString &folder, const QString &program, const QStringList &arguments) override
    {
        starts << (QStringList{folder, program} + arguments);
        return {};
    }
    QList<QStringList> starts;
};

// 2026-03-10 is a Tuesday.
const QDateTime kNow(QDate(2026, 3, 10), QTime(16, 0));

struct PaletteRig {
    PaletteRig()
        : settings(config.path(), QStringLiteral("test"))
        , events(settings)
        , undoer(journal, Undoer::Services{nullptr, &events, nullptr, nullptr, nullptr, nullptr})
    {
        calendar = home.path() + QStringLiteral("/calendars/personal");
        QDir().mkpath(calendar);
        settings.setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{home.path() + QStringLiteral("/calendars")});
        settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
        for (const char *name : {"atlas", "shop", "notes"})
            QDir().mkpath(home.path() + u'/' + QLatin1String(name));
        TokenUsage::Summary summary;
        const auto used = [&](const QString &name, const QString &path, std::int64_t tokens) {
            TokenUsage::ProjectUsage p;
            p.name = name;
            p.path = path;
            p.totals.input = tokens;
            summary.projects << p;
        };
        used(QStringLiteral("atlas"), home.path() + QStringLiteral("/atlas"), 900);
        used(QStringLiteral("scratch"), QString(), 800); // no folder known
        used(QStringLiteral("shop"), home.path() + QStringLiteral("/shop"), 700);
        used(QStringLiteral("notes"), home.path() + QStringLiteral("/notes"), 600);
        used(QStringLiteral("fifth"), home.path() + QStringLiteral("/fifth"), 500);
        tokens = summary;
    }

    WorkArea::Parts parts()
    {
        WorkArea::Parts p;
        p.settings = &settings;
        p.journal = &journal;
        p.agents.tokens = [this] { return tokens; };
        p.terminal = terminal;
        p.locateClaude = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("/usr/bin/claude"); };
        p.clock = [] { return kNow; };
        p.memory.week = [this]() -> std::optional<std::pair<QList<day::WorkDay>, QList<day::WorkDay>>> {
            if (week.isEmpty())
                return std::nullopt;
            return std::pair{week, QList<day::WorkDay>()};
        };
        return p;
    }

    QList<PaletteAction> commands(WorkArea &area)
    {
        WorkPaletteParts parts;
        parts.area = &area;
        parts.clock = [] { return kNow; };
        parts.undo = [this](QUuid entry) -> QCoro::Task<std::optional<QString>> {
            auto undoing = undoer.undo(entry);
            const auto undone = co_await std::move(undoing);
            if (!undone)
                co_return undone.error().message;
            const QString problem = undone->message();
            co_return problem.isEmpty() ? std::nullopt : std::optional<QString>(problem);
        };
        return workPaletteCommands(parts);
    }

    [[nodiscard]] int files() const { return int(QDir(calendar).entryList({QStringLiteral("*.ics")}, QDir::Files).size()); }

    QTemporaryDir home;
    QTemporaryDir config;
    SettingsStore settings;
    UndoJournal journal{std::nullopt};
    SettingFolderEventStore events;
    Undoer undoer;
    QString calendar;
    std::optional<TokenUsage::Summary> tokens;
    std::shared_ptr<RecordingTerminal> terminal = std::make_shared<RecordingTerminal>();
    QList<day::WorkDay> week;
};

int rowTitled(const JumpPalette &palette, const QString &title)
{
    for (int i = 0; i < palette.rows().rows.size(); ++i) {
        const PaletteRow &row = palette.rows().rows[i];
        if (row.kind == PaletteRow::Kind::Command && palette.actions()[row.index].command.title == title)
            return i;
    }
    return -1;
}

QStringList titles(const QList<PaletteAction> &actions)
{
    QStringList out;
    for (const PaletteAction &a : actions)
        out << a.command.title;
    return out;
}

} // namespace

TEST(WorkPalette, TheBlockIsAskedWrittenTomorrowAndTakenOutByItsUndo)
{
    PaletteRig rig;
    WorkArea area(rig.parts());
    // No week yet: no block, only the starts.
    EXPECT_EQ(titles(rig.commands(area)), (QStringList{QStringLiteral("Start an agent in atlas"), QStringLiteral("Start an agent in shop"),
                                                      QStringLiteral("Start an agent in notes")}));
    day::DayStats mondayStats;
    mondayStats.hours[9] = 1800;
    mondayStats.hours[10] = 1800;
    mondayStats.hours[15] = 3000;
    day::DayStats sundayStats;
    sundayStats.hours[20] = 20000;
    rig.week = {{QDateTime(QDate(2026, 3, 8), QTime(0, 0)), sundayStats}, {QDateTime(QDate(2026, 3, 9), QTime(0, 0)), mondayStats}};

    JumpPaletteServices services;
    services.commands = [&] { return rig.commands(area); };
    JumpPalette palette(services);
    palette.setOpen(true);
    const int block = rowTitled(palette, QStringLiteral("Block 9:00–11:00 tomorrow for deep work"));
    ASSERT_EQ(block, 0) << titles(palette.actions()).join(u'|').toStdString();
    palette.choose(block);
    EXPECT_TRUE(palette.question().contains(QStringLiteral("tomorrow, 9:00–11:00"))) << palette.question().toStdString();
    EXPECT_EQ(rig.files(), 0); // asked, not run
    palette.confirm();
    ASSERT_TRUE(test::waitUntil([&] { return !palette.busy() && palette.undo().shown(); }));
    EXPECT_EQ(palette.undo().title(), QStringLiteral("Kept 120 min for deep work"));
    ASSERT_EQ(rig.files(), 1);
    const VdirCalendar calendar({rig.calendar});
    const QList<CalendarEvent> kept = calendar.events(QDateTime(QDate(2026, 3, 11), QTime(0, 0)), QDateTime(QDate(2026, 3, 12), QTime(0, 0)));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].title, QStringLiteral("Deep work · Mivel"));
    EXPECT_EQ(kept[0].start, QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
    EXPECT_EQ(kept[0].end, QDateTime(QDate(2026, 3, 11), QTime(11, 0)));

    palette.undo().undo();
    ASSERT_TRUE(test::waitUntil([&] { return !palette.undo().busy() && rig.files() == 0; }));
    EXPECT_TRUE(palette.undo().error().isEmpty());

    // Nowhere to write: the palette says why and stays open.
    rig.settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), false);
    palette.setOpen(true);
    palette.choose(rowTitled(palette, QStringLiteral("Block 9:00–11:00 tomorrow for deep work")));
    palette.confirm();
    ASSERT_TRUE(test::waitUntil([&] { return !palette.busy() && !palette.error().isEmpty(); }));
    EXPECT_TRUE(palette.error().contains(QStringLiteral("access to Calendars"))) << palette.error().toStdString();
    EXPECT_TRUE(palette.isOpen());
    EXPECT_EQ(rig.files(), 0);
}

TEST(WorkPalette, AnAgentStartIsAskedAndStartsInItsFolderOrSaysWhyNot)
{
    PaletteRig rig;
    WorkArea area(rig.parts());
    JumpPaletteServices services;
    services.commands = [&] { return rig.commands(area); };
    JumpPalette palette(services);
    palette.setOpen(true);
    const int shop = rowTitled(palette, QStringLiteral("Start an agent in shop"));
    ASSERT_GE(shop, 0);
    palette.choose(shop);
    EXPECT_TRUE(palette.question().contains(rig.home.path() + QStringLiteral("/shop"))) << palette.question().toStdString();
    EXPECT_TRUE(rig.terminal->starts.isEmpty()); // asked, not run
    palette.confirm();
    ASSERT_TRUE(test::waitUntil([&] { return !palette.busy() && !rig.terminal->starts.isEmpty(); }));
    EXPECT_EQ(rig.terminal->starts.first(), (QStringList{rig.home.path() + QStringLiteral("/shop"), QStringLiteral("/usr/bin/claude")}));
    EXPECT_FALSE(palette.undo().shown()); // a start has nothing to undo
    EXPECT_TRUE(palette.error().isEmpty());

    // The folder went between the opening and the answer.
    palette.setOpen(true);
    palette.choose(rowTitled(palette, QStringLiteral("Start an agent in notes")));
    ASSERT_TRUE(QDir(rig.home.path() + QStringLiteral("/notes")).removeRecursively());
    palette.confirm();
    ASSERT_TRUE(test::waitUntil([&] { return !palette.busy() && !palette.error().isEmpty(); }));
    EXPECT_TRUE(palette.error().contains(QStringLiteral("isn't there any more"))) << palette.error().toStdString();
    EXPECT_EQ(rig.terminal->starts.size(), 1);
}

// The agent starts follow the projects as the page ranks them: the week's screen time first
// (while the memory is on), then the token use. A project the user spent the week in comes
// first; one only the memory knows, without a folder, takes its place among the four and is
// skipped, not replaced.
TEST(WorkPalette, TheAgentStartsFollowTheWeeksScreenTimeWhileTheMemoryIsOn)
{
    PaletteRig rig;
    bool memoryOn = true;
    WorkArea::Parts parts = rig.parts();
    parts.memory.on = [&] { return memoryOn; };
    WorkArea area(parts);
    day::DayStats monday;
    monday.projects = {{QStringLiteral("shop"), 3 * 3600.0, std::nullopt}, {QStringLiteral("Docs"), 2 * 3600.0, std::nullopt}};
    day::DayStats tuesday;
    tuesday.projects = {{QStringLiteral("docs"), 600.0, std::nullopt}};
    rig.week = {{QDateTime(QDate(2026, 3, 9), QTime(0, 0)), monday}, {QDateTime(QDate(2026, 3, 10), QTime(0, 0)), tuesday}};

    const auto starts = [&] {
        QStringList out;
        for (const QString &title : titles(rig.commands(area)))
            if (title.startsWith(QStringLiteral("Start an agent in ")))
                out << title;
        return out;
    };
    // shop (3 h), Docs (2 h 10, no folder: skipped), then atlas and scratch (no folder) by tokens.
    EXPECT_EQ(starts(), (QStringList{QStringLiteral("Start an agent in shop"), QStringLiteral("Start an agent in atlas")}));
    // The start goes to shop's folder, the one the token logs know.
    JumpPaletteServices services;
    services.commands = [&] { return rig.commands(area); };
    JumpPalette palette(services);
    palette.setOpen(true);
    palette.choose(rowTitled(palette, QStringLiteral("Start an agent in shop")));
    palette.confirm();
    ASSERT_TRUE(test::waitUntil([&] { return !palette.busy() && !rig.terminal->starts.isEmpty(); }));
    EXPECT_EQ(rig.terminal->starts.first().value(0), rig.home.path() + QStringLiteral("/shop"));

    // Memory off: the week isn't read, the token use alone ranks them.
    memoryOn = false;
    EXPECT_EQ(starts(), (QStringList{QStringLiteral("Start an agent in atlas"), QStringLiteral("Start an agent in shop"),
                                     QStringLiteral("Start an agent in notes")}));
}
