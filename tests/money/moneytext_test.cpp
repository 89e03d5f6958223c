// The shared money texts: categories, merchant and company names, the category guess, amounts
// with symbols, currency symbols and codes (checked against the iso-codes list and ICU's).
#include "money/moneytext.h"
#include "money/moneywatch.h"
#include "money/subscriptioncard.h"

#include "moneytestsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace mivel;
using namespace mivel::test;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

TEST(ExpenseCategories, RawValuesAreExactAndTitlesAreTheDisplayOnes)
{
    EXPECT_EQ(categoryFromRaw("eatingOut"), ExpenseCategory::EatingOut);
    for (const char *wrong : {"Eating out", "eating_out", "EATINGOUT", " eatingOut", ""})
        EXPECT_EQ(categoryFromRaw(wrong), std::nullopt) << wrong;
    EXPECT_EQ(categoryTitle(ExpenseCategory::Entertainment), "Fun");
    EXPECT_EQ(categoryTitle(ExpenseCategory::Income), "Money in");
    // Every case reads back from its raw value, in case order, with a colour text.
    int i = 0;
    for (ExpenseCategory c : allCategories()) {
        EXPECT_EQ(int(c), i++);
        EXPECT_EQ(categoryFromRaw(categoryRaw(c)), c);
        EXPECT_TRUE(QRegularExpression("^#[0-9A-F]{6}$").match(categoryHex(c)).hasMatch());
    }
    EXPECT_FALSE(isSpending(ExpenseCategory::Transfers));
    EXPECT_FALSE(isSpending(ExpenseCategory::Income));
    EXPECT_TRUE(isSpending(ExpenseCategory::Other));
}

TEST(MerchantName, CleansPaymentLines)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"POS 12/03 15:42 CAFE ROMA SRL 0042", "Cafe Roma Srl"},
        {"PAGAMENTO CARTA *BAR CENTRALE", "Bar Centrale"},
        {"12/03/2024", "12/03/2024"},
        {"POS", "POS"},
        {"BIG BLUE BOOK SHOP LONDON", "Big Blue Book"},
        {"A & B STORE", "Store"},
        // The processor's prefix no longer stands for the merchant behind it.
        {"PAYPAL *SPOTIFY", "Spotify"},
        {"SQ *JOE'S COFFEE", "Joe's Coffee"},
        {"SUMUP  * GELATERIA", "Gelateria"},
        {"PAYPAL EUROPE", "Paypal Europe"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(merchantName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(CompanyName, UsesBrandReadingOrDropsLegalForms)
{
    EXPECT_EQ(companyName("Bar Rossi S.p.A."), "Bar Rossi");
    EXPECT_EQ(companyName("SRL"), merchantName("SRL"));
    EXPECT_EQ(companyName("Pasticceria Di Marco SRL Italia"), "Pasticceria Marco");
    MoneyLookups lookups;
    lookups.brand = [](const QString &text) -> std::optional<MoneyLookups::Brand> {
        if (text.contains("NETFLIX", Qt::CaseInsensitive))
            return MoneyLookups::Brand{"netflix", "Netflix"};
        return std::nullopt;
    };
    lookups.cachedShopName = [](const QString &text) -> std::optional<QString> {
        if (text == "ESSELUNGA 123")
            return QString("Esselunga");
        if (text == "EMPTY READING")
            return QString();
        return std::nullopt;
    };
    EXPECT_EQ(companyName("NETFLIX.COM", lookups), "Netflix");
    EXPECT_EQ(companyName("ESSELUNGA 123", lookups), "Esselunga");
    EXPECT_EQ(companyName("EMPTY READING", lookups), "Empty Reading");
}

TEST(CategoryGuess, SubscriptionsAsWholeWordsThenCachedReadings)
{
    MoneyLookups lookups;
    QStringList subscriptions{"Netflix"};
    lookups.subscriptionNames = [&] { return subscriptions; };
    QHash<QString, QString> cache{{"Esselunga", "groceries"}, {"Coop", "Groceries"}};
    lookups.cachedCategory = [&](const QString &m) -> std::optional<QString> {
        return cache.contains(m) ? std::optional(cache.value(m)) : std::nullopt;
    };
    EXPECT_EQ(guessCategory("NETFLIX.COM", lookups), ExpenseCategory::Subscriptions);
    EXPECT_EQ(guessCategory("NETFLIX.COM"), ExpenseCategory::Other);
    EXPECT_EQ(guessCategory("POS ESSELUNGA", lookups), ExpenseCategory::Groceries);
    EXPECT_EQ(guessCategory("COOP", lookups), ExpenseCategory::Other); // "Groceries" is no raw value
    // Short subscription names tag only the merchant they name, never a word that contains them.
    subscriptions = {"Max", "X", "Sky"};
    EXPECT_EQ(guessCategory("MAXI MARKET", lookups), ExpenseCategory::Other);
    EXPECT_EQ(guessCategory("EXXON STATION", lookups), ExpenseCategory::Other);
    EXPECT_EQ(guessCategory("SKYSCANNER", lookups), ExpenseCategory::Other);
    EXPECT_EQ(guessCategory("SKY ITALIA*MONTHLY", lookups), ExpenseCategory::Subscriptions);
    EXPECT_EQ(guessCategory("HBO MAX", lookups), ExpenseCategory::Subscriptions);
}

TEST(FormatMoney, SymbolsDecimalsAndSign)
{
    const struct {
        double amount;
        const char *symbol;
        const char *text;
    } cases[] = {
        {12.5, "€", "€12.50"},      {12, "€", "€12"},           {12.004, "€", "€12"},
        {99.99, "$", "$99.99"},     {100.4, "£", "£100"},       {-8.5, "€", "−€8.50"},
        {1250, "EGP", "1,250 EGP"}, {12.5, "CHF", "12.50 CHF"}, {0, "€", "€0"},
        {12.5, "", "$12.50"},       {-0.004, "€", "€0"},        {12.5, "EUR", "€12.50"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatMoney(c.amount, QString::fromUtf8(c.symbol)), QString::fromUtf8(c.text)) << c.amount;
    // The user's locale decides the separators.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(formatMoney(-1234.4, "€"), QString::fromUtf8("−1.234\u00a0€"));
    EXPECT_EQ(formatMoney(12.5, "€"), QString::fromUtf8("12,50\u00a0€"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Every money text writes an amount one way in a locale: the summaries, the watch's texts and a
// subscription's line agree on where the sign goes and how many decimals there are.
TEST(FormatMoney, OneWayOfWritingMoneyInEveryLocale)
{
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Italian, QLocale::Italy),
                               QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France)};
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        SCOPED_TRACE(locale.name().toStdString());
        Subscription s;
        s.name = "Gym";
        s.amount = 63.2;
        s.period = Subscription::Period::Monthly;
        for (const char *written : {"€", "EUR", "eur"}) {
            s.currency = QString::fromUtf8(written);
            const QString text = moneyString(63.2, "EUR");
            EXPECT_EQ(formatMoney(63.2, s.currency), text);
            EXPECT_EQ(maybeLine(s), "Gym · " + text + " a month");
        }
        EXPECT_EQ(moneyString(63.2, "EUR"), locale.toCurrencyString(63.2, QStringLiteral("€"), 2));
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The sign in front under LANG=C (whose own currency format would write "59.99$"), where the
// user's locale puts it in the others.
TEST(FormatMoney, TheSignStandsWhereTheLocaleWritesIt)
{
    const struct {
        QLocale locale;
        double amount;
        const char *currency;
        const char *text;
    } cases[] = {
        {QLocale::c(), 59.99, "USD", "$59.99"},
        {QLocale::c(), 1234.5, "EUR", "€1234.50"},
        {QLocale::c(), -8.5, "GBP", "−£8.50"},
        {QLocale::c(), 1250, "EGP", "1250 EGP"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 59.99, "USD", "$59.99"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 1234.5, "EUR", "€1,234.50"},
        {QLocale(QLocale::German, QLocale::Germany), 59.99, "USD", "59,99\u00a0$"},
        {QLocale(QLocale::German, QLocale::Germany), 1234.5, "EUR", "1.234,50\u00a0€"},
        {QLocale(QLocale::French, QLocale::France), 59.99, "USD", "59,99\u00a0$"},
        {QLocale(QLocale::French, QLocale::France), -8.5, "EUR", "−8,50\u00a0€"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.currency);
        EXPECT_EQ(moneyString(c.amount, QString::fromUtf8(c.currency), QString(), c.locale), QString::fromUtf8(c.text));
    }
}

TEST(CurrencySymbol, NormalisesKnownTextsAndKeepsOthers)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {{" usd ", "$"}, {"l.e.", "EGP"}, {"Chf", "Chf"}, {"EUR", "€"}, {"£", "£"},
                 {"US$", "$"},   {"E£", "EGP"},   {"\tgbp", "£"}, {"AED", "AED"}};
    for (const auto &c : cases)
        EXPECT_EQ(currencySymbol(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(currencySymbol(""), "$"); // the United States locale's symbol
}

TEST(CurrencyIn, CountsMarksCaseSensitively)
{
    const struct {
        const char *text;
        const char *currency;
    } cases[] = {
        {"Total 12.50 EUR (€12.50)", "€"}, {"E£ 150", "EGP"},         {"$5 or €5", "€"},
        {"Paid 300 EGP, 10 USD", "EGP"},       {"GBP 10 £3 €1", "£"},     {"200 ج.م", "EGP"},
        {"AED 50", "AED"},                   {"$1 $2 EUR", "$"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(currencyIn(QString::fromUtf8(c.text)), QString::fromUtf8(c.currency)) << c.text;
    // Nothing scores: the locale's symbol.
    for (const char *none : {"EURO", "usd 10", "EURGBP", ""})
        EXPECT_EQ(currencyIn(QString::fromUtf8(none)), "$") << none;
}

TEST(CurrencyCodes, FollowTheIsoList)
{
    // Every code of the iso-codes list is a code, read the way the list's own users read it.
    QFile file("/usr/share/iso-codes/json/iso_4217.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value("4217").toArray();
    ASSERT_GT(list.size(), 100);
    for (const QJsonValue &v : list) {
        const QString code = v.toObject().value("alpha_3").toString();
        EXPECT_TRUE(isIsoCurrencyCode(code)) << code.toStdString();
        EXPECT_EQ(currencyCode(code.toLower()), code);
        EXPECT_EQ(rateCode(code), code);
    }
    for (const char *notCodes : {"ABC", "EURO", "eur", "XYZ", "QQQ", "", "12$"}) {
        EXPECT_FALSE(isIsoCurrencyCode(notCodes)) << notCodes;
    }
    EXPECT_EQ(currencyCode("ABC"), std::nullopt);
    EXPECT_EQ(rateCode("QQQ"), std::nullopt);
    EXPECT_EQ(currencyCode("$", "CA"), "CAD");
    EXPECT_EQ(currencyCode("$"), "USD");
    EXPECT_EQ(currencyCode("¥", "CN"), "CNY");
    EXPECT_EQ(currencyCode("L.E."), "EGP");
    EXPECT_EQ(rateCode(" fr. "), "CHF");
    EXPECT_EQ(rateCode("円"), "JPY");
    EXPECT_EQ(rateCode("US$"), "USD");
    EXPECT_EQ(symbolForCurrencyCode("INR"), "₹");
    EXPECT_EQ(symbolForCurrencyCode("CHF"), "CHF");
    EXPECT_EQ(regionCurrency("IT"), "EUR");
    EXPECT_EQ(regionCurrency("GB"), "GBP");
    EXPECT_EQ(regionCurrency("EG"), "EGP");
    EXPECT_EQ(regionCurrency("IT", QString("CHF")), "CHF");
    EXPECT_TRUE(sameCurrency("€", "EUR"));
    EXPECT_FALSE(sameCurrency("€", "$"));
    EXPECT_FALSE(sameCurrency("ABC", "abc"));
}

TEST(SameMerchant, BrandsFirstThenSharedWords)
{
    EXPECT_TRUE(sameMerchant("Cafe Roma", "CAFE ROMA SRL 0042"));
    EXPECT_TRUE(sameMerchant("Amazon EU Sarl", "AMAZON MKTPLACE"));
    EXPECT_FALSE(sameMerchant("Bar Centrale", "Trattoria Roma"));
    // Payment words, legal forms and numbers are not shared words.
    EXPECT_FALSE(sameMerchant("POS CARD 1234 SRL", "POS CARD 1234 SRL"));
    // A processor's prefix is not the merchant: two shops paid through PayPal are two shops.
    const struct {
        const char *first, *second;
        bool same;
    } processors[] = {
        {"PAYPAL *XYZSHOP", "PAYPAL *ABCSTORE", false},
        {"PayPal * Bricoshop 4029357733", "SumUp *Bricoshop", true},
        {"SQ *CAFE ROMA", "SQ *PANIFICIO LUCA", false},
        {"PAYPAL *XYZSHOP", "XYZSHOP LTD", true},
        {"PayPal Europe", "PAYPAL EUROPE SARL", true},
    };
    for (const auto &p : processors)
        EXPECT_EQ(sameMerchant(p.first, p.second), p.same) << p.first << " / " << p.second;
    MoneyLookups lookups;
    lookups.brand = [](const QString &text) -> std::optional<MoneyLookups::Brand> {
        if (text.contains("uber", Qt::CaseInsensitive))
            return MoneyLookups::Brand{text.contains("eats", Qt::CaseInsensitive) ? "ubereats" : "uber", "Uber"};
        return std::nullopt;
    };
    EXPECT_FALSE(sameMerchant("UBER EATS", "UBER TRIP", lookups));
    EXPECT_TRUE(sameMerchant("UBER *TRIP", "Uber BV", lookups));
}

} // namespace
