// The clean-desk card: asking once, looking when on screen, the summary and result texts, the
// open group's 12 rows, keeping a file, and a clean-up undone through the real Trash; then the
// card drawn in a window, light and dark.
#include "app/undoer.h"
#include "intake/cleandesk/cleandeskcard.h"
#include "monitor/qml/monitorviews.h"
#include "platform/trash.h"
#include "ui/fakeappearancesettings.h"
#include "ui/graphite.h"
#include "ui/uiservices.h"

#include "cleandeskrig.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <functional>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

struct CardRig : DeskRig {
    FreedesktopTrash trash;
    Undoer undoer{journal, Undoer::Services{&trash}};
    QStringList revealed;

    CleanDeskCard::Services services()
    {
        CleanDeskCard::Services s;
        s.settings = &settings;
        s.journal = &journal;
        s.trash = &trash;
        s.undoer = &undoer;
        s.reveal = [this](const QString &path) { revealed << path; };
        s.places = [p = places] { return p; };
        s.clock = [n = now] { return n; };
        return s;
    }
};

CleanDesk::Item item(const QString &name, qint64 bytes)
{
    return CleanDesk::Item{QStringLiteral("/home/u/Downloads/") + name, bytes, QDateTime::fromSecsSinceEpoch(1735689600, Qt::UTC)};
}

QList<CleanDesk::Item> items(int n, const char *stem, qint64 bytes = 1000)
{
    QList<CleanDesk::Item> list;
    for (int i = 0; i < n; ++i)
        list << item(QStringLiteral("%1 %2.bin").arg(QLatin1String(stem)).arg(i), bytes);
    return list;
}

QStringList tileKeys(const CleanDeskCard &card)
{
    QStringList keys;
    for (const QVariant &tile : card.tiles())
        keys << tile.toMap().value(QStringLiteral("key")).toString();
    return keys;
}

} // namespace

TEST(CleanDeskCard, AsksOnceAndLooksOnlyAfterLookNow)
{
    CardRig rig;
    rig.put(QStringLiteral("d"), QStringLiteral("old.deb"), blob(100, 'o'), days(5));
    {
        CleanDeskCard card(rig.services());
        card.setOnScreen(true);
        EXPECT_EQ(card.state(), QStringLiteral("ask"));
        QCoreApplication::processEvents();
        EXPECT_EQ(card.looksStarted(), 0);
        card.lookNow();
        EXPECT_TRUE(rig.settings.storedBool(QLatin1String(CleanDesk::kAskedKey), false));
        ASSERT_TRUE(test::waitUntil([&] { return card.state() == QLatin1String("list"); }));
        EXPECT_EQ(tileKeys(card), QStringList{QStringLiteral("installers")});
    }
    // A later card looks as soon as it is on screen; one off screen only waits.
    CleanDeskCard later(rig.services());
    later.setOnScreen(false);
    EXPECT_EQ(later.state(), QStringLiteral("looking"));
    EXPECT_EQ(later.looksStarted(), 0);
    later.setOnScreen(true);
    EXPECT_EQ(later.looksStarted(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return later.state() == QLatin1String("list"); }));
    // Coming back on screen with a list on show looks no more.
    later.setOnScreen(false);
    later.setOnScreen(true);
    EXPECT_EQ(later.looksStarted(), 1);
}

TEST(CleanDeskCard, TheSummarySaysWhatTheCleanUpWouldDo)
{
    CardRig rig;
    struct Case {
        const char *what;
        CleanDesk::Scan scan;
        QString figure;
        QString caption;
        bool canClean;
        QStringList tiles;
    };
    CleanDesk::Scan listedOnly;
    listedOnly.oldDownloads = items(2, "old");
    listedOnly.oldApps = {CleanDesk::App{QStringLiteral("/a.desktop"), QStringLiteral("A"), QDateTime::fromSecsSinceEpoch(0, Qt::UTC)}};
    CleanDesk::Scan oneShot;
    oneShot.screenshots = items(1, "Screenshot", 0);
    CleanDesk::Scan twoShots;
    twoShots.screenshots = items(2, "Screenshot", 0);
    CleanDesk::Scan bytes;
    bytes.installers = items(1, "setup", 1500000);
    bytes.duplicates = items(1, "copy", 500000);
    bytes.screenshots = items(1, "Screenshot", 10);
    const Case cases[] = {
        {"only listed groups: all tidy, no clean-up, both tiles", listedOnly, QStringLiteral("All tidy"),
         QStringLiteral("Nothing to tidy in Downloads or on the Desktop."), false, {QStringLiteral("old"), QStringLiteral("apps")}},
        {"one screenshot: no plural", oneShot, QStringLiteral("1"),
         QStringLiteral("screenshot to file in Pictures › Screenshots."), true, {QStringLiteral("shots")}},
        {"two screenshots", twoShots, QStringLiteral("2"), QStringLiteral("screenshots to file in Pictures › Screenshots."), true,
         {QStringLiteral("shots")}},
        {"the space of installers and copies", bytes, QStringLiteral("2 MB"),
         QStringLiteral("of old installers and copies. The space comes back when you empty the Trash."), true,
         {QStringLiteral("installers"), QStringLiteral("copies"), QStringLiteral("shots")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CleanDeskCard card(rig.services(), c.scan);
        EXPECT_EQ(card.state(), QStringLiteral("list"));
        const QVariantMap summary = card.summary();
        EXPECT_EQ(summary.value(QStringLiteral("figure")).toString(), c.figure);
        EXPECT_EQ(summary.value(QStringLiteral("caption")).toString(), c.caption);
        EXPECT_EQ(summary.value(QStringLiteral("canClean")).toBool(), c.canClean);
        EXPECT_EQ(tileKeys(card), c.tiles);
    }
}

TEST(CleanDeskCard, AnOpenGroupShowsTwelveRowsAndKeepingTheLastClosesIt)
{
    CardRig rig;
    for (int n : {12, 13}) {
        CleanDesk::Scan scan;
        scan.oldDownloads = items(n, "old");
        CleanDeskCard card(rig.services(), scan);
        card.toggle(QStringLiteral("old"));
        EXPECT_EQ(card.rows().size(), 12);
        EXPECT_EQ(card.moreText(), n == 12 ? QString() : QStringLiteral("and 1 more"));
        EXPECT_FALSE(card.rows().first().toMap().value(QStringLiteral("canKeep")).toBool()); // only listed
        card.toggle(QStringLiteral("old"));
        EXPECT_TRUE(card.rows().isEmpty());
    }
    CleanDesk::Scan scan;
    scan.installers = items(1, "setup", 4000);
    scan.oldDownloads = items(1, "old");
    CleanDeskCard card(rig.services(), scan);
    card.toggle(QStringLiteral("installers"));
    const QVariantMap row = card.rows().first().toMap();
    EXPECT_TRUE(row.value(QStringLiteral("canKeep")).toBool());
    EXPECT_EQ(row.value(QStringLiteral("detail")).toString(), QStringLiteral("4 KB"));
    card.show(row.value(QStringLiteral("path")).toString());
    EXPECT_EQ(rig.revealed, QStringList{scan.installers.first().path});
    card.keep(row.value(QStringLiteral("path")).toString());
    EXPECT_EQ(tileKeys(card), QStringList{QStringLiteral("old")});
    EXPECT_EQ(card.openPart(), QString());
    EXPECT_EQ(card.summary().value(QStringLiteral("figure")).toString(), QStringLiteral("All tidy"));
    EXPECT_TRUE(CleanDesk::keptPaths(rig.settings).contains(scan.installers.first().path));
}

TEST(CleanDeskCard, TheResultTellsWhatMoved)
{
    struct Case {
        CleanDesk::Outcome outcome;
        QStringList lines;
    };
    const Case cases[] = {
        {{QUuid::createUuid(), 2400000, 1, 2, 0},
         {QStringLiteral("1 file in the Trash (2.4 MB) · 2 screenshots filed"), QStringLiteral("The space comes back when you empty the Trash."), QString()}},
        {{QUuid::createUuid(), 0, 0, 1, 0}, {QStringLiteral("1 screenshot filed"), QStringLiteral("In Pictures › Screenshots."), QString()}},
        {{QUuid::createUuid(), 5000, 3, 0, 2},
         {QStringLiteral("3 files in the Trash (5 KB)"), QStringLiteral("The space comes back when you empty the Trash."),
          QStringLiteral("2 couldn't be moved and stayed where they were.")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CleanDeskCard::resultLines(c.outcome), c.lines);
}

TEST(CleanDeskCard, CleanUpAndUndoPutTheDeskBack)
{
    CardRig rig;
    const QString installer = rig.put(QStringLiteral("d"), QStringLiteral("setup.deb"), blob(5000, 'i'), days(5));
    const QString copy = rig.put(QStringLiteral("k"), QStringLiteral("song copy.ogg"), blob(40000, 's'), 60);
    rig.put(QStringLiteral("d"), QStringLiteral("song.ogg"), blob(40000, 's'), 600);
    rig.settings.setValue(QLatin1String(CleanDesk::kAskedKey), true);
    CleanDeskCard card(rig.services());
    card.setOnScreen(true);
    ASSERT_TRUE(test::waitUntil([&] { return card.state() == QLatin1String("list"); }));
    card.cleanUp();
    EXPECT_TRUE(card.busy());
    ASSERT_TRUE(test::waitUntil([&] { return card.state() == QLatin1String("result"); }));
    EXPECT_FALSE(QFile::exists(installer));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(card.result().value(QStringLiteral("headline")).toString(), QStringLiteral("2 files in the Trash (45 KB)"));
    ASSERT_TRUE(card.result().value(QStringLiteral("canUndo")).toBool());
    card.undo();
    ASSERT_TRUE(test::waitUntil([&] { return card.state() == QLatin1String("list") && !card.looking(); }));
    QFile back(copy);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), blob(40000, 's'));
    EXPECT_TRUE(QFile::exists(installer));
    EXPECT_EQ(tileKeys(card), (QStringList{QStringLiteral("installers"), QStringLiteral("copies")}));
}

TEST(CleanDeskCard, TheCardDrawsInAWindowLightAndDark)
{
    CardRig rig;
    FakeAppearanceSettings appearance;
    UiServices::instance().setAppearance(&appearance);
    CleanDesk::Scan scan;
    scan.at = rig.now;
    scan.installers = items(2, "setup", 180000000);
    scan.duplicates = items(3, "holiday copy", 2500000);
    scan.screenshots = items(4, "Screenshot from 2025-01-0", 300000);
    scan.oldDownloads = items(14, "old", 1000000);
    // A name too long for its row is cut in the middle and shown whole under the pointer.
    scan.oldDownloads.prepend(item(QStringLiteral("a report from the quarter that ran long ").repeated(6) + QStringLiteral(".pdf"), 2000000));
    CleanDeskCard card(rig.services(), scan);
    card.toggle(QStringLiteral("old"));

    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/CleanDeskCard.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(900, 760);
    window.setColor(Graphite::canvas()); // the dashboard's dark pages
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject *>(&card)}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setWidth(880);
    item->setPosition(QPointF(10, 10));
    window.show();
    QObject *figure = item->findChild<QObject *>(QStringLiteral("figure"));
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->property("text").toString(), QStringLiteral("367.5 MB"));
    QObject *more = item->findChild<QObject *>(QStringLiteral("moreText"));
    ASSERT_TRUE(more);
    EXPECT_EQ(more->property("text").toString(), QStringLiteral("and 3 more"));
    QQuickItem *longName = nullptr;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
        for (QQuickItem *child : at->childItems()) {
            if (child->objectName() == QLatin1String("rowName") && child->property("text").toString().startsWith(QLatin1String("a report")))
                longName = child;
            walk(child);
        }
    };
    ASSERT_TRUE(test::waitUntil([&] { walk(item); return longName != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return longName->property("truncated").toBool(); }));
    EXPECT_TRUE(test::waitUntil([&] { return longName->findChild<QObject *>(QStringLiteral("cutTextTip")) != nullptr; }));
    for (const bool dark : {false, true}) {
        appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark : AppearanceSettings::ColorScheme::PreferLight);
        QImage picture;
        ASSERT_TRUE(test::waitUntil([&] {
            picture = window.grabWindow();
            return !picture.isNull() && item->height() > 200;
        }));
        picture.save(QStringLiteral("cleandesk-%1.png").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    UiServices::instance().setAppearance(nullptr);
}
