// The file router: the notice texts of every outcome as a table, the origin phrase and the
// source key of senders as the mail reader writes them, the "files.auto" switch, each kind of
// reading reaching its own feature through the real file reading (an unknown kind placed
// nowhere, a file the AI gave nothing for kept waiting), CSV in Latin-1, what is and isn't
// told, and locked PDFs made by the real qpdf: listed once, opened with a password remembered
// for the sender's domain, unlocked from the card and routed again, older lists' passwords
// moved into the secret service without losing any.

#include "intake/filerouter.h"

#include "app/settingsstore.h"
#include "mail/filereading.h"
#include "money/lockedfiles.h"
#include "platform/secretstore.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// A one-page PDF made whole by qpdf, and copies locked by qpdf itself.
QString makePdf(const TempFolder &dir, const QString &name)
{
    const QByteArray page = "BT /F1 18 Tf 72 720 Td (Statement March 2026) Tj ET";
    const QByteArray text =
        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
        "4 0 obj<</Length " + QByteArray::number(page.size()) + ">>stream\n" + page + "\nendstream endobj\n"
        "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\ntrailer<</Size 6/Root 1 0 R>>\n%%EOF\n";
    const QString raw = dir.write(QStringLiteral("raw-") + name, text);
    const QString plain = dir.file(name);
    runTool(QStringLiteral("qpdf"), {raw, plain});
    QFile::remove(raw);
    return plain;
}

QString lockPdf(const TempFolder &dir, const QString &plain, const QString &name, const QString &password)
{
    const QString locked = dir.file(name);
    runTool(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), password, QStringLiteral("owner-pw"), QStringLiteral("256"),
                                     QStringLiteral("--"), plain, locked});
    return locked;
}

class MemorySecrets : public SecretStore
{
public:
    QHash<QString, QString> items;
    bool refuse = false;
    QCoro::Task<std::expected<QString, SecretFailure>> read(QString service, QString account) override
    {
        const auto it = items.constFind(service + '|' + account);
        if (it == items.cend())
            co_return std::unexpected(SecretFailure{SecretFailure::Kind::NotFound, {}});
        co_return *it;
    }
    QCoro::Task<std::expected<void, SecretFailure>> write(QString service, QString account, QString secret) override
    {
        if (refuse)
            co_return std::unexpected(SecretFailure{SecretFailure::Kind::Unavailable, QStringLiteral("no service")});
        items.insert(service + '|' + account, secret);
        co_return {};
    }
    QCoro::Task<std::expected<void, SecretFailure>> remove(QString service, QString account) override
    {
        items.remove(service + '|' + account);
        co_return {};
    }
};

struct ReadCall {
    QString path;
    QString text;
    std::optional<FileOrigin> mail;
};

// The router over fakes that record what reached them.
struct Desk {
    TempFolder dir;
    MemorySecrets secrets;
    LockedFiles locked{dir.file("data/locked-files.json"), dir.file("data/unlocked"), &secrets, {}};
    QHash<QString, QString> texts; // path -> document text
    FileRouteOutcome answer = FileOutcome::Statement{12, 3};
    QList<ReadCall> reads;
    QList<ActivityEntry> logged;
    QList<FileNotice> told;
    std::unique_ptr<FileRouter> router;

    Desk()
    {
        FileRouter::Services s;
        s.documentText = [this](QString path) -> QCoro::Task<QString> { co_return texts.value(path); };
        s.readFile = [this](QString path, QString text, std::optional<FileOrigin> mail, std::optional<QDateTime>,
                            QDateTime) -> QCoro::Task<FileRouteOutcome> {
            reads << ReadCall{path, text, mail};
            co_return answer;
        };
        s.isLocked = [](const QString &path) { return isPasswordLockedPdf(path); };
        s.locked = &locked;
        s.log = [this](ActivityEntry e) { logged << e; };
        s.tell = [this](FileNotice n, QDateTime) { told << n; };
        router = std::make_unique<FileRouter>(std::move(s));
    }

    FileRouteOutcome route(const QString &file, std::optional<FileOrigin> mail = std::nullopt, bool announce = true)
    {
        return await(router->route(file, std::move(mail), QDateTime::currentDateTimeUtc(), std::nullopt, announce));
    }
};

const FileOrigin kBankMail{QStringLiteral("Your March statement"), QStringLiteral("Banca Rossi <Estratti@BancaRossi.IT>")};

TEST(FileRouterTexts, EveryOutcomeIsToldInItsOwnWords)
{
    const QString file = QStringLiteral("/home/u/Downloads/report.pdf");
    const QDateTime expiry(QDate(2031, 3, 15), QTime(12, 0), Qt::UTC);
    const QString day = QStringLiteral("Mar 15, 2031"); // the locale of the tests, United States English
    struct Case {
        FileRouteOutcome outcome;
        std::optional<FileOrigin> mail;
        const char *title;
        QString body;
    };
    const QList<Case> cases{
        {FileOutcome::Lab{24, 0, std::nullopt}, std::nullopt, "Blood test added to Health",
         "24 results — from Downloads. Not yours? Remove it in Health › Reports."},
        {FileOutcome::Lab{24, 2, QStringLiteral("Synlab")}, std::nullopt, "Blood test added to Health",
         "24 results from Synlab · 2 to keep an eye on — from Downloads. Not yours? Remove it in Health › Reports."},
        {FileOutcome::Statement{12, 1}, std::nullopt, "Statement added to Money",
         "1 new payment of 12 — from Downloads. Remove it in Life › Statements if it's not yours."},
        {FileOutcome::Statement{12, 3}, kBankMail, "Statement added to Money",
         "3 new payments of 12 — from the email “Your March statement”. Remove it in Life › Statements if it's not yours."},
        {FileOutcome::Trip{QStringLiteral("LH 1234 · 3 Mar 2026")}, std::nullopt, "Trip added",
         "LH 1234 · 3 Mar 2026 — from Downloads."},
        {FileOutcome::Bill{QStringLiteral("Enel · €84.20")}, std::nullopt, "Bill added",
         "Enel · €84.20 — from Downloads. Mivel reminds you before it's due."},
        {FileOutcome::Receipt{QStringLiteral("Coop · €12.40")}, std::nullopt, "Receipt kept",
         "Coop · €12.40 — from Downloads. It's in Life › Receipts."},
        {FileOutcome::Document{QStringLiteral("Passport"), expiry}, std::nullopt, "Passport added to Life",
         "Runs out " + day + " — Mivel reminds you in good time. From Downloads."},
        {FileOutcome::Document{QStringLiteral("Passport"), expiry}, kBankMail, "Passport added to Life",
         "Runs out " + day + " — Mivel reminds you in good time. From the email “Your March statement”."},
        {FileOutcome::LabNeedsYou{NoticePrompt::labReportRequest("/home/ana/.local/share/Mivel/lab-inbox/"
                                                                 "0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B.pdf")},
         std::nullopt, "A blood test report arrived",
         "report.pdf from Downloads. Mivel couldn't read it on its own — click to add it with your AI."},
        // no link could be made: nothing to click, so the notice doesn't promise it
        {FileOutcome::LabNeedsYou{}, std::nullopt, "A blood test report arrived",
         "report.pdf from Downloads. Mivel couldn't read it on its own — ask your AI to add it."},
        {FileOutcome::Unsaved{QStringLiteral("Couldn't save your spending, so nothing from report.pdf was added: "
                                             "Couldn't save money.json: No space left on device")},
         kBankMail, "A file's reading wasn't saved",
         "report.pdf from the email “Your March statement”: Couldn't save your spending, so nothing from report.pdf "
         "was added: Couldn't save money.json: No space left on device. Mivel tries it again later."},
    };
    for (const Case &c : cases) {
        const auto told = FileRouterText::notice(c.outcome, file, c.mail);
        ASSERT_TRUE(told) << c.title;
        EXPECT_EQ(told->first, QString::fromUtf8(c.title));
        EXPECT_EQ(told->second, c.body);
    }
    EXPECT_FALSE(FileRouterText::notice(FileOutcome::Locked{}, file, std::nullopt));
    EXPECT_FALSE(FileRouterText::notice(FileOutcome::Nothing{}, file, std::nullopt));
}

TEST(FileRouterTexts, OriginCutsTheSubjectAndSourceKeyIsTheSendersDomain)
{
    const QString subject80 = QString(80, QLatin1Char('x'));
    EXPECT_EQ(FileRouterText::origin(FileOrigin{subject80, QStringLiteral("a@b.it")}),
              QStringLiteral("from the email “") + QString(50, QLatin1Char('x')) + QStringLiteral("”"));
    EXPECT_EQ(FileRouterText::origin(std::nullopt), QStringLiteral("from Downloads"));

    const QList<std::pair<const char *, const char *>> senders{
        {"Banca Rossi <Estratti@BancaRossi.IT>", "bancarossi.it"},
        {"estratti@bancarossi.it", "bancarossi.it"},
        {"  <Bills@Enel.COM>  ", "enel.com"},
        {"\"Rossi, A\" <a@x.b.it>", "x.b.it"},
        {"No Address Here", "no address here"},
    };
    for (const auto &[sender, key] : senders)
        EXPECT_EQ(FileRouterText::sourceKey(FileOrigin{QStringLiteral("s"), QString::fromUtf8(sender)}), QString::fromUtf8(key))
            << sender;
    EXPECT_EQ(FileRouterText::sourceKey(std::nullopt), QStringLiteral("Downloads"));
    // The sender an unlocked copy is routed with gives its key back.
    EXPECT_EQ(FileRouterText::sourceKey(FileRouter::originOfKey(QStringLiteral("bancarossi.it"), QStringLiteral("a.pdf"))),
              QStringLiteral("bancarossi.it"));
    EXPECT_FALSE(FileRouter::originOfKey(QStringLiteral("Downloads"), QStringLiteral("a.pdf")));
}

TEST(FileRouterSwitch, FilesAutoThenHealthDetectThenOn)
{
    TempFolder dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    EXPECT_TRUE(filesReadAutomatically(settings)) << "on in a fresh installation";
    settings.setValue(QStringLiteral("health.detect"), false);
    EXPECT_FALSE(filesReadAutomatically(settings));
    settings.setValue(QStringLiteral("files.auto"), true);
    EXPECT_TRUE(filesReadAutomatically(settings)) << "files.auto wins";
    settings.setValue(QStringLiteral("files.auto"), QStringLiteral("no"));
    EXPECT_FALSE(filesReadAutomatically(settings)) << "a text isn't a Boolean: health.detect decides";
    settings.setValue(QStringLiteral("files.auto"), false);
    settings.setValue(QStringLiteral("health.detect"), true);
    EXPECT_FALSE(filesReadAutomatically(settings));
}

// A route that records the readings it got.
class RecordingRoute final : public FileRoute
{
public:
    explicit RecordingRoute(FileRouteOutcome outcome)
        : m_outcome(std::move(outcome))
    {
    }
    QCoro::Task<std::optional<FileRouteOutcome>> route(FileReading reading) override
    {
        files << reading.file;
        std::optional<FileRouteOutcome> outcome = m_outcome;
        co_return outcome;
    }
    QStringList files;

private:
    FileRouteOutcome m_outcome;
};

TEST(FileRouterTable, EachKindReachesItsFeatureAndAnUnreadFileWaits)
{
    TempFolder dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    WaitingFiles waiting(dir.file("files-waiting.json"));
    QString kind;
    bool aiAnswers = true;
    FileReader reader(
        [&](MailItem, QDateTime) -> QCoro::Task<std::optional<QList<MailSense::Reading>>> {
            if (!aiAnswers)
                co_return std::nullopt;
            MailSense::Reading reading;
            reading.kind = kind;
            reading.certainty = QStringLiteral("sure");
            reading.documentKind = QStringLiteral("passport");
            reading.due = QStringLiteral("2031-03-15");
            co_return QList<MailSense::Reading>{reading};
        },
        waiting, settings);
    const QList<std::pair<const char *, FileRouteKind>> kinds{
        {"lab_report", FileRouteKind::LabReport}, {"statement", FileRouteKind::Statement},
        {"booking", FileRouteKind::Booking},      {"bill", FileRouteKind::Bill},
        {"receipt", FileRouteKind::Receipt},      {"document", FileRouteKind::Document},
    };
    QHash<int, std::shared_ptr<RecordingRoute>> routes;
    for (const auto &[name, routeKind] : kinds) {
        auto route = std::make_shared<RecordingRoute>(FileOutcome::Trip{QString::fromLatin1(name)});
        routes.insert(int(routeKind), route);
        reader.setRoute(routeKind, route);
    }
    FileRouter::Services s;
    s.documentText = [](QString) -> QCoro::Task<QString> { co_return QStringLiteral("some text"); };
    s.readFile = [&reader](QString path, QString text, std::optional<FileOrigin> mail, std::optional<QDateTime> received,
                           QDateTime now) { return reader.readAsMail(path, text, mail, received, now); };
    FileRouter router(std::move(s));
    const QString file = dir.write("file.pdf", "%PDF-1.4 not really");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto &[name, routeKind] : kinds) {
        kind = QString::fromLatin1(name);
        const FileRouteOutcome outcome = await(router.route(file, std::nullopt, now, std::nullopt, false));
        EXPECT_EQ(outcome, FileRouteOutcome(FileOutcome::Trip{kind})) << name;
        for (auto it = routes.cbegin(); it != routes.cend(); ++it)
            EXPECT_EQ(it.value()->files.size(), it.key() == int(routeKind) ? 1 : 0) << name << " reached route " << it.key();
        for (auto &route : routes)
            route->files.clear();
    }
    kind = QStringLiteral("recipe");
    EXPECT_EQ(await(router.route(file, std::nullopt, now, std::nullopt, false)), FileRouteOutcome(FileOutcome::Nothing{}));
    EXPECT_TRUE(waiting.files().isEmpty()) << "a reading no feature keeps isn't read again";
    aiAnswers = false;
    EXPECT_EQ(await(router.route(file, std::nullopt, now, std::nullopt, false)), FileRouteOutcome(FileOutcome::Nothing{}));
    ASSERT_EQ(waiting.files().size(), 1);
    EXPECT_EQ(waiting.files().constFirst().path, file) << "a file the AI gave nothing for waits to be read again";
}

TEST(FileRouterRouting, KindsTextsAndWhatIsTold)
{
    Desk d;
    const QString upper = d.dir.write("SCAN.PDF", "%PDF-1.4 x");
    d.texts.insert(upper, QStringLiteral("Estratto conto"));
    EXPECT_EQ(d.route(upper), FileRouteOutcome(FileOutcome::Statement{12, 3}));
    ASSERT_EQ(d.reads.size(), 1) << "an upper-case PDF is a PDF";
    EXPECT_EQ(d.reads[0].text, QStringLiteral("Estratto conto"));
    ASSERT_EQ(d.logged.size(), 1);
    EXPECT_EQ(d.logged[0].tool, QStringLiteral("file_router"));
    EXPECT_EQ(d.logged[0].origin, QStringLiteral("Downloads"));
    EXPECT_EQ(d.logged[0].title, QStringLiteral("Statement added to Money"));
    ASSERT_EQ(d.told.size(), 1);
    EXPECT_EQ(d.told[0].key, FileRouter::noticeKey(d.told[0].title, upper));

    // Another kind is never opened; blank text is nothing, told to nobody.
    EXPECT_EQ(d.route(d.dir.write("notes.txt", "Estratto")), FileRouteOutcome(FileOutcome::Nothing{}));
    const QString blank = d.dir.write("blank.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + "x");
    d.texts.insert(blank, QStringLiteral(" \n\t "));
    EXPECT_EQ(d.route(blank), FileRouteOutcome(FileOutcome::Nothing{}));
    EXPECT_EQ(d.reads.size(), 1);
    EXPECT_EQ(d.told.size(), 1);

    // A CSV in Latin-1 keeps its accented letters; with announce off nothing is told.
    const QString csv = d.dir.write("movimenti.csv", QByteArray("Data;Descrizione\n01/03;Caff\xe8 Nazionale\n"));
    d.answer = FileOutcome::Bill{QStringLiteral("Enel")};
    EXPECT_EQ(d.route(csv, kBankMail, false), FileRouteOutcome(FileOutcome::Bill{QStringLiteral("Enel")}));
    ASSERT_EQ(d.reads.size(), 2);
    EXPECT_TRUE(d.reads[1].text.contains(QStringLiteral("Caffè Nazionale"))) << d.reads[1].text.toStdString();
    EXPECT_EQ(d.told.size(), 1);
    EXPECT_EQ(d.logged.size(), 1);

    // The mail's origin reaches the log.
    d.route(csv, kBankMail, true);
    ASSERT_EQ(d.logged.size(), 2);
    EXPECT_EQ(d.logged[1].origin, QStringLiteral("Mail"));
    EXPECT_TRUE(d.logged[1].undoIDs.isEmpty());

    // A statement read in with an undo entry: the log's entry carries it, so "What Mivel did"
    // can put it back.
    const QUuid undo = QUuid::createUuid();
    d.answer = FileOutcome::Statement{20, 20, undo};
    d.route(d.dir.write("umsatz.csv", QByteArray("Buchungstag;Betrag\n01.03.2025;-4,20\n")));
    ASSERT_EQ(d.logged.size(), 3);
    EXPECT_EQ(d.logged[2].undoIDs, QList<QUuid>{undo});
    EXPECT_TRUE(d.logged[2].ok);

    // A reading that couldn't be saved is told, and logged as a failure.
    d.answer = FileOutcome::Unsaved{QStringLiteral("Couldn't save your spending")};
    const QString unsaved = d.dir.write("estratto.csv", QByteArray("Data;Importo\n01/03;-4,20\n"));
    d.route(unsaved);
    ASSERT_EQ(d.logged.size(), 4);
    EXPECT_FALSE(d.logged[3].ok);
    EXPECT_EQ(d.logged[3].title, QStringLiteral("A file's reading wasn't saved"));
    ASSERT_EQ(d.told.size(), 4);
    EXPECT_EQ(d.told[3].title, QStringLiteral("A file's reading wasn't saved"));
}

// A blood test report the mail reader couldn't store on its own is told with the request its
// outcome carries, which clicking the notice sends; without one the notice asks nothing.
TEST(FileRouterRouting, AReportThatNeedsTheUserIsToldWithItsRequest)
{
    Desk d;
    const QString report = d.dir.write("referto.pdf", "%PDF-1.4 x");
    d.texts.insert(report, QStringLiteral("Ferritina 45 ng/mL"));
    const std::optional<NoticePrompt> request =
        NoticePrompt::labReportRequest(d.dir.file("data/lab-inbox/0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B.pdf"));
    ASSERT_TRUE(request);
    d.answer = FileOutcome::LabNeedsYou{request};
    EXPECT_EQ(d.route(report), FileRouteOutcome(FileOutcome::LabNeedsYou{request}));
    ASSERT_EQ(d.told.size(), 1);
    EXPECT_EQ(d.told[0].title, QStringLiteral("A blood test report arrived"));
    EXPECT_EQ(d.told[0].prompt, request);
    // Told by the mail reader for an attachment it filed: the same.
    d.router->announce(FileOutcome::LabNeedsYou{request}, report, kBankMail);
    ASSERT_EQ(d.told.size(), 2);
    EXPECT_EQ(d.told[1].prompt, request);
    d.router->announce(FileOutcome::LabNeedsYou{}, report, std::nullopt);
    ASSERT_EQ(d.told.size(), 3);
    EXPECT_EQ(d.told[2].prompt, std::nullopt);
    // Another outcome asks nothing.
    d.router->announce(FileOutcome::Lab{12, 2, QStringLiteral("Synlab")}, report, std::nullopt);
    ASSERT_EQ(d.told.size(), 4);
    EXPECT_EQ(d.told[3].prompt, std::nullopt);
}

TEST(FileRouterLocked, ListedOnceToldOnceAndOpenedWithTheDomainsPassword)
{
    Desk d;
    const QString plain = makePdf(d.dir, QStringLiteral("plain.pdf"));
    const QString locked = lockPdf(d.dir, plain, QStringLiteral("March.pdf"), QStringLiteral("s3cret pass"));
    ASSERT_TRUE(isPasswordLockedPdf(locked));
    ASSERT_FALSE(isPasswordLockedPdf(plain));

    EXPECT_EQ(d.route(locked), FileRouteOutcome(FileOutcome::Locked{}));
    EXPECT_EQ(d.route(locked), FileRouteOutcome(FileOutcome::Locked{}));
    ASSERT_EQ(d.locked.items().size(), 1u) << "routing it again lists it once";
    EXPECT_EQ(d.locked.items()[0].from, QStringLiteral("Downloads"));
    EXPECT_TRUE(d.reads.isEmpty());
    ASSERT_EQ(d.told.size(), 2) << "each routing tells; the queue refuses a key it told";
    EXPECT_EQ(d.told[0].title, QStringLiteral("A file is locked"));
    EXPECT_EQ(d.told[0].body, QStringLiteral("March.pdf from Downloads has a password. Open Life to unlock it once — "
                                             "Mivel remembers it for that sender."));

    // From a mail whose domain has a password remembered: opened, its copy routed, nothing listed.
    d.secrets.items.insert(QStringLiteral("Mivel locked files|bancarossi.it"), QStringLiteral("s3cret pass"));
    const QString april = lockPdf(d.dir, plain, QStringLiteral("April.pdf"), QStringLiteral("s3cret pass"));
    const QString copy = d.dir.file("data/unlocked/April.unlocked.pdf");
    d.texts.insert(copy, QStringLiteral("Estratto conto aprile"));
    d.answer = FileOutcome::Statement{20, 20};
    EXPECT_EQ(d.route(april, FileOrigin{QStringLiteral("April"), QStringLiteral("Banca Rossi <ESTRATTI@bancarossi.it>")}),
              FileRouteOutcome(FileOutcome::Statement{20, 20}));
    ASSERT_EQ(d.reads.size(), 1);
    EXPECT_EQ(d.reads[0].path, copy) << "the unlocked copy is what is read";
    EXPECT_EQ(d.reads[0].text, QStringLiteral("Estratto conto aprile"));
    EXPECT_EQ(d.locked.items().size(), 1u) << "opened with the remembered password, not listed";
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_FALSE(isPasswordLockedPdf(copy));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), copy}).contains("not encrypted"));

    // A wrong remembered password lists the file.
    d.secrets.items.insert(QStringLiteral("Mivel locked files|other.it"), QStringLiteral("wrong"));
    const QString may = lockPdf(d.dir, plain, QStringLiteral("May.pdf"), QStringLiteral("s3cret pass"));
    EXPECT_EQ(d.route(may, FileOrigin{QStringLiteral("May"), QStringLiteral("x@Other.it")}), FileRouteOutcome(FileOutcome::Locked{}));
    ASSERT_EQ(d.locked.items().size(), 2u);
    EXPECT_EQ(d.locked.items()[1].from, QStringLiteral("other.it"));
}

TEST(FileRouterLocked, TheCardsUnlockRemembersTheDomainAndRoutesTheCopyAgain)
{
    Desk d;
    routeUnlockedCopies(d.locked, *d.router);
    const QString plain = makePdf(d.dir, QStringLiteral("plain.pdf"));
    const QString locked = lockPdf(d.dir, plain, QStringLiteral("Report.final.pdf"), QStringLiteral("s3cret pass"));
    EXPECT_EQ(d.route(locked, kBankMail), FileRouteOutcome(FileOutcome::Locked{}));
    ASSERT_EQ(d.locked.items().size(), 1u);
    const LockedFileItem item = d.locked.items()[0];
    EXPECT_EQ(item.from, QStringLiteral("bancarossi.it"));

    EXPECT_EQ(await(d.locked.unlock(item, QStringLiteral("guess"))), std::unexpected(PdfOpen::WrongPassword));
    EXPECT_EQ(d.locked.items().size(), 1u) << "a wrong password changes nothing";
    EXPECT_TRUE(d.secrets.items.isEmpty());

    const QString copy = d.dir.file("data/unlocked/Report.final.unlocked.pdf");
    d.texts.insert(copy, QStringLiteral("Estratto conto"));
    EXPECT_EQ(await(d.locked.unlock(item, QStringLiteral("s3cret pass"))), QStringLiteral("statement"));
    EXPECT_TRUE(d.locked.items().empty());
    EXPECT_EQ(d.secrets.items.value(QStringLiteral("Mivel locked files|bancarossi.it")), QStringLiteral("s3cret pass"));
    ASSERT_EQ(d.reads.size(), 1);
    EXPECT_EQ(d.reads[0].path, copy);
    ASSERT_TRUE(d.reads[0].mail);
    EXPECT_EQ(d.reads[0].mail->subject, QStringLiteral("Report.final.pdf"));
    EXPECT_EQ(FileRouterText::sourceKey(d.reads[0].mail), QStringLiteral("bancarossi.it"));
    EXPECT_TRUE(d.told.constLast().body.contains(QStringLiteral("from the email “Report.final.pdf”")));
    EXPECT_TRUE(QFile::exists(locked)) << "the locked file itself stays";
}

TEST(FileRouterLocked, TheMoneyAreasImportTakesAnUnlockedStatementFirst)
{
    Desk d;
    QStringList imported;
    bool takes = true;
    d.locked.setRouter([&](QString copy, QString) -> QCoro::Task<std::optional<QString>> {
        imported << copy;
        co_return takes ? std::optional<QString>(QStringLiteral("statement")) : std::nullopt;
    });
    routeUnlockedCopies(d.locked, *d.router);
    const QString plain = makePdf(d.dir, QStringLiteral("plain.pdf"));
    for (const bool statement : {true, false}) {
        takes = statement;
        const QString locked = lockPdf(d.dir, plain, statement ? QStringLiteral("conto.pdf") : QStringLiteral("contratto.pdf"),
                                       QStringLiteral("pw"));
        EXPECT_EQ(d.route(locked), FileRouteOutcome(FileOutcome::Locked{}));
        const LockedFileItem item = d.locked.items().back();
        d.texts.insert(d.dir.file("data/unlocked/") + QFileInfo(locked).completeBaseName() + ".unlocked.pdf",
                       QStringLiteral("Contratto"));
        d.answer = FileOutcome::Document{QStringLiteral("Contract"), QDateTime::currentDateTimeUtc().addDays(90)};
        const std::expected<QString, PdfOpen> outcome = await(d.locked.unlock(item, QStringLiteral("pw")));
        EXPECT_EQ(outcome, statement ? QStringLiteral("statement") : QStringLiteral("document"));
        EXPECT_EQ(d.reads.size(), statement ? 0 : 1) << "the router reads only what the import didn't take";
    }
    EXPECT_EQ(imported.size(), 2);
}

TEST(LockedFilesPasswords, AnOlderListsPasswordsMoveOnlyWhenTheSecretServiceTakesThemAll)
{
    TempFolder dir;
    const QString file = dir.file("locked-files.json");
    const QByteArray older = R"({"items":[],"passwords":{"bancarossi.it":"pw one","enel.com":"pw two"}})";
    for (const bool refuse : {true, false}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(older);
        out.close();
        MemorySecrets secrets;
        secrets.refuse = refuse;
        LockedFiles locked(file, dir.file("unlocked"), &secrets, {});
        ASSERT_EQ(locked.store().value().passwords.size(), 2u) << "the older list is read";
        const int moved = await(locked.takeOverPasswords());
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(in.readAll()).object();
        if (refuse) {
            EXPECT_EQ(moved, 0);
            EXPECT_EQ(saved.value("passwords").toObject().size(), 2) << "nothing is lost when the service refuses";
        } else {
            EXPECT_EQ(moved, 2);
            EXPECT_EQ(secrets.items.value(QStringLiteral("Mivel locked files|enel.com")), QStringLiteral("pw two"));
            EXPECT_TRUE(saved.value("passwords").toObject().isEmpty());
            EXPECT_TRUE(saved.contains("items"));
        }
    }
    // A list without the map (written by this build's first version) is read too.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(R"({"items":[{"id":"{6f1c8a52-7d0e-4f55-9a1b-3c2d4e5f6a7b}","path":"/x/a.pdf","name":"a.pdf","from":"Downloads","added":1767225600}]})");
    out.close();
    LockedFiles locked(file, dir.file("unlocked"), nullptr, {});
    EXPECT_EQ(locked.items().size(), 1u);
}

} // namespace

TEST(FileRouterRouting, NextMonthsStatementIsToldThoughItsNoticeReadsTheSame)
{
    // Keyed by the file's bytes: the same file is one notice, another file with the same counts
    // another, though title and body are word for word the same.
    Desk d;
    const QString march = d.dir.write("statement.pdf", "%PDF-1.4 March");
    d.texts.insert(march, QStringLiteral("Estratto conto marzo"));
    EXPECT_EQ(d.route(march), FileRouteOutcome(FileOutcome::Statement{12, 3}));
    EXPECT_EQ(d.route(march), FileRouteOutcome(FileOutcome::Statement{12, 3}));
    // A month on, the bank's download has the same name and other bytes.
    const QString april = d.dir.write("statement.pdf", "%PDF-1.4 April, a month on");
    d.texts.insert(april, QStringLiteral("Estratto conto aprile"));
    EXPECT_EQ(d.route(april), FileRouteOutcome(FileOutcome::Statement{12, 3}));
    ASSERT_EQ(d.told.size(), 3);
    EXPECT_EQ(d.told[0].body, d.told[2].body) << "the same counts read the same";
    EXPECT_EQ(d.told[0].key, d.told[1].key) << "the same file once";
    EXPECT_NE(d.told[0].key, d.told[2].key) << "another month's file is told";
    EXPECT_FALSE(d.told[2].key.contains(d.told[2].body)) << "not keyed by the words";
    // The same bytes under another name are the same file.
    const QString copy = d.dir.write("statement-copy.pdf", "%PDF-1.4 March");
    EXPECT_EQ(FileRouter::noticeKey(d.told[0].title, copy), d.told[0].key);
}

namespace {

// The header of a PNG of 20000 × 20000 pixels (IHDR with its CRC, a tiny IDAT, IEND): what a
// reader needs to tell its size without decoding it.
const QByteArray kHugePng = QByteArray::fromHex(
    "89504e470d0a1a0a0000000d4948445200004e2000004e2008020000006c12d16e0000000b49444154789c6360800100000a00017f80745e"
    "0000000049454e44ae426082");

} // namespace

TEST(FileRouterUnreadable, WhyAFileCantBeRead)
{
    TempFolder dir;
    struct Case {
        const char *name;
        QByteArray bytes;
        std::optional<QString> why;
    };
    const Case cases[] = {
        {"statement.pdf", "%PDF-1.4 statement", std::nullopt},
        {"junk-first.pdf", "\r\n%PDF-1.7 after a line", std::nullopt},
        {"empty.pdf", "", QStringLiteral("is empty")},
        {"notes.pdf", "Just a text file named .pdf", QStringLiteral("isn't really a PDF")},
        {"photo.jpg", "GIF89a not a jpeg", QStringLiteral("isn't really a picture")},
        {"huge.png", kHugePng, QStringLiteral("is a picture too large to read (20000 \u00D7 20000 pixels)")},
        {"movimenti.csv", "Data;Importo\n01/03;-4,50\n", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileRouter::unreadable(dir.write(QLatin1String(c.name), c.bytes)), c.why) << c.name;
    EXPECT_EQ(FileRouter::unreadable(dir.file("gone.pdf")), QStringLiteral("is gone"));
}

TEST(FileRouterUnreadable, OneNoticeNamesEachFileAndNothingReachesTheAI)
{
    Desk d;
    const QString empty = d.dir.write("empty.pdf", "");
    const QString fake = d.dir.write("invoice.pdf", "Dear customer, this is plain text");
    const QString huge = d.dir.write("panorama.png", kHugePng);
    const QString scanned = d.dir.write("scan.pdf", "%PDF-1.4 only pictures inside");
    d.texts.insert(scanned, QString()); // no text in it
    for (const QString &file : {empty, fake, huge, scanned})
        EXPECT_EQ(d.route(file), FileRouteOutcome(FileOutcome::Nothing{}));
    EXPECT_TRUE(d.reads.isEmpty()) << "nothing went to the AI";
    EXPECT_TRUE(d.told.isEmpty()) << "told once, after the pass";
    d.router->tellUnreadable();
    ASSERT_EQ(d.told.size(), 1);
    EXPECT_EQ(d.told[0].title, QStringLiteral("4 files Mivel couldn't read"));
    EXPECT_EQ(d.told[0].body, QStringLiteral("empty.pdf is empty; invoice.pdf isn't really a PDF; panorama.png is a picture "
                                             "too large to read (20000 \u00D7 20000 pixels); scan.pdf has no text Mivel "
                                             "could read. Nothing was done with them."));
    d.router->tellUnreadable();
    EXPECT_EQ(d.told.size(), 1) << "nothing new: no notice";
    // A mail's attachment is not named in the Downloads notice.
    EXPECT_EQ(d.route(fake, kBankMail, true), FileRouteOutcome(FileOutcome::Nothing{}));
    d.router->tellUnreadable();
    EXPECT_EQ(d.told.size(), 1);
}
