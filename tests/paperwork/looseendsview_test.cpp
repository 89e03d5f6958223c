// The loose ends on the life page: the rows, "Done" with its undo over the real files, the
// switch, and "Reply" through the mail links to a recording mail client.

#include "app/lifeswitches.h"
#include "app/settingsstore.h"
#include "mail/maillinks.h"
#include "paperwork/looseendsview.h"
#include "platform/fakemailclient.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

// Monday 9 March 2026, 10:00 local.
const QDateTime kMonday(QDate(2026, 3, 9), QTime(10, 0));

LooseEnd end(const char *id, const char *person, const char *subject)
{
    LooseEnd e;
    e.id = QString::fromLatin1(id);
    e.person = QString::fromUtf8(person);
    e.address = QStringLiteral("someone@example.org");
    e.subject = QString::fromUtf8(subject);
    e.received = kMonday;
    e.question = QStringLiteral("Can you make it on Friday?");
    e.source = QStringLiteral("mail");
    return e;
}

QStringList titles(const LooseEndsModel &model)
{
    QStringList out;
    for (const QVariant &row : model.rows())
        out << row.toMap().value(QStringLiteral("title")).toString();
    return out;
}

} // namespace

TEST(LooseEndRows, TitleDetailAndQuestion)
{
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    struct Case {
        const char *subject;
        QDateTime received;
        const char *detail;
    } cases[] = {
        {"Dinner on Friday?", kMonday, "Dinner on Friday? · since Monday"},
        {"  ", kMonday, "since Monday"},
        {"Dinner on Friday?", QDateTime(), "Dinner on Friday?"},
        {"", QDateTime(), ""},
    };
    for (const Case &c : cases) {
        LooseEnd e = end("a@x", "Anna", c.subject);
        e.received = c.received;
        const LooseEndRowView row = looseEndRow(e, english);
        EXPECT_EQ(row.title, QStringLiteral("Anna is waiting"));
        EXPECT_EQ(row.detail, QString::fromUtf8(c.detail)) << c.subject;
        EXPECT_EQ(row.question, QStringLiteral("Can you make it on Friday?"));
    }
}

TEST(LooseEndsView, DoneClosesForGoodAndUndoPutsItBackInItsPlace)
{
    test::TempFolder folder;
    LooseEndStore store(folder.path());
    // Newest first, as the finder lists them.
    LooseEnd anna = end("anna@x", "Anna", "Dinner"), bo = end("bo@x", "Bo", "Invoice"), cy = end("cy@x", "Cy", "Keys");
    anna.received = kMonday.addDays(2);
    bo.received = kMonday.addDays(1);
    ASSERT_TRUE(store.saveAll({anna, bo, cy}));
    LooseEndsModel model({&store, {}, {}, QLocale(QLocale::English)});
    model.reload();
    ASSERT_EQ(titles(model), (QStringList{"Anna is waiting", "Bo is waiting", "Cy is waiting"}));

    model.done(QStringLiteral("bo@x"));
    EXPECT_EQ(titles(model), (QStringList{"Anna is waiting", "Cy is waiting"}));
    EXPECT_TRUE(model.undo().shown());
    EXPECT_EQ(model.undo().title(), QStringLiteral("Bo — done"));
    {
        // Another start reads it closed.
        LooseEndStore again(folder.path(), kMonday.addDays(3)); // another start that week
        EXPECT_TRUE(again.doneKeys().contains(QStringLiteral("bo@x")));
        EXPECT_EQ(again.open().size(), 2);
    }

    model.undo().undo();
    EXPECT_FALSE(model.undo().shown());
    EXPECT_EQ(titles(model), (QStringList{"Anna is waiting", "Bo is waiting", "Cy is waiting"}));
    LooseEndStore again(folder.path(), kMonday.addDays(3));
    EXPECT_FALSE(again.doneKeys().contains(QStringLiteral("bo@x")));
    EXPECT_EQ(again.open().size(), 3);

    // A loose end no longer open (a refresh took it away meanwhile) offers no undo.
    model.undo().dismiss();
    ASSERT_TRUE(store.saveAll({end("anna@x", "Anna", "Dinner")}));
    model.done(QStringLiteral("bo@x"));
    EXPECT_FALSE(model.undo().shown());
    EXPECT_EQ(titles(model), QStringList{"Anna is waiting"});
}

TEST(LooseEndsView, SwitchedOffShowsNone)
{
    test::TempFolder folder;
    LooseEndStore store(folder.path());
    ASSERT_TRUE(store.saveAll({end("anna@x", "Anna", "Dinner")}));
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    settings.setValue(lifeFeatureKey(LifeFeature::LooseEnds), false);
    LooseEndsModel model({&store, &settings, {}, QLocale(QLocale::English)});
    model.reload();
    EXPECT_TRUE(model.rows().isEmpty());
    settings.remove(lifeFeatureKey(LifeFeature::LooseEnds));
    model.reload();
    EXPECT_EQ(model.rows().size(), 1);
}

TEST(LooseEndsView, ReplyOpensTheMailBehindIt)
{
    test::TempFolder folder;
    LooseEndStore store(folder.path());
    LooseEnd local = end("local@x", "Anna", "Dinner");
    local.messageID = QStringLiteral("<abc.123@mail.example.org>");
    LooseEnd gmail = end("gmail:18c2", "Bo", "Invoice");
    gmail.source = QStringLiteral("gmail");
    gmail.gmailID = QStringLiteral("18c2f0a1b2c3d4e5");
    LooseEnd bare = end("bare@x", "Cy", "Keys");
    ASSERT_TRUE(store.saveAll({local, gmail, bare}));

    FakeMailClient client;
    client.handlers.insert(QStringLiteral("mid"), QStringLiteral("thunderbird"));
    int calls = 0;
    LooseEndsModel model({&store, {}, [&client, &calls](LooseEnd e) -> QCoro::Task<bool> {
                              ++calls;
                              auto opening = openMessage(client, e.messageID, e.gmailID);
                              const MailOpened opened = co_await std::move(opening);
                              co_return opened != MailOpened::Nothing;
                          },
                          QLocale(QLocale::English)});
    model.reload();

    model.reply(QStringLiteral("local@x"));
    ASSERT_TRUE(test::waitUntil([&] { return client.opened.size() == 1; }));
    EXPECT_EQ(client.opened[0].toString(), QStringLiteral("mid:abc.123@mail.example.org"));
    model.reply(QStringLiteral("gmail:18c2"));
    ASSERT_TRUE(test::waitUntil([&] { return client.opened.size() == 2; }));
    EXPECT_EQ(client.opened[1].host(), QStringLiteral("mail.google.com"));
    EXPECT_TRUE(client.opened[1].toString().contains(QStringLiteral("18c2f0a1b2c3d4e5")));
    EXPECT_TRUE(model.message().isEmpty());
    EXPECT_EQ(store.open().size(), 3) << "Reply settles nothing";

    // No mail program at all: the row says so.
    client.handlers.clear();
    model.reply(QStringLiteral("bare@x"));
    ASSERT_TRUE(test::waitUntil([&] { return !model.message().isEmpty(); }));
    EXPECT_EQ(model.message(), QStringLiteral("There's no mail program set up to open this mail."));
    model.reply(QStringLiteral("nobody@x"));
    EXPECT_EQ(calls, 3) << "an id that isn't open opens nothing";
}
