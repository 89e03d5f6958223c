// The memory cards' logic: relative day labels, headers, snippets, sources, folding and bars.
#include "memory/insights/memorycardmodels.h"
#include "memory/insights/memorycardtext.h"
#include "memory/insights/relativedaytime.h"

#include "insighttesting.h"

#include <QSignalSpy>

namespace mivel::test {
namespace {

using namespace memorycards;

const QLocale kUS(QLocale::English, QLocale::UnitedStates);

QString timeText(const char *wall)
{
    return clockTime(local(wall).time(), kUS);
}

TEST(RelativeDayTime, NamesTheDayAsSeenFromNow)
{
    const QDateTime now = local("2025-06-16T10:00"); // a Monday
    const struct {
        QDateTime date;
        QString label;
    } cases[] = {
        {local("2025-06-16T08:15"), timeText("2025-06-16T08:15")},
        {local("2025-06-15T23:59"), QStringLiteral("Yesterday ") + timeText("2025-06-15T23:59")},
        {local("2025-06-17T00:01"), QStringLiteral("Tomorrow ") + timeText("2025-06-17T00:01")},
        {local("2025-06-10T11:00"), QStringLiteral("Tue ") + timeText("2025-06-10T11:00")}, // 5 d 23 h
        {local("2025-06-10T09:00"), QStringLiteral("Jun 10")},                                // 6 d 1 h
        {local("2025-06-20T10:00"), QStringLiteral("Fri ") + timeText("2025-06-20T10:00")},
        {now.addSecs(518400), QStringLiteral("Jun 22")},  // exactly six days: month and day
        {now.addSecs(-518400), QStringLiteral("Jun 10")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(relativeDayTime(c.date, now, kUS, rome(), HourCycle::Locale), c.label) << c.date.toString(Qt::ISODate).toStdString();
    // The month and day follow the locale's order.
    EXPECT_EQ(relativeDayTime(local("2025-03-05T10:00"), now, QLocale(QLocale::Italian, QLocale::Italy), rome(),
                              HourCycle::Locale),
              QStringLiteral("5 mar"));
}

// The time is the clock's hours and minutes: the given hour cycle, else the locale's, and never
// the seconds the C locale's own short format carries ("13:05:39").
TEST(RelativeDayTime, TheTimeFollowsTheClocksHoursWithoutSeconds)
{
    const QDateTime now = local("2025-06-16T18:00"); // a Monday
    const QDateTime today = local("2025-06-16T13:05:39");
    const struct {
        QLocale locale;
        HourCycle hours;
        QDateTime date;
        const char *label;
    } cases[] = {
        {QLocale::c(), HourCycle::Locale, today, "13:05"},
        {QLocale::c(), HourCycle::TwentyFour, today, "13:05"},
        {QLocale::c(), HourCycle::Twelve, today, "1:05 PM"},
        {kUS, HourCycle::Locale, today, "1:05 PM"},
        {kUS, HourCycle::TwentyFour, today, "13:05"},
        {kUS, HourCycle::Twelve, today, "1:05 PM"},
        {QLocale::c(), HourCycle::TwentyFour, local("2025-06-15T09:05:59"), "Yesterday 09:05"},
        {kUS, HourCycle::TwentyFour, local("2025-06-13T21:30:10"), "Fri 21:30"},
        {kUS, HourCycle::Twelve, local("2025-06-17T07:00:01"), "Tomorrow 7:00 AM"},
    };
    for (const auto &c : cases) {
        // ICU writes a narrow no-break space before the day half.
        const QString label = relativeDayTime(c.date, now, c.locale, rome(), c.hours).replace(QChar(0x202F), u' ');
        EXPECT_EQ(label, QString::fromLatin1(c.label)) << c.locale.name().toStdString() << " " << int(c.hours);
    }
}

TEST(MemoryHitsCard, HeaderCountsTheHits)
{
    EXPECT_EQ(hitsHeader(0, QStringLiteral("invoice")), QStringLiteral("Nothing in memory for “invoice”"));
    EXPECT_EQ(hitsHeader(1, QStringLiteral("invoice")), QStringLiteral("1 memory for “invoice”"));
    EXPECT_EQ(hitsHeader(12, QStringLiteral("invoice")), QStringLiteral("12 memories for “invoice”"));
}

TEST(MemoryHitsCard, SnippetsEmphasiseOnlyTheMarkedWords)
{
    const struct {
        const char *snippet;
        QList<SnippetPiece> pieces;
    } cases[] = {
        {"the «invoice» is due", {{QStringLiteral("the "), false}, {QStringLiteral("invoice"), true}, {QStringLiteral(" is due"), false}}},
        {"an «open ended\nmark", {{QStringLiteral("an "), false}, {QStringLiteral("open ended mark"), true}}},
        {"stray» mark", {{QStringLiteral("stray"), false}, {QStringLiteral(" mark"), false}}},
        {"«a «b» c", {{QStringLiteral("a "), true}, {QStringLiteral("b"), true}, {QStringLiteral(" c"), false}}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(highlightedSnippet(QString::fromUtf8(c.snippet)), c.pieces) << c.snippet;
    EXPECT_EQ(snippetMarkup(QStringLiteral("a <b> «x&y»")), QStringLiteral("a &lt;b&gt; <b>x&amp;y</b>"));
}

TEST(MemoryHitsCard, TheSourceLineSaysWhereAHitWasSeen)
{
    MemoryHit hit;
    hit.app = QStringLiteral("Firefox");
    hit.kind = MemoryKind::Clip;
    EXPECT_EQ(hitSource(hit, QStringLiteral("/home/ana")), QStringLiteral("Copied in Firefox"));
    hit.kind = MemoryKind::Screen;
    EXPECT_EQ(hitSource(hit, QStringLiteral("/home/ana")), QStringLiteral("Seen in Firefox"));
    hit.kind = MemoryKind::File;
    EXPECT_EQ(hitSource(hit, QStringLiteral("/home/ana")), QStringLiteral("File"));
    hit.kind = MemoryKind::Session;
    EXPECT_EQ(hitSource(hit, QStringLiteral("/home/ana")), QStringLiteral("Firefox"));
    hit.document = QStringLiteral("/home/ana/Documents/a.pdf");
    EXPECT_EQ(hitSource(hit, QStringLiteral("/home/ana")), QStringLiteral("~/Documents/a.pdf"));
    hit.url = QStringLiteral("https://docs.example.com/page?q=1");
    EXPECT_EQ(hitSource(hit, QStringLiteral("/home/ana")), QStringLiteral("docs.example.com"));
    hit.url = QStringLiteral("notes without host");
    EXPECT_EQ(hitSource(hit, QStringLiteral("/home/ana")), QStringLiteral("notes without host"));
    EXPECT_EQ(kindSymbol(MemoryKind::Clip), QStringLiteral("doc.on.clipboard"));
}

TimelineCard::Block block(const QString &bundle, double active, int minute)
{
    TimelineCard::Block b;
    b.app = bundle;
    b.desktopId = bundle;
    b.start = local("2025-06-18T08:00").addSecs(minute * 60);
    b.end = b.start.addSecs(qint64(active));
    b.active = active;
    return b;
}

TEST(TimelineCard, FoldsToTheBlocksWithTheMostTimeInTheCardsOrder)
{
    QList<TimelineCard::Block> blocks;
    const double actives[] = {100, 50, 300, 50, 10, 200, 70, 90, 60, 50, 400};
    for (int i = 0; i < 11; ++i)
        blocks << block(QStringLiteral("app%1").arg(i % 5), actives[i], i);
    const QList<TimelineCard::Block> visible = visibleBlocks(blocks, 8, false);
    QList<int> minutes;
    for (const auto &b : visible)
        minutes << int(local("2025-06-18T08:00").secsTo(b.start) / 60);
    // The three left out: 10 (index 4), and of the three 50s the later two (indices 3 and 9).
    EXPECT_EQ(minutes, (QList<int>{0, 1, 2, 5, 6, 7, 8, 10}));
    EXPECT_EQ(visibleBlocks(blocks, 8, true).size(), 11);
    EXPECT_EQ(visibleBlocks(blocks.mid(0, 8), 8, false).size(), 8);
    EXPECT_EQ(showMoreLabel(11, 8, false), QStringLiteral("Show 3 more"));
    EXPECT_EQ(showMoreLabel(11, 8, true), QStringLiteral("Show fewer"));
    EXPECT_EQ(showMoreLabel(8, 8, false), QString());
    // Summed per app: app0 700, app2 390, app1 120, app3 110, app4 60.
    EXPECT_EQ(topApps(blocks), (QStringList{QStringLiteral("app0"), QStringLiteral("app2"), QStringLiteral("app1"),
                                            QStringLiteral("app3")}));
    EXPECT_TRUE(topApps({}).isEmpty());
}

TEST(TimelineCard, BarsAreProportionalButNeverThinnerThanFourPoints)
{
    EXPECT_DOUBLE_EQ(barWidth(200, 400, 400), 200);
    EXPECT_DOUBLE_EQ(barWidth(200, 100, 400), 50);
    EXPECT_DOUBLE_EQ(barWidth(200, 1, 400), 4);
    EXPECT_DOUBLE_EQ(longestActive({}), 1);
    TimelineCard::Block b = block(QStringLiteral("firefox"), 10, 0);
    b.app = QStringLiteral("Firefox");
    b.url = QStringLiteral("https://example.com");
    EXPECT_EQ(blockTooltip(b), QStringLiteral("Firefox · https://example.com"));
}

TEST(TimelineCard, TheModelUnfoldsAndOpensBlocks)
{
    TimelineCard timeline{QStringLiteral("Today"), QStringLiteral("6h active"), {}};
    for (int i = 0; i < 11; ++i)
        timeline.blocks << block(QStringLiteral("app%1").arg(i), 60.0 * (i + 1), i);
    TimelineCardModel model(timeline, 8, fixedClock(local("2025-06-18T10:00")));
    QSignalSpy changed(&model, &TimelineCardModel::showAllChanged);
    EXPECT_EQ(model.rows().size(), 8);
    EXPECT_EQ(model.buttonLabel(), QStringLiteral("Show 3 more"));
    model.toggle();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(model.rows().size(), 11);
    EXPECT_EQ(model.buttonLabel(), QStringLiteral("Show fewer"));
    const QVariantMap first = model.rows().first().toMap();
    EXPECT_EQ(first.value(QStringLiteral("duration")).toString(), QStringLiteral("1m"));
    EXPECT_EQ(first.value(QStringLiteral("start")).toString(), timeText("2025-06-18T08:00"));
    EXPECT_DOUBLE_EQ(model.barWidth(110, 660), 110);

    QList<TimelineCard::Block> opened;
    model.setOpener([&](const TimelineCard::Block &b) { opened << b; });
    model.open(timeline.blocks[3].id());
    model.open(QStringLiteral("nothing-1.0"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), timeline.blocks[3]);
}

TEST(MemoryHitsCard, TheModelShowsEveryHit)
{
    QList<MemoryHit> hits;
    for (int i = 0; i < 12; ++i) {
        MemoryHit hit;
        hit.kind = MemoryKind::Screen;
        hit.app = QStringLiteral("Slack");
        hit.desktopId = QStringLiteral("slack");
        hit.title = i == 0 ? QString() : QStringLiteral("channel");
        hit.snippet = QStringLiteral("the «budget»");
        hit.at = local("2025-06-18T09:00");
        hits << hit;
    }
    MemoryHitsCardModel model(QStringLiteral("budget"), hits, fixedClock(local("2025-06-18T10:00")));
    EXPECT_EQ(model.header(), QStringLiteral("12 memories for “budget”"));
    ASSERT_EQ(model.rows().size(), 12);
    const QVariantMap row = model.rows().first().toMap();
    EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QStringLiteral("Slack"));
    EXPECT_EQ(row.value(QStringLiteral("snippet")).toString(), QStringLiteral("the <b>budget</b>"));
    EXPECT_EQ(row.value(QStringLiteral("source")).toString(), QStringLiteral("Seen in Slack"));
    EXPECT_EQ(row.value(QStringLiteral("when")).toString(), timeText("2025-06-18T09:00"));
    QList<MemoryHit> opened;
    model.setOpener([&](const MemoryHit &h) { opened << h; });
    model.open(2);
    model.open(12);
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
} // namespace mivel::test
