// Bank exports as European banks write them (Sparkasse, DKB, a plain German layout, Intesa,
// BBVA, Crédit Agricole, ING and Rabobank): each file is read on this computer, its amounts agree
// with Python's csv module and babel's parse_decimal in the bank's locale, its rows keep the
// payee as the bank writes it and get their spending category from the payee and the row's text,
// and the monthly charges in it are found as subscriptions.
#include "money/statements.h"
#include "money/statementcategory.h"
#include "money/subscriptionfinder.h"

#include "moneytestsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

using namespace mivel;
using namespace mivel::money;
using namespace mivel::test;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

using C = ExpenseCategory;

QString fixture(const char *name) { return QStringLiteral(MIVEL_BANKS_DIR "/") + QString::fromUtf8(name); }

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

struct Row {
    const char *date;
    const char *merchant;
    C category;
};

struct Layout {
    const char *file;
    const char *encoding; // Python's name
    const char *delimiter;
    int preamble;         // lines before the header
    const char *locale;   // babel's
    const char *amount;   // Python: the signed amount of the DictReader row r, d() reading a number
    std::vector<Row> rows;
};

// The amounts Python reads: csv.DictReader over the file, each row's amount by the layout's rule.
QList<double> pythonAmounts(const Layout &l)
{
    const QString script = QStringLiteral(R"(
import csv, io, sys
from babel.numbers import parse_decimal
path, encoding, delimiter, preamble, locale, rule = sys.argv[1:7]
def d(text):
    return parse_decimal(text.replace('+', '').replace(' ', ''), locale=locale, strict=True) if text.strip() else 0
with open(path, encoding=encoding, newline='') as f:
    lines = f.read().splitlines(True)[int(preamble):]
for r in csv.DictReader(io.StringIO(''.join(lines)), delimiter=delimiter):
    value = eval(rule)
    if value != 0:
        print(value)
)");
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(e);
    p.start("/usr/bin/python3", {"-c", script, fixture(l.file), l.encoding, l.delimiter, QString::number(l.preamble),
                                 l.locale, QString::fromUtf8(l.amount)});
    p.waitForFinished(60000);
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty())
        ADD_FAILURE() << err.constData();
    QList<double> out;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        out << line.toDouble();
    return out;
}

const std::vector<Layout> &layouts()
{
    static const std::vector<Layout> all{
        {"sparkasse.csv", "latin-1", ";", 0, "de_DE", "d(r['Betrag'])",
         {{"2024-12-02", "Hausverwaltung Schulz GmbH", C::Bills},
          {"2024-12-03", "REWE Markt GmbH", C::Groceries},
          {"2024-12-04", "Vodafone GmbH", C::Bills},
          {"2024-12-05", "BVG", C::Transport},
          {"2024-12-08", "Spotify", C::Subscriptions},
          {"2024-11-08", "Spotify", C::Subscriptions},
          {"2024-10-08", "Spotify", C::Subscriptions},
          {"2024-12-16", "Netflix International B.V.", C::Subscriptions},
          {"2024-11-16", "Netflix International B.V.", C::Subscriptions},
          {"2024-10-16", "Netflix International B.V.", C::Subscriptions},
          {"2024-11-27", "Muster Technik AG", C::Income}}},
        {"dkb.csv", "utf-8-sig", ";", 4, "de_DE", "d(r['Betrag (€)'])",
         {{"2024-12-27", "EDEKA Center Berlin", C::Groceries},
          {"2024-12-23", "Stadtwerke München GmbH", C::Bills},
          {"2024-12-20", "Acme Software GmbH", C::Income},
          {"2024-12-15", "Adobe Systems Software Ireland Ltd", C::Subscriptions},
          {"2024-11-15", "Adobe Systems Software Ireland Ltd", C::Subscriptions},
          {"2024-10-15", "Adobe Systems Software Ireland Ltd", C::Subscriptions},
          {"2024-12-10", "Apotheke am Markt", C::Health},
          {"2024-12-05", "Hans Meier", C::Bills}}},
        {"german.csv", "utf-8", ";", 0, "de_DE", "d(r['Betrag (EUR)'])",
         {{"2024-12-01", "Vodafone GmbH", C::Bills},
          {"2024-12-02", "BVG", C::Transport},
          {"2024-12-03", "REWE Markt GmbH", C::Groceries},
          {"2024-12-15", "Hausverwaltung Schulz", C::Bills},
          {"2024-12-20", "Netflix International B.V.", C::Subscriptions},
          {"2024-12-27", "Muster Technik AG", C::Income}}},
        {"italian.csv", "utf-8", ";", 0, "it_IT", "d(r['Importo'])",
         {{"2024-12-02", "ESSELUNGA MILANO VIALE", C::Groceries},
          {"2024-12-03", "ENEL ENERGIA SPA", C::Bills},
          {"2024-12-05", "AFFITTO DICEMBRE ROSSI", C::Bills},
          {"2024-12-09", "TIM SPA FATTURA", C::Bills},
          {"2024-12-14", "TRATTORIA DA LUIGI", C::EatingOut},
          {"2024-12-27", "STIPENDIO DICEMBRE ACME", C::Income}}},
        {"spanish.csv", "utf-8", ";", 0, "es_ES", "d(r['Importe'])",
         {{"2024-12-02", "MERCADONA VALENCIA", C::Groceries},
          {"2024-12-05", "ALQUILER DICIEMBRE", C::Bills},
          {"2024-12-10", "ENDESA ENERGIA S.A.U.", C::Bills},
          {"2024-12-12", "RENFE VIAJEROS", C::Travel},
          {"2024-12-16", "NETFLIX.COM", C::Subscriptions},
          {"2024-12-27", "NOMINA DICIEMBRE ACME", C::Income}}},
        {"french.csv", "cp1252", ";", 0, "fr_FR",
         "-d(r['Débit euros']) if r['Débit euros'].strip() else d(r['Crédit euros'])",
         {{"2024-12-02", "CARREFOUR MARKET", C::Groceries},
          {"2024-12-04", "EDF", C::Bills},
          {"2024-12-06", "SFR", C::Bills},
          {"2024-12-05", "LOYER DECEMBRE", C::Bills},
          {"2024-12-12", "SNCF INTERNET", C::Travel},
          {"2024-12-27", "SALAIRE ACME FRANCE", C::Income}}},
        {"ing-nl.csv", "utf-8", ";", 0, "nl_NL", "d(r['Bedrag (EUR)']) * (-1 if r['Af Bij'] == 'Af' else 1)",
         {{"2024-12-02", "Albert Heijn", C::Groceries},
          {"2024-12-05", "Woonstichting De Key", C::Bills},
          {"2024-12-10", "Vattenfall Klantenservice N.V.", C::Bills},
          {"2024-12-12", "NS Groep IZ", C::Transport},
          {"2024-12-16", "Netflix International B.V.", C::Subscriptions},
          {"2024-12-24", "ACME B.V.", C::Income}}},
        {"rabobank.csv", "utf-8", ",", 0, "nl_NL", "d(r['Bedrag'])",
         {{"2024-12-02", "Jumbo Utrecht", C::Groceries},
          {"2024-12-04", "Eneco Consumenten B.V.", C::Bills},
          {"2024-12-09", "Ziggo Services B.V.", C::Bills},
          {"2024-12-13", "Thuisbezorgd.nl", C::Delivery},
          {"2024-12-24", "ACME B.V.", C::Income}}},
    };
    return all;
}

TEST(BankLayouts, EachBankExportIsReadOnThisComputer)
{
    for (const Layout &l : layouts()) {
        SCOPED_TRACE(l.file);
        const QString path = fixture(l.file);
        const QList<Expense> records = parseCSV(csvText(bytesOf(path)), path, {}, at(2024, 12, 28));
        const QList<double> amounts = pythonAmounts(l);
        ASSERT_EQ(records.size(), qsizetype(l.rows.size()));
        ASSERT_EQ(amounts.size(), records.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            const Expense &e = records[i];
            const Row &want = l.rows[size_t(i)];
            EXPECT_DOUBLE_EQ(e.amount, amounts[i]) << want.merchant;
            EXPECT_EQ(e.date.date().toString(Qt::ISODate), QString::fromLatin1(want.date)) << want.merchant;
            EXPECT_EQ(e.merchant, QString::fromUtf8(want.merchant));
            EXPECT_EQ(categoryRaw(e.category), categoryRaw(want.category)) << want.merchant;
            EXPECT_EQ(e.currency, QStringLiteral("€")) << want.merchant;
            EXPECT_EQ(e.source, path);
        }
    }
}

TEST(BankLayouts, TheSameRowsUnderEnglishHeadersReadAlike)
{
    // The German layout of a statement and its English twin give the same payments.
    const QString german = csvText(bytesOf(fixture("german.csv")));
    QString english = german;
    english.replace(QString::fromUtf8("Buchungstag;Empfänger/Auftraggeber;Verwendungszweck;Betrag (EUR);Saldo (EUR)"),
                    "Date;Payee;Reference;Amount;Balance");
    const QList<Expense> a = parseCSV(german, std::nullopt, {}, at(2024, 12, 28));
    const QList<Expense> b = parseCSV(english, std::nullopt, {}, at(2024, 12, 28));
    ASSERT_EQ(a.size(), 6);
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].date, b[i].date);
        EXPECT_DOUBLE_EQ(a[i].amount, b[i].amount);
        EXPECT_EQ(a[i].merchant, b[i].merchant);
    }
}

TEST(BankLayouts, GermanThousandsAndShortDates)
{
    const struct {
        const char *text;
        double amount;
        QDate date;
    } cases[] = {
        // A file that writes decimals after a comma groups thousands with a dot.
        {"Buchungstag;Empfänger;Verwendungszweck;Betrag\n5.12.2024;Hans Meier;Miete;-1.150\n6.12.2024;Rewe;Einkauf;-5,20\n",
         -1150, QDate(2024, 12, 5)},
        {"Buchungstag;Empfänger;Verwendungszweck;Betrag\n05.12.24;Hans Meier;Miete;-1.150,00\n", -1150, QDate(2024, 12, 5)},
        // An English file keeps its decimal point.
        {"Date;Payee;Amount\n5/12/2024;Shop;-1.15\n", -1.15, QDate(2024, 12, 5)},
    };
    for (const auto &c : cases) {
        const QList<Expense> r = parseCSV(QString::fromUtf8(c.text), std::nullopt, {}, at(2024, 12, 28));
        ASSERT_FALSE(r.isEmpty()) << c.text;
        EXPECT_DOUBLE_EQ(r[0].amount, c.amount) << c.text;
        EXPECT_EQ(r[0].date.date(), c.date) << c.text;
    }
}

TEST(BankLayouts, APreambleThatNamesADateIsNoHeader)
{
    const QString text = QString::fromUtf8("Umsatzanzeige;Datei erstellt am: 28.12.2024\n"
                                           "Sortierung;Datum absteigend\n\n"
                                           "Buchung;Valuta;Auftraggeber/Empfänger;Buchungstext;Verwendungszweck;Saldo;Währung;Betrag;Währung\n"
                                           "03.12.2024;03.12.2024;REWE Markt GmbH;Lastschrift;Einkauf;2.356,64;EUR;-54,37;EUR\n");
    const QList<Expense> r = parseCSV(text, std::nullopt, {}, at(2024, 12, 28));
    ASSERT_EQ(r.size(), 1);
    EXPECT_DOUBLE_EQ(r[0].amount, -54.37);
    EXPECT_EQ(r[0].merchant, "REWE Markt GmbH");
    EXPECT_EQ(r[0].category, C::Groceries);
}

TEST(BankLayouts, MonthlyChargesInAStatementAreFoundAsSubscriptions)
{
    QList<Expense> ledger;
    for (const char *file : {"sparkasse.csv", "dkb.csv"}) {
        const QString path = fixture(file);
        ledger += parseCSV(csvText(bytesOf(path)), path, {}, at(2024, 12, 28));
    }
    QStringList found;
    for (const SubscriptionFinding &f : SubscriptionFinder::fromPayments(ledger, at(2024, 12, 28), QTimeZone("Europe/Rome"),
                                                                        QLocale(QLocale::English, QLocale::UnitedStates)))
        if (f.score >= 0.75)
            found << f.sub.name;
    found.sort();
    EXPECT_EQ(found, (QStringList{"Adobe", "Netflix", "Spotify"}));
}

TEST(BankLayouts, WordsMatchWholeWordsOnly)
{
    const struct {
        const char *text;
        std::optional<C> category;
    } cases[] = {
        {"Magazine Luiz", std::nullopt}, {"Waterstones Books", std::nullopt}, {"PowerSchool", std::nullopt},
        {"Barista Bros", std::nullopt},  {"Bar Centrale", C::EatingOut},       {"Stadtwerke Köln", C::Bills},
        {"ALDI SÜD", C::Groceries},      {"Lohnsteuerhilfe", std::nullopt},    {"Miete", C::Bills},
    };
    for (const auto &c : cases)
        EXPECT_EQ(categoryFromWords(QString::fromUtf8(c.text)), c.category) << c.text;
}

} // namespace

namespace {

// German rows as a Sparkasse export writes them: the payee is kept whole, however many words it
// has, and category words count inside German compounds and in the full names of local firms.
TEST(BankLayouts, GermanRowsKeepTheWholePayeeAndTheirCategory)
{
    const struct {
        const char *payee;
        const char *text;
        const char *amount;
        C category;
    } rows[] = {
        {"Rundfunk ARD, ZDF, DRadio", "Rundfunkbeitrag 10.2024 - 12.2024 Beitragsnummer 123456789", "-55,08", C::Bills},
        {"AMAZON EU S.A R.L., NIEDERLASSUNG DEUTSCHLAND", "302-1234567-7654321 Amazon.de 1A2B3C4D5E6F", "-23,99",
         C::Shopping},
        {"DA Direkt Versicherung AG", "Hausratversicherung Vertrag 44.123.456 Beitrag 2025", "-84,60", C::Bills},
        {"Münchner Verkehrsgesellschaft mbH", "IsarCard Abo Schülermonatskarte 12/2024 Kd-Nr 88812", "-41,20",
         C::Transport},
        {"Zahnarztpraxis Dr. med. dent. Weber", "Rechnung 2024-1183 Prophylaxe", "-96,00", C::Health},
        {"Bahnhofsapotheke am Hauptbahnhof", "Kartenzahlung girocard 2024-12-09T17:02", "-12,45", C::Health},
        {"Heinz Schmidt", "Kaltmiete Dezember 2024 Whg 2 links", "-780,00", C::Bills},
        {"LichtBlick SE", "Ökostrom Abschlag Dezember Vertragskonto 4711", "-62,00", C::Bills},
        {"Getränkemarkt Hoffmann e.K.", "Kartenzahlung girocard 2024-12-11T10:15", "-18,97", C::Groceries},
        {"HanseMerkur Reiseversicherung AG", "Versicherungsbeitrag Jahresreisekrankenversicherung", "-19,50", C::Bills},
        {"Kreissparkasse", "Kreditkartenabrechnung 11/2024", "-310,00", C::Other},
        {"Lohnsteuerhilfeverein Mitte e.V.", "Mitgliedsbeitrag 2025", "-120,00", C::Other},
    };
    QString csv = QStringLiteral(
        "\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";"
        "\"Beguenstigter/Zahlungspflichtiger\";\"Kontonummer/IBAN\";\"Betrag\";\"Waehrung\"\n");
    for (const auto &row : rows)
        csv += QStringLiteral("\"DE12500105170648489890\";\"10.12.24\";\"10.12.24\";\"FOLGELASTSCHRIFT\";\"%1\";\"%2\";"
                              "\"DE89370400440532013000\";\"%3\";\"EUR\"\n")
                   .arg(QString::fromUtf8(row.text), QString::fromUtf8(row.payee), QString::fromUtf8(row.amount));
    const QList<Expense> read = parseCSV(csv, std::nullopt, {}, at(2024, 12, 28));
    ASSERT_EQ(read.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(rows[i].payee);
        EXPECT_EQ(read[i].merchant, QString::fromUtf8(rows[i].payee));
        EXPECT_EQ(categoryRaw(read[i].category), categoryRaw(rows[i].category));
    }
}

} // namespace
