// The document record and its store: the match and merge rules as tables, the expiry lines and
// renewal windows at their edges, and "documents.json" on disk (read back with jq, a damaged
// file set aside and never written over).

#include "paperwork/document.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

using namespace mivel;
using Kind = LifeDocument::Kind;

namespace {

QStringList &logged()
{
    static QStringList all;
    return all;
}

void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    logged().append(text);
}

const QTimeZone kZone = QTimeZone::systemTimeZone();

QDateTime at(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), kZone);
}

LifeDocument doc(Kind kind, const QString &title, std::optional<QDateTime> expires = {}, std::optional<QString> file = {})
{
    LifeDocument d;
    d.kind = kind;
    d.title = title;
    d.expires = expires;
    d.file = file;
    return d;
}

} // namespace

TEST(Documents, MatchRule)
{
    auto with = [](LifeDocument d, auto f) {
        f(d);
        return d;
    };
    const auto passport = doc(Kind::Passport, QStringLiteral("Passport"), at(2030, 1, 1));
    struct Case {
        const char *what;
        LifeDocument a, b;
        bool same;
    };
    const Case cases[] = {
        {"equal fingerprints, all else different",
         with(doc(Kind::Passport, "A"), [](auto &d) { d.fingerprint = "f1"; }),
         with(doc(Kind::IdCard, "B", at(2031, 1, 1)), [](auto &d) { d.fingerprint = "f1"; }), true},
        {"different fingerprints, same content",
         with(passport, [](auto &d) { d.fingerprint = "f1"; d.content = "c"; }),
         with(passport, [](auto &d) { d.fingerprint = "f2"; d.content = "c"; }), false},
        {"same content", with(passport, [](auto &d) { d.content = "c"; }),
         with(doc(Kind::Visa, "X"), [](auto &d) { d.content = "c"; }), true},
        {"same file path", doc(Kind::Visa, "X", {}, "/p/a.pdf"), doc(Kind::Contract, "Y", {}, "/p/a.pdf"), true},
        {"kinds differ", doc(Kind::Visa, "Visa"), doc(Kind::Contract, "Visa"), false},
        {"holders equal, same day", with(passport, [](auto &d) { d.holder = "h"; }),
         with(doc(Kind::Passport, "Other title", at(2030, 1, 1, 20)), [](auto &d) { d.holder = "h"; }), true},
        {"holders equal, other day", with(passport, [](auto &d) { d.holder = "h"; }),
         with(doc(Kind::Passport, "Passport", at(2030, 1, 2)), [](auto &d) { d.holder = "h"; }), false},
        {"titles differ", doc(Kind::Warranty, "Fridge"), doc(Kind::Warranty, "Oven"), false},
        {"same day, fuller title", doc(Kind::Insurance, "Car insurance", at(2027, 3, 1)),
         doc(Kind::Insurance, "car insurance", at(2027, 3, 1, 18)), true},
        {"same day, bare kind title", passport, passport, false},
        {"one undated", doc(Kind::Warranty, "Fridge", at(2027, 3, 1)), doc(Kind::Warranty, "Fridge"), true},
        {"one undated, both with files", doc(Kind::Warranty, "Fridge", at(2027, 3, 1), "/a.pdf"),
         doc(Kind::Warranty, "Fridge", {}, "/b.pdf"), false},
        // Two papers of one name running out on different days are two papers, files or not.
        {"dated on different days, no files", doc(Kind::Insurance, "Car insurance", at(2026, 3, 1)),
         doc(Kind::Insurance, "Car insurance", at(2027, 3, 1)), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LifeDocument::isSameDocument(c.a, c.b), c.same) << c.what;
}

TEST(Documents, MergeKeepsIdentityAndTheFullerRecord)
{
    QTemporaryDir dir;
    const QString existingFile = dir.filePath("passport.pdf");
    QFile(existingFile).open(QIODevice::WriteOnly);

    LifeDocument existing = doc(Kind::Passport, "Passport · Anna Rossi", at(2030, 1, 1), existingFile);
    existing.holder = "h";
    existing.note = "in the drawer";
    existing.added = at(2025, 1, 1);
    LifeDocument newer = doc(Kind::Passport, "Passport", at(2031, 1, 1), dir.filePath("gone.pdf"));
    newer.country = "IT";
    newer.added = at(2025, 6, 1);

    const LifeDocument m = LifeDocument::merging(existing, newer);
    EXPECT_EQ(m.id, existing.id);
    EXPECT_EQ(m.added, existing.added);
    EXPECT_EQ(m.expires, newer.expires);
    EXPECT_EQ(m.holder, existing.holder);
    EXPECT_EQ(m.country, QStringLiteral("IT"));
    EXPECT_EQ(m.file, existingFile) << "the path that exists wins";
    EXPECT_EQ(m.title, existing.title) << "a newer record without holder keeps the holder's title";
    EXPECT_EQ(m.note, existing.note);

    // Neither path exists: the existing one stays; no existing path: the newer one is taken.
    existing.file = dir.filePath("also-gone.pdf");
    EXPECT_EQ(LifeDocument::merging(existing, newer).file, existing.file);
    existing.file.reset();
    EXPECT_EQ(LifeDocument::merging(existing, newer).file, newer.file);
}

TEST(Documents, DeduplicateOrdersByAddedAndMergesIntoTheOldest)
{
    LifeDocument a = doc(Kind::Warranty, "Fridge");
    a.added = at(2025, 3, 1);
    LifeDocument b = doc(Kind::Visa, "Visa", at(2027, 1, 1));
    b.added = at(2025, 1, 1);
    LifeDocument c = doc(Kind::Warranty, "fridge", at(2028, 1, 1));
    c.added = at(2025, 5, 1);
    const QList<LifeDocument> kept = DocumentStore::deduplicate({a, b, c});
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].id, b.id);
    EXPECT_EQ(kept[1].id, a.id);
    EXPECT_EQ(kept[1].expires, c.expires);
}

TEST(Documents, ExpiryLinesAndRenewalEdges)
{
    const QDateTime now = at(2027, 3, 1, 23);
    struct Case {
        int days;
        const char *starts;
        bool renew; // for an ID card, window 60
    };
    const Case cases[] = {{-31, "expired ", false}, {-30, "expired ", true}, {0, "expires today", true},
                          {1, "expires in 1 day \u00B7 ", true}, {45, "expires in 45 days \u00B7 ", true},
                          {60, "expires in 60 days \u00B7 ", true}, {61, "expires ", false}};
    for (const Case &c : cases) {
        // an expiry early in its day, now late in its day: whole calendar days, not hours
        const LifeDocument d = doc(Kind::IdCard, "ID card", QDateTime(now.date().addDays(c.days), QTime(0, 30), kZone));
        SCOPED_TRACE(c.days);
        EXPECT_EQ(d.daysLeft(now), c.days);
        EXPECT_TRUE(d.expiryText(now).startsWith(QString::fromUtf8(c.starts))) << qPrintable(d.expiryText(now));
        EXPECT_EQ(d.renewNow(now), c.renew);
    }
    EXPECT_FALSE(doc(Kind::IdCard, "ID card", at(2027, 3, 1 + 0)).expiryText(now).contains(QStringLiteral("in 0")));
    EXPECT_EQ(doc(Kind::Visa, "Visa").expiryText(now), QStringLiteral("no date"));
    EXPECT_TRUE(doc(Kind::Passport, "Passport", now.addDays(120)).renewNow(now));
    EXPECT_FALSE(doc(Kind::Passport, "Passport", now.addDays(121)).renewNow(now));
    EXPECT_TRUE(doc(Kind::Passport, "Passport", now.addDays(100))
                    .renewalPrompt(now)
                    .startsWith(QStringLiteral("My passport expires ")));
}

TEST(Documents, StoreWritesOptionalKeysOnlyWhenSet)
{
    if (QStandardPaths::findExecutable("jq").isEmpty())
        GTEST_FAIL() << "jq is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("documents.json");
    {
        DocumentStore store(path);
        EXPECT_TRUE(QFile::exists(path)) << "a first start writes an empty list";
        ASSERT_TRUE(store.upsert(doc(Kind::Visa, "Visa")));
        LifeDocument p = doc(Kind::Passport, "Passport", at(2030, 1, 1));
        p.fingerprint = "0123456789abcdef01234567";
        ASSERT_TRUE(store.upsert(p));
    }
    QProcess jq;
    jq.start("jq", {"-c", "[.[] | keys]", path});
    ASSERT_TRUE(jq.waitForFinished(10000));
    EXPECT_EQ(jq.readAllStandardOutput().trimmed(),
              QByteArray(R"([["added","id","kind","note","title"],["added","expires","fingerprint","id","kind","note","title"]])"));
    QFileInfo info(path);
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST(Documents, DamagedFileIsSetAsideAndKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("documents.json");
    const QByteArray damaged = R"([{"id":"6E2B1F0A-8D59-4C6C-9E77-3F1C2B8A9D10","kind":"passport","title":"Passport","note":"","added":1},)"
                               R"({"id":"7E2B1F0A-8D59-4C6C-9E77-3F1C2B8A9D10","kind":"spaceship","title":"X","note":"","added":1}])";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    logged().clear();
    const QtMessageHandler previous = qInstallMessageHandler(&collect);
    DocumentStore store(path);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(store.all().isEmpty());
    // said, with file names only
    ASSERT_EQ(logged().size(), 1);
    EXPECT_TRUE(logged()[0].contains("couldn't read documents.json; kept it as documents.unreadable-")) << qPrintable(logged()[0]);
    EXPECT_FALSE(logged()[0].contains("Passport"));
    const QStringList aside = QDir(dir.path()).entryList({"documents.unreadable-*.json"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
}

TEST(Documents, LoadMergesDuplicatesOnlyWhenThereAreAny)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("documents.json");
    LifeDocument newer = doc(Kind::Contract, "Lease");
    newer.added = at(2025, 5, 1);
    LifeDocument older = doc(Kind::Visa, "Visa");
    older.added = at(2025, 1, 1);
    {
        PrivateStore<QList<LifeDocument>> raw(path, {});
        raw.setValue({newer, older});
        ASSERT_TRUE(raw.save());
    }
    EXPECT_EQ(DocumentStore(path).all().first().id, newer.id) << "no duplicates: stored order stays";
    LifeDocument again = doc(Kind::Contract, "lease");
    again.added = at(2025, 6, 1);
    {
        PrivateStore<QList<LifeDocument>> raw(path, {});
        raw.setValue({newer, older, again});
        ASSERT_TRUE(raw.save());
    }
    const QList<LifeDocument> merged = DocumentStore(path).all();
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged.first().id, older.id);
}

TEST(Documents, RenewalsDueSoonestFirst)
{
    DocumentStore store(std::nullopt);
    const QDateTime now = at(2027, 3, 1);
    ASSERT_TRUE(store.upsert(doc(Kind::Passport, "Passport · A", now.addDays(100))));
    ASSERT_TRUE(store.upsert(doc(Kind::Warranty, "Oven", now.addDays(45))));
    ASSERT_TRUE(store.upsert(doc(Kind::Visa, "Visa", now.addDays(-10))));
    ASSERT_TRUE(store.upsert(doc(Kind::Contract, "Lease")));
    const QList<LifeDocument> due = store.renewalsDue(now);
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due[0].title, QStringLiteral("Visa"));
    EXPECT_EQ(due[1].title, QStringLiteral("Passport · A"));
    const auto removed = store.remove(due[0].id);
    ASSERT_TRUE(removed && *removed);
    const auto again = store.remove(due[0].id);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
}

TEST(Documents, DigestsMadeBeforeTheyWereKeyedAreDroppedOnLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("documents.json");
    LifeDocument old = doc(Kind::Passport, "Passport", at(2030, 1, 1));
    old.fingerprint = "0123456789abcdef01234567"; // a plain SHA-256 of a number anyone can guess
    old.holder = "89abcdef0123456789abcdef";
    old.content = "fedcba9876543210fedcba98";
    LifeDocument keyed = doc(Kind::IdCard, "ID card", at(2031, 1, 1));
    keyed.fingerprint = "k1:00112233445566778899aabb";
    keyed.holder = "k1:bbaa99887766554433221100";
    {
        PrivateStore<QList<LifeDocument>> raw(path, {});
        raw.setValue({old, keyed});
        ASSERT_TRUE(raw.save());
    }
    { DocumentStore store(path); }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_FALSE(written.contains("0123456789abcdef01234567")) << "the unkeyed digests leave the file";
    EXPECT_FALSE(written.contains("89abcdef0123456789abcdef"));
    const QList<LifeDocument> kept = DocumentStore(path).all();
    ASSERT_EQ(kept.size(), 2) << "the records stay";
    const LifeDocument &passport = kept[0].kind == Kind::Passport ? kept[0] : kept[1];
    const LifeDocument &card = kept[0].kind == Kind::Passport ? kept[1] : kept[0];
    EXPECT_FALSE(passport.fingerprint);
    EXPECT_FALSE(passport.holder);
    EXPECT_EQ(passport.content, old.content) << "still known by its file's bytes";
    EXPECT_EQ(passport.expires, old.expires);
    EXPECT_EQ(card.fingerprint, keyed.fingerprint);
    EXPECT_EQ(card.holder, keyed.holder);
}
