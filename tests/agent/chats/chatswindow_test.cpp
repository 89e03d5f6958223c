// The chats window without its views: the sidebar's rows (under QAbstractItemModelTester), the
// hand-off of saved conversations between the window and the panel, delete with undo, the
// rename and drop rules of the menus, and the selection of a conversation started here.
#include "agent/chat/chat.h"
#include "agent/chat/chatlibrary.h"
#include "agent/chats/chatsmodel.h"
#include "agent/chats/chatssidebarmodel.h"
#include "agent/chats/chatswindow.h"
#include "app/undoer.h"
#include "panel/panelfixture.h"
#include "platform/trashdouble.h"
#include "support/finditem.h"
#include "support/testenv.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QFont>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using Item = SavedChat::SavedItem;

namespace {

SavedChat savedChat(const QString &title, const QDateTime &updated, QList<SavedChat::SavedTurn> turns)
{
    SavedChat chat;
    chat.id = QUuid::createUuid();
    chat.title = title;
    chat.created = updated.addSecs(-60);
    chat.updated = updated;
    chat.turns = std::move(turns);
    return chat;
}

SavedChat::SavedTurn answered(const QString &prompt, QList<Item> items = {Item{Item::Text{QStringLiteral("Sure.")}}})
{
    return SavedChat::SavedTurn{prompt, std::move(items), std::nullopt};
}

struct WindowFixture {
    PanelFixture panel;
    TempFolder data;
    ChatArchive archive{data.path()};
    TrashDouble trash{data.file(QStringLiteral("Trash"))};
    Undoer undoer{panel.chatFixture.journal, Undoer::Services{&trash}};
    std::unique_ptr<ChatLibrary> library;
    std::unique_ptr<Chat> panelChat;
    std::unique_ptr<Chat> sideChat;
    std::unique_ptr<ChatsWindow> window;
    int panelShown = 0;
    const QDateTime now = QDateTime::currentDateTime();

    explicit WindowFixture(EnginePtr engine = nullptr)
    {
        ChatLibrary::Services services;
        UndoJournal *journal = &panel.chatFixture.journal;
        services.moveToTrash = [this, journal](const QUuid &id, const QString &title) {
            return archive.moveToTrash(id, title, trash, *journal);
        };
        services.undo = undoThrough(undoer);
        library = std::make_unique<ChatLibrary>(archive, std::move(services));
        ChatPorts ports = panel.chatFixture.ports();
        ports.store = &archive;
        panelChat = std::make_unique<Chat>(engine, *journal, QStringLiteral("/run/mcp.sock"), ports);
        sideChat = std::make_unique<Chat>(engine, *journal, QStringLiteral("/run/mcp.sock"), ports);
        ChatsWindowServices s{ports};
        s.journal = journal;
        s.socketPath = QStringLiteral("/run/mcp.sock");
        s.panel = panel.services();
        s.panelChat = [this] { return panelChat.get(); };
        s.showPanel = [this] { ++panelShown; };
        s.sideChat = [this] { return sideChat.get(); };
        window = std::make_unique<ChatsWindow>(*library, std::move(s));
    }

    SavedChat add(const QString &title, qint64 secondsAgo = 600, QList<SavedChat::SavedTurn> turns = {})
    {
        if (turns.isEmpty())
            turns = {answered(title)};
        const SavedChat chat = savedChat(title, now.addSecs(-secondsAgo), std::move(turns));
        EXPECT_TRUE(archive.save(chat));
        return chat;
    }

    [[nodiscard]] QStringList rows() const
    {
        QStringList list;
        for (const ChatsSidebarModel::Row &row : window->sidebar().rows())
            list << row.kind + QLatin1Char(':') + row.title;
        return list;
    }
};

QString id(const SavedChat &chat)
{
    return ChatsModel::text(chat.id);
}

} // namespace

TEST(ChatsSidebar, RowsFollowTheLibrarySearchAndCollapsedFolders)
{
    WindowFixture fx;
    QAbstractItemModelTester tester(&fx.window->sidebar(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(fx.rows(), (QStringList{"header:Folders", "empty:No conversations yet."}));

    const SavedChat rome = fx.add(QStringLiteral("Rome"), 60);
    const SavedChat cafe = fx.add(QStringLiteral("Menu at the Café"), 120);
    const SavedChat old = fx.add(QStringLiteral("Old"), 40 * 86400);
    const ChatFolder trips = fx.library->createFolder(QStringLiteral("Trips"));
    fx.library->createFolder(QStringLiteral("Empty"));
    fx.library->move(rome.id, trips);
    fx.library->togglePin(cafe.id);
    EXPECT_EQ(fx.rows(), (QStringList{"header:Pinned", "chat:Menu at the Café", "header:Folders", "folder:Trips",
                                      "chat:Rome", "folder:Empty", "folderEmpty:Drag chats here", "header:Older",
                                      "chat:Old"}));
    EXPECT_EQ(fx.window->sidebar().rows().at(3).count, 1);
    EXPECT_TRUE(fx.window->sidebar().rows().at(1).pinned);
    EXPECT_TRUE(fx.window->sidebar().rows().at(4).inFolder);

    // Collapsed folders open while a search runs, and close again after it.
    fx.window->setFolderExpanded(ChatsModel::text(trips.id), false);
    EXPECT_FALSE(fx.rows().contains("chat:Rome"));
    fx.window->model()->setQuery(QStringLiteral("rome"));
    EXPECT_EQ(fx.rows(), (QStringList{"header:Folders", "folder:Trips", "chat:Rome"}));
    fx.window->model()->setQuery(QStringLiteral("cafe"));
    EXPECT_EQ(fx.rows(), (QStringList{"header:Pinned", "chat:Menu at the Café", "header:Folders"}));
    fx.window->model()->setQuery(QStringLiteral("zebra"));
    EXPECT_EQ(fx.rows(), (QStringList{"header:Folders", QString::fromUtf8("empty:Nothing matches \u201czebra\u201d.")}));
    fx.window->model()->setQuery(QString());
    EXPECT_EQ(fx.rows().mid(2, 3), (QStringList{"header:Folders", "folder:Trips", "folder:Empty"}));
}

TEST(ChatsSidebar, SecondLines)
{
    const QDateTime now(QDate(2026, 5, 20), QTime(18, 0));
    struct Case {
        const char *name;
        QList<SavedChat::SavedTurn> turns;
        QDateTime updated;
        QString expected;
    };
    const QList<Case> cases = {
        {"preview today", {answered("q", {Item{Item::Text{"## **Done** now"}}, Item{Item::Error{"x"}}})},
         QDateTime(QDate(2026, 5, 20), QTime(9, 5)), QString::fromUtf8("09:05 \u00b7 Done now")},
        {"only an error", {answered("q", {Item{Item::Error{"failed"}}})}, QDateTime(QDate(2026, 5, 2), QTime(9, 5)),
         QString::fromUtf8("May 2 \u00b7 1 message")},
        {"three errors", {answered("a", {Item{Item::Error{"e"}}}), answered("b", {}), answered("c", {Item{Item::Error{"e"}}})},
         QDateTime(QDate(2026, 5, 2), QTime(9, 5)), QString::fromUtf8("May 2 \u00b7 3 messages")},
        {"no turns", {}, QDateTime(QDate(2025, 12, 31), QTime(9, 5)), QString::fromUtf8("Dec 31 \u00b7 0 messages")},
    };
    for (const Case &c : cases) {
        const SavedChat chat = savedChat(QStringLiteral("t"), c.updated, c.turns);
        EXPECT_EQ(ChatsSidebarModel::subtitle(chat, now, QLocale::c()), c.expected) << c.name;
    }
}

TEST(ChatsWindow, LoadingTheIdlePanelsChatMovesItHere)
{
    WindowFixture fx;
    const SavedChat rome = fx.add(QStringLiteral("Rome"));
    fx.panelChat->restore(rome);
    ASSERT_EQ(fx.panelChat->chatID(), rome.id);

    fx.window->select(id(rome));
    EXPECT_EQ(fx.window->chat().chatID(), rome.id);
    EXPECT_EQ(fx.window->chat().turnCount(), 1);
    EXPECT_NE(fx.panelChat->chatID(), rome.id) << "the panel starts afresh";
    EXPECT_EQ(fx.panelChat->turnCount(), 0);
    EXPECT_EQ(fx.window->title(), QStringLiteral("Rome"));
    EXPECT_EQ(fx.window->model()->selected(), rome.id);
    EXPECT_EQ(fx.window->chat().origin(), QStringLiteral("Chats"));
}

TEST(ChatsWindow, AChatRunningInThePanelIsNotTaken)
{
    auto engine = std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{HangStep{}});
    WindowFixture fx(engine);
    const SavedChat rome = fx.add(QStringLiteral("Rome"));
    fx.panelChat->restore(rome);
    fx.panelChat->send(QStringLiteral("keep going"));
    ASSERT_TRUE(fx.panelChat->isRunning());

    fx.window->select(id(rome));
    EXPECT_EQ(fx.panelShown, 1);
    EXPECT_TRUE(fx.panelChat->isRunning());
    EXPECT_EQ(fx.panelChat->chatID(), rome.id);
    EXPECT_NE(fx.window->chat().chatID(), rome.id);
    EXPECT_TRUE(fx.window->model()->selected().isNull()) << "the window's chat is empty: no selection";

    // Deleting it elsewhere leaves the running conversation alone.
    fx.window->forget(rome.id);
    EXPECT_TRUE(fx.panelChat->isRunning());
    fx.panelChat->cancelRun();
    ASSERT_TRUE(runUntil([&] { return !fx.panelChat->isRunning(); }));
}

TEST(ChatsWindow, TakingOverAFinishedPanelChat)
{
    WindowFixture fx;
    // An empty chat only opens the window.
    fx.window->takeOver(*fx.panelChat);
    EXPECT_EQ(fx.window->chat().turnCount(), 0);

    const SavedChat rome = fx.add(QStringLiteral("Rome"));
    fx.panelChat->restore(rome);
    fx.window->takeOver(*fx.panelChat);
    EXPECT_EQ(fx.window->chat().chatID(), rome.id);
    EXPECT_EQ(fx.panelChat->turnCount(), 0);
    ASSERT_NE(fx.library->chat(rome.id), nullptr);
}

TEST(ChatsWindow, DeletingTheOpenChatStartsANewOneAndUndoBringsItBack)
{
    WindowFixture fx;
    const SavedChat rome = fx.add(QStringLiteral("Rome"));
    fx.library->togglePin(rome.id);
    fx.window->select(id(rome));
    const int focus = fx.window->model()->focusComposer();

    fx.window->deleteChat(id(rome));
    EXPECT_EQ(fx.window->title(), QStringLiteral("New Chat"));
    EXPECT_EQ(fx.window->chat().turnCount(), 0);
    EXPECT_TRUE(fx.window->model()->selected().isNull());
    EXPECT_EQ(fx.window->model()->focusComposer(), focus + 1);
    EXPECT_EQ(fx.library->chat(rome.id), nullptr);
    EXPECT_EQ(fx.trash.trashed().size(), 1);
    EXPECT_EQ(fx.window->notice(), QString::fromUtf8("Deleted \u201cRome\u201d"));
    ASSERT_TRUE(fx.window->canUndoDelete());

    QSignalSpy notice(fx.window.get(), &ChatsWindow::noticeChanged);
    fx.window->undoDelete();
    ASSERT_TRUE(runUntil([&] { return notice.size() > 0; }));
    ASSERT_NE(fx.library->chat(rome.id), nullptr);
    EXPECT_TRUE(fx.library->isPinned(rome.id));
    EXPECT_FALSE(fx.window->canUndoDelete());
}

TEST(ChatsWindow, RenamesCommitOnceAndDropsPlaceOnlyIds)
{
    WindowFixture fx;
    const SavedChat a = fx.add(QStringLiteral("A"));
    const SavedChat b = fx.add(QStringLiteral("B"));
    const SavedChat c = fx.add(QStringLiteral("C"));

    fx.window->model()->setRenaming(a.id);
    fx.window->commitRename(id(a), QStringLiteral("  Alpha "));
    fx.window->commitRename(id(a), QStringLiteral("Focus lost afterwards"));
    EXPECT_EQ(fx.window->displayTitle(id(a)), QStringLiteral("Alpha"));
    EXPECT_TRUE(fx.window->model()->renaming().isNull());
    fx.window->model()->setRenaming(a.id);
    fx.window->commitRename(id(a), QString());
    EXPECT_EQ(fx.window->displayTitle(id(a)), QStringLiteral("A"));

    // "New Folder…" from a chat's menu: the chat moves in and the folder's name is edited.
    fx.window->moveToNewFolder(id(a));
    const ChatFolder folder = fx.library->data().folders.first();
    EXPECT_EQ(folder.name, QStringLiteral("New Folder"));
    EXPECT_EQ(folder.color, QStringLiteral("#8B5CF6"));
    EXPECT_EQ(fx.window->model()->renamingFolder(), folder.id);
    fx.window->commitFolderRename(ChatsModel::text(folder.id), QStringLiteral("Work"));
    fx.window->commitFolderRename(ChatsModel::text(folder.id), QStringLiteral("Again"));
    EXPECT_EQ(fx.library->data().folders.first().name, QStringLiteral("Work"));

    const QVariantList targets = fx.window->moveTargets(id(a));
    ASSERT_EQ(targets.size(), 2);
    EXPECT_TRUE(targets.at(0).toMap().value("enabled").toBool()) << "No Folder";
    EXPECT_FALSE(targets.at(1).toMap().value("enabled").toBool()) << "the folder it is in";
    EXPECT_FALSE(fx.window->moveTargets(id(b)).at(0).toMap().value("enabled").toBool());

    fx.window->dropChats(ChatsModel::text(folder.id), {id(b), QStringLiteral("not an id"), id(c)});
    EXPECT_EQ(fx.library->folderOf(b.id)->id, folder.id);
    EXPECT_EQ(fx.library->folderOf(c.id)->id, folder.id);
    EXPECT_EQ(fx.library->data().placement.size(), 3u);

    const QVariantList colours = fx.window->colorChoices(ChatsModel::text(folder.id));
    ASSERT_EQ(colours.size(), 7);
    EXPECT_TRUE(colours.at(0).toMap().value("checked").toBool());
    fx.window->recolorFolder(ChatsModel::text(folder.id), QStringLiteral("#123456"));
    for (const QVariant &colour : fx.window->colorChoices(ChatsModel::text(folder.id)))
        EXPECT_FALSE(colour.toMap().value("checked").toBool());
    EXPECT_EQ(fx.window->subtitle(), QString());
}

TEST(ChatsWindow, AConversationStartedHereIsSelectedOnceSaved)
{
    auto engine = std::make_shared<ScriptedChatEngine>(
        QList<ScriptStep>{EngineEvent::text("Hello."), EngineEvent::finished(std::nullopt)});
    WindowFixture fx;
    fx.panel.chatFixture.engines.engine = engine;
    fx.window->startWith(QStringLiteral("Plan my week around my calendar and what I promised people."));
    EXPECT_EQ(fx.window->model()->focusComposer(), 1);
    fx.window->sendDraft();
    ASSERT_TRUE(runUntil([&] { return !fx.window->chat().isRunning() && fx.library->chats().size() == 1; }));
    EXPECT_EQ(fx.window->model()->selected(), fx.window->chat().chatID());
    EXPECT_EQ(fx.window->title(), QStringLiteral("Plan my week around my calendar and what I promised people."));
}

// A paste too long for the window's field is attached as a text file holding all of it; a short
// one is left to the field.
TEST(ChatsWindow, AHugePasteIsAttachedNotTyped)
{
    WindowFixture fx;
    QGuiApplication::clipboard()->setText(QStringLiteral("a short note"));
    EXPECT_FALSE(fx.window->takePaste());
    EXPECT_TRUE(fx.window->chat().attachments().isEmpty());

    const QString huge(5'000'000, u'x');
    QGuiApplication::clipboard()->setText(huge);
    ASSERT_TRUE(fx.window->takePaste());
    ASSERT_EQ(fx.window->chat().attachments().size(), 1);
    QFile kept(fx.window->chat().attachments().first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.size(), huge.size());
    EXPECT_TRUE(fx.window->chat().draft().isEmpty());
}

TEST(ChatsWindow, TheSideChatLetsAnIdleConversationGoAndKeepsARunningOne)
{
    auto engine = std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{HangStep{}});
    WindowFixture fx(engine);
    const SavedChat rome = fx.add(QStringLiteral("Rome"));
    const SavedChat paris = fx.add(QStringLiteral("Paris"));
    fx.sideChat->restore(rome);
    fx.window->select(id(rome));
    EXPECT_EQ(fx.window->chat().chatID(), rome.id);
    EXPECT_EQ(fx.sideChat->turnCount(), 0) << "the idle side chat starts afresh";
    EXPECT_EQ(fx.window->chatsWindowChatID(), std::optional<QUuid>(rome.id));

    fx.sideChat->restore(paris);
    fx.sideChat->send(QStringLiteral("more"));
    ASSERT_TRUE(fx.sideChat->isRunning());
    fx.window->select(id(paris));
    EXPECT_EQ(fx.window->chat().chatID(), paris.id);
    EXPECT_TRUE(fx.sideChat->isRunning()) << "left running where it is";
    EXPECT_EQ(fx.sideChat->chatID(), paris.id);
    fx.sideChat->cancelRun();
    ASSERT_TRUE(runUntil([&] { return !fx.sideChat->isRunning(); }));
}

// The chat menu's "Move to": "No Folder", a rule, the folders in the library's order, a rule,
// "New Folder…"; without folders only one rule shows.
TEST(ChatsWindowView, MoveToListsNoFolderTheFoldersAndNewFolderBetweenRules)
{
    WindowFixture fx;
    const SavedChat rome = fx.add(QStringLiteral("Rome"));
    fx.window->show();
    ASSERT_NE(fx.window->window(), nullptr);
    auto *chatMenu = fx.window->window()->findChild<QObject *>(QStringLiteral("chatMenu"));
    ASSERT_NE(chatMenu, nullptr);
    QObject *sidebar = chatMenu->parent();
    auto *moveMenu = chatMenu->findChild<QObject *>(QStringLiteral("moveMenu"));
    ASSERT_TRUE(sidebar && moveMenu);

    const auto shown = [&] {
        QMetaObject::invokeMethod(moveMenu, "close");
        QMetaObject::invokeMethod(chatMenu, "close");
        QMetaObject::invokeMethod(sidebar, "openChatMenu", Q_ARG(QVariant, id(rome)));
        QMetaObject::invokeMethod(moveMenu, "open");
        EXPECT_TRUE(QTest::qWaitFor([&] { return moveMenu->property("opened").toBool(); }, 5000));
        QStringList items;
        for (int i = 0; i < moveMenu->property("count").toInt(); ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(moveMenu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            if (!item || !item->isVisible())
                continue;
            items << (QString::fromLatin1(item->metaObject()->className()).contains(QLatin1String("MenuSeparator"))
                          ? QStringLiteral("—")
                          : item->property("text").toString());
        }
        return items;
    };
    const struct {
        QStringList folders;
        QStringList items;
    } cases[] = {
        {{}, {"No Folder", "—", QString::fromUtf8("New Folder\u2026")}},
        {{"Work", "Home"}, {"No Folder", "—", "Work", "Home", "—", QString::fromUtf8("New Folder\u2026")}},
    };
    for (const auto &c : cases) {
        for (const QString &name : c.folders)
            fx.library->createFolder(name);
        EXPECT_EQ(shown(), c.items);
    }
    fx.window->window()->close();
}

// A chat's menu and its "Move to" close when the user turns to another window.
TEST(ChatsWindowView, TheChatMenuClosesWhenTheWindowLosesTheFocus)
{
    WindowFixture fx;
    const SavedChat rome = fx.add(QStringLiteral("Rome"));
    fx.window->show();
    QWindow *window = fx.window->window();
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActive(); }, 5000));
    auto *chatMenu = window->findChild<QObject *>(QStringLiteral("chatMenu"));
    ASSERT_NE(chatMenu, nullptr);
    auto *moveMenu = chatMenu->findChild<QObject *>(QStringLiteral("moveMenu"));
    QMetaObject::invokeMethod(chatMenu->parent(), "openChatMenu", Q_ARG(QVariant, id(rome)));
    QMetaObject::invokeMethod(moveMenu, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return moveMenu->property("opened").toBool(); }, 5000));
    QWindow elsewhere;
    elsewhere.resize(200, 200);
    elsewhere.show();
    elsewhere.requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isActive(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chatMenu->property("visible").toBool() && !moveMenu->property("visible").toBool(); }, 5000));
    window->close();
}

// The folder menu's "Colour": the seven colours by name, each after a filled circle, the
// folder's own colour ticked; a colour of no name ticks none.
TEST(ChatsWindowView, ColourMenuTicksTheFoldersColourWithItsCircle)
{
    WindowFixture fx;
    fx.add(QStringLiteral("Rome"));
    const ChatFolder trips = fx.library->createFolder(QStringLiteral("Trips"));
    fx.window->show();
    ASSERT_NE(fx.window->window(), nullptr);
    auto *folderMenu = fx.window->window()->findChild<QObject *>(QStringLiteral("folderMenu"));
    ASSERT_NE(folderMenu, nullptr);
    QObject *sidebar = folderMenu->parent();
    auto *colorMenu = folderMenu->findChild<QObject *>(QStringLiteral("colorMenu"));
    ASSERT_TRUE(sidebar && colorMenu);

    const auto shown = [&] {
        QMetaObject::invokeMethod(colorMenu, "close");
        QMetaObject::invokeMethod(folderMenu, "close");
        QMetaObject::invokeMethod(sidebar, "openFolderMenu", Q_ARG(QVariant, ChatsModel::text(trips.id)));
        QMetaObject::invokeMethod(colorMenu, "open");
        EXPECT_TRUE(QTest::qWaitFor([&] { return colorMenu->property("opened").toBool(); }, 5000));
        QStringList items;
        for (int i = 0; i < colorMenu->property("count").toInt(); ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(colorMenu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            if (!item)
                continue;
            // what the item draws: its symbol's glyph and its text
            const auto symbols = item->findChildren<QQuickItem *>();
            QString glyph;
            for (QQuickItem *child : symbols)
                if (child->property("name").isValid() && child->property("size").isValid())
                    glyph = child->property("name").toString();
            items << glyph + QLatin1Char(' ') + item->property("text").toString();
        }
        return items;
    };
    const QString tick = QStringLiteral("checkmark.circle.fill");
    const QString dot = QStringLiteral("circle.fill");
    const struct {
        const char *colour;
        QStringList items;
    } cases[] = {
        {"#0EA5E9", {dot + " Violet", tick + " Blue", dot + " Green", dot + " Amber", dot + " Red", dot + " Pink", dot + " Grey"}},
        {"#123456", {dot + " Violet", dot + " Blue", dot + " Green", dot + " Amber", dot + " Red", dot + " Pink", dot + " Grey"}},
    };
    for (const auto &c : cases) {
        fx.library->recolorFolder(trips.id, QString::fromLatin1(c.colour));
        EXPECT_EQ(shown(), c.items) << c.colour;
    }
    fx.window->window()->close();
}

// The chat menu draws with the window's look: dark with light text in the dark look, light with
// dark text in the light one (the style's own palette is light whatever the desktop says).
TEST(ChatsWindowView, TheChatMenuTakesTheWindowsLook)
{
    WindowFixture fx;
    const SavedChat rome = fx.add(QStringLiteral("Rome"));
    fx.panel.appearance.setColorScheme(AppearanceSettings::ColorScheme::PreferLight);
    fx.window->show();
    ASSERT_NE(fx.window->window(), nullptr);
    auto *chatMenu = fx.window->window()->findChild<QObject *>(QStringLiteral("chatMenu"));
    ASSERT_NE(chatMenu, nullptr);
    // The desktop's look changes while the window is open: the menu follows.
    for (const bool dark : {true, false, true}) {
        fx.panel.appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark
                                                : AppearanceSettings::ColorScheme::PreferLight);
        QMetaObject::invokeMethod(chatMenu->parent(), "openChatMenu", Q_ARG(QVariant, id(rome)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return chatMenu->property("opened").toBool(); }, 5000));
        auto *ground = chatMenu->property("background").value<QQuickItem *>();
        QQuickItem *first = nullptr;
        QMetaObject::invokeMethod(chatMenu, "itemAt", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
        ASSERT_TRUE(ground && first);
        auto *label = first->property("contentItem").value<QQuickItem *>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(first->property("text").toString(), QString::fromUtf8("Rename\u2026"));
        const QColor fill = ground->property("color").value<QColor>();
        const QColor text = label->property("color").value<QColor>();
        EXPECT_EQ(fill.lightnessF() < 0.5, dark) << fill.name().toStdString();
        EXPECT_EQ(text.lightnessF() > 0.5, dark) << text.name().toStdString();
        QMetaObject::invokeMethod(chatMenu, "close");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chatMenu->property("visible").toBool(); }, 5000));
    }
    fx.window->window()->close();
}

// The composer's Send, and Stop while a reply runs, stay inside the message box at the window's
// smallest size and its first one, and after the window is narrowed to its smallest.
TEST(ChatsWindowView, SendAndStopStayInsideTheMessageBoxAtEverySize)
{
    auto engine = std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{HangStep{}});
    WindowFixture fx;
    fx.panel.chatFixture.engines.engine = engine;
    fx.window->show();
    QQuickWindow *window = fx.window->window();
    ASSERT_NE(window, nullptr);
    auto *box = window->findChild<QQuickItem *>(QStringLiteral("wideComposer"));
    ASSERT_NE(box, nullptr);
    const auto inBox = [&](const char *name) {
        auto *button = window->findChild<QQuickItem *>(QLatin1String(name));
        if (!button || !button->isVisible())
            return false;
        const QRectF outer = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        return outer.contains(button->mapRectToScene(QRectF(0, 0, button->width(), button->height())));
    };
    // Its smallest, its first size (on a screen that holds it), its smallest again.
    const QSize sizes[] = {window->minimumSize(), QSize(1240, 820), window->minimumSize()};
    for (const bool running : {false, true}) {
        if (running) {
            fx.window->chat().setDraft(QStringLiteral("Plan my week"));
            fx.window->sendDraft();
            ASSERT_TRUE(runUntil([&] { return fx.window->chat().isRunning(); }));
        }
        for (const QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height() << (running ? ", running" : ""));
            window->resize(size);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }, 3000));
            QTest::qWait(100);
            EXPECT_TRUE(inBox(running ? "stopButton" : "sendButton"));
        }
    }
    fx.window->chat().cancelRun();
    ASSERT_TRUE(runUntil([&] { return !fx.window->chat().isRunning(); }));
    window->close();
}

// The message is typed at 14.5: the field is laid out at 15 and drawn scaled down, and as drawn
// it lies inside the message box, a long draft included.
TEST(ChatsWindowView, TheMessageIsTypedAtItsHalfSizeInsideTheBox)
{
    WindowFixture fx;
    fx.window->show();
    QQuickWindow *window = fx.window->window();
    ASSERT_NE(window, nullptr);
    auto *box = window->findChild<QQuickItem *>(QStringLiteral("wideComposer"));
    auto *composer = window->findChild<QQuickItem *>(QStringLiteral("chatsComposerField"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(composer, nullptr);
    auto *field = composer->property("field").value<QQuickItem *>();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->width() > 0; }, 3000));
    const double drawnScale = (field->mapToScene(QPointF(100, 0)).x() - field->mapToScene(QPointF(0, 0)).x()) / 100;
    EXPECT_DOUBLE_EQ(field->property("font").value<QFont>().pixelSize() * drawnScale, 14.5);
    fx.window->chat().setDraft(QStringLiteral("Plan my week\nand the one after it\nand the trip in May"));
    QTest::qWait(100);
    const QRectF outer = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
    const QRectF drawn = composer->mapRectToScene(QRectF(0, 0, composer->width(), composer->height()));
    EXPECT_TRUE(outer.contains(drawn)) << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
    window->close();
}

// An attached file whose name is too long for its chip shows the whole name in a tooltip.
TEST(ChatsWindowView, ACutAttachmentNameShowsWholeInATooltip)
{
    WindowFixture fx;
    const QString name = QStringLiteral("quarterly-report-for-the-board-with-every-appendix-and-the-final-numbers.pdf");
    QTemporaryDir folder;
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    fx.window->chat().setAttachments({file.fileName()});
    ASSERT_EQ(fx.window->chat().attachments().size(), 1);
    fx.window->show();
    QQuickWindow *window = fx.window->window();
    ASSERT_NE(window, nullptr);
    QObject *chip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        chip = test::find(window, QStringLiteral("attachmentName"));
        return chip && chip->property("truncated").toBool();
    }, 3000));
    QObject *tip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (tip = test::findIn(chip, QStringLiteral("cutTextTip"))) != nullptr; }, 3000));
    EXPECT_EQ(tip->property("text").toString(), name);
    window->close();
}

// A question too long for the outline's two lines shows whole in a tooltip.
TEST(ChatsWindowView, ACutOutlineQuestionShowsWholeInATooltip)
{
    WindowFixture fx;
    const QString question = QStringLiteral(
        "Could you compare the three offers for the new flat, with the rent, the deposit, the notice period, "
        "the distance to the office and what each landlord said about pets, and tell me which one to take?");
    const SavedChat flat = fx.add(QStringLiteral("Flat"), 600, {answered(question)});
    fx.window->select(id(flat));
    fx.window->model()->setShowOutline(true);
    fx.window->show();
    QQuickWindow *window = fx.window->window();
    ASSERT_NE(window, nullptr);
    QObject *text = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        text = test::find(window, QStringLiteral("outlineQuestion"));
        return text && text->property("truncated").toBool();
    }, 3000));
    QObject *tip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (tip = test::findIn(text, QStringLiteral("cutTextTip"))) != nullptr; }, 3000));
    EXPECT_EQ(tip->property("text").toString(), question);
    window->close();
}

// At the window's smallest size, every text the window cuts with "…" (the heading and its folder,
// a chat's title and second line, a folder's name) shows whole in a tooltip.
TEST(ChatsWindowView, EveryCutTextShowsWholeInATooltip)
{
    WindowFixture fx;
    const QString long_ = QStringLiteral(
        "Comparing the three offers for the new flat near the river with the rent deposit and notice period");
    const SavedChat flat = fx.add(long_, 600, {answered(long_, {Item{Item::Text{long_ + QStringLiteral(" and more")}}})});
    const ChatFolder folder = fx.library->createFolder(
        QStringLiteral("Everything about moving house in the spring, the boxes and the paperwork"));
    fx.library->move(flat.id, folder);
    fx.window->select(id(flat));
    fx.window->show();
    QQuickWindow *window = fx.window->window();
    ASSERT_NE(window, nullptr);
    window->resize(window->minimumSize());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == window->minimumSize(); }, 3000));
    QTest::qWait(200);

    QStringList cut, untipped;
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item->isVisible())
            continue;
        pending << item->childItems();
        const QVariant tipWhenCut = item->property("tipWhenCut");
        // A SizedText's own drawn Text is its tooltip's, not a second cut text.
        if (item->property("truncated").toBool() && (!tipWhenCut.isValid() || tipWhenCut.toBool())
            && !item->parentItem()->property("truncated").isValid()) {
            cut << item->property("text").toString();
            if (!test::findIn(item, QStringLiteral("cutTextTip")))
                untipped << item->property("text").toString();
        }
    }
    EXPECT_GE(cut.size(), 4) << cut.join(u'|').toStdString();
    EXPECT_TRUE(untipped.isEmpty()) << untipped.join(u'|').toStdString();
    window->close();
}
