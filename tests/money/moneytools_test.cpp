// The money tools end to end on real files: CSV statements, a PDF made here and read back by
// pdftotext as well, a picture read by the real Tesseract, the refusals, the fallback text, the
// receipt reading, save_expenses, spending with its card, forget_statement; answers compared
// with Python's json.dumps of the same value.
#include "agent/tools/toolcatalogue.h"
#include "money/moneystore.h"
#include "money/moneytools.h"
#include "platform/tesseracttextrecognizer.h"

#include "../agent/tooltestsupport.h"
#include "moneytestsupport.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

ToolPtr toolNamed(const QList<ToolPtr> &tools, const QString &name)
{
    for (const ToolPtr &t : tools)
        if (t->name() == name)
            return t;
    return nullptr;
}

struct Reply {
    std::expected<ToolReply, ToolError> raw;
    [[nodiscard]] QJsonObject json() const { return QJsonDocument::fromJson(raw->text.toUtf8()).object(); }
};

class MoneyToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(home()).mkpath(".");
        QDir(home()).mkpath("Downloads");
        makeTools();
    }

    void makeTools()
    {
        MoneyToolEnv e;
        e.ledger = &ledger;
        e.home = home();
        e.refusePath = [](const QString &path) -> std::optional<QString> {
            if (path.contains("/secrets/"))
                return QString("Mivel doesn't read that folder.");
            return std::nullopt;
        };
        e.readReceipt = readReceipt;
        e.recognizer = recognizer;
        e.changed = [this] { ++changes; };
        e.statementBalance = statementBalance;
        tools = moneyTools(e);
    }

    static QString home() { return QDir::homePath(); }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = home() + "/" + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    Reply call(const char *tool, const QJsonObject &arguments)
    {
        const ToolPtr t = toolNamed(tools, QLatin1String(tool));
        EXPECT_TRUE(t) << tool;
        return Reply{test::await(t->run(arguments, context))};
    }

    MoneyStore ledger{std::nullopt};
    std::shared_ptr<TextRecognizer> recognizer;
    std::function<QCoro::Task<std::optional<QList<MailSense::Reading>>>(MailItem, QDateTime)> readReceipt;
    std::function<std::expected<void, QString>(const MailSense::Reading &, const QList<Expense> &)> statementBalance;
    QList<MailItem> asked;
    int changes = 0;
    FakeToolContext context;
    QList<ToolPtr> tools;
};

// The JSON text Python writes for the same value, with sorted keys and nothing escaped.
QString pythonJson(const QString &text)
{
    return python("import json,sys; print(json.dumps(json.loads(sys.stdin.read()), sort_keys=True, "
                  "separators=(',', ':'), ensure_ascii=False))",
                  text.toUtf8());
}

const QByteArray italianCsv = "Data operazione;Data valuta;Descrizione;Importo\n"
                              "01/03/2024;01/03/2024;PAGAMENTO POS CAFE ROMA;-3,50\n"
                              "05/03/2024;05/03/2024;ESSELUNGA MILANO;-1.234,56\n"
                              "09/03/2024;09/03/2024;STIPENDIO;2.000,00\n";

TEST_F(MoneyToolsTest, ToolsMatchTheCatalogue)
{
    QStringList names;
    for (const ToolPtr &t : tools) {
        names << t->name();
        EXPECT_TRUE(ToolCatalogue::check(*t)) << t->name().toStdString();
        EXPECT_FALSE(t->description().isEmpty());
        EXPECT_EQ(t->risk(), Risk::Safe);
    }
    // Every money tool the catalogue lists is one of these, in its order.
    QStringList listed;
    for (const ToolCatalogue::Entry &entry : ToolCatalogue::entries())
        // money_dashboard opens the life page: the life area registers it.
        if (entry.group == ToolCatalogue::entry("import_statement")->group && entry.name != QLatin1String("money_dashboard"))
            listed << entry.name;
    EXPECT_EQ(names, listed);
    EXPECT_EQ(names, (QStringList{"import_statement", "save_expenses", "spending", "forget_statement"}));
    // Schemas are valid JSON Schema (checked by python3-jsonschema).
    for (const ToolPtr &t : tools) {
        const QByteArray schema = QJsonDocument(t->schema()).toJson(QJsonDocument::Compact);
        EXPECT_EQ(python("import json,sys,jsonschema; s=json.loads(sys.stdin.read()); "
                         "jsonschema.Draft7Validator.check_schema(s); print('ok')",
                         schema),
                  "ok")
            << t->name().toStdString();
    }
}

TEST_F(MoneyToolsTest, ImportsAnItalianCsvOnceAndShowsItsPeriod)
{
    write("Downloads/estratto.csv", italianCsv);
    const Reply first = call("import_statement", {{"path", "~/Downloads/estratto.csv"}});
    ASSERT_TRUE(first.raw) << first.raw.error().message.toStdString();
    EXPECT_EQ(first.raw->text, pythonJson(first.raw->text));
    const QJsonObject a = first.json();
    EXPECT_EQ(a["read"].toInt(), 3);
    EXPECT_EQ(a["new"].toInt(), 3);
    EXPECT_DOUBLE_EQ(a["spent"].toDouble(), 1238.06);
    EXPECT_EQ(a["from"].toString(), "2024-02-29T23:00:00Z"); // 1 March, midnight in Rome
    EXPECT_EQ(a["to"].toString(), "2024-03-08T23:00:00Z");
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(context.shown.size(), 1);
    const Card::ListCard *card = context.shown[0].as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QString::fromUtf8("estratto.csv · $1,238"));
    EXPECT_EQ(card->subtitle, "2 payments");
    EXPECT_EQ(card->symbol, "creditcard.fill");
    for (const Expense &e : ledger.stored())
        EXPECT_EQ(e.source, home() + "/Downloads/estratto.csv");

    const Reply again = call("import_statement", {{"path", home() + "/Downloads/../Downloads/./estratto.csv"}});
    ASSERT_TRUE(again.raw);
    EXPECT_EQ(again.json()["new"].toInt(), 0);
    EXPECT_EQ(again.json()["read"].toInt(), 3);
    EXPECT_EQ(ledger.stored().size(), 3);

    const QList<Expense> before = ledger.stored();
    const Reply forgotten = call("forget_statement", {{"path", "~/Downloads/estratto.csv"}});
    EXPECT_EQ(forgotten.json()["removed"].toInt(), 3);
    EXPECT_TRUE(ledger.isEmpty());

    // Each change names its undo entry: undoing the forgetting puts the three back as they were,
    // undoing the import takes them out again.
    auto undo = [&](const Reply &reply) {
        const std::optional<UndoJournal::Entry> entry = context.journal().entry(QUuid::fromString(reply.json()["undo"].toString()));
        ASSERT_TRUE(entry && entry->records && entry->records->size() == 1);
        ASSERT_TRUE(money::undoLedgerRecord(ledger, entry->records->first()));
    };
    undo(forgotten);
    auto byId = [](QList<Expense> list) {
        std::sort(list.begin(), list.end(), [](const Expense &a, const Expense &b) { return a.id < b.id; });
        return list;
    };
    EXPECT_EQ(byId(ledger.stored()), byId(before));
    undo(first);
    EXPECT_TRUE(ledger.isEmpty());
}

TEST_F(MoneyToolsTest, RefusesWhatIsNotTheUsersStatement)
{
    write(".ssh/id_rsa.csv", italianCsv);
    write(".config/app/export.csv", italianCsv);
    write("secrets/bank.csv", italianCsv);
    write("Documents/ok.csv", italianCsv);
    QDir(home()).mkpath("Folder.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(home() + "/pipe.csv").constData(), 0600), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(home() + "/.ssh/id_rsa.csv").constData(),
                        QFile::encodeName(home() + "/Documents/link.csv").constData()),
              0);
    {
        QFile big(home() + "/big.csv");
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(money::kLargestTextStatement + 1));
    }
    const struct {
        QJsonObject arguments;
        const char *error;
    } cases[] = {
        {{}, "No such file."},
        {{{"path", "  "}}, "No such file."},
        {{{"path", "~/missing.csv"}}, "No such file."},
        {{{"path", "~/.ssh/id_rsa.csv"}}, "hidden"},
        {{{"path", "~/.config/app/export.csv"}}, "hidden"},
        {{{"path", "~/Documents/link.csv"}}, "hidden"},
        {{{"path", "~/secrets/bank.csv"}}, "doesn't read that folder"},
        {{{"path", "~/Folder.csv"}}, "folder, device, pipe or socket"},
        {{{"path", "~/pipe.csv"}}, "folder, device, pipe or socket"},
        {{{"path", "~/big.csv"}}, "too big"},
        {{{"path", "/proc/self/status"}}, "hidden or program folders"},
    };
    for (const auto &c : cases) {
        const Reply r = call("import_statement", c.arguments);
        ASSERT_FALSE(r.raw) << QJsonDocument(c.arguments).toJson().toStdString();
        EXPECT_TRUE(r.raw.error().message.contains(QLatin1String(c.error)))
            << r.raw.error().message.toStdString() << " for " << QJsonDocument(c.arguments).toJson().toStdString();
    }
    EXPECT_TRUE(ledger.isEmpty());
    EXPECT_TRUE(context.shown.isEmpty());
    EXPECT_TRUE(call("import_statement", {{"path", "Documents/ok.csv"}}).raw);
}

TEST_F(MoneyToolsTest, UnreadableTextGoesBackToTheModelCut)
{
    QByteArray text = "Dear customer, your statement is attached.\n";
    while (text.size() < 30000)
        text += "Nothing that looks like a transaction here. ";
    write("notes/letter.txt", text);
    const Reply r = call("import_statement", {{"path", "~/notes/../notes/letter.txt"}});
    ASSERT_TRUE(r.raw);
    const QJsonObject o = r.json();
    EXPECT_EQ(o["read_automatically"], false);
    EXPECT_EQ(o["path"].toString(), home() + "/notes/letter.txt");
    EXPECT_EQ(o["text"].toString().size(), money::kFallbackCharacters);
    EXPECT_TRUE(o["next"].toString().startsWith("Read the transactions"));
    EXPECT_EQ(r.raw->text, pythonJson(r.raw->text));
    EXPECT_TRUE(ledger.isEmpty());
    EXPECT_TRUE(context.shown.isEmpty());
    EXPECT_EQ(changes, 0);

    // A CSV that isn't UTF-8 is read as Windows-1252 (Latin-1 with the euro sign), its names kept
    // as the statement writes them.
    write("latin.csv", QByteArray("Date;Description;Amount\n01/03/2024;CAF\xC9 ROMA \x80;-3,50\n"));
    const Reply latin = call("import_statement", {{"path", "~/latin.csv"}});
    ASSERT_TRUE(latin.raw);
    EXPECT_EQ(ledger.stored().value(0).merchant, QString::fromUtf8("CAFÉ ROMA"));
    EXPECT_EQ(ledger.stored().value(0).currency, QString::fromUtf8("€"));
}

// A statement the parsers read never goes to the AI: its closing balance is read here, from the
// line that states it, and goes to the money watch with the statement's records.
TEST_F(MoneyToolsTest, AReadableStatementStaysHereAndItsClosingBalanceIsReadHere)
{
    int calls = 0;
    readReceipt = [&](MailItem item, QDateTime) -> QCoro::Task<std::optional<QList<MailSense::Reading>>> {
        ++calls;
        asked << item;
        MailSense::Reading statement;
        statement.kind = "statement";
        statement.balance = 99;
        statement.currency = "EUR";
        co_return QList<MailSense::Reading>{statement};
    };
    QList<std::pair<MailSense::Reading, int>> balances;
    std::optional<QString> unsaved; // why the balance can't be saved
    statementBalance = [&](const MailSense::Reading &r, const QList<Expense> &records) -> std::expected<void, QString> {
        balances.append({r, int(records.size())});
        if (unsaved)
            return std::unexpected(*unsaved);
        return {};
    };
    makeTools();
    struct Case {
        const char *name;
        QByteArray text;
        std::optional<std::pair<double, QString>> balance;
    };
    const Case cases[] = {
        {"export.csv", italianCsv, std::nullopt},
        {"estratto.txt",
         "Saldo iniziale 2.000,00 €\n"
         "01/03/2024 PAGAMENTO POS CAFE ROMA 3,50 €\n"
         "05/03/2024 ESSELUNGA MILANO 1.234,56 €\n"
         "09/03/2024 FARMACIA CENTRALE 12,00 €\n"
         "31/03/2024 Saldo finale 1.500,25 €\n",
         std::pair{1500.25, QStringLiteral("EUR")}},
        {"card.txt",
         "Previous balance $900.00\n"
         "03/02/2024 WHOLE FOODS 23.10\n"
         "03/04/2024 SHELL OIL 40.00\n"
         "03/06/2024 NETFLIX 15.49\n"
         "New balance: $812.40\n",
         std::pair{812.40, QStringLiteral("USD")}},
        {"estratto.pdf",
         "01/03/2024 PAGAMENTO POS CAFE ROMA 3,50 €\n"
         "05/03/2024 ESSELUNGA MILANO 54,37 €\n"
         "09/03/2024 FARMACIA CENTRALE 12,40 €\n"
         "Saldo finale 1.500,25 €\n",
         std::pair{1500.25, QStringLiteral("EUR")}},
        {"plain.txt",
         "01/03/2024 PAGAMENTO POS CAFE ROMA 3,50\n05/03/2024 ESSELUNGA MILANO 1.234,56\n09/03/2024 FARMACIA CENTRALE 12,00\n",
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        balances.clear();
        const QString path = home() + QStringLiteral("/Downloads/") + QLatin1String(c.name);
        if (path.endsWith(QLatin1String(".pdf"))) {
            // The same lines as a PDF's text layer.
            QPdfWriter pdf(path);
            pdf.setResolution(300);
            QPainter painter(&pdf);
            QFont font("DejaVu Sans");
            font.setPointSize(10);
            painter.setFont(font);
            int y = 300;
            for (const QString &line : QString::fromUtf8(c.text).split(u'\n', Qt::SkipEmptyParts)) {
                painter.drawText(150, y, line);
                y += 60;
            }
        } else {
            write(QStringLiteral("Downloads/") + QLatin1String(c.name), c.text);
        }
        const Reply r = call("import_statement", {{"path", QStringLiteral("~/Downloads/") + QLatin1String(c.name)}});
        ASSERT_TRUE(r.raw) << r.raw.error().message.toStdString();
        EXPECT_EQ(r.json()["read"].toInt(), 3);
        if (c.balance) {
            ASSERT_EQ(balances.size(), 1);
            EXPECT_EQ(balances[0].first.kind, "statement");
            EXPECT_DOUBLE_EQ(*balances[0].first.balance, c.balance->first);
            EXPECT_EQ(balances[0].first.currency, c.balance->second);
            EXPECT_EQ(balances[0].second, 3);
        } else {
            EXPECT_TRUE(balances.isEmpty());
        }
        EXPECT_FALSE(r.json().contains("balance_not_saved"));
    }

    // A balance that can't be saved is told in the reply; the payments stay added.
    unsaved = QStringLiteral("Couldn't save balance.json: disk full");
    write(QStringLiteral("Downloads/saldo.txt"), "01/04/2024 PAGAMENTO POS CAFE ROMA 3,50 €\n"
                                                 "05/04/2024 ESSELUNGA MILANO 54,37 €\n"
                                                 "30/04/2024 Saldo finale 1.442,38 €\n");
    const Reply told = call("import_statement", {{"path", QStringLiteral("~/Downloads/saldo.txt")}});
    ASSERT_TRUE(told.raw) << told.raw.error().message.toStdString();
    EXPECT_EQ(told.json()["new"].toInt(), 2);
    EXPECT_EQ(told.json()["balance_not_saved"].toString(),
              QStringLiteral("The payments were added, but the statement's closing balance couldn't be saved: "
                             "Couldn't save balance.json: disk full"));
    EXPECT_EQ(calls, 0) << "a statement the parsers read went to the AI";
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(MoneyToolsTest, ReceiptReadingOnlyWhenTheRulesReadNothing)
{
    int calls = 0;
    QList<MailSense::Reading> answer;
    readReceipt = [&](MailItem item, QDateTime) -> QCoro::Task<std::optional<QList<MailSense::Reading>>> {
        ++calls;
        asked << item;
        co_return answer;
    };
    makeTools();
    MailSense::Reading noAmount;
    noAmount.kind = "receipt";
    noAmount.merchant = "Somewhere";
    MailSense::Reading receipt;
    receipt.kind = "receipt";
    receipt.merchant = "POS BAR CENTRALE 0042";
    receipt.amount = 18.40;
    receipt.currency = "EUR";
    receipt.category = "eatingOut";
    answer = {noAmount, receipt};

    const QString path = write("Pictures/receipt.txt", "Grazie e arrivederci\nTOTALE EURO 18,40\n");
    const Reply r = call("import_statement", {{"path", "~/Pictures/receipt.txt"}});
    ASSERT_TRUE(r.raw) << r.raw.error().message.toStdString();
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].header.messageID, "file:" + path);
    EXPECT_EQ(asked[0].header.sender, "a file they added");
    EXPECT_TRUE(asked[0].body.contains("TOTALE"));
    ASSERT_EQ(ledger.stored().size(), 1);
    const Expense e = ledger.stored()[0];
    EXPECT_DOUBLE_EQ(e.amount, -18.40);
    EXPECT_EQ(e.merchant, "Bar Centrale");
    EXPECT_EQ(e.ref, QString("receipt:receipt.txt"));
    EXPECT_EQ(e.currency, QString::fromUtf8("€"));
    EXPECT_EQ(e.category, ExpenseCategory::EatingOut);
    EXPECT_EQ(context.shown[0].as<Card::ListCard>()->title, QString::fromUtf8("Bar Centrale · €18.40"));

    // A statement the rules read is never sent to the AI.
    write("s.csv", italianCsv);
    ASSERT_TRUE(call("import_statement", {{"path", "~/s.csv"}}).raw);
    EXPECT_EQ(calls, 1);

    // The first receipt with an amount has no merchant or payee: no record, no later reading tried.
    MailSense::Reading nameless;
    nameless.kind = "payment";
    nameless.amount = 5;
    answer = {nameless, receipt};
    write("other.txt", "nothing here\n");
    const Reply none = call("import_statement", {{"path", "~/other.txt"}});
    ASSERT_TRUE(none.raw);
    EXPECT_EQ(none.json()["read_automatically"], false);
    EXPECT_EQ(calls, 2);
}

TEST_F(MoneyToolsTest, PdfStatementKeepsItsColumnsOnOneLine)
{
    const QString path = home() + "/Documents/statement.pdf";
    QDir().mkpath(home() + "/Documents");
    {
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        QPainter painter(&pdf);
        QFont font("DejaVu Sans");
        font.setPointSize(10);
        painter.setFont(font);
        const struct {
            const char *date, *value, *what, *amount, *balance;
        } rows[] = {{"Data", "Valuta", "Descrizione", "Importo", "Saldo"},
                    {"12/03/2024", "12/03/2024", "AMAZON EU SARL", "23,99", "1.234,56"},
                    {"13/03/2024", "14/03/2024", "FARMACIA CENTRALE", "12,40", "1.222,16"},
                    {"15/03/2024", "15/03/2024", "SALDO FINALE", "1.222,16", ""}};
        int y = 300;
        for (const auto &row : rows) {
            painter.drawText(150, y, row.date);
            painter.drawText(550, y, row.value);
            painter.drawText(950, y, row.what);
            painter.drawText(1750, y, row.amount);
            painter.drawText(2150, y, row.balance);
            y += 60;
        }
    }
    // pdftotext -layout, the reference reader, sees the same lines.
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString layout = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(QRegularExpression("12/03/2024 +12/03/2024 +AMAZON EU SARL +23,99 +1.234,56").match(layout).hasMatch())
        << layout.toStdString();

    int calls = 0;
    readReceipt = [&](MailItem, QDateTime) -> QCoro::Task<std::optional<QList<MailSense::Reading>>> {
        ++calls;
        co_return std::nullopt;
    };
    makeTools();

    // The same statement locked with a password by qpdf: refused in words, nothing sent anywhere.
    if (!QStandardPaths::findExecutable("qpdf").isEmpty()) {
        const QString locked = home() + "/Documents/locked.pdf";
        QProcess q;
        q.start("qpdf", {"--encrypt", "user-secret", "owner-secret", "256", "--", path, locked});
        ASSERT_TRUE(q.waitForFinished(30000));
        ASSERT_EQ(q.exitCode(), 0) << q.readAllStandardError().toStdString();
        const Reply refused = call("import_statement", {{"path", "~/Documents/locked.pdf"}});
        ASSERT_FALSE(refused.raw);
        EXPECT_TRUE(refused.raw.error().message.startsWith("That PDF is locked with a password"));
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(ledger.isEmpty());
    }

    const Reply r = call("import_statement", {{"path", "~/Documents/statement.pdf"}});
    ASSERT_TRUE(r.raw) << r.raw.error().message.toStdString();
    EXPECT_EQ(r.json()["read"].toInt(), 2) << r.raw->text.toStdString();
    EXPECT_EQ(calls, 0);
    QList<double> amounts;
    for (const Expense &e : ledger.stored())
        amounts << e.amount;
    EXPECT_EQ(amounts, (QList<double>{-23.99, -12.40}));
}

TEST_F(MoneyToolsTest, ScannedStatementThroughTesseract)
{
    if (QStandardPaths::findExecutable("convert").isEmpty())
        GTEST_FAIL() << "ImageMagick is not installed";
    recognizer = std::make_shared<TesseractTextRecognizer>();
    int calls = 0;
    readReceipt = [&](MailItem, QDateTime) -> QCoro::Task<std::optional<QList<MailSense::Reading>>> {
        ++calls;
        co_return std::nullopt;
    };
    makeTools();
    const QString path = home() + "/scan.png";
    QProcess p;
    p.start("convert", {"-size", "1400x520", "xc:white", "-fill", "black", "-font", "DejaVu-Sans-Mono", "-pointsize",
                        "36", "-annotate", "+40+80",
                        "01/03/2024 BAKERY ROSSI 4,50\n02/03/2024 CINEMA ODEON 9,00\n03/03/2024 PHARMACY "
                        "VERDI 12,30\n04/03/2024 BOOKSHOP LIBRI 15,00\n05/03/2024 GROCER BIANCHI 21,70",
                        path});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const Reply r = call("import_statement", {{"path", "~/scan.png"}});
    ASSERT_TRUE(r.raw) << r.raw.error().message.toStdString();
    EXPECT_GE(r.json()["read"].toInt(), 3) << r.raw->text.toStdString();
    EXPECT_EQ(calls, 0); // three lines or more from a picture: no AI
}

TEST_F(MoneyToolsTest, AFailedSaveAddsNothingAndSaysSo)
{
    TempFolder folder;
    const QString dir = folder.file("data");
    QDir().mkpath(dir);
    MoneyStore stored(dir + "/money.json");
    ASSERT_EQ(stored.add({spend("Bar", -1, at(2024, 3, 1))}), 1);
    MoneyToolEnv e;
    e.ledger = &stored;
    e.home = home();
    const QList<ToolPtr> list = moneyTools(e);
    ASSERT_TRUE(QDir(dir).removeRecursively());
    folder.write("data", "not a folder");
    write("s.csv", italianCsv);
    const auto r = test::await(toolNamed(list, "import_statement")->run({{"path", "~/s.csv"}}, context));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message.startsWith("Couldn't save your spending, so nothing from s.csv was added"))
        << r.error().message.toStdString();
    EXPECT_EQ(stored.stored().size(), 1);
    EXPECT_TRUE(context.shown.isEmpty());
    const auto saved = test::await(toolNamed(list, "save_expenses")
                                       ->run({{"expenses", QJsonArray{QJsonObject{
                                                               {"date", "2024-03-02"}, {"merchant", "X"}, {"amount", -1}}}}},
                                             context));
    ASSERT_FALSE(saved);
    EXPECT_EQ(stored.stored().size(), 1);
}

TEST_F(MoneyToolsTest, SaveExpensesReadsItemsAsSent)
{
    const QJsonArray items{
        QJsonObject{{"date", "2024-03-02"}, {"merchant", "POS Trattoria Roma"}, {"amount", -25.5}, {"currency", "EUR"},
                    {"category", "eatingOut"}},
        QJsonObject{{"date", "2024-03-02"}, {"amount", -3}},
        QJsonObject{{"date", "03/04/2024"}, {"merchant", "Shop"}, {"amount", "12.5"}, {"category", "Food"}},
        QJsonObject{{"date", "yesterday"}, {"merchant", "Kiosk"}, {"amount", "-2"}},
        QJsonObject{{"date", "2024-03-02"}, {"merchant", "Bad"}, {"amount", "nan"}},
        QJsonObject{{"date", "2024-03-02"}, {"merchant", "Bad"}, {"amount", "1e999"}},
        QJsonObject{{"date", "someday"}, {"merchant", "Bad"}, {"amount", -1}},
        QJsonValue("not an object"),
    };
    const Reply r = call("save_expenses", {{"expenses", items}, {"source", "~/scan.jpg"}});
    ASSERT_TRUE(r.raw) << r.raw.error().message.toStdString();
    EXPECT_EQ(r.json().value("new").toInt(), 3);
    EXPECT_EQ(r.json().value("saved").toInt(), 3);
    const QList<Expense> stored = ledger.stored();
    ASSERT_EQ(stored.size(), 3);
    // The reply names the undo entry that takes the three out again.
    const std::optional<UndoJournal::Entry> undo = context.journal().entry(QUuid::fromString(r.json().value("undo").toString()));
    ASSERT_TRUE(undo);
    ASSERT_TRUE(undo->records && undo->records->size() == 1);
    ASSERT_TRUE(money::undoLedgerRecord(ledger, undo->records->first()));
    EXPECT_TRUE(ledger.stored().isEmpty());
    ASSERT_TRUE(ledger.putBack(stored));
    EXPECT_EQ(stored[0].merchant, "Trattoria Roma");
    EXPECT_EQ(stored[0].currency, QString::fromUtf8("€"));
    EXPECT_EQ(stored[0].category, ExpenseCategory::EatingOut);
    EXPECT_EQ(stored[0].source, QString("~/scan.jpg"));
    EXPECT_EQ(stored[1].date.toLocalTime().date(), QDate(2024, 4, 3)); // day first
    EXPECT_DOUBLE_EQ(stored[1].amount, 12.5);             // signs are the model's
    EXPECT_EQ(stored[1].category, ExpenseCategory::Other);
    EXPECT_EQ(stored[1].currency, "$"); // the locale's
    EXPECT_EQ(stored[2].date.toLocalTime().date(), QDate::currentDate().addDays(-1));

    EXPECT_EQ(call("save_expenses", {{"expenses", items}}).raw->text, R"({"new":0,"saved":3})");
    for (const QJsonObject &bad : {QJsonObject{}, QJsonObject{{"expenses", "x"}}, QJsonObject{{"expenses", QJsonArray{}}}})
        EXPECT_EQ(call("save_expenses", bad).raw.error().message, "No transactions given.");
}

TEST_F(MoneyToolsTest, SpendingAnswersWithACard)
{
    const Reply empty = call("spending", {});
    ASSERT_TRUE(empty.raw);
    EXPECT_EQ(empty.json()["empty"], true);
    EXPECT_TRUE(context.shown.isEmpty());

    // At the month's very start, so that none lies after now in its first hours, nor after the
    // previous period's end, which is as far into last month as now is into this one.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime monthStart = QDate(now.date().year(), now.date().month(), 1).startOfDay();
    ASSERT_TRUE(ledger.add({
        spend("UBER TRIP", -30, monthStart, "€", ExpenseCategory::Transport),
        spend("Cinema", -20, monthStart.addMSecs(1), "€", ExpenseCategory::Entertainment),
        spend("UBER TRIP", -50, monthStart.addMonths(-1), "€", ExpenseCategory::Transport),
    }));
    const Reply all = call("spending", {{"period", "this_month"}});
    ASSERT_TRUE(all.raw);
    EXPECT_EQ(all.raw->text, pythonJson(all.raw->text));
    const QJsonObject o = all.json();
    EXPECT_DOUBLE_EQ(o["spent"].toDouble(), 50);
    EXPECT_DOUBLE_EQ(o["before"].toDouble(), 50);
    EXPECT_EQ(o["payments"].toInt(), 2);
    EXPECT_EQ(o["note"].toString(), "");
    EXPECT_EQ(o["categories"].toArray()[0].toObject()["category"].toString(), "Transport");
    EXPECT_EQ(o["merchants"].toArray()[0].toObject()["times"].toInt(), 1);
    const Card::ListCard *card = context.shown.last().as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QString::fromUtf8("Spent · €50"));
    EXPECT_EQ(card->subtitle, QString::fromUtf8("+€0 vs before"));
    ASSERT_EQ(card->rows.size(), 2);
    EXPECT_EQ(card->rows[0].subtitle, QString::fromUtf8("was €50"));
    const auto *symbol = std::get_if<Card::ListCard::Icon::Symbol>(&card->rows[0].icon.value);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->name, "car.fill");
    EXPECT_EQ(symbol->tint, "#7DD3FC");
    EXPECT_EQ(card->rows[1].subtitle, "");

    ASSERT_TRUE(call("spending", {{"merchant", "Uber"}}).raw);
    EXPECT_EQ(context.shown.last().as<Card::ListCard>()->title, QString::fromUtf8("Uber · €30"));
    ASSERT_TRUE(call("spending", {{"category", "entertainment"}}).raw);
    EXPECT_EQ(context.shown.last().as<Card::ListCard>()->title, QString::fromUtf8("Fun · €20"));
    EXPECT_EQ(context.shown.last().as<Card::ListCard>()->subtitle, "1 payments");
    ASSERT_TRUE(call("spending", {{"category", "Fun"}}).raw); // no raw value: no filter
    EXPECT_EQ(context.shown.last().as<Card::ListCard>()->title, QString::fromUtf8("Spent · €50"));
    // An explicit range; "to" is exclusive.
    const Reply range = call("spending", {{"from", monthStart.addMonths(-1).date().toString(Qt::ISODate)},
                                          {"to", monthStart.date().toString(Qt::ISODate)}});
    EXPECT_DOUBLE_EQ(range.json()["spent"].toDouble(), 50);
}

// Sums of cents reach the model as cents: 12.99 + 3.50 adds up to 16.490000000000002 in binary.
TEST_F(MoneyToolsTest, SpendingGivesWholeCents)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime monthStart = QDate(now.date().year(), now.date().month(), 1).startOfDay();
    ASSERT_TRUE(ledger.add({
        spend("NETFLIX.COM", -12.99, monthStart, "€", ExpenseCategory::Other),
        spend("CAFE ROMA", -3.5, monthStart.addMSecs(1), "€", ExpenseCategory::Other),
        spend("NETFLIX.COM", -12.99, monthStart.addMonths(-1), "€", ExpenseCategory::Other),
        spend("CAFE ROMA", -3.5, monthStart.addMonths(-1).addMSecs(1), "€", ExpenseCategory::Other),
    }));
    const Reply reply = call("spending", {{"period", "this_month"}});
    ASSERT_TRUE(reply.raw);
    for (const char *key : {R"("spent":16.49})", R"("before":16.49,)"})
        EXPECT_TRUE(reply.raw->text.contains(QLatin1String(key))) << key << " in " << reply.raw->text.toStdString();
    EXPECT_FALSE(reply.raw->text.contains(QLatin1String("0000000"))) << reply.raw->text.toStdString();
}

} // namespace
