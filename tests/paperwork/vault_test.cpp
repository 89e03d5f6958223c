// The receipts vault: the entry's key, title and merge rules, "vault.json" (a damaged file set
// aside and never written over, checked with jq), the private copies (never over another file,
// 0600, links not followed), removing (only copies inside the vault folder), the links to ledger
// payments, the search, the warranty notices' days, and receipts from mail through the real
// routing of readings.

#include "paperwork/vault.h"
#include "paperwork/vaultmail.h"
#include "paperwork/vaultnotices.h"
#include "paperwork/vaultsection.h"

#include "app/settingsstore.h"
#include "money/billkeys.h"
#include "mail/understanding/mailrouting.h"
#include "mail/understanding/readingstore.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>


#include <sys/stat.h>

using namespace mivel;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QDateTime at(const char *iso)
{
    return QDateTime::fromString(s(iso), Qt::ISODate);
}

VaultEntry entry(const char *merchant, std::optional<double> amount, const char *date = nullptr)
{
    VaultEntry e;
    e.merchant = s(merchant);
    e.title = s(merchant);
    e.amount = amount;
    if (date)
        e.date = at(date);
    return e;
}

Expense expense(const char *merchant, double amount, const char *date, const char *currency = "EUR")
{
    Expense x;
    x.merchant = s(merchant);
    x.amount = amount;
    x.date = at(date);
    x.currency = s(currency);
    return x;
}

int modeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(VaultEntry, KeysTitlesAndMerges)
{
    VaultEntry a = entry("Shop", 19.99);
    EXPECT_TRUE(a.key().endsWith(s("|\u2014|1999"))) << a.key().toStdString();
    VaultEntry b = entry("Shop", std::nullopt);
    b.file = s("/x/vault/2026-03-05 a.pdf");
    EXPECT_TRUE(b.key().endsWith(s("|\u2014|2026-03-05 a.pdf")));
    b.file.reset();
    EXPECT_TRUE(b.key().endsWith(s("|\u2014|\u2014")));
    // Half a cent rounds away from zero; a number that isn't one never reaches the key as cents.
    EXPECT_TRUE(entry("Shop", 0.125).key().endsWith(s("|13")));
    EXPECT_TRUE(entry("Shop", std::nan("")).key().endsWith(s("|\u2014")));
    // The day is the UTC day number.
    EXPECT_EQ(entry("Shop", 1, "2026-03-05T23:30:00Z").key().section(u'|', 1, 1), s("20517"));

    struct Title {
        QStringList items;
        const char *expected;
    };
    for (const Title &t : {Title{{}, "Shop"}, Title{{s("LAMPADA LED 22%")}, "Shop \u00B7 Lampada Led"},
                           Title{{s("Lamp 22%")}, "Shop \u00B7 Lamp 22%"}, Title{{s("a"), s("b"), s("c")}, "Shop \u00B7 3 items"},
                           Title{{s("  \t")}, "Shop"}, Title{{s("TV 55 POLLICI 4 %")}, "Shop \u00B7 Tv 55 Pollici"}})
        EXPECT_EQ(VaultEntry::titleWithItems(s("Shop"), t.items), s(t.expected)) << t.items.join(u',').toStdString();

    // A written warranty date replaces an estimated one; a second estimate never replaces a date.
    VaultEntry kept = entry("Shop", 10);
    kept.warrantyUntil = at("2027-01-01T12:00:00Z");
    kept.warrantyEstimated = true;
    VaultEntry written = kept;
    written.warrantyUntil = at("2028-06-01T12:00:00Z");
    written.warrantyEstimated.reset();
    EXPECT_EQ(kept.merged(written).warrantyUntil, written.warrantyUntil);
    VaultEntry estimate = written;
    estimate.warrantyEstimated = true;
    VaultEntry firm = kept;
    firm.warrantyEstimated = false;
    EXPECT_EQ(firm.merged(estimate).warrantyUntil, kept.warrantyUntil);
    // Tags are joined and sorted; two entries without tags give an empty list once.
    VaultEntry t1 = kept, t2 = kept;
    t1.tags = QStringList{s("work"), s("home")};
    t2.tags = QStringList{s("car"), s("work")};
    EXPECT_EQ(t1.merged(t2).tags, (QStringList{s("car"), s("home"), s("work")}));
    VaultEntry bare = entry("Shop", 10);
    EXPECT_EQ(bare.merged(bare).tags, QStringList{});
    EXPECT_NE(bare.merged(bare), bare);
    EXPECT_EQ(bare.merged(bare).merged(bare), bare.merged(bare));
}

TEST(VaultStore, AnUnreadableFileIsSetAsideAndNeverWrittenOver)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(s("vault.json"));
    // One kind the vault doesn't know makes the file unreadable as a whole.
    const QByteArray damaged = R"({"list":[{"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","kind":"receipt","merchant":"A","title":"A"},)"
                               R"({"id":"7F9619FF-8B86-D011-B42D-00CF4FC964FF","kind":"bill","merchant":"B","title":"B"}]})";
    write(file, damaged);
    Vault vault(dir.path());
    EXPECT_TRUE(vault.kept().empty());
    vault.addFindings({{entry("Shop", 12.5, "2026-03-05T10:00:00Z"), 0.9, s("test")}});
    const QStringList aside = QDir(dir.path()).entryList({s("vault.unreadable-*.json")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(dir.filePath(aside.first())), damaged);
    // The new file is private and holds the new entry with upper-case ids and seconds, as jq reads it.
    EXPECT_EQ(modeOf(file), 0600);
    QProcess jq;
    jq.start(s("jq"), {s("-r"), s(".list[0] | [.merchant, .amount, .date, (.id | test(\"^[0-9A-F-]{36}$\"))] | @tsv"), file});
    ASSERT_TRUE(jq.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(jq.readAllStandardOutput()).trimmed(), s("Shop\t12.5\t1772704800\ttrue"));
}

TEST(VaultStore, CopiesNeverReplaceAnotherFileAndAreOwnerOnly)
{
    QTemporaryDir dir;
    Vault vault(dir.path());
    const QDateTime day = at("2026-03-05T10:00:00Z");
    const std::optional<QString> first = vault.storeFile("first", s("a/b:c.pdf"), day);
    const std::optional<QString> second = vault.storeFile("second", s("a/b:c.pdf"), day);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(QFileInfo(*first).fileName(), s("2026-03-05 a-b-c.pdf"));
    EXPECT_EQ(QFileInfo(*second).fileName(), s("2026-03-05 2 a-b-c.pdf"));
    EXPECT_EQ(readAll(*first), "first");
    EXPECT_EQ(readAll(*second), "second");
    EXPECT_EQ(modeOf(*first), 0600);
    EXPECT_EQ(modeOf(*second), 0600);
    EXPECT_EQ(modeOf(dir.filePath(s("vault"))), 0700);
    // A link planted at the next name is neither followed nor replaced.
    const QString target = dir.filePath(s("outside.txt"));
    write(target, "keep me");
    ASSERT_TRUE(QFile::link(target, dir.filePath(s("vault/2026-03-05 3 a-b-c.pdf"))));
    const std::optional<QString> third = vault.storeFile("third", s("a/b:c.pdf"), day);
    ASSERT_TRUE(third);
    EXPECT_EQ(QFileInfo(*third).fileName(), s("2026-03-05 4 a-b-c.pdf"));
    EXPECT_EQ(readAll(target), "keep me");
    // A name that would hide the file or climb out of the folder stays inside, visible.
    const std::optional<QString> dotted = vault.storeFile("x", s("../../etc.pdf"), day);
    ASSERT_TRUE(dotted);
    EXPECT_EQ(QFileInfo(*dotted).absolutePath(), QFileInfo(dir.filePath(s("vault"))).absoluteFilePath());
}

TEST(VaultStore, RemovingDeletesOnlyCopiesInsideTheVault)
{
    QTemporaryDir dir;
    Vault vault(dir.path());
    const std::optional<QString> copy = vault.storeFile("pdf", s("r.pdf"), at("2026-03-05T10:00:00Z"));
    ASSERT_TRUE(copy);
    QDir().mkpath(dir.filePath(s("vault-old")));
    const QString sibling = dir.filePath(s("vault-old/r.pdf"));
    const QString climbing = dir.filePath(s("vault/../mine.pdf"));
    write(sibling, "theirs");
    write(dir.filePath(s("mine.pdf")), "theirs");
    struct Case {
        QString file;
        bool deleted;
    };
    int n = 0;
    for (const Case &c : {Case{*copy, true}, Case{sibling, false}, Case{climbing, false}}) {
        VaultEntry e = entry("Shop", 10 + ++n, "2026-03-05T10:00:00Z");
        e.file = c.file;
        vault.addFindings({{e, 0.9, s("t")}});
        ASSERT_TRUE(vault.remove(e));
        EXPECT_EQ(QFileInfo::exists(c.file), !c.deleted) << c.file.toStdString();
    }
    EXPECT_TRUE(vault.kept().empty());
    // The removed paper doesn't come back; the same shop with another amount does.
    VaultEntry again = entry("Shop", 11, "2026-03-05T10:00:00Z");
    vault.addFindings({{again, 0.9, s("t")}});
    EXPECT_TRUE(vault.kept().empty());
    vault.addFindings({{entry("Shop", 99, "2026-03-05T10:00:00Z"), 0.9, s("t")}});
    EXPECT_EQ(vault.kept().size(), 1u);
}

TEST(VaultStore, FindingsGroupAndTheSixthMaybeWaits)
{
    Vault vault(QString{});
    VaultEntry a = entry("Shop", 10, "2026-03-05T10:00:00Z");
    VaultEntry twin = a;
    twin.id = QUuid::createUuid();
    twin.file = s("/tmp/x.pdf");
    const auto r = vault.addFindings({{a, 0.6, s("a")}, {twin, 0.72, s("b")}});
    // 0.72 + 0.05 crosses the sure line: one entry, kept, with the file of the other.
    ASSERT_EQ(r.added.size(), 1u);
    EXPECT_EQ(r.added.front().file, twin.file);
    std::vector<Finding<VaultEntry>> unsure;
    for (int i = 0; i < 6; ++i)
        unsure.push_back({entry("Other", 20 + i, "2026-03-05T10:00:00Z"), 0.6, s("u")});
    EXPECT_EQ(vault.addFindings(unsure).maybes.size(), 5u);
}

TEST(VaultLinks, TieReceiptsToTheirPayments)
{
    struct Case {
        const char *name;
        double receipt;
        std::optional<QString> currency;
        Expense payment;
        bool linked;
    };
    const QList<Case> cases{
        {"within 1 %", 20.00, s("EUR"), expense("SHOP MILANO", -19.90, "2026-03-05T10:00:00Z"), true},
        {"beyond 1 %", 20.00, s("EUR"), expense("SHOP MILANO", -19.70, "2026-03-05T10:00:00Z"), false},
        {"a cent at least", 0.50, s("EUR"), expense("SHOP MILANO", -0.51, "2026-03-05T10:00:00Z"), true},
        {"day before", 20.00, s("EUR"), expense("SHOP MILANO", -20.00, "2026-03-04T10:00:00Z"), true},
        {"day and a second before", 20.00, s("EUR"), expense("SHOP MILANO", -20.00, "2026-03-04T09:59:59Z"), false},
        {"four days after", 20.00, s("EUR"), expense("SHOP MILANO", -20.00, "2026-03-09T10:00:00Z"), true},
        {"four days and a second", 20.00, s("EUR"), expense("SHOP MILANO", -20.00, "2026-03-09T10:00:01Z"), false},
        {"money in", 20.00, s("EUR"), expense("SHOP MILANO", 20.00, "2026-03-05T10:00:00Z"), false},
        {"symbol is the code", 20.00, s("EUR"), expense("SHOP MILANO", -20.00, "2026-03-05T10:00:00Z", "\u20AC"), true},
        {"another currency", 20.00, s("EUR"), expense("SHOP MILANO", -20.00, "2026-03-05T10:00:00Z", "USD"), false},
        {"no currency on the receipt", 20.00, std::nullopt, expense("SHOP MILANO", -20.00, "2026-03-05T10:00:00Z", "GBP"), true},
        {"another shop", 20.00, s("EUR"), expense("BAR ROSSI", -20.00, "2026-03-05T10:00:00Z"), false},
    };
    for (const Case &c : cases) {
        Vault vault(QString{});
        VaultEntry e = entry("Shop", c.receipt, "2026-03-05T10:00:00Z");
        e.currency = c.currency;
        vault.list().add({{e, 0.9, s("t")}});
        EXPECT_EQ(vault.linkToExpenses({c.payment}, s("IT"), std::nullopt), c.linked ? 1 : 0) << c.name;
        EXPECT_EQ(vault.kept().front().expenseID.has_value(), c.linked) << c.name;
    }
}

TEST(VaultLinks, EachPaymentOnceNewestFirstAndThroughSameMerchant)
{
    Vault vault(QString{});
    VaultEntry first = entry("Farmacia Centrale", 30, "2026-03-05T10:00:00Z");
    VaultEntry second = entry("Farmacia Centrale", 30.2, "2026-03-05T11:00:00Z");
    vault.list().add({{first, 0.9, s("a")}, {second, 0.9, s("b")}});
    const Expense older = expense("POS FARMACIA CENTRALE 0042", -30.1, "2026-03-05T12:00:00Z");
    const Expense newer = expense("POS FARMACIA CENTRALE 0042", -30.1, "2026-03-06T12:00:00Z");
    // Newest first: the first entry takes the newer payment, the second the older one; a second
    // run ties nothing again.
    EXPECT_EQ(vault.linkToExpenses({newer, older}, s("IT"), std::nullopt), 2);
    EXPECT_EQ(vault.kept()[0].expenseID, newer.id);
    EXPECT_EQ(vault.kept()[1].expenseID, older.id);
    EXPECT_EQ(vault.linkToExpenses({newer, older}, s("IT"), std::nullopt), 0);
    // A shared word shorter than three letters is no match (the second name's words count).
    EXPECT_FALSE(sameMerchant(s("AB SHOP"), s("AB")));
    EXPECT_TRUE(sameMerchant(s("POS FARMACIA CENTRALE"), s("Farmacia")));
}

TEST(VaultSearch, FindsEveryWordFoldedAndHidesMedicalReceipts)
{
    Vault vault(QString{});
    auto add = [&](const char *merchant, const char *date, QStringList tags = {}, const char *text = "") {
        VaultEntry e = entry(merchant, 10, date);
        if (!tags.isEmpty())
            e.tags = tags;
        if (*text)
            e.text = s(text);
        vault.list().add({{e, 0.9, s("t")}});
        return e;
    };
    add("Café Müller", "2026-01-05T10:00:00Z");
    add("Studio Dentistico Rossi", "2026-02-05T10:00:00Z", {s("medical")});
    add("Clinica Bianchi", "2026-02-06T10:00:00Z", {s("Medical")});
    add("Farmacia Verdi", "2026-02-07T10:00:00Z", {s("possiblyMedical")});
    add("Media World", "2026-03-05T10:00:00Z", {}, "TV 55 pollici, garanzia due anni");
    add("Bob\u2019s Boilers", "2026-03-06T10:00:00Z");
    VaultEntry undated = entry("Undated Shop", 5);
    vault.list().add({{undated, 0.9, s("t")}});

    struct Case {
        const char *query;
        bool medical;
        QStringList merchants;
    };
    const QList<Case> cases{
        {"CAFE", false, {s("Café Müller")}},
        {"müller", false, {s("Café Müller")}},
        {"dentist", false, {}},
        {"dentist", true, {s("Studio Dentistico Rossi")}},
        {"clinica", false, {}},     // any case of the tag hides it
        {"farmacia", false, {}},    // a possibly medical receipt is private too
        {"a tv", false, {s("Media World")}},
        {"pollici media", false, {s("Media World")}},
        {"bob's", false, {s("Bob\u2019s Boilers")}},
        {"x", false, {s("Bob\u2019s Boilers"), s("Media World"), s("Café Müller"), s("Undated Shop")}},
    };
    for (const Case &c : cases) {
        QStringList found;
        for (const VaultEntry &e : vault.search(s(c.query), c.medical))
            found << e.merchant;
        EXPECT_EQ(found, c.merchants) << c.query;
    }
    // The search's own fold says what the shared rule says, for plain and accented text alike.
    for (const char *text : {" Café Müller\t", "STRASSE Straße", "Bob\u2019s\u00A0Boilers", "\U0001D400 emoji \U0001F600",
                             "Ǆemal ΣΊΣΥΦΟΣ", "plain ascii TEXT"})
        EXPECT_EQ(vaultFold(s(text)), foldText(s(text))) << text;
    // A change to the list is seen at the next keystroke.
    add("Caffè Nero", "2026-03-07T10:00:00Z");
    EXPECT_EQ(vault.search(s("caffe"), false).size(), 1u);
}

TEST(VaultNotices, WarrantiesEndingWithinThirtyDays)
{
    Vault vault(QString{});
    const QDateTime now = at("2026-03-05T23:00:00+01:00");
    struct Case {
        const char *merchant;
        std::optional<double> amount;
        qint64 endsIn; // seconds from now
        bool estimated;
        bool told;
    };
    const QList<Case> cases{
        {"Exactly thirty days", 500, 30 * 86400, false, true},
        {"A second later", 501, 30 * 86400 + 1, false, false},
        {"Ended a second ago", 502, -1, false, false},
        {"Cheap", 99.99, 86400, false, false},
        {"Hundred", 100.00, 86400, false, true},
        {"No amount", std::nullopt, 86400, false, true},
        {"Dishwasher", 600, 2 * 86400, true, true},
    };
    for (const Case &c : cases) {
        VaultEntry e = entry(c.merchant, c.amount, "2026-01-01T10:00:00Z");
        e.warrantyUntil = now.addSecs(c.endsIn);
        if (c.estimated)
            e.warrantyEstimated = true;
        vault.list().add({{e, 0.9, s("t")}});
    }
    const QList<PaperworkNotice> told = warrantyNotices(vault, now, true);
    QStringList titles;
    for (const PaperworkNotice &n : told)
        titles << n.body.section(s(". Anything"), 0, 0);
    EXPECT_EQ(titles, (QStringList{s("Exactly thirty days"), s("Hundred"), s("No amount"),
                                   s("Dishwasher \u00B7 estimated from the purchase date")}));
    for (const PaperworkNotice &n : told) {
        EXPECT_TRUE(n.key.startsWith(s("warranty|")));
        // Stale at the coming local midnight, not 24 hours on.
        EXPECT_EQ(n.validUntil, now.toLocalTime().date().addDays(1).startOfDay());
        EXPECT_EQ(n.prompt, PaperworkNotice::Prompt::ShowWarrantyReceipt);
    }
    EXPECT_EQ(told[1].title, s("A warranty ends tomorrow"));
    EXPECT_TRUE(warrantyNotices(vault, now, false).isEmpty());
}

TEST(VaultNotices, TheThresholdIsAHundredInTheHomeCurrency)
{
    // A home in Italy (euros), with one day of euro reference rates: 160 yen and 0.85 pounds a euro.
    RatesDay day;
    day.date = at("2026-03-01T16:00:00+01:00");
    day.perEuro = {{s("JPY"), 160.0}, {s("GBP"), 0.85}};
    Vault vault(QString{}, VaultLedger{{}, [] { return std::pair<QString, std::optional<QString>>{s("IT"), std::nullopt}; },
                                       {}, [day] { return QList<RatesDay>{day}; }});
    const QDateTime now = at("2026-03-05T10:00:00+01:00");
    struct Case {
        const char *merchant;
        double amount;
        const char *currency;
        bool told;
    };
    const QList<Case> cases{
        {"Rice cooker in yen", 9800, "JPY", false},  // 61.25 €
        {"Camera in yen", 48000, "JPY", true},       // 300 €
        {"Kettle in pounds", 90, "GBP", true},       // 105.88 €
        {"Toaster in pounds", 80, "£", false},  // 94.12 €, written as a sign
        {"Lamp in euros", 99.99, "EUR", false},
        {"Sofa in euros", 100, "€", true},
        {"Radio in francs", 40, "CHF", true},        // no rate: not held to the threshold
    };
    for (const Case &c : cases) {
        VaultEntry e = entry(c.merchant, c.amount, "2026-02-20T10:00:00Z");
        e.currency = s(c.currency);
        e.warrantyUntil = now.addDays(3);
        vault.list().add({{e, 0.9, s("t")}});
    }
    QStringList told, expected;
    for (const VaultEntry &e : vault.warrantiesEnding(30, now))
        told << e.merchant;
    for (const Case &c : cases)
        if (c.told)
            expected << s(c.merchant);
    EXPECT_EQ(told.join(s(", ")).toStdString(), expected.join(s(", ")).toStdString());
}

TEST(VaultMail, ReceiptReadingsBecomeEntries)
{
    QTemporaryDir dir;
    Vault vault(dir.path());
    auto mailWith = [](MailSense::Reading r) {
        MailItem m;
        m.header.sender = s("Amazon.it <no-reply@amazon.it>");
        m.header.received = at("2026-03-05T10:00:00Z");
        m.body = QString(10000, u'x');
        r.kind = s("receipt");
        r.summary = s("Order total");
        m.sense = r;
        return m;
    };
    MailSense::Reading sure;
    sure.merchant = s("Media World");
    sure.amount = 12.3451;
    sure.invoice = s("F-2026-11");
    sure.warrantyUntil = s("2027-02-30");
    MailItem m = mailWith(sure);
    m.files = {{s("terms.txt"), "t"}, {s("photo.HEIC"), "heic"}, {s("invoice.pdf"), "pdf"}};
    EXPECT_EQ(readFromMail(vault, m), 1);
    ASSERT_EQ(vault.kept().size(), 1u);
    const VaultEntry kept = vault.kept().front();
    EXPECT_EQ(kept.kind, VaultEntry::Kind::Invoice);
    EXPECT_EQ(kept.amount, 12.35);
    EXPECT_FALSE(kept.warrantyUntil); // no 30 February
    EXPECT_EQ(kept.text->size(), 4000);
    ASSERT_TRUE(kept.file);
    EXPECT_TRUE(kept.file->endsWith(s("2026-03-05 photo.HEIC")));
    EXPECT_EQ(readAll(*kept.file), "heic");
    // The same receipt from a second mail is merged, counts nothing and leaves no second copy.
    EXPECT_EQ(readFromMail(vault, m), 0);
    EXPECT_EQ(QDir(dir.filePath(s("vault"))).entryList(QDir::Files).size(), 1);

    // Unsure: a maybe; no merchant: the sender's company; forwarded: the first sender's.
    MailSense::Reading unsure;
    unsure.certainty = s("unsure");
    unsure.amount = 12.3449;
    unsure.warrantyUntil = s("2027-02-28");
    MailItem fwd = mailWith(unsure);
    EXPECT_EQ(readFromMail(vault, fwd), 1);
    const VaultEntry maybe = vault.list().store().value().maybes.front();
    EXPECT_EQ(maybe.kind, VaultEntry::Kind::Receipt);
    EXPECT_EQ(maybe.amount, 12.34);
    EXPECT_EQ(maybe.warrantyUntil->toLocalTime().time().hour(), 12);
    EXPECT_FALSE(maybe.merchant.isEmpty());
    MailSense::Reading forwarded;
    forwarded.amount = 5;
    MailItem f2 = mailWith(forwarded);
    f2.forwardedFrom = s("ordini@negozio-rossi.it");
    EXPECT_EQ(readFromMail(vault, f2), 1);
    EXPECT_TRUE(vault.kept().back().merchant.contains(s("egozio"), Qt::CaseInsensitive)) << vault.kept().back().merchant.toStdString();
    // A reading's amount that is no number is dropped, not turned into cents.
    MailSense::Reading huge;
    huge.merchant = s("Big");
    huge.amount = 1e300;
    EXPECT_EQ(readFromMail(vault, mailWith(huge)), 1);
    EXPECT_FALSE(vault.kept().back().amount);

    // A refund is kept as money back, never as money spent.
    MailSense::Reading refund;
    refund.merchant = s("Zalando");
    refund.amount = -24.99;
    EXPECT_EQ(readFromMail(vault, mailWith(refund)), 1);
    EXPECT_EQ(vault.kept().back().merchant, s("Zalando"));
    EXPECT_EQ(vault.kept().back().amount, -24.99);

    // A receipt first read without a copy takes the one a later mail brings.
    MailSense::Reading bare;
    bare.merchant = s("Libreria Roma");
    bare.amount = 18;
    bare.invoice = s("LR-7");
    EXPECT_EQ(readFromMail(vault, mailWith(bare)), 1);
    EXPECT_FALSE(vault.kept().back().file);
    MailItem withCopy = mailWith(bare);
    withCopy.files = {{s("receipt.pdf"), "pdf"}};
    (void)readFromMail(vault, withCopy);
    const auto listed = vault.kept();
    const auto roma = std::find_if(listed.begin(), listed.end(),
                                   [](const VaultEntry &e) { return e.merchant == s("Libreria Roma"); });
    ASSERT_NE(roma, listed.end());
    ASSERT_TRUE(roma->file);
    EXPECT_EQ(readAll(*roma->file), "pdf");
}

TEST(VaultMail, AReceiptMailReachesTheVaultThroughTheRouting)
{
    QTemporaryDir dir;
    ReadingStore store(dir.filePath(s("understanding.sqlite")));
    SettingsStore settings(dir.filePath(s("config")), s("vault.routing.test"));
    MailRouting routing(store, settings, SenderCheckSources{});
    Vault vault(dir.path());
    int told = 0;
    routing.registerHandler(ReadingFeature::Receipts, std::make_shared<VaultMailHandler>(vault, [&] { ++told; }));

    MailItem item;
    item.header.ref = MailHeader::Gmail{s("18c2")};
    item.header.messageID = s("<r1@shop.example>");
    item.header.sender = s("Studio Dentistico Rossi <info@rossi.example>");
    item.header.received = at("2026-03-05T10:00:00Z");
    item.body = s("Fattura per pulizia dentale, totale 80,00 EUR");
    item.files = {{s("fattura.pdf"), "%PDF-1.4 receipt"}};
    MailSense::Reading r;
    r.kind = s("receipt");
    r.summary = s("Dental cleaning");
    r.merchant = s("Studio Dentistico Rossi");
    r.amount = 80;
    r.currency = s("EUR");
    r.tags = QStringList{s("medical")};
    r.read = at("2026-03-05T10:05:00Z");
    test::await(routing.routeReadings({r}, item, false, at("2026-03-05T10:05:00Z")));
    ASSERT_EQ(vault.kept().size(), 1u);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(vault.kept().front().tags, QStringList{s("medical")});
    EXPECT_EQ(readAll(*vault.kept().front().file), "%PDF-1.4 receipt");

    // Switched off, the routing hands nothing to the vault.
    settings.setValue(s("life.receipts"), false);
    item.header.messageID = s("<r2@shop.example>");
    r.amount = 90;
    test::await(routing.routeReadings({r}, item, false, at("2026-03-05T10:05:00Z")));
    EXPECT_EQ(vault.kept().size(), 1u);
}

TEST(VaultMail, AReceiptFileReadAsMailIsKeptWithItsCopy)
{
    QTemporaryDir dir;
    Vault vault(dir.path());
    int told = 0;
    // The amount is told in the paper's currency; without one, in the home region's.
    QString home = s("GBP");
    VaultFileRoute route(vault, [&] { ++told; }, [&] { return home; });
    FileReading unnamed;
    unnamed.file = dir.filePath(s("Ricevuta Londra.pdf"));
    write(unnamed.file, "%PDF-1.4 pharmacy london");
    unnamed.mail.header.sender = s("a file on their computer");
    unnamed.mail.header.received = at("2026-03-04T10:00:00Z");
    unnamed.reading.kind = s("receipt");
    unnamed.reading.merchant = s("Boots");
    unnamed.reading.amount = 7.25;
    const std::optional<FileRouteOutcome> inHome = test::await(route.route(unnamed));
    ASSERT_TRUE(inHome);
    EXPECT_EQ(std::get<FileOutcome::Receipt>(*inHome).text, s("Boots · £7.25"));
    ASSERT_TRUE(vault.remove(vault.kept().front()));
    told = 0;

    const QString path = dir.filePath(s("Scontrino Farmacia.pdf"));
    write(path, "%PDF-1.4 pharmacy");
    FileReading reading;
    reading.file = path;
    reading.text = s("FARMACIA VERDI totale 18,50");
    reading.mail.header.sender = s("a file on their computer");
    reading.mail.header.received = at("2026-03-05T10:00:00Z");
    reading.reading.kind = s("receipt");
    reading.reading.summary = s("Pharmacy");
    reading.reading.merchant = s("Farmacia Verdi");
    reading.reading.amount = 18.5;
    reading.reading.currency = s("EUR");
    const std::optional<FileRouteOutcome> outcome = test::await(route.route(reading));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(std::get<FileOutcome::Receipt>(*outcome).text, s("Farmacia Verdi · €18.50"));
    ASSERT_EQ(vault.kept().size(), 1u);
    EXPECT_EQ(vault.kept().front().source, s("file"));
    EXPECT_EQ(readAll(*vault.kept().front().file), "%PDF-1.4 pharmacy");
    EXPECT_EQ(told, 1);
    // Read again: the same paper, no second copy; removed: not placed again.
    ASSERT_TRUE(test::await(route.route(reading)));
    EXPECT_EQ(QDir(dir.filePath(s("vault"))).entryList(QDir::Files).size(), 1);
    ASSERT_TRUE(vault.remove(vault.kept().front()));
    EXPECT_FALSE(test::await(route.route(reading)));
    EXPECT_TRUE(QDir(dir.filePath(s("vault"))).entryList(QDir::Files).isEmpty());
}

TEST(VaultSectionModel, OpensOnlyPapersInsideTheVault)
{
    QTemporaryDir dir;
    Vault vault(dir.path());
    QStringList opened;
    VaultSection section({&vault, {}, [&](const QString &path) { opened << path; }, [] { return at("2026-03-10T10:00:00Z"); }});
    VaultEntry inside = entry("Shop", 10, "2026-03-05T10:00:00Z");
    inside.file = vault.storeFile("%PDF-1.4", s("r.pdf"), inside.date);
    VaultEntry script = entry("Shop", 11, "2026-03-05T10:00:00Z");
    script.file = vault.storeFile("#!/bin/sh", s("run.sh"), script.date);
    VaultEntry outside = entry("Shop", 12, "2026-03-05T10:00:00Z");
    outside.file = dir.filePath(s("elsewhere.pdf"));
    write(*outside.file, "%PDF-1.4");
    vault.addFindings({{inside, 0.9, s("t")}, {script, 0.9, s("t")}, {outside, 0.9, s("t")}});
    section.reload();
    for (const VaultEntry &e : {inside, script, outside})
        section.open(e.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(opened, QStringList{QFileInfo(*inside.file).canonicalFilePath()});
}
