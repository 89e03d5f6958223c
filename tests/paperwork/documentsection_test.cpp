// The documents section over a real documents file: its tiles' days rings and lines, "Open" and
// "Help me renew"; "Stop keeping" offers the document back in the undo bar, and a list that
// couldn't be written keeps the document and says why; the document tools answer a failed save
// as an error, never "kept" or "removed".

#include "paperwork/documentsection.h"
#include "paperwork/documenttools.h"
#include "paperwork/upkeepsection.h"

#include "agent/chat/card.h"
#include "agent/tooltestsupport.h"
#include "app/settingsstore.h"
#include "support/coro.h"
#include "support/filesizelimit.h"
#include "support/wait.h"
#include "platform/signalwait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace mivel;
using mivel::test::await;

namespace {

LifeDocument named(const QString &title, LifeDocument::Kind kind = LifeDocument::Kind::Contract)
{
    LifeDocument d;
    d.kind = kind;
    d.title = title;
    d.note = QString(200, u'n'); // long enough that a list of two never fits in the size limit
    d.expires = QDateTime(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc());
    return d;
}

QStringList titles(const QList<LifeDocument> &list)
{
    QStringList out;
    for (const LifeDocument &d : list)
        out << d.title;
    out.sort();
    return out;
}

class Documents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<SettingsStore>(dir.filePath("cfg"), QStringLiteral("test"));
        store = std::make_unique<DocumentStore>(dir.filePath("documents.json"));
        ASSERT_TRUE(store->upsert(lease));
        ASSERT_TRUE(store->upsert(policy));
    }

    QList<LifeDocument> onDisk() const { return DocumentStore(dir.filePath("documents.json")).all(); }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<DocumentStore> store;
    LifeDocument lease = named("Lease");
    LifeDocument policy = named("Home policy", LifeDocument::Kind::Insurance);
};

} // namespace

TEST_F(Documents, StopKeepingOffersTheDocumentBack)
{
    DocumentsSection section(*store, *settings);
    int edits = 0;
    QObject::connect(&section, &DocumentsSection::edited, [&] { ++edits; });
    section.stopKeeping(lease.id.toString());
    EXPECT_EQ(titles(onDisk()), QStringList{"Home policy"});
    EXPECT_EQ(section.documents().size(), 1);
    ASSERT_TRUE(section.undo().shown());
    EXPECT_EQ(section.undo().title(), QStringLiteral("Stopped keeping \u201cLease\u201d"));
    section.undo().undo();
    EXPECT_FALSE(section.undo().shown());
    EXPECT_EQ(titles(onDisk()), (QStringList{"Home policy", "Lease"}));
    EXPECT_EQ(section.documents().size(), 2) << "shown again at once";
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(store->all().value(1).id == lease.id || store->all().value(0).id == lease.id, true) << "the same record";
}

// The tile's days ring and lines from the days left: the ring's fraction of a year (at least
// 0.03, full from 365), green above 29 days, the figure in days below 1000 and whole years from
// there; no ring without a date or once run out; the line orange below 30 days and red after.
TEST_F(Documents, TheTileCountsTheDaysLeftOnItsRing)
{
    const QDateTime now(QDate(2027, 3, 1), QTime(12, 0));
    struct Case {
        std::optional<int> days;
        bool ring;
        double fraction;
        QString tint, figure, unit, figureTone, lineTone;
        bool large;
    } cases[] = {
        {0, true, 0.03, "#FF9F0A", "0", "days", "orange", "orange", true},
        {29, true, 29 / 365.0, "#FF9F0A", "29", "days", "orange", "orange", true},
        {30, true, 30 / 365.0, "#30D158", "30", "days", "primary", "secondary", true},
        {99, true, 99 / 365.0, "#30D158", "99", "days", "primary", "secondary", true},
        {100, true, 100 / 365.0, "#30D158", "100", "days", "primary", "secondary", false},
        {365, true, 1.0, "#30D158", "365", "days", "primary", "secondary", false},
        {999, true, 1.0, "#30D158", "999", "days", "primary", "secondary", false},
        {1000, true, 1.0, "#30D158", "2y", "", "primary", "secondary", false},
        {-5, false, 0, "", "", "", "", "red", false},
        {std::nullopt, false, 0, "", "", "", "", "secondary", false},
    };
    for (const Case &c : cases) {
        DocumentStore documents(dir.filePath("tile.json"));
        LifeDocument d = named("Passport", LifeDocument::Kind::Passport);
        d.note.clear();
        // Early on its day, before `now`'s hour: one that ran out this morning has expired, though
        // its ring still counts today.
        d.expires = c.days ? std::optional<QDateTime>(QDateTime(now.date().addDays(*c.days), QTime(8, 0))) : std::nullopt;
        ASSERT_TRUE(documents.upsert(d));
        DocumentsSection section(documents, *settings);
        section.setClock([now] { return now; });
        section.reload();
        const QVariantMap row = section.documents().value(0).toMap();
        const std::string tag = c.days ? std::to_string(*c.days) : "no date";
        EXPECT_EQ(row.value("kind").toString(), "") << tag << ": the title says the kind";
        EXPECT_EQ(row.value("expiryTone").toString(), c.lineTone) << tag;
        const QVariant ring = row.value("ring");
        ASSERT_EQ(ring.isValid() && !ring.isNull(), c.ring) << tag;
        if (c.ring) {
            const QVariantMap r = ring.toMap();
            EXPECT_NEAR(r.value("fraction").toDouble(), c.fraction, 1e-9) << tag;
            EXPECT_EQ(r.value("tint").toString(), c.tint) << tag;
            EXPECT_EQ(r.value("figure").toString(), c.figure) << tag;
            EXPECT_EQ(r.value("unit").toString(), c.unit) << tag;
            EXPECT_EQ(r.value("figureTone").toString(), c.figureTone) << tag;
            EXPECT_EQ(r.value("large").toBool(), c.large) << tag;
        }
        EXPECT_EQ(row.value("dated").toBool(), c.days.has_value()) << tag;
        if (c.days && *c.days <= 0)
            EXPECT_TRUE(row.value("expiry").toString().startsWith("Expired ")) << tag;
        else if (c.days)
            EXPECT_TRUE(row.value("expiry").toString().startsWith("Expires ")) << tag;
        else
            EXPECT_EQ(row.value("expiry").toString(), "no date") << tag;
        QFile::remove(dir.filePath("tile.json"));
    }
}

// "Open" opens the document's own file while it is there, and says so once it has gone; "Help
// me renew" asks the chat with the document's renewal request, only where a chat is given and
// the document has a date.
TEST_F(Documents, OpenAndHelpMeRenew)
{
    QFile file(dir.filePath("lease.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    LifeDocument withFile = named("Flat lease");
    withFile.file = file.fileName();
    ASSERT_TRUE(store->upsert(withFile));
    DocumentsSection section(*store, *settings);
    QStringList opened;
    section.useOpener([&](const QString &path) { opened << path; });
    QString rowFile;
    for (const QVariant &v : section.documents())
        if (v.toMap().value("id").toString() == withFile.id.toString(QUuid::WithoutBraces))
            rowFile = v.toMap().value("file").toString();
    EXPECT_EQ(QFileInfo(rowFile).canonicalFilePath(), QFileInfo(file.fileName()).canonicalFilePath());
    section.openFile(withFile.id.toString(QUuid::WithoutBraces));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened.front()).canonicalFilePath(), QFileInfo(file.fileName()).canonicalFilePath());
    ASSERT_TRUE(QFile::remove(file.fileName()));
    section.openFile(withFile.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(section.message(), QStringLiteral("The file of \u201cFlat lease\u201d isn't where it was."));
    EXPECT_TRUE(section.failed()) << "a failure, drawn as an error";

    EXPECT_FALSE(section.canAsk());
    section.helpRenew(lease.id.toString(QUuid::WithoutBraces)); // nothing to ask: nothing happens
    QStringList asked;
    section.useAsk([&](const QString &request) { asked << request; });
    EXPECT_TRUE(section.canAsk());
    section.helpRenew(lease.id.toString(QUuid::WithoutBraces));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front(), lease.renewalPrompt(QDateTime::currentDateTime()));
    EXPECT_TRUE(asked.front().endsWith("Help me renew it: what do I need, and where do I book it?"));
    // Without a date there is nothing to renew by: nothing is asked.
    LifeDocument undated = named("Warranty card", LifeDocument::Kind::Warranty);
    undated.expires.reset();
    ASSERT_TRUE(store->upsert(undated));
    section.reload();
    section.helpRenew(undated.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(Documents, AFailedSaveKeepsTheDocumentAndSaysSo)
{
    DocumentsSection section(*store, *settings);
    {
        test::FileSizeLimit full(64);
        section.stopKeeping(lease.id.toString());
    }
    EXPECT_EQ(titles(onDisk()), (QStringList{"Home policy", "Lease"}));
    EXPECT_EQ(titles(store->all()), (QStringList{"Home policy", "Lease"})) << "the list shows what the file holds";
    EXPECT_EQ(section.documents().size(), 2);
    EXPECT_FALSE(section.undo().shown()) << "nothing to undo";
    EXPECT_FALSE(section.message().isEmpty());
}

TEST_F(Documents, ToolsAnswerAFailedSaveAsAnError)
{
    DocumentToolEnv env;
    env.store = store.get();
    env.home = dir.path();
    env.scan = [](QString, QDateTime) -> QCoro::Task<QList<LifeDocument>> {
        co_return QList<LifeDocument>{named("Car insurance", LifeDocument::Kind::Insurance)};
    };
    const auto run = [&](const QString &name, const QJsonObject &arguments, test::FakeToolContext &context) {
        for (const ToolPtr &t : documentTools(env))
            if (t->name() == name) {
                test::FileSizeLimit full(64);
                return await(t->run(arguments, context));
            }
        return std::expected<ToolReply, ToolError>(std::unexpected(ToolError{"no tool"}));
    };
    struct Case {
        const char *tool;
        QJsonObject arguments;
    };
    const Case cases[] = {
        {"add_document", {{"kind", "visa"}, {"expires", "2031-02-02"}}},
        {"remove_document", {{"title", "Lease"}}},
        {"find_documents", {}},
    };
    for (const Case &c : cases) {
        test::FakeToolContext context;
        const auto reply = run(c.tool, c.arguments, context);
        EXPECT_FALSE(reply && !reply->isError) << c.tool << ": " << (reply ? qPrintable(reply->text) : "");
        for (const Card &shown : context.shown)
            EXPECT_FALSE(shown.as<Card::Done>()) << c.tool << " showed a done card";
        EXPECT_EQ(titles(onDisk()), (QStringList{"Home policy", "Lease"})) << c.tool;
        EXPECT_EQ(titles(store->all()), (QStringList{"Home policy", "Lease"})) << c.tool;
    }
}

TEST_F(Documents, StopFollowingACarOrHomeJobOffersItBack)
{
    UpkeepStore upkeep(dir.filePath("upkeep.json"), *store);
    UpkeepSection section(upkeep, *store, *settings, [] { return QStringLiteral("DE"); });
    section.follow("tyres");
    section.follow("smoke");
    ASSERT_EQ(section.cards().size(), 2);
    const QString first = section.cards().first().toMap()["id"].toString();
    const QString title = section.cards().first().toMap()["title"].toString();
    section.stopFollowing(first);
    EXPECT_EQ(section.cards().size(), 1);
    EXPECT_EQ(UpkeepStore(dir.filePath("upkeep.json"), *store).items().size(), 1);
    ASSERT_TRUE(section.undo().shown());
    EXPECT_EQ(section.undo().title(), QStringLiteral("Stopped following \u201c%1\u201d").arg(title));
    section.undo().undo();
    ASSERT_EQ(section.cards().size(), 2);
    EXPECT_EQ(section.cards().first().toMap()["id"].toString(), first) << "back where it stood";
    EXPECT_EQ(UpkeepStore(dir.filePath("upkeep.json"), *store).items().size(), 2);

    // The list can't be written: the job stays, and nothing is offered.
    section.undo().dismiss();
    {
        test::FileSizeLimit full(64);
        section.stopFollowing(first);
    }
    EXPECT_EQ(section.cards().size(), 2);
    EXPECT_FALSE(section.undo().shown());
    EXPECT_FALSE(section.message().isEmpty());
}

TEST_F(Documents, CarAndHomeFollowsItsSwitch)
{
    UpkeepStore upkeep(dir.filePath("upkeep.json"), *store);
    UpkeepSection section(upkeep, *store, *settings, [] { return QStringLiteral("DE"); });
    EXPECT_TRUE(section.on()) << "on until the user turns it off";
    settings->setValue(QStringLiteral("life.upkeep"), false);
    section.reload();
    EXPECT_FALSE(section.on());
    settings->setValue(QStringLiteral("life.upkeep"), true);
    section.reload();
    EXPECT_TRUE(section.on());
}

// The header counts what is kept and, only when there are some, those to renew; the tiles come
// in their renewal window first, then by days left; "renew" (the tile's "Help me renew") is set
// only inside a kind's window.
TEST(DocumentsList, HeaderOrderAndWhatIsDue)
{
    using K = LifeDocument::Kind;
    const QDateTime now(QDate(2027, 3, 1), QTime(12, 0));
    struct Doc {
        const char *title;
        K kind;
        std::optional<int> days;
        QTime at = QTime(12, 0);
    };
    const struct {
        const char *name;
        std::vector<Doc> docs;
        const char *subtitle;
        QStringList order;
        QList<bool> renew;
        QStringList words; // how each tile's expiry line starts
    } cases[] = {
        {"three, none due",
         {{"Lease", K::Contract, 400}, {"Policy", K::Insurance, 200}, {"ID", K::IdCard, std::nullopt}},
         "3 kept",
         {"Policy", "Lease", "ID"},
         {false, false, false},
         {"Expires", "Expires", "no"}},
        {"three, two due",
         {{"Lease", K::Contract, 400}, {"Policy", K::Insurance, 20}, {"Visa", K::Visa, -5}},
         "3 kept \u00B7 2 to renew",
         {"Visa", "Policy", "Lease"},
         {true, true, false},
         {"Expired", "Expires", "Expires"}},
        {"a passport in its window before an insurance outside its own",
         {{"Policy", K::Insurance, 50}, {"Passport", K::Passport, 100}},
         "2 kept \u00B7 1 to renew",
         {"Passport", "Policy"},
         {true, false},
         {"Expires", "Expires"}},
        {"a passport at 120 days is due, at 121 not",
         {{"Old passport", K::Passport, 121}, {"New passport", K::Passport, 120}},
         "2 kept \u00B7 1 to renew",
         {"New passport", "Old passport"},
         {true, false},
         {"Expires", "Expires"}},
        {"31 days past expiry is no longer due",
         {{"Ran out", K::Contract, -31}, {"Just ran out", K::Contract, -30}},
         "2 kept \u00B7 1 to renew",
         {"Just ran out", "Ran out"},
         {true, false},
         {"Expired", "Expired"}},
        {"one that ran out at midnight has expired, one running out tonight not yet",
         {{"Tonight", K::Contract, 0, QTime(23, 0)}, {"Midnight", K::Contract, 0, QTime(0, 0)}},
         "2 kept \u00B7 2 to renew",
         {"Tonight", "Midnight"},
         {true, true},
         {"Expires", "Expired"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentStore store{std::nullopt};
        for (const Doc &d : c.docs) {
            LifeDocument doc;
            doc.kind = d.kind;
            doc.title = QString::fromUtf8(d.title);
            if (d.days)
                doc.expires = QDateTime(now.date().addDays(*d.days), d.at);
            ASSERT_TRUE(store.upsert(doc));
        }
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath("cfg"), QStringLiteral("test"));
        DocumentsSection section(store, settings);
        section.setClock([now] { return now; });
        section.reload();
        EXPECT_EQ(section.subtitle(), QString::fromUtf8(c.subtitle));
        QStringList order;
        QList<bool> renew;
        QStringList words;
        for (const QVariant &v : section.documents()) {
            order << v.toMap().value("title").toString();
            renew << v.toMap().value("renew").toBool();
            words << v.toMap().value("expiry").toString().section(QLatin1Char(' '), 0, 0);
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(renew, c.renew);
        EXPECT_EQ(words, c.words);
    }
}

// "Find my documents": the busy line while it looks, then what it found, counted over all the
// documents kept; a second press while it looks starts nothing.
TEST(DocumentsList, FindMyDocumentsSaysWhatItFound)
{
    const QDateTime now(QDate(2027, 3, 1), QTime(12, 0));
    const struct {
        int found;
        const char *message;
    } cases[] = {
        {0, "No documents found by name \u2014 drop one here."},
        {1, "Found 1 document."},
        {3, "Found 3 documents."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.found);
        DocumentStore store{std::nullopt};
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath("cfg"), QStringLiteral("test"));
        DocumentsSection section(store, settings);
        section.setClock([now] { return now; });
        int scans = 0;
        QStringList home;
        const int found = c.found;
        section.useScan([&scans, &home, found, now](QString folder, QDateTime) -> QCoro::Task<QList<LifeDocument>> {
            ++scans;
            home << folder;
            co_await mivel::sleepFor(std::chrono::milliseconds(50));
            QList<LifeDocument> list;
            for (int i = 0; i < found; ++i) {
                LifeDocument d;
                d.kind = LifeDocument::Kind::Passport;
                d.title = QStringLiteral("Passport %1").arg(i);
                d.expires = now.addDays(300 + i);
                list << d;
            }
            LifeDocument undated; // found without a date: not kept
            undated.kind = LifeDocument::Kind::Warranty;
            undated.title = QStringLiteral("Warranty");
            list << undated;
            co_return list;
        }, dir.path());
        QStringList messages;
        QObject::connect(&section, &DocumentsSection::messageChanged, [&] { messages << section.message(); });
        section.findDocuments();
        section.findDocuments();
        EXPECT_TRUE(section.finding());
        EXPECT_EQ(messages, QStringList{QStringLiteral("Looking through Downloads, Documents and the Desktop\u2026")});
        EXPECT_TRUE(section.busy());
        ASSERT_TRUE(test::waitUntil([&] { return !section.finding(); }, std::chrono::seconds(3)));
        EXPECT_EQ(scans, 1);
        EXPECT_EQ(home, QStringList{dir.path()});
        EXPECT_EQ(section.message(), QString::fromUtf8(c.message));
        EXPECT_FALSE(section.failed()) << "what was found is no failure";
        EXPECT_FALSE(section.busy());
        EXPECT_EQ(section.documents().size(), c.found);
        EXPECT_EQ(messages.size(), 2);
    }
}
