// Statement parsing: amounts (against babel's parse_decimal), dates (against ICU's strict
// parser through python3-icu), CSV fields (against Python's csv module), both CSV dialects
// and statement text.
#include "money/statements.h"

#include "moneytestsupport.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

using namespace mivel;
using namespace mivel::money;
using namespace mivel::test;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

TEST(ParseAmount, StatementForms)
{
    const struct {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"1.234,56", 1234.56},  {"1,234.56", 1234.56}, {"1,234", 1234},        {"12,5", 12.5},
        {"1,234,567", 1234567}, {"0,123", 123},        {"(12.50)", -12.5},     {"12.50-", -12.5},
        {"−12.50", -12.5},      {"12.50 CR", 12.5},    {"-12.50 cr", 12.5},    {"€ 12,00", 12},
        {"1.234.567", {}},      {"abc", {}},           {"", {}},               {"  -3,50\t", -3.5},
        // Never infinity, not-a-number, hexadecimal or exponents.
        {"inf", {}},            {"-nan", {}},          {"0x1A", 1},            {"1e5", 15},
        {"1e400", 1400},        {"٣٫٥", {}},           {".", {}},              {"99999999999999999999999", 1e23},
    };
    for (const auto &c : cases) {
        const auto got = parseAmount(QString::fromUtf8(c.text));
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
        }
    }
}

TEST(ParseAmount, AgreesWithBabelWhereTheFormIsUnambiguous)
{
    // Amounts as Italian and English statements write them; babel reads each in its locale.
    const QStringList italian{"1.234,56", "12,5", "0,99", "1.000.000,01", "3,50", "12.345,67"};
    const QStringList english{"1,234.56", "12.5", "0.99", "1,000,000.01", "3.50", "98,765.43"};
    const QString script = R"(
import sys
from babel.numbers import parse_decimal
for line in sys.stdin.read().splitlines():
    locale, text = line.split(' ', 1)
    print(parse_decimal(text, locale=locale, strict=True))
)";
    QByteArray input;
    for (const QString &t : italian)
        input += "it_IT " + t.toUtf8() + "\n";
    for (const QString &t : english)
        input += "en_US " + t.toUtf8() + "\n";
    const QStringList expected = python(script, input).split('\n');
    const QStringList all = italian + english;
    ASSERT_EQ(expected.size(), all.size());
    for (int i = 0; i < all.size(); ++i)
        EXPECT_DOUBLE_EQ(parseAmount(all[i]).value_or(-1), expected[i].toDouble()) << all[i].toStdString();
}

TEST(ParseDate, PatternsLocalesAndYears)
{
    const QDateTime reference = at(2025, 3, 10, 12);
    const struct {
        const char *text;
        std::optional<QDate> date;
    } cases[] = {
        {"2024-03-12T14:05:00Z", QDate(2024, 3, 12)}, {"12/03/2024 14:05", QDate(2024, 3, 12)},
        {"12 Mar 2024", QDate(2024, 3, 12)},          {"12 gen 2024", QDate(2024, 1, 12)},
        {"15/03", QDate(2024, 3, 15)},                {"05/03", QDate(2025, 3, 5)},
        {"12.03.2024", QDate(2024, 3, 12)},           {"12-03-24", QDate(2024, 3, 12)},
        {"12/03/24", QDate(2024, 3, 12)},             {"Mar 5, 2024", QDate(2024, 3, 5)},
        {"5 mag 2024", QDate(2024, 5, 5)},            {"10 Mar", QDate(2025, 3, 10)},
        {"11 Mar", QDate(2024, 3, 11)},               {"31/02/2024", {}},
        {"2024/03/12", {}},                           {"12/03/202", {}},
        {"12/03/02024", {}},                          {"03/12/2024x", {}},
        {"", {}},                                     {"yesterday", {}},
        {"29/02", QDate(2024, 2, 29)}, // not in 2025: the latest 29 February before the reference
    };
    for (const auto &c : cases) {
        const auto got = parseDate(QString::fromUtf8(c.text), reference);
        ASSERT_EQ(got.has_value(), c.date.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(got->date(), *c.date) << c.text;
            EXPECT_EQ(got->time(), QTime(0, 0)) << c.text;
        }
    }
}

TEST(ParseDate, AgreesWithIcusStrictParser)
{
    // ICU itself, through python3-icu: each pattern strict, in both locales, the whole text read.
    const QStringList texts{"12/03/2024", "01.12.2023", "2023-11-30", "7 Mar 2024", "07 ott 2023", "Dec 1, 2022",
                            "31-01-2024", "1 Apr 2024", "15 dic 2023", "Feb 29, 2024"};
    const QString script = R"(
import sys, icu
patterns = ["dd/MM/yyyy", "dd/MM/yy", "yyyy-MM-dd", "dd.MM.yyyy", "dd.MM.yy", "dd-MM-yyyy", "dd-MM-yy",
            "d MMM yyyy", "dd MMM yyyy", "MMM d, yyyy", "d MMM", "dd/MM"]
gmt = icu.TimeZone.getGMT()
for text in sys.stdin.read().splitlines():
    found = "none"
    for p in patterns:
        for loc in ("en_US_POSIX", "it_IT"):
            f = icu.SimpleDateFormat(p, icu.Locale(loc))
            f.setLenient(False)
            f.setTimeZone(gmt)
            cal = icu.GregorianCalendar(gmt)
            cal.clear()
            pos = icu.ParsePosition(0)
            f.parse(text, cal, pos)
            if pos.getErrorIndex() < 0 and pos.getIndex() == len(text):
                found = "%04d-%02d-%02d" % (cal.get(icu.Calendar.YEAR), cal.get(icu.Calendar.MONTH) + 1,
                                            cal.get(icu.Calendar.DATE))
                break
        if found != "none":
            break
    print(found)
)";
    const QStringList expected = python(script, texts.join('\n').toUtf8()).split('\n');
    ASSERT_EQ(expected.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        const auto got = parseDate(texts[i], at(2025, 1, 1));
        EXPECT_EQ(got ? got->date().toString(Qt::ISODate) : QString("none"), expected[i]) << texts[i].toStdString();
    }
}

TEST(SplitFields, QuotesAndDelimiters)
{
    EXPECT_EQ(splitFields(R"("Smith, John",12)", ','), (QStringList{"Smith, John", "12"}));
    EXPECT_EQ(splitFields(R"(a;"b;c";d)", ';'), (QStringList{"a", "b;c", "d"}));
    EXPECT_EQ(splitFields("a;b;", ';'), (QStringList{"a", "b", ""}));
    EXPECT_EQ(splitFields("", ';'), QStringList{""});
    EXPECT_EQ(splitFields(" a \t, b ", ','), (QStringList{"a", "b"}));

    // Against Python's csv module, on lines written by csv.writer (no doubled quotes).
    const QString script = R"(
import csv, io, json, sys
rows = [["Date", "Description", "Amount"], ["12/03/2024", "Smith, John", "-12,50"],
        ["13/03/2024", "CAFE;ROMA", "3.50"], ["14/03/2024", "tab\there", ""], ["a", "b c", "d,e;f"]]
out = []
for delim in [",", ";", "\t"]:
    buf = io.StringIO()
    csv.writer(buf, delimiter=delim, lineterminator="\n").writerows(rows)
    for line in buf.getvalue().splitlines():
        out.append({"delim": delim, "line": line, "fields": next(csv.reader([line], delimiter=delim))})
print(json.dumps(out))
)";
    const QJsonArray cases = QJsonDocument::fromJson(python(script).toUtf8()).array();
    ASSERT_GT(cases.size(), 10);
    for (const QJsonValue &v : cases) {
        const QJsonObject c = v.toObject();
        QStringList expected;
        for (const QJsonValue &f : c["fields"].toArray())
            expected << f.toString().trimmed();
        EXPECT_EQ(splitFields(c["line"].toString(), c["delim"].toString()[0]), expected)
            << c["line"].toString().toStdString();
    }
}

TEST(ParseCsv, HeaderAndDelimiter)
{
    const QDateTime now = at(2025, 1, 1);
    const struct {
        const char *text;
        int records;
    } cases[] = {
        {"Date;Description;Amount\n12/03/2024;CAFE;-3,50", 1},
        {"Date,Description,Amount\n12/03/2024,CAFE,-3.50", 1},
        {"Date\tDescription\tAmount\n12/03/2024\tCAFE\t-3.50", 1},
        {"Date;Description,Note;Amount\n12/03/2024;CAFE,x;-3,50", 1},
        {"Date;Description;Valore\n12/03/2024;CAFE;-3,50", 1},
        {"Date;Description;Credit\n12/03/2024;CAFE;3,50", 0}, // money in alone is not enough
        {"Date;Note;Amount\n12/03/2024;CAFE;-3,50", 0},       // no description column
        {"Description;Amount\nCAFE;-3,50", 0},                // no date column
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseCSV(QString::fromUtf8(c.text), std::nullopt, {}, now).size(), c.records) << c.text;

    QString late;
    for (int i = 0; i < 15; ++i)
        late += QString("preamble line %1\n").arg(i);
    EXPECT_TRUE(parseCSV(late + "Date;Description;Amount\n12/03/2024;CAFE;-3,50", std::nullopt).isEmpty());
    late.remove(0, late.indexOf('\n') + 1);
    EXPECT_EQ(parseCSV(late + "Date;Description;Amount\n12/03/2024;CAFE;-3,50", std::nullopt).size(), 1);
}

TEST(ParseCsv, ItalianBankExport)
{
    const QString text = QString::fromUtf8("Data operazione;Data valuta;Descrizione;Importo\r\n"
                                           "12/03/2024;12/03/2024;PAGAMENTO POS CAFE ROMA;-3,50\r\n"
                                           "13/03/2024;14/03/2024;STIPENDIO MARZO;1.500,00\r\n");
    const QList<Expense> records = parseCSV(text, QString("/home/u/estratto.csv"));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].date, at(2024, 3, 12, 0));
    EXPECT_EQ(records[0].merchant, "CAFE ROMA"); // as the statement writes it
    EXPECT_DOUBLE_EQ(records[0].amount, -3.5);
    EXPECT_EQ(records[0].currency, "$"); // no currency mark in the file: the locale's
    EXPECT_EQ(records[0].source, QString("/home/u/estratto.csv"));
    EXPECT_EQ(records[0].ref, std::nullopt);
    EXPECT_DOUBLE_EQ(records[1].amount, 1500);
    EXPECT_EQ(records[1].category, ExpenseCategory::Income);
}

TEST(ParseCsv, PositiveChargesAreTurned)
{
    const QString text = "Date,Description,Amount\n01/03/2024,SHOP A,12.50\n02/03/2024,SHOP B,7.00\n"
                         "03/03/2024,PAYMENT RECEIVED - THANK YOU,100.00\n";
    const QList<Expense> r = parseCSV(text, std::nullopt);
    ASSERT_EQ(r.size(), 3);
    EXPECT_DOUBLE_EQ(r[0].amount, -12.5);
    EXPECT_DOUBLE_EQ(r[1].amount, -7);
    EXPECT_DOUBLE_EQ(r[2].amount, 100);
    EXPECT_EQ(r[2].category, ExpenseCategory::Income);
    // One negative row: nothing is turned.
    const QList<Expense> signedRows = parseCSV(text + "04/03/2024,SHOP C,-1.00\n", std::nullopt);
    EXPECT_DOUBLE_EQ(signedRows[0].amount, 12.5);
    EXPECT_EQ(signedRows[0].category, ExpenseCategory::Income);
}

TEST(ParseCsv, DebitCreditStateFeeTypeCurrency)
{
    const QString debitCredit = "Date;Description;Debit;Credit\n01/03/2024;SHOP;25,00;\n02/03/2024;BONIFICO;;1.500,00\n"
                                "03/03/2024;NOTHING;;\n";
    const QList<Expense> dc = parseCSV(debitCredit, std::nullopt);
    ASSERT_EQ(dc.size(), 2);
    EXPECT_DOUBLE_EQ(dc[0].amount, -25);
    EXPECT_DOUBLE_EQ(dc[1].amount, 1500);
    EXPECT_EQ(dc[1].category, ExpenseCategory::Income);

    EXPECT_TRUE(parseCSV("Date;Description;Amount;Debit;Credit\n01/03/2024;SHOP;0,00;5,00;5,00\n", std::nullopt).isEmpty());

    const QString states = "Type,Started Date,Description,Amount,Fee,Currency,State\n"
                           "CARD_PAYMENT,2024-03-01 10:00:00,Bar,-10.00,0.50,EUR,COMPLETED\n"
                           "CARD_PAYMENT,2024-03-02 10:00:00,Shop,-5.00,0.00,usd,REVERTED \n"
                           "CARD_PAYMENT,2024-03-03 10:00:00,Shop,-6.00,0.00,GBP,Declined\n"
                           "TOPUP,2024-03-04 10:00:00,Top up,10.00,0.50,chf,COMPLETED\n"
                           "EXCHANGE,2024-03-05 10:00:00,Exchanged to USD,50.00,0,EUR,COMPLETED\n"
                           "TRANSFER,2024-03-06 10:00:00,exchanged to GBP,-20.00,0,US$,COMPLETED\n"
                           "CARD_PAYMENT,2024-03-07 10:00:00,Kiosk,-1.00,0,ABC,COMPLETED\n"
                           "CARD_PAYMENT,2024-03-08 10:00:00,Kiosk,-2.00,0,usd,COMPLETED\n";
    const QList<Expense> r = parseCSV(states, std::nullopt);
    ASSERT_EQ(r.size(), 6);
    EXPECT_DOUBLE_EQ(r[0].amount, -10.5);
    EXPECT_EQ(r[0].currency, "€");
    EXPECT_DOUBLE_EQ(r[1].amount, 10); // no fee on money in
    EXPECT_EQ(r[1].currency, "CHF");
    EXPECT_EQ(r[1].category, ExpenseCategory::Income);
    EXPECT_EQ(r[2].category, ExpenseCategory::Transfers);
    EXPECT_DOUBLE_EQ(r[2].amount, 50);
    EXPECT_EQ(r[3].category, ExpenseCategory::Transfers);
    EXPECT_EQ(r[3].currency, "€"); // "US$" is no code: the file's currency
    EXPECT_EQ(r[4].currency, "€"); // "ABC" is no ISO 4217 code
    EXPECT_EQ(r[5].currency, "$");
}

TEST(ParseCsv, AmericanExportsAreReadMonthFirst)
{
    const struct {
        const char *text;
        QList<QDate> dates;
    } cases[] = {
        // 25 can't be a month: the whole file is month-first, its 03/12 too.
        {"Date,Description,Amount\n03/12/2024,A,-1\n03/25/2024,B,-2\n", {QDate(2024, 3, 12), QDate(2024, 3, 25)}},
        // 25 can't be a month either way round here: day-first as always.
        {"Date,Description,Amount\n03/12/2024,A,-1\n25/03/2024,B,-2\n", {QDate(2024, 12, 3), QDate(2024, 3, 25)}},
        // Nothing tells: day-first.
        {"Date,Description,Amount\n03/12/2024,A,-1\n04/11/2024,B,-2\n", {QDate(2024, 12, 3), QDate(2024, 11, 4)}},
    };
    for (const auto &c : cases) {
        QList<QDate> dates;
        for (const Expense &e : parseCSV(c.text, std::nullopt))
            dates << e.date.date();
        EXPECT_EQ(dates, c.dates) << c.text;
    }
    QList<QDate> lines;
    for (const Expense &e : parseStatementText("03/12/2024 Coffee 3.50\n03/25/2024 Books 12.00\n", std::nullopt))
        lines << e.date.date();
    EXPECT_EQ(lines, (QList<QDate>{QDate(2024, 3, 12), QDate(2024, 3, 25)}));
}

TEST(ParseCsv, TransferExport)
{
    const QString text = "TransferWise ID,Status,Direction,Created on,Finished on,Source fee amount,Source fee currency,"
                         "Source name,Source amount (after fees),Source currency,Target name,Target amount (after fees),"
                         "Target currency\n"
                         "1,COMPLETED,OUT,2024-03-01 09:00:00,2024-03-02 09:00:00,1.23,EUR,Me,100,EUR,Landlord,95,GBP\n"
                         "2,cancelled,OUT,2024-03-01 09:00:00,,0,EUR,Me,50,EUR,X,50,EUR\n"
                         "3,,IN,2024-03-03 09:00:00,,0,USD,Client Ltd,200,USD,Me,180.5,usd\n"
                         "4,COMPLETED,NEUTRAL,2024-03-03 09:00:00,,0,EUR,Me,10,EUR,Me,10,EUR\n"
                         "5,COMPLETED,OUT,2024-03-04 09:00:00,,0,EUR,Me,19.999,EUR,,19.999,EUR\n";
    const QList<Expense> r = parseCSV(text, QString("/t.csv"));
    ASSERT_EQ(r.size(), 3);
    EXPECT_DOUBLE_EQ(r[0].amount, -101.23);
    EXPECT_EQ(r[0].merchant, "Landlord");
    EXPECT_EQ(r[0].currency, "€");
    EXPECT_EQ(r[0].date, at(2024, 3, 2, 0));
    EXPECT_DOUBLE_EQ(r[1].amount, 180.5);
    EXPECT_EQ(r[1].merchant, "Client Ltd");
    EXPECT_EQ(r[1].currency, "$");
    EXPECT_EQ(r[1].category, ExpenseCategory::Income);
    EXPECT_EQ(r[2].merchant, "Wise");
    EXPECT_DOUBLE_EQ(r[2].amount, -20);
    // "direction" without a "source amount" column is the generic dialect.
    EXPECT_EQ(parseCSV("Date;Direction;Description;Amount\n01/03/2024;OUT;Bar;-2,00\n", std::nullopt).size(), 1);
}

TEST(StatementText, LinesBalancesAndCredits)
{
    const QDateTime now = at(2025, 1, 1);
    const struct {
        const char *line;
        std::optional<double> amount;
        const char *merchant;
    } cases[] = {
        {"12/03/2024 12/03/2024 AMAZON EU SARL 23,99 1.234,56", -23.99, "AMAZON EU SARL"},
        {"12/03/2024 SALDO INIZIALE 1.000,00", {}, ""},
        {"12/03/2024 Total 1.000,00", {}, ""},
        {"12/03/2024 STIPENDIO 2.000,00 CR", 2000, "STIPENDIO"},
        {"12 Mar 2024 Coffee 3.50", -3.5, "Coffee"},
        {"  12.03.24 Bar Centrale (4,20)", -4.2, "Bar Centrale"},
        {"2024-03-12 Refund shop -5.00", -5, "Refund shop"},
        {"12/03/2024 1234 5678 9,99", {}, ""},                       // no letter in the description
        {"12/03/2024 Caffè\u00a0Nero 1\u202f234,50", -1234.5, "Caffè Nero"}, // no-break spaces in PDF text
        {"Coffee 12/03/2024 3.50", {}, ""},
        {"45/45/2024 Coffee 3.50", {}, ""},
    };
    for (const auto &c : cases) {
        const auto e = parseStatementLine(QString::fromUtf8(c.line), statementLinePattern(), "€", std::nullopt, {}, now);
        ASSERT_EQ(e.has_value(), c.amount.has_value()) << c.line;
        if (e) {
            EXPECT_DOUBLE_EQ(e->amount, *c.amount) << c.line;
            EXPECT_EQ(e->merchant, QString::fromUtf8(c.merchant)) << c.line;
        }
    }
    const QString text = QString::fromUtf8("Estratto conto EUR\n12/03/2024 BAR 2,00\n\n13/03/2024 BAR 2,00\n");
    const QList<Expense> a = parseStatementText(text, QString("/s.pdf"));
    const QList<Expense> b = parseStatementText(text, QString("/s.pdf"));
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].currency, "€");
    EXPECT_NE(a[0].id, b[0].id);
    Expense same = b[0];
    same.id = a[0].id;
    EXPECT_EQ(same, a[0]);
}

TEST(StatementText, ALongLineEndsQuickly)
{
    // A whole OCR page run together into one line must not stall the reader.
    QString line = "12/03/2024 ";
    for (int i = 0; i < 2000; ++i)
        line += "1.234 ";
    line += "x";
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(parseStatementText(line, std::nullopt).isEmpty());
    QString near = "12/03/2024 A";
    for (int i = 0; i < 94; ++i)
        near += " 123";
    near += " x 1,00 2";
    EXPECT_LE(near.size(), kLongestStatementLine);
    (void)parseStatementText(near.repeated(25).replace("x 1,00 2", "x 1,00 2\n"), std::nullopt);
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(ClosingBalance, TheLastLineNamingAClosingBalanceGivesItsAmount)
{
    struct Case {
        const char *text;
        std::optional<StatedBalance> balance;
    };
    const Case cases[] = {
        {"Closing balance 1,234.56 GBP", StatedBalance{1234.56, QString::fromUtf8("£")}},
        {"31/03/2024 31/03/2024 SALDO FINALE 1.222,16 €", StatedBalance{1222.16, QString::fromUtf8("€")}},
        {"Neuer Saldo am 31.03.2024: 2.050,00 EUR", StatedBalance{2050.00, QString::fromUtf8("€")}},
        {"Nouveau solde 845,10 €", StatedBalance{845.10, QString::fromUtf8("€")}},
        // A PDF's text layer with the "fi" ligature.
        {"Saldo \xEF\xAC\x81nale 1.500,25 \xE2\x82\xAC", StatedBalance{1500.25, QString::fromUtf8("€")}},
        {"Ending balance $45.00 DR", StatedBalance{-45.00, QStringLiteral("$")}},
        // A figure of four digits or more written without group separators is read whole.
        {"Closing balance: EUR 1500.25 on 2026-12-31", StatedBalance{1500.25, QString::fromUtf8("€")}},
        {"Saldo finale 12345,60 \xE2\x82\xAC", StatedBalance{12345.60, QString::fromUtf8("€")}},
        // Opening balances are not the closing one; the last closing line wins.
        {"Opening balance $100.00\nPrevious balance $90.00", std::nullopt},
        {"New balance $10.00\nNew balance $20.00", StatedBalance{20.00, QStringLiteral("$")}},
        // No amount after the words.
        {"Your new balance is shown on page 2", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(closingBalance(QString::fromUtf8(c.text)), c.balance) << c.text;
}

} // namespace
