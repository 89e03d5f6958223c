// Files dropped on the life page, through the real import_statement run without a chat: a bank
// CSV lands its payments, a PDF locked by the real qpdf tool waits in the locked files, a file
// the app can't read goes to the AI in one request (a stand-in chat records it), and the
// hand-over never sends over a busy chat or a typed draft.

#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/undojournal.h"
#include "life/lifedrops.h"
#include "money/moneytools.h"

#include "lifetestsupport.h"

#include <QCoro/QCoroTask>
#include "platform/signalwait.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

const auto registered = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

QCoro::Task<std::optional<QString>> takeLocked(LockedFiles *locked, QString path)
{
    LockedFileItem item;
    item.path = path;
    item.name = QFileInfo(path).fileName();
    item.from = QStringLiteral("Downloads");
    item.added = QDateTime::currentDateTimeUtc();
    const std::optional<QString> outcome = co_await locked->take(item);
    co_return outcome;
}

// The panel's chat as the hand-over sees it.
struct StandInChat {
    int busyPolls = 0; // how many more looks find the last turn running
    bool draft = false;
    QStringList sent;
    QStringList contexts;
    int panelShown = 0;
    std::function<void()> onLook; // called at each look at the chat
    HandOverChat chat()
    {
        return HandOverChat{[this] {
                                if (onLook)
                                    onLook();
                                return busyPolls > 0 ? (--busyPolls, true) : false;
                            },
                            [this] { return draft; },
                            [this] { ++panelShown; },
                            [this](const QString &request, const QString &context) {
                                sent << request;
                                contexts << context;
                            }};
    }
};

class LifeDropsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stores.folder.isValid());
        files = stores.folder.filePath(QStringLiteral("Downloads"));
        ASSERT_TRUE(QDir().mkpath(files));
        MoneyToolEnv env;
        env.ledger = &stores.ledger;
        env.lockedPdf = [locked = &stores.locked](QString path) { return takeLocked(locked, std::move(path)); };
        env.home = stores.folder.path();
        env.statementBalance = [this](const MailSense::Reading &, const QList<Expense> &) -> std::expected<void, QString> {
            if (balanceUnsaved)
                return std::unexpected(*balanceUnsaved);
            return {};
        };
        catalogue.addTools([env] { return moneyTools(env); });
        registry = std::make_unique<ToolRegistry>(catalogue.build());
        model = std::make_unique<LifeModel>(stores.sources());
        makeDrops();
    }
    void makeDrops()
    {
        LifeDropServices services;
        services.runTool = quietToolRunner(*registry, journal);
        services.chat = chat.chat();
        services.sleep = [this](std::chrono::milliseconds span) { return sleep(span); };
        services.now = [this] { return stores.now; };
        drops = std::make_unique<LifeDrops>(*model, stores.ledger, services);
    }
    // The stand-in clock: every wait is noted and passes at the next turn of the event loop.
    QCoro::Task<void> sleep(std::chrono::milliseconds span)
    {
        waits << qint64(span.count());
        co_await mivel::sleepFor(std::chrono::milliseconds::zero());
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(files).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    bool settled()
    {
        return eventually([&] { return drops->readingsRunning() == 0 && !drops->handingOver() && !model->reloading(); });
    }

    LifeStores stores;
    std::optional<QString> balanceUnsaved; // why a statement's balance can't be saved
    QString files;
    UndoJournal journal{std::nullopt};
    ToolCatalogue catalogue;
    std::unique_ptr<ToolRegistry> registry;
    StandInChat chat;
    std::unique_ptr<LifeModel> model;
    std::unique_ptr<LifeDrops> drops;
    QList<qint64> waits;
};

TEST_F(LifeDropsTest, ABankExportLandsItsPaymentsInTheMoneyPart)
{
    QByteArray csv = "Date,Description,Amount\n";
    for (int day = 1; day <= 20; ++day)
        csv += QStringLiteral("%1/03/2026,SHOP %2,-%3.50\n").arg(day, 2, 10, QLatin1Char('0')).arg(day).arg(day).toUtf8();
    const QString path = write(QStringLiteral("march.csv"), csv);
    model->setPart(QStringLiteral("bills"));

    QList<QVariantMap> cards;
    QObject::connect(model.get(), &LifeModel::readingChanged, [&] {
        if (model->reading())
            cards << model->reading()->toVariant();
    });
    ASSERT_EQ(drops->drop({QUrl::fromLocalFile(path)}), 1);
    ASSERT_TRUE(model->reading().has_value());
    EXPECT_EQ(model->reading()->doing, "Reading your statement");
    ASSERT_TRUE(settled());

    // The card showed 14 of the 20 payments, its line covering all 20.
    ASSERT_GE(cards.size(), 2);
    const QVariantMap found = cards.last();
    EXPECT_EQ(found.value("noun").toString(), "payments");
    EXPECT_EQ(found.value("found").toList().size(), 14);
    EXPECT_EQ(found.value("found").toList().front().toMap().value("value").toString(), "$20.50");
    double spent = 0;
    for (int day = 1; day <= 20; ++day)
        spent += day + 0.5;
    EXPECT_EQ(found.value("summary").toString(), QStringLiteral("Mar 1 – Mar 20 · $%1 spent").arg(spent, 0, 'f', 0));
    // The card let go, the payments landed and the page went to the money part.
    EXPECT_FALSE(model->reading().has_value());
    EXPECT_EQ(model->moneyLanded(), 1);
    EXPECT_EQ(model->part(), "money");
    EXPECT_EQ(model->focus(), "money");
    EXPECT_EQ(model->data().recent.size(), 20);
    // It waited for the rows to be revealed and read (14 rows counted at most), then a beat.
    EXPECT_TRUE(waits.contains(14 * 70 + 1400)) << QString::number(waits.size()).toStdString();
    EXPECT_TRUE(waits.contains(250));
    EXPECT_TRUE(chat.sent.isEmpty());
}

// A statement whose payments land but whose closing balance can't be saved says so on the page.
TEST_F(LifeDropsTest, AStatementWhoseBalanceCantBeSavedSaysSo)
{
    struct Case {
        const char *name;
        std::optional<QString> unsaved;
        QString message;
        bool failed;
    };
    const Case cases[] = {
        {"saved", std::nullopt, QString(), false},
        {"not saved", QStringLiteral("Couldn't save balance.json: disk full"),
         QStringLiteral("The payments were added, but the statement's closing balance couldn't be saved: "
                        "Couldn't save balance.json: disk full"),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        balanceUnsaved = c.unsaved;
        model->setMessage(QString());
        const QString path = write(QStringLiteral("estratto-%1.txt").arg(QLatin1String(c.name).left(3)),
                                   "01/03/2026 PAGAMENTO POS CAFE ROMA 3,50 \u20ac\n"
                                   "05/03/2026 ESSELUNGA MILANO 54,37 \u20ac\n"
                                   "31/03/2026 Saldo finale 1.442,38 \u20ac\n");
        ASSERT_EQ(drops->drop({QUrl::fromLocalFile(path)}), 1);
        ASSERT_TRUE(settled());
        EXPECT_GT(model->moneyLanded(), 0);
        EXPECT_EQ(model->message(), c.message);
        EXPECT_EQ(model->failed(), c.failed);
    }
}

TEST_F(LifeDropsTest, ALockedPdfWaitsForItsPasswordInTheLockedFiles)
{
    const QByteArray page = "BT /F1 18 Tf 72 720 Td (Statement March 2026) Tj ET";
    const QByteArray text =
        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
        "4 0 obj<</Length " + QByteArray::number(page.size()) + ">>stream\n" + page + "\nendstream endobj\n"
        "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\ntrailer<</Size 6/Root 1 0 R>>\n%%EOF\n";
    const QString raw = write(QStringLiteral("raw.pdf"), text);
    const QString plain = QDir(files).filePath(QStringLiteral("plain.pdf"));
    const QString locked = QDir(files).filePath(QStringLiteral("estratto conto marzo.pdf"));
    // qpdf mends the hand-made file (exit 3: done, with warnings).
    const int made = QProcess::execute(QStringLiteral("qpdf"), {raw, plain});
    ASSERT_TRUE(made == 0 || made == 3) << made;
    ASSERT_EQ(QProcess::execute(QStringLiteral("qpdf"), {"--encrypt", "s3cret", "owner-pw", "256", "--", plain, locked}), 0);
    QFile::remove(raw);

    ASSERT_EQ(drops->drop({QUrl::fromLocalFile(locked)}), 1);
    ASSERT_TRUE(settled());
    ASSERT_EQ(stores.locked.items().size(), 1u);
    EXPECT_EQ(stores.locked.items().front().path, locked);
    EXPECT_FALSE(model->reading().has_value());
    EXPECT_TRUE(model->message().contains(QStringLiteral("locked with a password"))) << model->message().toStdString();
    EXPECT_EQ(model->moneyLanded(), 0);
    EXPECT_TRUE(chat.sent.isEmpty()); // a locked file never goes to the AI
    // The page's locked list has it after the reload.
    ASSERT_TRUE(eventually([&] { return model->data().locked.size() == 1; }));
}

TEST_F(LifeDropsTest, AFileTheAppCantReadGoesToTheAI)
{
    // A receipt photo without a text reader: the tool hands it back unread.
    const QString a = write(QStringLiteral("receipt, dinner.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    ASSERT_EQ(drops->drop({QUrl::fromLocalFile(a)}), 1);
    EXPECT_EQ(model->reading()->doing, "Reading your receipt");
    ASSERT_TRUE(settled());
    ASSERT_EQ(chat.sent.size(), 1);
    // The user's words name the file; its full path and the tools go to the AI beside them.
    EXPECT_EQ(chat.sent.front(), QStringLiteral("Add the transactions in \"receipt, dinner.png\" to my spending."));
    EXPECT_TRUE(chat.contexts.front().contains(QStringLiteral("\"") + a + QStringLiteral("\"")))
        << chat.contexts.front().toStdString();
    EXPECT_TRUE(chat.contexts.front().contains(QStringLiteral("import_statement, then save its payments with save_expenses")));
    EXPECT_EQ(chat.panelShown, 1);
    EXPECT_FALSE(model->reading().has_value());
    EXPECT_EQ(model->message(), "Mivel couldn't read this one itself: it goes to your AI in the side chat.");
    EXPECT_FALSE(model->failed()) << "handed on, not refused: the information line";
    EXPECT_EQ(model->moneyLanded(), 0);
}

TEST_F(LifeDropsTest, FilesHandedOverTogetherLeaveInOneRequest)
{
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf"));
    const QUrl c = QUrl::fromLocalFile(QStringLiteral("/tmp/c.pdf"));
    chat.busyPolls = 3;
    // A third file reaches the hand-over while the chat is still busy: it joins the request.
    chat.onLook = [&] {
        if (chat.busyPolls == 1)
            drops->handToAI(c, false);
    };
    drops->handToAI(a, false);
    drops->handToAI(b, false);
    ASSERT_TRUE(settled());
    ASSERT_EQ(chat.sent.size(), 1);
    EXPECT_EQ(chat.sent.front(), "Add the transactions in a.pdf, b.pdf, c.pdf to my spending.");
    EXPECT_TRUE(chat.contexts.front().contains("/tmp/a.pdf, /tmp/b.pdf, /tmp/c.pdf")) << chat.contexts.front().toStdString();
    EXPECT_EQ(waits, (QList<qint64>{1500, 1000, 1000, 1000}));
    EXPECT_TRUE(drops->forAI().isEmpty());
    // The next file starts a hand-over of its own.
    drops->handToAI(a, false);
    ASSERT_TRUE(settled());
    EXPECT_EQ(chat.sent.size(), 2);
}

TEST_F(LifeDropsTest, AHandOverNeverSendsOverADraftOrABusyChat)
{
    const QString a = write(QStringLiteral("IMG_0002.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    chat.draft = true;
    ASSERT_EQ(drops->drop({QUrl::fromLocalFile(a)}), 1);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(chat.sent.isEmpty());
    EXPECT_EQ(model->message(), "You have a message or files waiting in the side chat — send or clear them, then drop it again.");

    chat.draft = false;
    chat.busyPolls = 1'000'000;
    waits.clear();
    drops->handToAI(QUrl::fromLocalFile(a), false);
    drops->handToAI(QUrl::fromLocalFile(a + "2"), false);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(chat.sent.isEmpty());
    EXPECT_EQ(waits.count(1000), 3600); // about an hour of looks, then it gives up
    EXPECT_TRUE(drops->forAI().isEmpty());
    EXPECT_EQ(model->message(), "Your AI was busy for an hour — drop them again to read with it.");
}

// Without the file intake a document is no lost drop: it goes to the AI as one the router
// placed nowhere would; files far away are not taken.
TEST_F(LifeDropsTest, WithoutTheRouterADocumentGoesToTheAIAndFarFilesAreNotTaken)
{
    const QString passport = write(QStringLiteral("passport.pdf"), "%PDF-1.4\n");
    EXPECT_EQ(drops->drop({QUrl::fromLocalFile(passport)}), 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->message(), "No date on it that Mivel could read — your AI will ask.");
    ASSERT_EQ(chat.sent.size(), 1);
    EXPECT_TRUE(chat.sent.first().contains("passport.pdf")) << chat.sent.first().toStdString();
    EXPECT_FALSE(model->reading().has_value());
    EXPECT_EQ(drops->drop({QUrl(QStringLiteral("https://example.com/statement.csv"))}), 0);
    EXPECT_EQ(drops->drop({QUrl::fromLocalFile(QDir(files).filePath("gone.csv"))}), 0);
    EXPECT_EQ(model->message(), "Only files on this computer can be read here.");
    EXPECT_TRUE(model->failed()) << "a refusal, drawn as an error";
    model->setMessage(QString());
    EXPECT_EQ(drops->dropUrls({}), 0); // nothing dropped: nothing said
    EXPECT_TRUE(model->message().isEmpty());
    // A statement and a file of a kind nothing reads: the statement is read, the other gets its line.
    const QString letter = write(QStringLiteral("letter.docx"), "PK");
    const QString csv = write(QStringLiteral("april.csv"), "Date,Description,Amount\n02/04/2026,CAFE,-3.50\n");
    EXPECT_EQ(drops->drop({QUrl::fromLocalFile(letter), QUrl::fromLocalFile(csv)}), 1);
    EXPECT_EQ(model->message(), "Only the PDFs, photos and bank exports are read.");
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->moneyLanded(), 1);
    EXPECT_EQ(stores.ledger.stored().size(), 1);
}

// With the file intake's router, a document is read by it: what it filed shows on the card, a
// statement it filed lands its payments, a locked one waits for its password, and one it placed
// nowhere goes to the AI in the panel.
TEST_F(LifeDropsTest, DocumentsGoThroughTheRouterAndTheCardShowsWhatWasFiled)
{
    QStringList routed;
    FileRouteOutcome answer = FileOutcome::Bill{QStringLiteral("Enel · €84.20")};
    drops->setRouteFile([&](QString path) -> QCoro::Task<FileRouteOutcome> {
        routed << path;
        co_return answer;
    });
    QList<DropReading> cards;
    QObject::connect(model.get(), &LifeModel::readingChanged, [&] {
        if (model->reading())
            cards << *model->reading();
    });
    // With the router, only files of a kind it can't read are turned away, in words that don't
    // say documents aren't kept.
    const QString letter = write(QStringLiteral("letter.docx"), "PK");
    EXPECT_EQ(drops->drop({QUrl::fromLocalFile(letter)}), 0);
    EXPECT_EQ(model->message(), "That file can't be read here: drop a PDF, a photo or a bank export.");
    EXPECT_TRUE(routed.isEmpty());
    const QString bill = write(QStringLiteral("energia marzo.pdf"), "%PDF-1.4\n");
    ASSERT_EQ(drops->drop({QUrl::fromLocalFile(bill)}), 1);
    ASSERT_TRUE(model->reading().has_value());
    EXPECT_EQ(model->reading()->doing, "Reading your document");
    ASSERT_TRUE(settled());
    ASSERT_GE(cards.size(), 2);
    const DropReading shown = cards.last();
    ASSERT_TRUE(shown.foundAt);
    ASSERT_TRUE(shown.found);
    ASSERT_EQ(shown.found->size(), 1);
    EXPECT_EQ(shown.found->at(0).value, "Enel · €84.20");
    EXPECT_EQ(shown.noun, "detail");
    EXPECT_TRUE(waits.contains(70 + 1400)) << "held for its one row";
    EXPECT_EQ(routed, QStringList{bill});
    EXPECT_FALSE(model->reading().has_value());
    EXPECT_TRUE(chat.sent.isEmpty());

    EXPECT_EQ(model->documentLanded(), 0) << "a bill is no document";
    answer = FileOutcome::Document{QStringLiteral("Passport"), QDateTime(QDate(2031, 3, 15), QTime(12, 0), Qt::UTC)};
    // A kept document lands once its card is done: the page shows its documents.
    const QString passport = write(QStringLiteral("passport.pdf"), "%PDF-1.4\n");
    ASSERT_EQ(drops->drop({QUrl::fromLocalFile(passport)}), 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->documentLanded(), 1);
    EXPECT_EQ(model->moneyLanded(), 0);
    EXPECT_TRUE(LifeDrops::filedRows(answer)->summary.endsWith(" · only the date is kept, never its number"));
    EXPECT_FALSE(LifeDrops::filedRows(FileOutcome::Nothing{}));

    answer = FileOutcome::Locked{};
    ASSERT_EQ(drops->drop({QUrl::fromLocalFile(bill)}), 1);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(model->message().contains("is locked with a password")) << model->message().toStdString();

    answer = FileOutcome::Nothing{};
    const QString other = write(QStringLiteral("passport scan.pdf"), "%PDF-1.4\n");
    ASSERT_EQ(drops->drop({QUrl::fromLocalFile(other)}), 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->message(), "No date on it that Mivel could read — your AI will ask.");
    ASSERT_EQ(chat.sent.size(), 1) << "placed nowhere: the AI reads it";
    EXPECT_EQ(chat.sent.front(), QStringLiteral("Keep this document with the date it runs out: \"passport scan.pdf\"."));
    EXPECT_TRUE(chat.contexts.front().contains(QStringLiteral("\"") + other + QStringLiteral("\"")));
    EXPECT_EQ(model->moneyLanded(), 0);
}

// A photo chosen with "Add document" is a document the user named as one: its card says it reads
// a document (a dropped photo is read as a receipt).
TEST_F(LifeDropsTest, APhotoAddedAsADocumentIsReadAsADocument)
{
    drops->setRouteFile([](QString) -> QCoro::Task<FileRouteOutcome> {
        FileOutcome::Document passport;
        passport.name = QStringLiteral("Passport");
        passport.date = QDateTime(QDate(2031, 3, 15), QTime(12, 0), Qt::UTC);
        co_return passport;
    });
    const QString scan = write(QStringLiteral("passaporto_scan.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    ASSERT_EQ(drops->readDocuments({scan}), 1);
    ASSERT_TRUE(model->reading().has_value());
    EXPECT_EQ(model->reading()->doing, "Reading your document");
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->documentLanded(), 1);
}

TEST_F(LifeDropsTest, AFailedImportSaysWhyAndLandsNothing)
{
    drops->readStatement(QUrl::fromLocalFile(QDir(files).filePath(QStringLiteral("vanished.csv"))));
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->message(), "No such file.");
    EXPECT_FALSE(model->reading().has_value());
    EXPECT_EQ(model->moneyLanded(), 0);
}

// The start of a PNG whose header says `width` x `height` pixels: its header chunk and the
// start of its first data chunk, where a reader learns the size.
QByteArray pngHeader(quint32 width, quint32 height)
{
    auto big = [](quint32 v) {
        QByteArray bytes;
        for (const int shift : {24, 16, 8, 0})
            bytes.append(char((v >> shift) & 0xffu));
        return bytes;
    };
    auto chunk = [&big](const QByteArray &kind, const QByteArray &data) {
        const QByteArray body = kind + data;
        quint32 crc = 0xffffffffu;
        for (const char c : body) {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return big(quint32(data.size())) + body + big(~crc);
    };
    return QByteArray("\x89PNG\r\n\x1a\n", 8)
           + chunk("IHDR", big(width) + big(height) + QByteArray("\x08\x02\x00\x00\x00", 5)) + chunk("IDAT", {});
}

// A file that can't be read is named on the page with why and goes nowhere: not to the router,
// not to import_statement, never to the AI (the real router would call it Nothing, which goes
// to the AI).
TEST_F(LifeDropsTest, AFileThatCantBeReadIsNamedAndGoesNowhere)
{
    QStringList routed;
    drops->setRouteFile([&](QString path) -> QCoro::Task<FileRouteOutcome> {
        routed << path;
        co_return FileOutcome::Nothing{};
    });
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *why;
    };
    const Case cases[] = {
        {"empty.pdf", {}, "is empty"},
        {"letter.pdf", "Dear tenant,\nthe rent goes up in May.\n", "isn't really a PDF"},
        {"poster.png", pngHeader(20000, 20000), "is a picture too large to read (20000 × 20000 pixels)"},
        {"receipt.jpg", "not a picture", "isn't really a picture"},
        {"bank export.csv", {}, "is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromUtf8(c.name), c.bytes);
        EXPECT_EQ(drops->drop({QUrl::fromLocalFile(path)}), 0);
        EXPECT_EQ(model->message(), QString::fromUtf8(c.name) + u' ' + QString::fromUtf8(c.why) + ". Nothing was done with it.");
        EXPECT_FALSE(model->reading().has_value());
        ASSERT_TRUE(settled());
    }
    // Dropped with one that reads: each bad one is named, the good one goes its way.
    const QString bill = write(QStringLiteral("energia marzo.pdf"), "%PDF-1.4\n");
    EXPECT_EQ(drops->drop({QUrl::fromLocalFile(QDir(files).filePath("empty.pdf")), QUrl::fromLocalFile(bill),
                           QUrl::fromLocalFile(QDir(files).filePath("letter.pdf"))}),
              1);
    EXPECT_EQ(model->message(), "empty.pdf is empty; letter.pdf isn't really a PDF. Nothing was done with them.");
    ASSERT_TRUE(settled());
    EXPECT_EQ(routed, QStringList{bill});
    ASSERT_EQ(chat.sent.size(), 1) << "only the one that was read and placed nowhere";
    EXPECT_TRUE(chat.sent.front().contains("energia marzo.pdf")) << chat.sent.front().toStdString();
    EXPECT_FALSE(chat.contexts.front().contains("letter.pdf"));

    // "Add statement" checks the same before import_statement runs.
    chat.sent.clear();
    EXPECT_EQ(drops->readStatements({QDir(files).filePath("bank export.csv"), QDir(files).filePath("receipt.jpg")}), 0);
    EXPECT_EQ(model->message(), "bank export.csv is empty; receipt.jpg isn't really a picture. Nothing was done with them.");
    EXPECT_FALSE(model->reading().has_value());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(chat.sent.isEmpty());
    EXPECT_EQ(model->moneyLanded(), 0);
}

TEST(PaymentsLine, TotalsByCurrencyNeverAcrossThem)
{
    const QList<Expense> one{spend("Cafe Roma", 25, at(2026, 3, 3), "EUR", ExpenseCategory::Income)};
    EXPECT_EQ(LifeDrops::paymentsLine(one), "Cafe Roma · Mar 3 · €0 spent");
    EXPECT_EQ(LifeDrops::paymentRows(one).front().value, "+€25");
    const QList<Expense> mixed{spend("B", -40, at(2026, 3, 9), "$"), spend("A", -12.5, at(2026, 3, 5), "EUR"),
                               spend("C", -10, at(2026, 3, 2), "€")};
    EXPECT_EQ(LifeDrops::paymentsLine(mixed), "Mar 2 – Mar 9 · $40 + €22.50 spent");
    EXPECT_EQ(LifeDrops::paymentsLine({}), std::nullopt);
}

} // namespace

// A kept document's reading card: its kind, the day it runs out and the time left in the status
// colour (red once run out, orange inside a month, green beyond; the time left marked when due),
// and the reminder in good time.
TEST(LifeDropsRows, ADocumentsCardSaysWhenItRunsOutAndThatItWillRemind)
{
    const QDateTime day(QDate(2031, 3, 15), QTime(12, 0), Qt::UTC);
    const struct {
        const char *name;
        int days;
        bool due;
        const char *status;
    } cases[] = {
        {"a passport in its window", 100, true, "#30D158"},
        {"inside a month", 10, true, "#FF9F0A"},
        {"run out yesterday", -1, true, "#FF453A"},
        {"far off", 400, false, "#30D158"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FileOutcome::Document document{QStringLiteral("Passport"), day};
        document.kind = QStringLiteral("Passport");
        document.left = QStringLiteral("expires in %1 days").arg(c.days);
        document.daysLeft = c.days;
        document.due = c.due;
        const std::optional<LifeDrops::Filed> filed = LifeDrops::filedRows(document);
        ASSERT_TRUE(filed);
        ASSERT_EQ(filed->rows.size(), 4);
        QStringList names, values;
        for (const DropReading::Found &f : filed->rows) {
            names << f.name;
            values << f.value;
        }
        EXPECT_EQ(names, (QStringList{"Document", "Runs out", "Time left", "Reminder"}));
        EXPECT_EQ(values[0], "Passport");
        EXPECT_EQ(values[2], document.left);
        EXPECT_EQ(values[3], "In good time");
        EXPECT_EQ(filed->rows[1].tint, QString::fromLatin1(c.status));
        EXPECT_EQ(filed->rows[2].tint, QString::fromLatin1(c.status));
        EXPECT_EQ(filed->rows[2].alert, c.due);
        EXPECT_EQ(filed->rows[3].tint, "#30D158");
        EXPECT_FALSE(filed->rows[0].alert || filed->rows[1].alert || filed->rows[3].alert);
    }
}
