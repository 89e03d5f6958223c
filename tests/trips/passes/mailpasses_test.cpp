// Boarding passes from mail: a wallet pass and a PDF of the same pass (real files: Python's
// zipfile, zint and img2pdf), two PDFs of one pass, a zip that is no pass, the 30-hour limit,
// the notice and its wording, a mail read twice, and quiet readings.
#include "trips/passes/mailpasses.h"

#include "support/coro.h"
#include "support/testenv.h"
#include "support/zone.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThreadPool>

#include <atomic>
#include <QThread>
#include <QTimeZone>

#include <ctime>

using namespace mivel;

namespace {

class MailPasses : public test::InRome
{
protected:
    QByteArray made(const QString &program, const QStringList &arguments, const QString &out)
    {
        QProcess p;
        p.start(program, arguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QFile f(out);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QByteArray walletPass(const QString &message)
    {
        const QJsonObject pass{{"barcodes", QJsonArray{QJsonObject{{"message", message}, {"format", "PKBarcodeFormatPDF417"}}}}};
        const QString json = m_folder.write("pass.json", QJsonDocument(pass).toJson());
        const QString out = m_folder.file(QStringLiteral("pass-%1.pkpass").arg(++m_made));
        return made("python3", {QStringLiteral(MIVEL_PASSES_TESTS "/makezip.py"), "pass", out, json}, out);
    }

    QByteArray pdfOf(const QString &message)
    {
        const QString png = m_folder.file(QStringLiteral("code-%1.png").arg(++m_made));
        made("zint", {"-b", "55", "--scale=3", "-o", png, "-d", message}, png);
        const QString out = m_folder.file(QStringLiteral("pass-%1.pdf").arg(++m_made));
        return made("img2pdf", {"--pagesize", "A4", png, "-o", out}, out);
    }

    int take(const MailItem &mail, bool quiet, const QDateTime &now, const BarcodeScanner &scan = scanBarcodes)
    {
        return test::await(takeFromMail(m_kept, mail, quiet, now, queue(), scan));
    }

    BoardingNoticeQueue queue()
    {
        return [this](const BoardingNotice &notice, const QDateTime &) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            for (const BoardingNotice &n : std::as_const(m_notices))
                if (n.key == notice.key)
                    return false;
            m_notices << notice;
            return true;
        };
    }

    test::TempFolder m_folder;
    test::TempFolder m_data;
    std::shared_ptr<BoardingPassStore> m_kept = std::make_shared<BoardingPassStore>(m_data.path());
    BoardingPassStore &m_store = *m_kept;
    QList<BoardingNotice> m_notices;
    int m_made = 0;
};

const QDateTime kNow(QDate(2026, 2, 12), QTime(8, 0), QTimeZone("Europe/Rome"));

// A pass for day `day` of the year (14 February is 45).
QString bcbp(int day, const char *seat = "012A")
{
    return QStringLiteral("M1DOE/JOHN MR         EABC123 FRAJFKLH 0400 %1Y%2""0025 100")
        .arg(day, 3, 10, QLatin1Char('0'))
        .arg(QLatin1String(seat));
}

// A scanner that reads each file's bytes as one barcode payload.
std::expected<BarcodeScan, QString> bytesAsBarcode(const QByteArray &data)
{
    BarcodeScan scan;
    scan.barcodes << ScannedBarcode{BoardingPass::Format::Aztec, QString::fromUtf8(data)};
    return scan;
}

} // namespace

TEST_F(MailPasses, AWalletPassAndAPdfOfOnePassGiveOnePassReadyForTheWallet)
{
    const QString code = bcbp(45);
    MailItem mail;
    mail.files = {{"boarding-pass.pdf", pdfOf(code)}, {"pass.pkpass", walletPass(code)}};
    EXPECT_EQ(take(mail, false, kNow), 1);

    const QList<BoardingPass> kept = m_store.passes();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].wallet, kept[0].id + ".pkpass");
    ASSERT_TRUE(m_store.walletPath(kept[0]));
    QFile stored(*m_store.walletPath(kept[0]));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), mail.files[1].data);

    ASSERT_EQ(m_notices.size(), 1);
    EXPECT_EQ(m_notices[0].key, "boarding." + kept[0].id);
    EXPECT_EQ(m_notices[0].title, QStringLiteral("Boarding pass ready"));
    // says where the pass is kept (no phone is paired, no wallet app is reached)
    EXPECT_EQ(m_notices[0].body, QStringLiteral("LH 400 · FRA → JFK, seat 12A — kept by Mivel, its wallet file in ")
                                     + QDir::toNativeSeparators(*m_store.folder()) + u'.');
    EXPECT_FALSE(m_notices[0].body.contains(QLatin1String("phone")));

    // the same mail again: nothing new, no second notice
    EXPECT_EQ(take(mail, false, kNow), 0);
    EXPECT_EQ(m_notices.size(), 1);
    EXPECT_EQ(m_store.passes().size(), 1);
}

TEST_F(MailPasses, TwoPdfsOfOnePassGiveOnePassWithoutWallet)
{
    const QString code = bcbp(45);
    MailItem mail;
    mail.files = {{"a.pdf", pdfOf(code)}, {"b.pdf", pdfOf(code)}};
    const QList<FoundPass> found = readBoardingPasses(mail.files, kNow);
    ASSERT_EQ(found.size(), 1);
    EXPECT_FALSE(found[0].wallet);
    EXPECT_EQ(take(mail, false, kNow), 1);
    ASSERT_EQ(m_notices.size(), 1);
    EXPECT_EQ(m_notices[0].body, QStringLiteral("LH 400 · FRA → JFK, seat 12A — kept by Mivel."));
    EXPECT_EQ(m_notices[0].validUntil, QDate(2026, 2, 14).startOfDay().addSecs(108'000));
}

// With a phone paired the pass is said to be on it (the today snapshot carries it there), "ready
// for Wallet" when it came as a wallet file; without one, where Mivel keeps it.
TEST_F(MailPasses, TheNoticeSaysWhereThePassIs)
{
    MailItem mail;
    mail.files = {{"a.pdf", pdfOf(bcbp(45))}};
    const QList<FoundPass> found = readBoardingPasses(mail.files, kNow);
    ASSERT_EQ(found.size(), 1);
    const BoardingPass *read = &found[0].pass;
    const QString folder = QStringLiteral("/home/ana/.local/share/Mivan/boarding-passes");
    const struct {
        bool paired;
        bool wallet;
        const char *ends;
    } cases[] = {
        {true, true, "seat 12A — on your iPhone, ready for Wallet."},
        {true, false, "seat 12A — on your iPhone."},
        {false, true, "seat 12A — kept by Mivel, its wallet file in /home/ana/.local/share/Mivan/boarding-passes."},
        {false, false, "seat 12A — kept by Mivel."},
    };
    for (const auto &c : cases) {
        const BoardingNotice n = boardingNotice(*read, c.wallet ? std::optional<QString>(folder) : std::nullopt, c.paired);
        EXPECT_TRUE(n.body.endsWith(QString::fromUtf8(c.ends))) << n.body.toStdString();
    }
    // Through the mail: the paired check is asked when the notice is made.
    EXPECT_EQ(test::await(takeFromMail(m_kept, mail, false, kNow, queue(), scanBarcodes, nullptr, [] { return true; })), 1);
    ASSERT_EQ(m_notices.size(), 1);
    EXPECT_EQ(m_notices[0].body, QStringLiteral("LH 400 · FRA → JFK, seat 12A — on your iPhone."));
}

// A wallet file that could not be kept is not spoken of: the phone is handed only a kept file,
// and there is none in the folder to point to.
TEST_F(MailPasses, AWalletFileThatCouldNotBeKeptIsNotPromised)
{
    const QString code = bcbp(45);
    MailItem mail;
    mail.files = {{"pass.pkpass", walletPass(code)}};
    const struct {
        bool paired;
        const char *body;
    } cases[] = {
        {true, "LH 400 · FRA → JFK, seat 12A — on your iPhone."},
        {false, "LH 400 · FRA → JFK, seat 12A — kept by Mivel."},
    };
    for (const auto &c : cases) {
        // a plain file where the wallet folder should be: the list is kept, the wallet file can't be
        test::TempFolder base;
        base.write("boarding-passes", "not a folder");
        const auto store = std::make_shared<BoardingPassStore>(base.path());
        m_notices.clear();
        EXPECT_EQ(test::await(takeFromMail(store, mail, false, kNow, queue(), scanBarcodes, nullptr,
                                           [&] { return c.paired; })),
                  1);
        ASSERT_EQ(store->passes().size(), 1);
        EXPECT_FALSE(store->passes()[0].wallet);
        ASSERT_EQ(m_notices.size(), 1);
        EXPECT_EQ(m_notices[0].body, QString::fromUtf8(c.body)) << c.paired;
    }
}

TEST_F(MailPasses, AZipThatIsNoPassIsNotScannedForBarcodes)
{
    int scanned = 0;
    const BarcodeScanner counting = [&](const QByteArray &data) {
        ++scanned;
        return bytesAsBarcode(data);
    };
    MailItem mail;
    mail.files = {{"report.docx", QByteArray("PK\x03\x04") + bcbp(45).toLatin1()},
                  {"notes.txt", bcbp(46).toLatin1()}};
    const QList<FoundPass> found = readBoardingPasses(mail.files, kNow, counting);
    EXPECT_EQ(scanned, 1);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].pass.departs, QDate(2026, 2, 15).startOfDay());
}

TEST_F(MailPasses, OnlyPassesOfTheLast30HoursOnAreKept)
{
    // departs at the start of 11 February: 32 hours before 08:00 on the 12th
    MailItem past;
    past.files = {{"old.txt", bcbp(42).toLatin1()}};
    EXPECT_EQ(take(past, false, kNow, bytesAsBarcode), 0);
    EXPECT_TRUE(m_store.passes().isEmpty());

    // the start of 11 February seen at 05:00 on the 12th is 29 hours back
    EXPECT_EQ(take(past, false, QDateTime(QDate(2026, 2, 12), QTime(5, 0), QTimeZone("Europe/Rome")), bytesAsBarcode), 1);
    EXPECT_EQ(m_store.passes().size(), 1);

    // a wallet pass without a day is kept, and its notice has no end
    const QJsonObject flightField{{"key", "flight"}, {"value", "LH400"}};
    const QJsonObject style{{"headerFields", QJsonArray{flightField}}};
    const QJsonObject barcode{{"message", "REF123"}};
    const QJsonObject undated{{"barcodes", QJsonArray{barcode}}, {"boardingPass", style}};
    const QString json = m_folder.write("undated.json", QJsonDocument(undated).toJson());
    const QString out = m_folder.file("undated.pkpass");
    MailItem wallet;
    wallet.files = {{"undated.pkpass", made("python3", {QStringLiteral(MIVEL_PASSES_TESTS "/makezip.py"), "pass", out, json}, out)}};
    EXPECT_EQ(take(wallet, false, kNow, bytesAsBarcode), 1);
    ASSERT_EQ(m_notices.size(), 2);
    EXPECT_FALSE(m_notices[1].validUntil);
    EXPECT_EQ(m_notices[1].body,
              QStringLiteral("LH400 — kept by Mivel, its wallet file in ") + QDir::toNativeSeparators(*m_store.folder()) + u'.');
}

TEST_F(MailPasses, QuietReadingsStoreAndCountWithoutNotices)
{
    MailItem mail;
    mail.files = {{"a.txt", bcbp(45).toLatin1()}, {"b.txt", bcbp(46, "014C").toLatin1()}};
    EXPECT_EQ(take(mail, true, kNow, bytesAsBarcode), 2);
    EXPECT_EQ(m_store.passes().size(), 2);
    EXPECT_TRUE(m_notices.isEmpty());
}

TEST_F(MailPasses, TheMailReadingsHandlerTellsOnlyMailsThatAreNotOld)
{
    BoardingPassMailHandler handler(m_kept, queue(), bytesAsBarcode);
    MailItem oldMail;
    oldMail.files = {{"a.txt", bcbp(45).toLatin1()}};
    const HandOffResult first = test::await(handler.takeFromMail(oldMail, true, kNow));
    ASSERT_TRUE(first);
    EXPECT_TRUE(*first);
    EXPECT_TRUE(m_notices.isEmpty());

    MailItem fresh;
    fresh.files = {{"b.txt", bcbp(46).toLatin1()}};
    const HandOffResult second = test::await(handler.takeFromMail(fresh, false, kNow));
    ASSERT_TRUE(second);
    EXPECT_TRUE(*second);
    EXPECT_EQ(m_notices.size(), 1);
    // the same mail again changes nothing; stored readings can't rebuild passes
    EXPECT_EQ(test::await(handler.takeFromMail(fresh, false, kNow)), HandOffResult(false));
    EXPECT_EQ(test::await(handler.applyRecent({}, kNow, true)), HandOffResult(false));
}

// The reading of a mail's files runs on the pool the area hands over and keeps its store alive:
// waiting for the pool (the area's shut-down) leaves no worker running, and a store the area
// dropped meanwhile is still there for the worker.
TEST_F(MailPasses, TheReadingRunsOnTheAreasPoolAndKeepsItsStore)
{
    auto pool = std::make_shared<QThreadPool>();
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    QThread *ranOn = nullptr;
    const BarcodeScanner slow = [&](const QByteArray &data) {
        ranOn = QThread::currentThread();
        while (!release)
            QThread::msleep(5);
        QThread::msleep(50);
        finished = true;
        return bytesAsBarcode(data);
    };
    auto store = std::make_shared<BoardingPassStore>(std::nullopt);
    std::weak_ptr<BoardingPassStore> weak = store;
    MailItem mail;
    mail.files = {{"a.txt", bcbp(45).toLatin1()}};
    {
        BoardingPassMailHandler handler(store, queue(), slow, pool);
        auto task = handler.takeFromMail(mail, false, kNow);
        store.reset(); // the area goes: the worker keeps the store
        EXPECT_FALSE(weak.expired());
        release = true;
        pool->waitForDone(); // the shut-down's wait
        EXPECT_TRUE(finished);
        EXPECT_EQ(pool->activeThreadCount(), 0);
        EXPECT_EQ(test::await(std::move(task)), HandOffResult(true));
    }
    EXPECT_NE(ranOn, qApp->thread());
    EXPECT_TRUE(weak.expired());
}
