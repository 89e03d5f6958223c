// The kept boarding passes: adding and replacing, the wallet pass folder and its modes, pruning
// after 48 hours, the coming passes, the texts, and the list file read back and set aside.
#include "trips/passes/boardingpassstore.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

#include <sys/stat.h>

using namespace mivel;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'780'000'000, QTimeZone::utc());

BoardingPass pass(const QString &id, std::optional<QDateTime> departs, const QDateTime &found = kNow)
{
    BoardingPass p;
    p.id = id;
    p.flight = QStringLiteral("LH 400");
    p.from = QStringLiteral("FRA");
    p.to = QStringLiteral("JFK");
    p.departs = departs;
    p.seat = QStringLiteral("12A");
    p.format = BoardingPass::Format::Pdf417;
    p.code = QStringLiteral("M1DOE/JOHN");
    p.found = found;
    return p;
}

int mode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

QStringList ids(const QList<BoardingPass> &list)
{
    QStringList out;
    for (const BoardingPass &p : list)
        out << p.id;
    return out;
}

} // namespace

TEST(BoardingPassStore, ReplacesASamePassInPlaceAndKeepsItsWalletFile)
{
    test::TempFolder home;
    BoardingPassStore store(home.path());
    EXPECT_TRUE(store.add(pass("aaa", kNow.addDays(1)), QByteArray("PK-wallet-bytes"), kNow));
    EXPECT_TRUE(store.add(pass("bbb", kNow.addDays(2)), std::nullopt, kNow));

    const QString walletFile = home.path() + "/boarding-passes/aaa.pkpass";
    QFile file(walletFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("PK-wallet-bytes"));
    EXPECT_EQ(mode(walletFile), 0600);
    EXPECT_EQ(mode(home.path() + "/boarding-passes"), 0700);
    EXPECT_EQ(mode(home.path() + "/boarding-passes.json"), 0600);

    BoardingPass again = pass("aaa", kNow.addDays(1));
    again.seat = QStringLiteral("14C");
    EXPECT_FALSE(store.add(again, std::nullopt, kNow));
    const QList<BoardingPass> kept = store.passes();
    EXPECT_EQ(ids(kept), (QStringList{"aaa", "bbb"}));
    EXPECT_EQ(kept[0].seat, QStringLiteral("14C"));
    EXPECT_EQ(kept[0].wallet, QStringLiteral("aaa.pkpass"));

    // the same list from the file
    BoardingPassStore reopened(home.path());
    EXPECT_EQ(reopened.passes(), kept);
}

TEST(BoardingPassStore, PrunesAfter48HoursWithTheWalletFileAndHidesAfter30)
{
    test::TempFolder home;
    BoardingPassStore store(home.path());
    ASSERT_TRUE(store.add(pass("old", kNow.addSecs(-49 * 3600)), QByteArray("PK-old"), kNow.addSecs(-49 * 3600)));
    ASSERT_TRUE(QFile::exists(home.path() + "/boarding-passes/old.pkpass"));
    ASSERT_TRUE(store.add(pass("recent", kNow.addSecs(-47 * 3600)), std::nullopt, kNow.addSecs(-47 * 3600)));
    ASSERT_TRUE(store.add(pass("nodate", std::nullopt, kNow.addSecs(-3600)), std::nullopt, kNow));

    EXPECT_EQ(ids(store.passes()), (QStringList{"recent", "nodate"}));
    EXPECT_FALSE(QFile::exists(home.path() + "/boarding-passes/old.pkpass"));
    // 47 hours ago: still kept, no longer coming; a pass without a day goes by when it was found
    EXPECT_EQ(ids(store.upcoming(kNow)), (QStringList{"nodate"}));
    EXPECT_TRUE(BoardingPassStore(std::nullopt).upcoming(kNow).isEmpty());
}

TEST(BoardingPassStore, UpcomingIsEarliestFirstAndKeepsTheOrderOfEqualDays)
{
    BoardingPassStore store(std::nullopt);
    store.add(pass("late", kNow.addDays(3)), std::nullopt, kNow);
    store.add(pass("tie1", kNow.addDays(1)), std::nullopt, kNow);
    store.add(pass("early", kNow.addSecs(-29 * 3600)), std::nullopt, kNow);
    store.add(pass("tie2", kNow.addDays(1)), std::nullopt, kNow);
    EXPECT_EQ(ids(store.upcoming(kNow)), (QStringList{"early", "tie1", "tie2", "late"}));
    // no folder: the pass is kept without a wallet file
    store.add(pass("wallet", kNow.addDays(1)), QByteArray("PK"), kNow);
    EXPECT_FALSE(store.passes().last().wallet);
}

TEST(BoardingPassStore, AStoredWalletNameNeverReachesOutsideTheFolder)
{
    test::TempFolder home;
    const QString outside = home.write("precious.txt", "keep me");
    // a list file whose pass names a file outside the folder as its wallet
    QJsonObject object{{"id", "evil"},        {"flight", "LH 400"}, {"from", "FRA"},
                       {"to", "JFK"},         {"departs", double(kNow.addDays(-5).toSecsSinceEpoch())},
                       {"format", "pdf417"},  {"code", "x"},       {"wallet", "../precious.txt"},
                       {"found", double(kNow.addDays(-5).toSecsSinceEpoch())}};
    home.write("boarding-passes.json", QJsonDocument(QJsonArray{object}).toJson());
    ASSERT_TRUE(QDir().mkpath(home.path() + "/boarding-passes"));
    BoardingPassStore store(home.path());
    ASSERT_EQ(store.passes().size(), 1);
    EXPECT_FALSE(store.walletPath(store.passes()[0]));
    store.add(pass("new", kNow.addDays(1)), std::nullopt, kNow); // prunes "evil"
    EXPECT_EQ(ids(store.passes()), QStringList{"new"});
    EXPECT_TRUE(QFile::exists(outside));

    // an id that would name another place gets no wallet file
    store.add(pass("../../x", kNow.addDays(1)), QByteArray("PK"), kNow);
    EXPECT_FALSE(store.passes().last().wallet);
    EXPECT_FALSE(QFile::exists(home.path() + "/x.pkpass"));
}

TEST(BoardingPassStore, TheFileHasTheNamedKeysAndAnUnknownFormatSetsItAside)
{
    test::TempFolder home;
    {
        BoardingPassStore store(home.path());
        BoardingPass bare = pass("bare", std::nullopt);
        bare.seat.reset();
        store.add(bare, std::nullopt, kNow);
    }
    QFile file(home.path() + "/boarding-passes.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    // Python's json reads it back as the list the store wrote
    QProcess python;
    python.start("python3", {"-c", "import json,sys; d=json.load(sys.stdin); p=d[0]; "
                                   "print(sorted(p.keys()), p['format'], type(p['found']).__name__)"});
    python.write(written);
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(),
              "['code', 'flight', 'format', 'found', 'from', 'id', 'to'] pdf417 int");

    QByteArray damaged = written;
    damaged.replace("\"pdf417\"", "\"datamatrix\"");
    home.write("boarding-passes.json", damaged);
    BoardingPassStore reopened(home.path());
    EXPECT_TRUE(reopened.passes().isEmpty());
    const QStringList aside = QDir(home.path()).entryList({"boarding-passes.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile setAside(home.path() + "/" + aside[0]);
    ASSERT_TRUE(setAside.open(QIODevice::ReadOnly));
    EXPECT_EQ(setAside.readAll(), damaged);
}

TEST(BoardingPassTexts, TitleAndDetailShowWhatIsThere)
{
    BoardingPass p = pass("x", std::nullopt);
    EXPECT_EQ(p.title(), QStringLiteral("LH 400 · FRA → JFK"));
    p.to.clear();
    EXPECT_EQ(p.title(), QStringLiteral("LH 400"));
    p.to = QStringLiteral("JFK");
    p.flight.clear();
    EXPECT_EQ(p.title(), QStringLiteral("FRA → JFK"));
    EXPECT_EQ(p.detail(), QStringLiteral("Seat 12A"));
    p.seat.reset();
    EXPECT_EQ(p.detail(), QString());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    p.departs = QDate(2026, 1, 5).startOfDay();
    p.seat = QStringLiteral("3F");
    EXPECT_EQ(p.detail(), QStringLiteral("Seat 3F · Mon, Jan 5"));
    QLocale::setDefault(QLocale::c());
}

TEST(BoardingPassStore, APassKeptUnderTheIdOfAnEarlierVersionKeepsItAndItsWalletFile)
{
    test::TempFolder home;
    BoardingPassStore store(home.path());
    // kept before the day was recorded: its id from the day on the computer's calendar
    BoardingPass old = pass("old-id", QDate(2026, 6, 5).startOfDay());
    old.passenger = QStringLiteral("John Doe");
    ASSERT_TRUE(store.add(old, QByteArray("PK-old"), kNow));

    BoardingPass again = old;
    again.id = BoardingPass::makeID(QStringLiteral("LH 400"), QDate(2026, 6, 5), QStringLiteral("John Doe"));
    again.day = QStringLiteral("20260605");
    again.wallet.reset();
    EXPECT_FALSE(store.add(again, QByteArray("PK-new"), kNow)); // not new: no second notice
    const QList<BoardingPass> kept = store.passes();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].id, QStringLiteral("old-id"));
    EXPECT_EQ(kept[0].day, QStringLiteral("20260605"));
    EXPECT_EQ(kept[0].wallet, QStringLiteral("old-id.pkpass"));
    EXPECT_EQ(QDir(home.path() + "/boarding-passes").entryList(QDir::Files), QStringList{"old-id.pkpass"});

    // another day is another pass
    BoardingPass later = again;
    later.id = BoardingPass::makeID(QStringLiteral("LH 400"), QDate(2026, 6, 6), QStringLiteral("John Doe"));
    later.day = QStringLiteral("20260606");
    later.departs = QDate(2026, 6, 6).startOfDay();
    EXPECT_TRUE(store.add(later, std::nullopt, kNow));
}
