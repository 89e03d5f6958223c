// The year-end pack: the gathering of one tax year from the vault and the ledger, the totals, the
// claimed marks and where they are kept, the export checked by real readers (pdfinfo for A4 and
// pages, pdftotext for the totals, qpdf --check, Python's csv for summary.csv, the copies' modes)
// and the notice's days.

#include "paperwork/yearpack.h"
#include "paperwork/yearpacksection.h"

#include "money/moneywatch.h"
#include "platform/fakefilepicker.h"
#include "support/heldworkers.h"
#include "support/wait.h"
#include "support/zone.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::yearpack;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QDateTime at(const char *iso)
{
    return QDateTime::fromString(s(iso), Qt::ISODate);
}

const QDateTime kStart = at("2025-01-01T00:00:00Z");
const QDateTime kEnd = at("2026-01-01T00:00:00Z");

VaultEntry receipt(const char *merchant, double amount, const char *date, QStringList tags)
{
    VaultEntry e;
    e.merchant = s(merchant);
    e.title = s(merchant);
    e.amount = amount;
    e.date = at(date);
    e.tags = tags;
    e.currency = s("EUR");
    return e;
}

Expense payment(const char *merchant, double amount, const char *date, ExpenseCategory category = ExpenseCategory::Health)
{
    Expense x;
    x.merchant = s(merchant);
    x.amount = amount;
    x.date = at(date);
    x.currency = s("EUR");
    x.category = category;
    return x;
}

std::vector<Line> gather(const std::vector<VaultEntry> &vault, const QList<Expense> &ledger, QSet<QString> claimed = {})
{
    return lines(kStart, kEnd, vault, ledger, s("IT"), std::nullopt, claimed);
}

QStringList summary(const std::vector<Line> &lines)
{
    QStringList out;
    for (const Line &l : lines)
        out << l.merchant + u' ' + l.tag + (l.possibly ? s(" possibly") : QString()) + (l.receipt ? s(" receipt") : s(" card"));
    return out;
}

QString run(const QString &program, const QStringList &arguments, int *exit = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    if (exit)
        *exit = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

} // namespace

TEST(YearPackLines, CategoriesAndTheYearsBounds)
{
    const std::vector<VaultEntry> vault{
        receipt("At start", 10, "2025-01-01T00:00:00Z", {s("donation")}),
        receipt("At end", 10, "2026-01-01T00:00:00Z", {s("donation")}),
        receipt("Both", 10, "2025-02-01T10:00:00Z", {s("donation"), s("medical")}),
        receipt("Possibly", 10, "2025-03-01T10:00:00Z", {s("possiblyMedical")}),
        receipt("Possibly work", 10, "2025-04-01T10:00:00Z", {s("possiblyMedical"), s("work")}),
        receipt("Possibly and medical", 10, "2025-05-01T10:00:00Z", {s("possiblyMedical"), s("medical")}),
        receipt("Home only", 10, "2025-06-01T10:00:00Z", {s("home")}),
    };
    EXPECT_EQ(summary(gather(vault, {})),
              (QStringList{s("At start donation receipt"), s("Both medical receipt"), s("Possibly medical possibly receipt"),
                           s("Possibly work work receipt"), s("Possibly and medical medical receipt")}));
    VaultEntry noAmount = receipt("No amount", 10, "2025-02-01T10:00:00Z", {s("medical")});
    noAmount.amount.reset();
    EXPECT_TRUE(gather({noAmount}, {}).empty());
}

TEST(YearPackLines, HealthPaymentsAReceiptDoesntCover)
{
    struct Case {
        const char *name;
        std::vector<VaultEntry> vault;
        Expense payment;
        bool line;
    };
    const VaultEntry dentist = receipt("Studio Rossi", 200, "2025-03-10T10:00:00Z", {s("medical")});
    VaultEntry untagged = dentist;
    untagged.tags.reset();
    VaultEntry dollars = dentist;
    dollars.currency = s("USD");
    VaultEntry small = receipt("Studio Rossi", 0.40, "2025-03-10T10:00:00Z", {s("medical")});
    const QList<Case> cases{
        {"within the tolerance", {dentist}, payment("STUDIO ROSSI", -201.50, "2025-03-12T10:00:00Z"), false},
        {"beyond it", {dentist}, payment("STUDIO ROSSI", -203.00, "2025-03-12T10:00:00Z"), true},
        {"four days after", {dentist}, payment("STUDIO ROSSI", -200, "2025-03-14T10:00:00Z"), false},
        {"and a second", {dentist}, payment("STUDIO ROSSI", -200, "2025-03-14T10:00:01Z"), true},
        {"a day before", {dentist}, payment("STUDIO ROSSI", -200, "2025-03-09T10:00:00Z"), false},
        {"a cent at least", {small}, payment("STUDIO ROSSI", -0.41, "2025-03-10T10:00:00Z"), false},
        {"three cents off", {small}, payment("STUDIO ROSSI", -0.43, "2025-03-10T10:00:00Z"), true},
        {"a refund", {}, payment("STUDIO ROSSI", 50, "2025-03-10T10:00:00Z"), false},
        {"zero", {}, payment("STUDIO ROSSI", 0, "2025-03-10T10:00:00Z"), false},
        {"not health", {}, payment("STUDIO ROSSI", -50, "2025-03-10T10:00:00Z", ExpenseCategory::Shopping), false},
        {"no receipt", {}, payment("STUDIO ROSSI", -50, "2025-03-10T10:00:00Z"), true},
        // A receipt the pack doesn't count can't stand for the payment: it stays in the pack.
        {"an untagged receipt", {untagged}, payment("STUDIO ROSSI", -200, "2025-03-10T10:00:00Z"), true},
        // Nor does a receipt in another currency.
        {"another currency", {dollars}, payment("STUDIO ROSSI", -200, "2025-03-10T10:00:00Z"), true},
    };
    for (const Case &c : cases) {
        const std::vector<Line> got = gather(c.vault, {c.payment});
        const bool hasPayment = std::any_of(got.begin(), got.end(), [](const Line &l) { return !l.receipt; });
        EXPECT_EQ(hasPayment, c.line) << c.name;
    }
    // A payment tied to a counted receipt of the year is never a line of its own.
    Expense linked = payment("ELSEWHERE", -999, "2025-05-01T10:00:00Z");
    VaultEntry tied = dentist;
    tied.expenseID = linked.id;
    const std::vector<Line> got = gather({tied}, {linked});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got.front().receipt);
    EXPECT_EQ(got.front().id, s("v:") + tied.id.toString(QUuid::WithoutBraces).toUpper());
}

TEST(YearPackTotals, PerCategoryAndCurrency)
{
    std::vector<VaultEntry> vault{receipt("A", 100, "2025-02-01T10:00:00Z", {s("medical")}),
                                  receipt("B", 40, "2025-02-02T10:00:00Z", {s("donation")})};
    VaultEntry pounds = receipt("C", 500, "2025-02-03T10:00:00Z", {s("donation")});
    pounds.currency = s("GBP");
    vault.push_back(pounds);
    VaultEntry claimed = receipt("D", 40, "2025-02-04T10:00:00Z", {s("medical")});
    claimed.claimed = true;
    vault.push_back(claimed);
    const std::vector<Total> t = totals(gather(vault, {payment("FARMACIA", -10, "2025-02-05T10:00:00Z")}));
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].id(), s("medical|EUR"));
    EXPECT_DOUBLE_EQ(t[0].total, 150);
    EXPECT_DOUBLE_EQ(t[0].outOfPocket, 110);
    EXPECT_EQ(t[0].receipts, 2);
    EXPECT_EQ(t[0].cardOnly, 1);
    EXPECT_EQ(t[1].id(), s("donation|GBP")); // the larger total first
    EXPECT_EQ(t[2].id(), s("donation|EUR"));
    EXPECT_TRUE(totals({}).empty());
    EXPECT_EQ(kindTitle(s("childcare")), s("Childcare"));
    EXPECT_EQ(kindTitle(s("pet care")), s("Pet Care"));
    EXPECT_EQ(symbol(s("pet care")), s("tag.fill"));
}

TEST(YearPackClaims, KeptOnTheEntryOrInTheClaimedList)
{
    QTemporaryDir dir;
    Vault vault(dir.path());
    YearPack pack(vault, dir.path());
    vault.list().add({{receipt("A", 100, "2025-02-01T10:00:00Z", {s("medical")}), 0.9, s("t")}});
    const Line entryLine = gather(vault.kept(), {}).front();
    pack.setClaimed(entryLine, true);
    EXPECT_EQ(vault.kept().front().claimed, true);
    pack.setClaimed(entryLine, false);
    EXPECT_EQ(vault.kept().front().claimed, false);

    Line paid;
    paid.id = s("e:6F9619FF-8B86-D011-B42D-00CF4FC964FF");
    Line other;
    other.id = s("e:7F9619FF-8B86-D011-B42D-00CF4FC964FF");
    pack.setClaimed(paid, true);
    pack.setClaimed(other, true);
    pack.setClaimed(paid, true);
    QFile file(dir.filePath(s("yearpack-claimed.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).array(),
              (QJsonArray{s("e:7F9619FF-8B86-D011-B42D-00CF4FC964FF"), s("e:6F9619FF-8B86-D011-B42D-00CF4FC964FF")}));
    pack.setClaimed(paid, false);
    EXPECT_EQ(pack.claimedIds(), QStringList{other.id});
    EXPECT_EQ(modeOf(dir.filePath(s("yearpack-claimed.json"))), 0600);
}

class YearPackExport : public mivel::test::InRome
{
};

TEST_F(YearPackExport, TheFolderReadBackByRealReaders)
{
    QTemporaryDir dir;
    QTemporaryDir vaultDir;
    Vault vault(vaultDir.path());
    std::vector<Line> lines;
    // Enough lines to run onto several pages, with names a spreadsheet or a path would trip on.
    const char *merchants[] = {"A/B Farmacia", "Say \"Cheese\" Dental", "=HYPERLINK(\"http://x\")", "Caffè, Müller"};
    for (int i = 0; i < 160; ++i) {
        Line l;
        l.id = QStringLiteral("v:%1").arg(i);
        l.date = at("2025-03-01T23:30:00Z").addDays(i % 200); // half past midnight in Rome: the UTC day is the day before
        l.merchant = s(merchants[i % 4]);
        l.amount = i % 2 ? 12.5 : 3;
        l.currency = s("EUR");
        l.tag = i % 3 ? s("medical") : s("donation");
        l.receipt = i % 5 != 0;
        l.claimed = i % 7 == 0;
        l.possibly = i % 11 == 0;
        if (i < 4) {
            l.file = vault.storeFile("%PDF-1.4 receipt " + QByteArray::number(i), s("scan.pdf"), l.date);
            ASSERT_TRUE(l.file);
        }
        lines.push_back(l);
    }
    const auto done = exportPack(lines, s("2024/25"), dir.path());
    ASSERT_TRUE(done) << done.error().toStdString();
    EXPECT_EQ(QFileInfo(done->folder).fileName(), s("Year-end pack 2024-25"));
    EXPECT_EQ(done->uncopied, 0);

    // The copies: named by UTC day, merchant and file name, slashes made dashes, owner-only.
    const QStringList copies = QDir(done->folder + s("/Receipts")).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(copies.size(), 4);
    EXPECT_TRUE(copies.contains(s("2025-03-01 A-B Farmacia 2025-03-01 scan.pdf"))) << copies.join(u'|').toStdString();
    for (const QString &c : copies)
        EXPECT_EQ(modeOf(done->folder + s("/Receipts/") + c), 0600) << c.toStdString();

    // summary.csv through Python's csv module.
    const QString csv = done->folder + s("/summary.csv");
    const QString checked = run(s("python3"), {s("-c"), s(R"(
import csv, sys
raw = open(sys.argv[1], 'rb').read()
assert not raw.startswith(b'\xef\xbb\xbf'), 'BOM'
assert b'\r' not in raw, 'CR'
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
assert rows[0] == ['Date','Kind','Merchant','Amount','Currency','Receipt','Claimed back','Possibly','File'], rows[0]
print(len(rows) - 1)
print(rows[1][0], rows[1][2], rows[1][3], rows[1][5], rows[1][6], rows[1][7], rows[1][8], sep='|')
print(rows[2][2], rows[2][3], sep='|')
print(rows[3][2])
print(rows[4][2])
)"), csv});
    const QStringList out = checked.trimmed().split(u'\n');
    ASSERT_EQ(out.size(), 5) << checked.toStdString();
    EXPECT_EQ(out[0], s("160"));
    EXPECT_EQ(out[1], s("2025-03-01|A/B Farmacia|3.00|card payment only|yes|possibly|Receipts/2025-03-01 A-B Farmacia 2025-03-01 scan.pdf"));
    EXPECT_EQ(out[2], s("Say \"Cheese\" Dental|12.50"));
    // A merchant that reads as a formula is defused: it starts with a quote mark.
    EXPECT_EQ(out[3], s("'=HYPERLINK(\"http://x\")"));
    EXPECT_EQ(out[4], s("Caffè, Müller"));

    // summary.pdf: A4, several pages, the totals in its text, a sound file.
    const QString pdf = done->folder + s("/summary.pdf");
    const QString info = run(s("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(s("595 x 842 pts (A4)"))) << info.toStdString();
    const int pages = info.section(s("Pages:"), 1).trimmed().section(u'\n', 0, 0).toInt();
    EXPECT_GE(pages, 3) << info.toStdString();
    const QString text = run(s("pdftotext"), {s("-layout"), pdf, s("-")});
    EXPECT_TRUE(text.contains(s("Year-end pack \u00B7 2024/25")));
    for (const Total &t : totals(lines)) {
        const QString line = kindTitle(t.tag) + s(" \u2014 ") + moneyString(t.total, t.currency);
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.left(600).toStdString();
    }
    int exit = -1;
    const QString check = run(s("qpdf"), {s("--check"), pdf}, &exit);
    EXPECT_EQ(exit, 0) << check.toStdString();
    // No text below 40 points from the bottom: pdftotext's boxes give each word's place.
    const QString boxes = run(s("pdftotext"), {s("-bbox"), pdf, s("-")});
    double lowest = 0;
    for (const QString &word : boxes.split(s("<word ")).mid(1))
        lowest = std::max(lowest, word.section(s("yMax=\""), 1).section(u'"', 0, 0).toDouble());
    EXPECT_GT(lowest, 700);
    EXPECT_LE(lowest, 842 - 40 + 1);

    // Exporting again replaces the summaries and copies of the same names; other files stay.
    QFile mine(done->folder + s("/notes.txt"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    ASSERT_TRUE(exportPack(lines, s("2024/25"), dir.path()));
    EXPECT_TRUE(QFileInfo::exists(done->folder + s("/notes.txt")));
    EXPECT_EQ(QDir(done->folder + s("/Receipts")).entryList(QDir::Files).size(), 4);
}

TEST_F(YearPackExport, NoLinesGiveAHeaderAndOnePage)
{
    QTemporaryDir dir;
    const auto done = exportPack({}, s("2025"), dir.path());
    ASSERT_TRUE(done);
    EXPECT_EQ(QFileInfo(done->folder).fileName(), s("Year-end pack 2025"));
    QFile csv(done->folder + s("/summary.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), QByteArray("Date,Kind,Merchant,Amount,Currency,Receipt,Claimed back,Possibly,File\n"));
    EXPECT_TRUE(run(s("pdfinfo"), {done->folder + s("/summary.pdf")}).contains(s("Pages:           1")));
    EXPECT_TRUE(QDir(done->folder + s("/Receipts")).isEmpty());
}

TEST_F(YearPackExport, AFolderThatCantBeWrittenIsAnError)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(s("Year-end pack 2025")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder would go
    blocker.close();
    const auto done = exportPack({}, s("2025"), dir.path());
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().startsWith(s("Couldn't"))) << done.error().toStdString();
}

TEST_F(YearPackExport, TheNoticeComesOnceEarlyInTheNewYear)
{
    QTemporaryDir dir;
    Vault vault(dir.path(), VaultLedger{{}, [] { return std::pair<QString, std::optional<QString>>{s("GB"), s("GBP")}; }, {}});
    YearPack pack(vault, dir.path());
    // The tax year that ended on 5 April 2025 in Great Britain is 2024/25.
    std::vector<Finding<VaultEntry>> findings;
    for (int i = 0; i < 3; ++i)
        findings.push_back({receipt("Dentist", 50 + i, "2025-01-10T10:00:00Z", {s("medical")}), 0.9, s("t")});
    findings.push_back({receipt("Charity", 20, "2025-01-11T10:00:00Z", {s("donation")}), 0.9, s("t")});
    findings.push_back({receipt("School", 30, "2025-01-12T10:00:00Z", {s("education")}), 0.9, s("t")});
    vault.list().add(findings, 5);
    const QDateTime start = QDate(2025, 4, 6).startOfDay();
    struct Case {
        qint64 after;
        bool told;
    };
    for (const Case &c : {Case{604800, false}, Case{604801, true}, Case{5184000 - 1, true}, Case{5184000, false}}) {
        const std::optional<PaperworkNotice> n = pack.readyNotice(start.addSecs(c.after), true);
        EXPECT_EQ(n.has_value(), c.told) << c.after;
        if (!n)
            continue;
        EXPECT_EQ(n->key, s("yearpack|2024/25"));
        EXPECT_EQ(n->title, s("Your 2024/25 year-end pack is ready"));
        EXPECT_EQ(n->body, s("3 medical receipts and 2 more \u2014 export it from Life when you do your taxes."));
        EXPECT_EQ(n->prompt, PaperworkNotice::Prompt::OpenYearPack);
    }
    EXPECT_FALSE(pack.readyNotice(start.addDays(10), false));
    // A year without lines tells nothing.
    EXPECT_FALSE(pack.readyNotice(QDate(2026, 4, 20).startOfDay(), true));
}

TEST_F(YearPackExport, TheSectionExportsOffTheMainThreadAndSaysWhere)
{
    QTemporaryDir dir, out;
    Vault vault(dir.path());
    YearPack pack(vault, dir.path());
    const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
    VaultEntry kept = receipt("Dentist", 80, "2026-02-01T10:00:00Z", {s("medical")});
    kept.file = vault.storeFile("%PDF-1.4 x", s("r.pdf"), kept.date);
    vault.list().add({{kept, 0.9, s("t")}});
    QStringList revealed;
    YearPackSection section({&pack, [&] { return now; }, [&](const QString &folder) { revealed << folder; }});
    ASSERT_TRUE(test::waitUntil([&] { return section.idle(); }));
    ASSERT_EQ(section.gathered().size(), 1u);
    section.exportTo(QUrl::fromLocalFile(out.path()));
    ASSERT_TRUE(test::waitUntil([&] { return section.idle(); }, std::chrono::seconds(30)));
    const QString folder = out.filePath(s("Year-end pack 2026"));
    EXPECT_EQ(section.exported(), s("Exported to ") + folder + u'.');
    EXPECT_EQ(revealed, QStringList{folder});
    EXPECT_TRUE(run(s("pdftotext"), {folder + s("/summary.pdf"), s("-")}).contains(s("Medical")));
    // A folder that isn't on this computer is refused in words.
    section.exportTo(QUrl(s("https://example.com/x")));
    EXPECT_EQ(section.exported(), s("Couldn't export: choose a folder on this computer."));
}

// Export asks the desktop's chooser for a folder ("Export here") and writes the pack into the
// folder chosen; a cancelled chooser changes nothing, and without a chooser the view is asked
// for its own dialog.
TEST_F(YearPackExport, ExportGoesIntoTheFolderTheDesktopsChooserGives)
{
    QTemporaryDir dir, out;
    Vault vault(dir.path());
    YearPack pack(vault, dir.path());
    const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
    vault.list().add({{receipt("Dentist", 80, "2026-02-01T10:00:00Z", {s("medical")}), 0.9, s("t")}});
    YearPackSection section({&pack, [&] { return now; }, {}});
    auto picker = std::make_shared<FakeFilePicker>();
    section.useFilePicker(picker);
    int askedHere = 0;
    QObject::connect(&section, &YearPackSection::chooseFolderHere, [&] { ++askedHere; });
    ASSERT_TRUE(test::waitUntil([&] { return section.idle(); }));

    picker->queue(FilePickAnswer{FilePickAnswer::Kind::Cancelled, {}});
    section.pickFolder(nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return picker->requests().size() == 1 && section.idle(); }));
    EXPECT_TRUE(section.exported().isEmpty());
    EXPECT_TRUE(picker->requests().front().folders);
    EXPECT_FALSE(picker->requests().front().multiple);
    EXPECT_EQ(picker->requests().front().acceptLabel, s("Export here"));

    picker->queue(FilePickAnswer{FilePickAnswer::Kind::Chosen, {out.path()}});
    section.pickFolder(nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !section.exported().isEmpty() && section.idle(); }, std::chrono::seconds(30)));
    const QString folder = out.filePath(s("Year-end pack 2026"));
    EXPECT_EQ(section.exported(), s("Exported to ") + folder + u'.');
    EXPECT_TRUE(QFileInfo(folder + s("/summary.pdf")).size() > 0);

    section.pickFolder(nullptr); // nothing queued: no chooser answered
    ASSERT_TRUE(test::waitUntil([&] { return askedHere == 1; }));
    EXPECT_EQ(picker->requests().size(), 3);
}

TEST(YearPackTotals, OneCurrencyIsOneTotalHoweverItIsWritten)
{
    struct Case {
        const char *written;
        const char *code;
    };
    const Case cases[] = {{"€", "EUR"}, {"eur", "EUR"}, {" EUR ", "EUR"}, {"", "EUR"}, {"£", "GBP"}, {"gbp", "GBP"}};
    for (const Case &c : cases) {
        VaultEntry written = receipt("Farmacia Verdi", 20, "2025-03-01T10:00:00Z", {s("medical")});
        written.currency = s(c.written);
        VaultEntry plain = receipt("Dentista", 80, "2025-04-01T10:00:00Z", {s("medical")});
        plain.currency = s(c.code);
        const std::vector<Line> l = gather({written, plain}, {payment("OTTICA", -30, "2025-05-05T10:00:00Z")});
        for (const Line &line : l)
            EXPECT_TRUE(line.currency.size() == 3 && line.currency == line.currency.toUpper()) << c.written << " " << qPrintable(line.currency);
        const std::vector<Total> t = totals(l);
        if (QLatin1String(c.code) == QLatin1String("EUR")) {
            ASSERT_EQ(t.size(), 1u) << "\"" << c.written << "\" and EUR are one currency";
            EXPECT_EQ(t[0].id(), s("medical|EUR"));
            EXPECT_DOUBLE_EQ(t[0].total, 130);
        } else {
            ASSERT_EQ(t.size(), 2u) << c.written;
            EXPECT_EQ(t[0].id(), s("medical|GBP")) << c.written;
            EXPECT_DOUBLE_EQ(t[0].total, 100);
        }
    }
    // A home currency written as a sign is its code too.
    VaultEntry unnamed = receipt("Farmacia Verdi", 20, "2025-03-01T10:00:00Z", {s("medical")});
    unnamed.currency.reset();
    const std::vector<Line> l = lines(kStart, kEnd, {unnamed}, {}, s("IT"), s("€"), {});
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].currency, s("EUR"));
}

// A gathering still queued on the workers when the section goes is run before the section is
// gone: it reads the ledger, which goes with its owner right after.
TEST(YearPackSectionEnd, AGatheringStillQueuedRunsBeforeTheSectionIsGone)
{
    test::HeldWorkers workers;
    std::atomic_int read{0};
    VaultLedger ledger;
    ledger.expenses = [&read] {
        ++read;
        return QList<Expense>{};
    };
    QTemporaryDir dir;
    Vault vault(dir.path(), std::move(ledger));
    YearPack pack(vault, dir.path());
    YearPackSection::Services services;
    services.pack = &pack;
    services.now = [] { return QDateTime(QDate(2026, 3, 10), QTime(10, 0)); };
    {
        YearPackSection section(std::move(services));
        EXPECT_EQ(read.load(), 0) << "the only worker is busy";
    }
    EXPECT_EQ(read.load(), 1);
    workers.release();
    EXPECT_EQ(read.load(), 1);
}
