// "Stop keeping" on the documents section over a real documents file: it offers the document
// back in the undo bar, and a list that couldn't be written keeps the document and says why;
// the document tools answer a failed save as an error, never "kept" or "removed".

#include "paperwork/documentsection.h"
#include "paperwork/documenttools.h"
#include "paperwork/upkeepsection.h"

#include "agent/chat/card.h"
#include "agent/tooltestsupport.h"
#include "app/settingsstore.h"
#include "support/coro.h"
#include "support/filesizelimit.h"

#include <gtest/gtest.h>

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
    DocumentsSection section(*store, *settings, {});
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

TEST_F(Documents, AFailedSaveKeepsTheDocumentAndSaysSo)
{
    DocumentsSection section(*store, *settings, {});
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
