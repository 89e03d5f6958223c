// The card kinds' registry as views see it through a turn's items model (roles "kind", "hasView"
// and "summary"), and saved chats with every kind of card, including cards of areas that aren't
// in the build (kind, payload and note only), written, read back and written again byte for byte.
#include "agent/chat/cardkinds.h"
#include "agent/chat/confirmstate.h"
#include "agent/chat/donestate.h"
#include "agent/chat/filecardstate.h"
#include "agent/chat/planstate.h"
#include "agent/chat/savedchat.h"
#include "agent/chat/savedchatform.h"
#include "agent/chat/turn.h"
#include "agent/chat/turnitemsmodel.h"
#include "support/testenv.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

ChatItem areaItem(const char *kind, const char *payload, const QString &symbol, const QString &title,
                  const QString &detail)
{
    return ChatItem::make(Card::Area{QString::fromLatin1(kind), QJsonDocument::fromJson(payload).object(),
                                     {symbol, title, detail}});
}

// One item of every kind a turn can hold; other areas' cards as they arrive: kind, payload, note.
QList<ChatItem> everyKind()
{
    return {
        ChatItem::text(QStringLiteral("Here is what I found.")),
        ChatItem::activity(QStringLiteral("t1"), QStringLiteral("find_files")),
        ChatItem::make(std::make_shared<FileCardState>(Card::FileList{QStringLiteral("Big files"), QStringLiteral("3 files"), {}, 3, 10})),
        ChatItem::confirm(ConfirmRequest{QStringLiteral("Move 3 files to the Trash?")}),
        ChatItem::make(std::make_shared<DoneState>(Card::Done{QStringLiteral("Moved 3 files"), QStringLiteral("10 bytes"), QUuid::createUuid(), {}}, nullptr)),
        ChatItem::make(Card::Storage{QStringLiteral("Data"), 500'000'000'000, 120'000'000'000}),
        areaItem("memoryHits", R"({"query":"invoice","hits":[{"app":"Firefox","title":"Invoice 12"}]})",
                 QStringLiteral("brain.head.profile"), QStringLiteral("1 memories for “invoice”"),
                 QStringLiteral("Firefox · Invoice 12")),
        areaItem("timeline", R"({"title":"Today","subtitle":"6 h","blocks":[]})", QStringLiteral("clock"),
                 QStringLiteral("Today"), QStringLiteral("6 h")),
        ChatItem::make(Card::ListCard{QStringLiteral("Tabs"), QStringLiteral("4 open"), QStringLiteral("safari"), {}}),
        ChatItem::make(std::make_shared<PlanState>(Card::Plan{QStringLiteral("Tidy"), {{QStringLiteral("Look"), Card::Plan::Status::Done}}})),
        areaItem("brief", R"({"greeting":"Good morning","date":1772712000})", QStringLiteral("sun.horizon.fill"),
                 QStringLiteral("Good morning — Mar 5, 2026"), QStringLiteral("no events")),
        areaItem("meal", R"({"title":"Lunch","items":[{"name":"Soup","calories":412.5,"protein":30.4}]})",
                 QStringLiteral("fork.knife"), QStringLiteral("Lunch"), QStringLiteral("413 kcal · 30 g protein")),
        areaItem("promise", R"({"text":"Send the deck","source":"Mail","to":"Ann"})", QStringLiteral("quote.opening"),
                 QStringLiteral("Send the deck"), QStringLiteral("Ann · Mail")),
        areaItem("trip", R"({"kind":"flight","number":"LH 1234","departs":1772703660})", QStringLiteral("airplane"),
                 QStringLiteral("Flight"), QStringLiteral("LH 1234 · Mar 5, 2026, 9:41 AM")),
        ChatItem::make(Card::NeedsWeb{QStringLiteral("Prices change daily")}),
        // A note of a kind this build doesn't know (a card of an area that isn't built).
        ChatItem::archived(QStringLiteral("bag.fill"), QStringLiteral("Parcel from Shop"), QStringLiteral("Arrives Friday")),
        ChatItem::error(QStringLiteral("Stopped.")),
    };
}

QVariantMap summaryRow(const QString &symbol, const QString &title, const QString &detail)
{
    return {{QStringLiteral("symbol"), symbol}, {QStringLiteral("title"), title}, {QStringLiteral("detail"), detail}};
}

struct Registration {
    explicit Registration(const QString &kind, CardKind entry)
        : kind(kind)
    {
        cardkinds::add(kind, std::move(entry));
    }
    ~Registration() { cardkinds::remove(kind); }
    QString kind;
};

} // namespace

TEST(CardKinds, AreaCardsHaveAViewOnlyWhenTheirAreaRegisteredOne)
{
    auto turn = std::make_shared<Turn>(QStringLiteral("go"));
    QAbstractItemModelTester tester(turn->itemModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    for (const ChatItem &item : everyKind())
        turn->appendItem(item);
    QAbstractItemModel *model = turn->itemModel();
    const QHash<int, QByteArray> roles = model->roleNames();
    const int hasView = roles.key("hasView");
    const int kind = roles.key("kind");
    ASSERT_NE(hasView, 0);
    ASSERT_NE(roles.key("summary"), 0);

    QStringList withoutView;
    for (int row = 0; row < model->rowCount(); ++row)
        if (!model->index(row, 0).data(hasView).toBool())
            withoutView << model->index(row, 0).data(kind).toString();
    // Nothing registered: every area's card draws its summary; the agent's own kinds draw views.
    EXPECT_EQ(withoutView, (QStringList{"memoryHits", "timeline", "brief", "meal", "promise", "trip"}));

    {
        Registration memory(QStringLiteral("memoryHits"), CardKind{QUrl(QStringLiteral("qrc:/Hits.qml")), {}, {}});
        // Only a summary, no view: still drawn as its summary.
        Registration timeline(QStringLiteral("timeline"), CardKind{{}, {}, [](const QVariant &) {
                                                                      return summaryRow("clock", "Mine", "");
                                                                  }});
        withoutView.clear();
        for (int row = 0; row < model->rowCount(); ++row)
            if (!model->index(row, 0).data(hasView).toBool())
                withoutView << model->index(row, 0).data(kind).toString();
        EXPECT_EQ(withoutView, (QStringList{"timeline", "brief", "meal", "promise", "trip"}));
    }
    EXPECT_FALSE(model->index(6, 0).data(hasView).toBool()); // unregistered again
}

TEST(CardKinds, AnAreaCardIsKnownByItsOwnKindAndHandsItsPayloadToTheView)
{
    const QList<ChatItem> items = everyKind();
    const ChatItem &meal = items[11];
    EXPECT_EQ(meal.kind(), ChatItem::Kind::Area);
    EXPECT_EQ(meal.cardKind(), QStringLiteral("meal"));
    EXPECT_EQ(items[2].cardKind(), QStringLiteral("files"));
    // The view reads the payload the area made, nothing added or lost.
    EXPECT_EQ(QJsonObject::fromVariantMap(meal.viewValue().toMap()), meal.areaCard()->payload);
    EXPECT_EQ(meal.viewValue().toMap().value("items").toList().value(0).toMap().value("calories").toDouble(), 412.5);

    // A registered summary that can't read the value leaves the card's note.
    Registration registered(QStringLiteral("meal"), CardKind{{}, {}, [](const QVariant &) { return QVariantMap(); }});
    EXPECT_EQ(cardkinds::summary(meal), summaryRow("fork.knife", "Lunch", "413 kcal · 30 g protein"));
}

TEST(CardKinds, TheSummaryIsTheSavedNoteUnlessTheAreaRegisteredItsOwn)
{
    auto turn = std::make_shared<Turn>(QStringLiteral("go"));
    const QList<ChatItem> items = everyKind();
    for (const ChatItem &item : items)
        turn->appendItem(item);
    QAbstractItemModel *model = turn->itemModel();
    const int summary = model->roleNames().key("summary");

    // Every card's summary says what its saved note says.
    for (int row = 0; row < model->rowCount(); ++row) {
        const std::optional<SavedChat::SavedItem> saved = savedItem(items[row]);
        if (!saved)
            continue;
        if (const auto *note = std::get_if<SavedChat::SavedItem::Note>(&saved->value)) {
            const QVariantMap shown = model->index(row, 0).data(summary).toMap();
            EXPECT_EQ(shown, summaryRow(note->symbol, note->title, note->detail)) << row;
        }
    }
    EXPECT_EQ(model->index(6, 0).data(summary).toMap().value("title").toString(), "1 memories for “invoice”");
    EXPECT_EQ(model->index(12, 0).data(summary).toMap(), summaryRow("quote.opening", "Send the deck", "Ann · Mail"));

    // A summary of the area's own, read from the item's value.
    Registration memory(QStringLiteral("memoryHits"), CardKind{{}, {}, [](const QVariant &value) {
                                                                   return summaryRow("magnifyingglass",
                                                                                     value.toMap().value("query").toString(), "");
                                                               }});
    EXPECT_EQ(model->index(6, 0).data(summary).toMap(), summaryRow("magnifyingglass", "invoice", ""));
    // An activity has nothing to summarise; an error says its message.
    EXPECT_EQ(model->index(1, 0).data(summary).toMap(), summaryRow("", "", ""));
    EXPECT_EQ(model->index(16, 0).data(summary).toMap().value("title").toString(), "Stopped.");
}

TEST(SavedChatCards, EveryKindOfCardIsWrittenReadAndWrittenAgainByteForByte)
{
    auto turn = std::make_shared<Turn>(QStringLiteral("Show me everything"));
    for (const ChatItem &item : everyKind())
        turn->appendItem(item);
    turn->setModel(QStringLiteral("claude-sonnet-5-5"));
    turn->setRunning(false);
    const ChatIdentity identity{QUuid::fromString(QStringLiteral("{8D0E1A93-7B2D-4E8A-9C61-2F4B5A1F0C3E}")),
                                QDateTime::fromMSecsSinceEpoch(1772703601250, Qt::UTC), QStringLiteral("s1"),
                                QStringLiteral("claude-code")};
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1772703667527, Qt::UTC);

    const SavedChat first = savedChat(identity, {turn}, now, english);
    // Every card became a note; the activity was left out.
    EXPECT_EQ(first.turns[0].items.size(), everyKind().size() - 1);
    const std::expected<QByteArray, QString> written = SavedChat::encode(first);
    ASSERT_TRUE(written) << written.error().toStdString();

    const std::expected<SavedChat, QString> read = SavedChat::decode(*written);
    ASSERT_TRUE(read) << read.error().toStdString();
    const SavedChat again = savedChat({read->id, read->created, read->session, read->engine}, restoredTurns(*read),
                                      now, english);
    const std::expected<QByteArray, QString> rewritten = SavedChat::encode(again);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(*rewritten, *written);
}

TEST(SavedChatCards, AFileOfAnEarlierVersionComesBackAndIsWrittenTheSameAgain)
{
    QFile file(test::fixturePath(QStringLiteral("chats/5A1F0C3E-7B2D-4E8A-9C61-2F4B8D0E1A93.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::expected<SavedChat, QString> old = SavedChat::decode(file.readAll());
    ASSERT_TRUE(old);
    const QList<TurnPtr> turns = restoredTurns(*old);
    ASSERT_EQ(turns.size(), 2);
    EXPECT_EQ(turns[0]->items()[1].kind(), ChatItem::Kind::Archived);
    const SavedChat again = savedChat({old->id, old->created, old->session, old->engine}, turns, old->updated, english);
    EXPECT_EQ(again.turns, old->turns);
    EXPECT_EQ(SavedChat::encode(again).value(), SavedChat::encode(*old).value());
}

TEST(SavedChatCards, CardsOfAreasNotBuiltComeBackAsTheirNotesAndAreWrittenTheSameAgain)
{
    // A chat an earlier version saved with brief, meal, promise, trip and memory cards.
    QFile file(test::fixturePath(QStringLiteral("chats/9C61E2F4-5A1F-4E8A-8D0E-1A937B2D0C3E.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::expected<SavedChat, QString> old = SavedChat::decode(bytes);
    ASSERT_TRUE(old) << old.error().toStdString();
    const QList<TurnPtr> turns = restoredTurns(*old);
    ASSERT_EQ(turns.size(), 1);
    const QList<ChatItem> items = turns[0]->items();
    ASSERT_EQ(items.size(), 8);

    // Every card is a one-line row with the saved symbol and lines, its summary the same.
    const QJsonArray savedItems = QJsonDocument::fromJson(bytes)
                                      .object()
                                      .value("turns")
                                      .toArray()
                                      .at(0)
                                      .toObject()
                                      .value("items")
                                      .toArray();
    for (qsizetype i = 1; i < items.size(); ++i) {
        EXPECT_EQ(items[i].kind(), ChatItem::Kind::Archived) << i;
        const QJsonObject saved = savedItems.at(i).toObject().value("note").toObject();
        EXPECT_EQ(cardkinds::summary(items[i]),
                  summaryRow(saved["symbol"].toString(), saved["title"].toString(), saved["detail"].toString()))
            << i;
    }

    const SavedChat again = savedChat({old->id, old->created, old->session, old->engine}, turns, old->updated, english);
    EXPECT_EQ(again.turns, old->turns);
    EXPECT_EQ(SavedChat::encode(again).value(), SavedChat::encode(*old).value());
    // And what is written now reads back to the same chat and is written the same once more.
    const std::expected<SavedChat, QString> reread = SavedChat::decode(SavedChat::encode(again).value());
    ASSERT_TRUE(reread);
    const SavedChat third = savedChat({reread->id, reread->created, reread->session, reread->engine},
                                      restoredTurns(*reread), reread->updated, english);
    EXPECT_EQ(SavedChat::encode(third).value(), SavedChat::encode(again).value());
}

// A list card's rows reach the view with their icon in the form ListRow.qml reads.
TEST(ListCardRows, CarryTheirIconAsTheRowViewReadsIt)
{
    Card::ListCard list{QStringLiteral("This Computer"), QString(), QStringLiteral("desktopcomputer"), {}};
    Card::ListCard::Row symbol;
    symbol.title = QStringLiteral("firefox");
    symbol.icon.value = Card::ListCard::Icon::Symbol{QStringLiteral("cpu"), QStringLiteral("#F59E0B")};
    Card::ListCard::Row app;
    app.icon.value = Card::ListCard::Icon::App{QStringLiteral("org.gnome.Rhythmbox3.desktop")};
    Card::ListCard::Row file;
    file.icon.value = Card::ListCard::Icon::File{QStringLiteral("/home/ana/a.txt")};
    list.rows = {symbol, app, file};
    const QVariantList rows = ChatItem::make(list).viewValue().toMap().value(QStringLiteral("rows")).toList();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("icon")).toMap(),
              (QVariantMap{{QStringLiteral("kind"), QStringLiteral("symbol")}, {QStringLiteral("name"), QStringLiteral("cpu")},
                           {QStringLiteral("tint"), QStringLiteral("#F59E0B")}}));
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("icon")).toMap(),
              (QVariantMap{{QStringLiteral("kind"), QStringLiteral("app")}, {QStringLiteral("desktopId"), QStringLiteral("org.gnome.Rhythmbox3.desktop")}}));
    EXPECT_EQ(rows[2].toMap().value(QStringLiteral("icon")).toMap(),
              (QVariantMap{{QStringLiteral("kind"), QStringLiteral("file")}, {QStringLiteral("path"), QStringLiteral("/home/ana/a.txt")}}));
}
