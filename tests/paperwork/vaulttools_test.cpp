// The vault_search tool: the card it shows and the JSON it gives the model, for a table of
// queries over a real vault; the reply read back by Python's json with sorted keys.

#include "paperwork/vaulttools.h"

#include "agent/tooltestsupport.h"
#include "support/coro.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::await;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

VaultEntry entry(const QString &merchant, std::optional<double> amount, const QDateTime &date, QStringList tags = {})
{
    VaultEntry e;
    e.merchant = merchant;
    e.title = merchant;
    e.amount = amount;
    if (date.isValid())
        e.date = date;
    if (!tags.isEmpty())
        e.tags = tags;
    return e;
}

struct Answer {
    Card::ListCard card;
    QJsonObject reply;
    QString text;
};

struct EnglishMoney {
    EnglishMoney() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishMoney() { QLocale::setDefault(QLocale::system()); }
};

Answer ask(Vault &vault, const QJsonObject &arguments)
{
    VaultSearch tool(vault);
    test::FakeToolContext context;
    const auto reply = await(tool.run(arguments, context));
    Answer a;
    EXPECT_TRUE(reply.has_value());
    if (!reply)
        return a;
    a.text = reply->text;
    a.reply = QJsonDocument::fromJson(reply->text.toUtf8()).object();
    EXPECT_EQ(context.shown.size(), 1);
    if (!context.shown.isEmpty())
        if (const auto *list = context.shown.first().as<Card::ListCard>())
            a.card = *list;
    return a;
}

} // namespace

TEST(VaultSearchTool, NameDescriptionAndSchema)
{
    Vault vault(QString{});
    VaultSearch tool(vault);
    EXPECT_EQ(tool.name(), s("vault_search"));
    EXPECT_TRUE(tool.readOnly());
    EXPECT_TRUE(tool.description().contains(s("\"what did I pay at the dentist\"")));
    EXPECT_EQ(QJsonDocument(tool.schema()).toJson(QJsonDocument::Compact),
              R"({"properties":{"include_medical":{"type":"boolean"},"query":{"type":"string"}},"required":["query"],"type":"object"})");
}

TEST(VaultSearchTool, RepliesForATableOfQueries)
{
    const EnglishMoney english;
    Vault vault(QString{}, VaultLedger{{}, [] { return std::pair<QString, std::optional<QString>>{s("IT"), s("EUR")}; }, {}});
    const QDateTime base = QDateTime::fromString(s("2026-01-01T10:00:00Z"), Qt::ISODate);
    std::vector<Finding<VaultEntry>> findings;
    for (int i = 0; i < 25; ++i)
        findings.push_back({entry(QStringLiteral("Laptop shop %1").arg(i), 100 + i, base.addDays(i)), 0.9, s("t")});
    VaultEntry laptop = entry(s("Tech/Store"), std::nullopt, QDateTime());
    laptop.title = s("Tech/Store \u00B7 Laptop");
    laptop.file = s("/home/u/vault/2026-01-01 laptop.pdf");
    laptop.warrantyUntil = QDateTime::fromString(s("2028-01-01T12:00:00Z"), Qt::ISODate);
    laptop.warrantyEstimated = true;
    laptop.items = QStringList{s("Laptop 14")};
    findings.push_back({laptop, 0.9, s("t")});
    findings.push_back({entry(s("Studio Dentistico"), 80, base, {s("medical")}), 0.9, s("t")});
    VaultEntry nocurrency = entry(s("Boiler Service"), 120, base.addDays(40));
    findings.push_back({nocurrency, 0.9, s("t")});
    vault.list().add(findings, 5);
    // A maybe is never searched.
    vault.list().add({{entry(s("Boiler Maybe"), 50, base), 0.6, s("m")}}, 5);

    struct Case {
        QJsonObject arguments;
        QString title;
        int count;
        int rows;
        int items;
    };
    const QList<Case> cases{
        {{{s("query"), s("laptop")}}, s("Receipts for \u201claptop\u201d"), 26, 10, 20},
        {{{s("query"), s("dentist")}}, s("Nothing in the vault for \u201cdentist\u201d"), 0, 0, 0},
        {{{s("query"), s("dentist")}, {s("include_medical"), true}}, s("Receipts for \u201cdentist\u201d"), 1, 1, 1},
        {{{s("query"), s("dentist")}, {s("include_medical"), s("no")}}, s("Nothing in the vault for \u201cdentist\u201d"), 0, 0, 0},
        {{{s("query"), s("boiler")}}, s("Receipts for \u201cboiler\u201d"), 1, 1, 1},
        {{}, s("Receipts for \u201c\u201d"), 27, 10, 20},
    };
    for (const Case &c : cases) {
        const Answer a = ask(vault, c.arguments);
        EXPECT_EQ(a.card.title, c.title) << a.text.toStdString();
        EXPECT_EQ(a.card.subtitle, QString::number(c.count));
        EXPECT_EQ(a.card.rows.size(), c.rows);
        EXPECT_EQ(a.card.symbol, s("archivebox.fill"));
        EXPECT_EQ(a.reply.value(s("found")).toArray().size(), c.items) << a.text.toStdString();
    }

    // Newest first, the undated entry last; its fields as the model reads them.
    const Answer all = ask(vault, {{s("query"), s("laptop")}});
    const QJsonArray found = all.reply.value(s("found")).toArray();
    EXPECT_EQ(found.first().toObject().value(s("merchant")).toString(), s("Laptop shop 24"));
    EXPECT_EQ(found.first().toObject().value(s("amount")).toString(), s("\u20AC124"));
    const Answer one = ask(vault, {{s("query"), s("tech")}});
    const QJsonObject item = one.reply.value(s("found")).toArray().first().toObject();
    EXPECT_EQ(item.value(s("amount")).toString(), QString());
    EXPECT_EQ(item.value(s("date")).toString(), QString());
    EXPECT_TRUE(item.value(s("warranty_is_estimate")).toBool());
    EXPECT_EQ(item.value(s("items")).toArray(), QJsonArray{s("Laptop 14")});
    EXPECT_TRUE(one.card.rows.first().subtitle.startsWith(s("warranty until ")));
    EXPECT_TRUE(one.card.rows.first().subtitle.endsWith(s(" (estimated)")));
    // Slashes are written plain and keys sorted, byte for byte as Python writes the same object.
    EXPECT_TRUE(one.text.contains(s("Tech/Store")));
    QProcess python;
    python.start(s("python3"), {s("-c"), s("import json,sys; o=json.loads(sys.stdin.read()); "
                                            "sys.stdout.write(json.dumps(o, sort_keys=True, separators=(',',':'), ensure_ascii=False))")});
    python.write(one.text.toUtf8());
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), one.text);
    // An amount without a currency is shown in the home currency.
    const Answer boiler = ask(vault, {{s("query"), s("boiler")}});
    EXPECT_EQ(boiler.card.rows.first().trailing, s("\u20AC120"));
}
