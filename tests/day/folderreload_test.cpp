// A calendar folder that changes under a today page reloads the dashboard: khal adds an event
// to the vdir folder and, once the folder is quiet, one pass reads it into today's brief; a burst
// of writes makes one reload, the reload's own read makes none, and without a page nothing reloads.
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "app/calendarfolders.h"
#include "app/vdircalendar.h"
#include "platform/fakedesktopsettings.h"
#include "shell/dayarea.h"

#include "support/coro.h"
#include "support/wait.h"
#include "support/zone.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QTimeZone kBerlin("Europe/Berlin");
// The pass's own clock: a fixed morning, so the day read is the one khal writes into.
const QDateTime kNow(QDate(2026, 3, 10), QTime(8, 0), kBerlin);

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class FolderReload : public mivel::test::InZone
{
protected:
    FolderReload()
        : InZone("Europe/Berlin")
    {
    }

    void SetUp() override
    {
        InZone::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(folder());
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("cfg")), QStringLiteral("test"));
        m_settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath(QStringLiteral("cal"))});
        m_settings->setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
        add(QStringLiteral("Standup"), QTime(9, 0));
        m_area = std::make_unique<DayArea>(*m_settings, m_desktop, m_journal, day::TodayLoaders{});
        DayArea::Planning planning;
        planning.journal = &m_journal;
        // The dashboard's pass as the root runs it: the day's sources load.
        planning.reloadDashboard = [this] {
            ++m_reloads;
            if (day::TodaySources *today = m_area->today())
                m_passes.push_back(today->load(kNow));
        };
        m_area->usePlanning(std::move(planning));
    }

    void TearDown() override
    {
        for (QCoro::Task<void> &pass : m_passes)
            test::await(std::move(pass));
        m_passes.clear();
        m_area->shutDown();
        InZone::TearDown();
    }

    [[nodiscard]] QString folder() const { return m_dir.filePath(QStringLiteral("cal/personal")); }

    void add(const QString &title, QTime at) const
    {
        NewEvent e;
        e.title = title;
        e.start = QDateTime(kNow.date(), at, kBerlin);
        e.end = e.start.addSecs(1800);
        ASSERT_TRUE(VdirCalendar::addEvent(folder(), e, kBerlin));
    }

    // The page the dashboard window makes.
    void makePage() { (void)m_area->dashboardPages().value(0).properties(&m_owner); }

    QStringList titles() const
    {
        QStringList out;
        if (const day::TodaySources *today = m_area->today(); today && today->brief())
            for (const brief::Event &e : today->brief()->events)
                out << e.title;
        return out;
    }

    void khalNew(const QString &start, const QString &end, const QString &title)
    {
        const QString config = m_dir.filePath(QStringLiteral("khal.conf"));
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[calendars]\n[[personal]]\npath = %1\n[locale]\ntimeformat = %H:%M\n"
                               "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                               "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                               "local_timezone = Europe/Berlin\ndefault_timezone = Europe/Berlin\n"
                               "[default]\ndefault_calendar = personal\n")
                    .arg(folder())
                    .toUtf8());
        f.close();
        const QString khal = QStandardPaths::findExecutable(QStringLiteral("khal"));
        ASSERT_FALSE(khal.isEmpty()) << "khal is needed (scripts/debian-packages.txt)";
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("khal-data")));
        process.setProcessEnvironment(environment);
        process.start(khal, {QStringLiteral("-c"), config, QStringLiteral("new"), QStringLiteral("-a"), QStringLiteral("personal"),
                             QStringLiteral("2026-03-10"), start, end, title});
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    FakeDesktopSettings m_desktop;
    UndoJournal m_journal{std::nullopt};
    QObject m_owner;
    std::unique_ptr<DayArea> m_area;
    int m_reloads = 0;
    std::vector<QCoro::Task<void>> m_passes;
};

TEST_F(FolderReload, AnEventKhalAddsReachesTheTodayPageOnceTheFolderIsQuiet)
{
    makePage();
    test::await(m_area->today()->load(kNow));
    ASSERT_EQ(titles(), QStringList{QStringLiteral("Standup")});
    // The second pass keeps the read (the folder is watched from the first).
    test::await(m_area->today()->load(kNow));

    khalNew(QStringLiteral("12:00"), QStringLiteral("13:00"), QStringLiteral("Lunch with Anna"));
    ASSERT_TRUE(test::waitUntil([&] { return titles().contains(QStringLiteral("Lunch with Anna")); }))
        << qPrintable(titles().join(u','));
    EXPECT_EQ(m_reloads, 1);
    // The reload's own read changes nothing: no second reload.
    settle(3 * DayArea::kFolderQuietMs);
    EXPECT_EQ(m_reloads, 1);
}

TEST_F(FolderReload, ABurstOfWritesMakesOneReload)
{
    makePage();
    test::await(m_area->today()->load(kNow));
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < 4; ++i) {
        add(QStringLiteral("Block %1").arg(i), QTime(13 + i, 0));
        settle(DayArea::kFolderQuietMs / 5);
    }
    ASSERT_LT(burst.elapsed(), DayArea::kFolderQuietMs * 3 / 2);
    ASSERT_TRUE(test::waitUntil([&] { return m_reloads > 0; }));
    settle(3 * DayArea::kFolderQuietMs);
    EXPECT_EQ(m_reloads, 1);
    EXPECT_EQ(titles().size(), 5) << qPrintable(titles().join(u','));
}

TEST_F(FolderReload, AChangeAlreadyReadOrWithoutAPageReloadsNothing)
{
    // No page: nothing shows the day, so nothing reloads.
    test::await(m_area->today()->load(kNow));
    add(QStringLiteral("Retro"), QTime(15, 0));
    settle(3 * DayArea::kFolderQuietMs);
    EXPECT_EQ(m_reloads, 0);

    // A page, and a pass that read the change before the folder was quiet: no reload after it.
    makePage();
    test::await(m_area->today()->load(kNow));
    add(QStringLiteral("Review"), QTime(16, 0));
    test::await(m_area->today()->load(kNow));
    EXPECT_TRUE(titles().contains(QStringLiteral("Review")));
    settle(3 * DayArea::kFolderQuietMs);
    EXPECT_EQ(m_reloads, 0);
}

} // namespace
