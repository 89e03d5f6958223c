// The document tools end to end over a real store: replies compared with python3's
// json.dumps(sort_keys=True) where their exact text matters, cards, the renewal windows, the
// file paths the rows may open, and the expiry texts the add tool refuses.

#include "paperwork/documenttools.h"

#include "agent/chat/card.h"
#include "agent/tools/toolregistry.h"
#include "agent/tooltestsupport.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace mivel;
using mivel::test::await;

namespace {

QCoro::Task<QList<LifeDocument>> found(QList<LifeDocument> documents)
{
    co_return documents;
}

class Tools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        store = std::make_unique<DocumentStore>(m_dir.filePath("documents.json"));
        env.store = store.get();
        env.home = m_dir.path();
        env.now = [this] { return now; };
        env.changed = [this] { ++changes; };
        env.scan = [this](QString, QDateTime) { return found(scanned); };
    }

    std::expected<QString, QString> call(const QString &name, const QJsonObject &arguments)
    {
        for (const ToolPtr &t : documentTools(env))
            if (t->name() == name) {
                const auto reply = await(t->run(arguments, context));
                if (!reply)
                    return std::unexpected(reply.error().message);
                return reply->text;
            }
        return std::unexpected(QStringLiteral("no tool"));
    }

    QJsonObject object(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

    QTemporaryDir m_dir;
    std::unique_ptr<DocumentStore> store;
    DocumentToolEnv env;
    QDateTime now = QDateTime(QDate(2027, 3, 1), QTime(10, 0));
    QList<LifeDocument> scanned;
    test::FakeToolContext context;
    int changes = 0;
};

} // namespace

TEST_F(Tools, AddWithOnlyAKind)
{
    const auto reply = call("add_document", {{"kind", "visa"}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, QStringLiteral(R"({"expires":"","kept":"Visa","reminds_days_before":60})"));
    ASSERT_EQ(context.shown.size(), 1);
    const auto *done = context.shown[0].as<Card::Done>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title, QStringLiteral("Visa kept"));
    EXPECT_EQ(done->detail, QStringLiteral("no date \u00B7 Mivel reminds you 60 days before"));
    ASSERT_EQ(store->all().size(), 1);
    EXPECT_EQ(changes, 1);

    const auto other = object(*call("add_document", {{"kind", "spaceship"}, {"expires", "2027-04-20"}}));
    EXPECT_EQ(other["kept"].toString(), QStringLiteral("Document"));
    EXPECT_EQ(other["reminds_days_before"].toInt(), 30);
    EXPECT_EQ(other["expires"].toString(), QDate(2027, 4, 20).startOfDay().toUTC().toString("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

TEST_F(Tools, ExpiryTextsThatPointBackAreRefused)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    EXPECT_EQ(parseExpiry("2028-02-29", zone), QDate(2028, 2, 29).startOfDay(zone));
    EXPECT_EQ(parseExpiry("14/03/2027", zone), QDate(2027, 3, 14).startOfDay(zone));
    EXPECT_EQ(parseExpiry("14.03.2027", zone), QDate(2027, 3, 14).startOfDay(zone));
    EXPECT_EQ(parseExpiry("14 Mar 2027", zone), QDate(2027, 3, 14).startOfDay(zone));
    for (const char *bad : {"3 days ago", "monday", "yesterday", "14/03", "soon", "2027-13-01"})
        EXPECT_FALSE(parseExpiry(bad, zone)) << bad;
}

TEST_F(Tools, RowsOpenOnlyRealDocumentFiles)
{
    QFile(m_dir.filePath("passport.pdf")).open(QIODevice::WriteOnly);
    QFile(m_dir.filePath("run.sh")).open(QIODevice::WriteOnly);
    QFile::link(m_dir.filePath("run.sh"), m_dir.filePath("looks-like.pdf"));
    QDir(m_dir.path()).mkpath("folder.pdf");
    EXPECT_EQ(openableDocumentFile(m_dir.filePath("sub/../passport.pdf")), QFileInfo(m_dir.filePath("passport.pdf")).canonicalFilePath());
    EXPECT_FALSE(openableDocumentFile(m_dir.filePath("run.sh")));
    EXPECT_FALSE(openableDocumentFile(m_dir.filePath("looks-like.pdf"))) << "a link is judged by what it points at";
    EXPECT_FALSE(openableDocumentFile(m_dir.filePath("folder.pdf")));
    EXPECT_FALSE(openableDocumentFile(m_dir.filePath("missing.pdf")));

    ASSERT_TRUE(call("add_document", {{"kind", "passport"}, {"file", "~/./passport.pdf"}}));
    EXPECT_EQ(store->all()[0].file, QFileInfo(m_dir.filePath("passport.pdf")).canonicalFilePath());
    ASSERT_TRUE(call("add_document", {{"kind", "contract"}, {"title", "Lease"}, {"file", "run.sh"}}));
    ASSERT_TRUE(call("documents", {}));
    const auto *list = context.shown.last().as<Card::ListCard>();
    ASSERT_TRUE(list);
    for (const auto &row : list->rows)
        if (row.title == QLatin1String("Lease"))
            EXPECT_FALSE(row.open);
        else
            EXPECT_TRUE(row.open);
}

TEST_F(Tools, ListSoonestFirstWithRenewals)
{
    EXPECT_EQ(*call("documents", {}), QStringLiteral(R"({"documents":[],"next":"None kept yet: find_documents looks for them."})"));
    EXPECT_TRUE(context.shown.isEmpty());
    ASSERT_TRUE(call("add_document", {{"kind", "passport"}, {"expires", "2027-06-01"}}));
    ASSERT_TRUE(call("add_document", {{"kind", "warranty"}, {"title", "Oven"}, {"expires", "2027-01-29"}}));
    ASSERT_TRUE(call("add_document", {{"kind", "warranty"}, {"title", "Fridge"}, {"expires", "2027-01-30"}}));
    context.shown.clear();
    const QJsonObject reply = object(*call("documents", {}));
    const QJsonArray rows = reply["documents"].toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toObject()["title"].toString(), QStringLiteral("Oven"));
    EXPECT_FALSE(rows[0].toObject()["renew_now"].toBool()) << "ran out 31 days ago";
    EXPECT_TRUE(rows[1].toObject()["renew_now"].toBool()) << "ran out 30 days ago";
    EXPECT_TRUE(rows[2].toObject()["renew_now"].toBool()) << "a passport 92 days ahead";
    EXPECT_EQ(rows[0].toObject()["id"].toString(), rows[0].toObject()["id"].toString().toUpper());
    const auto *card = context.shown.last().as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->subtitle, QStringLiteral("2 to renew"));
    EXPECT_EQ(card->rows[0].trailing, QString());
    EXPECT_EQ(card->rows[1].trailing, QStringLiteral("Renew"));
}

TEST_F(Tools, RemoveByIdOrTitle)
{
    ASSERT_TRUE(call("add_document", {{"kind", "insurance"}, {"title", "Car insurance"}, {"expires", "2027-05-01"}}));
    const auto unknownId = call("remove_document", {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"title", "Car insurance"}});
    ASSERT_FALSE(unknownId);
    EXPECT_EQ(unknownId.error(), QStringLiteral("No such document."));
    EXPECT_EQ(*call("remove_document", {{"title", "CAR INSURANCE"}}), QStringLiteral(R"({"removed":"Car insurance"})"));
    EXPECT_TRUE(store->all().isEmpty());
    EXPECT_FALSE(call("remove_document", {}));
}

TEST_F(Tools, FindKeepsOnlyDatedDocuments)
{
    EXPECT_EQ(*call("find_documents", {}), QStringLiteral(R"({"kept":[],"next":"","no_date_found":[]})"));
    EXPECT_TRUE(context.shown.isEmpty());
    LifeDocument passport;
    passport.kind = LifeDocument::Kind::Passport;
    passport.title = "Passport";
    passport.file = m_dir.filePath("Downloads/p.png");
    scanned = {passport};
    const QJsonObject reply = object(*call("find_documents", {}));
    EXPECT_TRUE(reply["kept"].toArray().isEmpty());
    EXPECT_EQ(reply["no_date_found"].toArray()[0].toObject()["file"].toString(), *passport.file);
    EXPECT_FALSE(reply["next"].toString().isEmpty());
    EXPECT_TRUE(store->all().isEmpty());
    const auto *card = context.shown.last().as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("1 document found"));
    EXPECT_EQ(card->subtitle, QStringLiteral("0 with a date"));

    passport.expires = QDateTime(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc());
    scanned = {passport};
    const QString text = *call("find_documents", {});
    EXPECT_TRUE(text.contains(R"("expires":"2030-01-01T00:00:00Z")")) << qPrintable(text);
    EXPECT_TRUE(text.contains(m_dir.path()) || !text.contains("\\/")) << "slashes are not escaped";
    EXPECT_EQ(store->all().size(), 1);
}

TEST_F(Tools, FindAsksEveryCallerBeforeReadingAnything)
{
    // It keeps documents and hands files' text to the AI: not read-only, and put to the user
    // whatever the autonomy (an outside client's call included).
    ToolPtr find;
    for (const ToolPtr &t : documentTools(env))
        if (t->name() == QLatin1String("find_documents"))
            find = t;
    ASSERT_TRUE(find);
    EXPECT_FALSE(find->readOnly());
    EXPECT_NE(find->risk(), Risk::Safe);
    EXPECT_TRUE(find->mustAskReason({}));

    int scans = 0;
    env.scan = [this, &scans](QString, QDateTime) {
        ++scans;
        return found(scanned);
    };
    LifeDocument passport;
    passport.kind = LifeDocument::Kind::Passport;
    passport.title = "Passport";
    passport.expires = QDateTime(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc());
    scanned = {passport};
    ToolRegistry registry(documentTools(env), ToolRegistry::Connection::Local);
    auto declining = std::make_shared<test::FakeToolContext>();
    declining->approve = false;
    const ToolReply declined = await(registry.run("find_documents", {}, declining));
    EXPECT_TRUE(declined.isError);
    ASSERT_EQ(declining->asked.size(), 1);
    EXPECT_TRUE(declining->asked[0].mustAsk);
    EXPECT_TRUE(declining->asked[0].detail.contains("AI")) << qPrintable(declining->asked[0].detail);
    EXPECT_EQ(scans, 0) << "nothing read before the user said yes";
    EXPECT_TRUE(store->all().isEmpty());

    auto approving = std::make_shared<test::FakeToolContext>();
    const ToolReply done = await(registry.run("find_documents", {}, approving));
    EXPECT_FALSE(done.isError) << qPrintable(done.text);
    EXPECT_EQ(approving->asked.size(), 1);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(store->all().size(), 1);
}

TEST_F(Tools, FindTellsTheAIOnlyTheKindOfAZoneDocument)
{
    LifeDocument passport;
    passport.kind = LifeDocument::Kind::Passport;
    passport.title = "Passport · Anna Rossi";
    passport.holder = "k1:00112233445566778899aabb";
    passport.expires = QDateTime(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc());
    scanned = {passport};
    const QString text = *call("find_documents", {});
    EXPECT_FALSE(text.contains("Rossi")) << qPrintable(text);
    EXPECT_EQ(store->all().value(0).title, passport.title) << "the user's own list keeps the full title";
}
