// The palette and open_dashboard in the real dashboard window, as the dashboard area places
// them: Ctrl+K opens the palette over the window, typing and Return go to a place or ask the
// side chat; open_dashboard is registered only when an area brings a page, and its answer
// names the page the window really shows.
#include "agent/chat/chat.h"
#include "agent/chat/systemprompt.h"
#include "agent/chatdoubles.h"
#include "agent/sidechat/sidechat.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tooltestsupport.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "dashboard/dashboardwindow.h"
#include "shell/dashboardarea.h"
#include "support/coro.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace mivel {
namespace {

AreaDashboardPage lifePage()
{
    AreaDashboardPage page;
    page.section = QStringLiteral("life");
    page.page = QUrl::fromLocalFile(QStringLiteral(MIVEL_PALETTE_TEST_DIR "/qml/StandInPage.qml"));
    page.places = {AreaDashboardPlace{"Bills", "Life", "doc.plaintext", "bills"}};
    return page;
}

struct Desk {
    test::ChatDoubles chat;
    UndoJournal journal{std::nullopt};
    QList<AreaDashboardPage> pages;
    std::unique_ptr<DashboardArea> area;

    explicit Desk(QList<AreaDashboardPage> p)
        : pages(std::move(p))
    {
        area = std::make_unique<DashboardArea>(DashboardArea::Parts{.settings = chat.settings,
                                                                    .journal = journal,
                                                                    .chat = chat.ports(),
                                                                    .socketPath = {},
                                                                    .answers = {},
                                                                    .places = {},
                                                                    .pages = [this] { return pages; }});
    }

    ToolRegistry registry()
    {
        ToolCatalogue catalogue;
        area->addTools(catalogue);
        return catalogue.build();
    }

    QQuickWindow *window() const { return area->dashboard() ? area->dashboard()->window() : nullptr; }

    // The focus key the stand-in page was handed last; empty before its page is built.
    QString pageFocus() const
    {
        if (!window())
            return {};
        // The pages' loaders hang in the item tree.
        QList<QQuickItem *> pending{window()->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->objectName() == QStringLiteral("dashboardPage_life")) {
                const QQuickItem *page = item->property("item").value<QQuickItem *>();
                return page ? page->property("focusKey").toString() : QString();
            }
            pending << item->childItems();
        }
        return {};
    }

    QObject *palettePopup() const
    {
        return window() ? window()->findChild<QObject *>(QStringLiteral("jumpPalette")) : nullptr;
    }
};

void type(QQuickWindow *window, const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

QString call(const ToolRegistry &registry, const char *json)
{
    return test::await(registry.run(QStringLiteral("open_dashboard"), QJsonDocument::fromJson(json).object(),
                                    std::make_shared<test::FakeToolContext>()))
        .text;
}

TEST(DashboardPalettePlaced, OpenDashboardIsThereOnlyWithAPage)
{
    Desk none({});
    EXPECT_EQ(none.registry().find(QStringLiteral("open_dashboard")), nullptr);

    Desk life({lifePage()});
    const ToolRegistry registry = life.registry();
    ASSERT_NE(registry.find(QStringLiteral("open_dashboard")), nullptr);
    // A word for a section without a page opens the window on the page it has.
    EXPECT_EQ(call(registry, R"({"section":"training"})"), QStringLiteral(R"({"opened":"Life"})"));
    ASSERT_NE(life.window(), nullptr);
    EXPECT_TRUE(life.window()->isVisible());
    EXPECT_EQ(call(registry, R"({"page":"BILLS"})"), QStringLiteral(R"({"opened":"Life"})"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return life.pageFocus() == QStringLiteral("bills"); }, 10000)) << life.pageFocus().toStdString();
}

TEST(DashboardPalettePlaced, CtrlKTypingAndReturnGoToAPlaceOrAskTheSideChat)
{
    Desk life({lifePage()});
    life.area->show(DashboardSection::Life, QStringLiteral("top"));
    QQuickWindow *window = life.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QObject *popup = life.palettePopup();
    ASSERT_NE(popup, nullptr) << "the palette is not in the window";
    EXPECT_FALSE(popup->property("visible").toBool());

    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("visible").toBool(); }, 10000));
    EXPECT_TRUE(life.area->dashboard()->model().jumpOpen());
    // The footer tells of the load the window's show ran.
    QObject *status = window->findChild<QObject *>(QStringLiteral("paletteStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->property("text").toString().startsWith(QStringLiteral("Updated ")); }, 10000))
        << status->property("text").toString().toStdString();
    type(window, "bill");
    // In the field Ctrl+K is the field's own key, and the arrows choose no other row.
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(popup->property("visible").toBool());
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 10000));
    EXPECT_FALSE(life.area->dashboard()->model().jumpOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return life.pageFocus() == QStringLiteral("bills"); }, 10000)) << life.pageFocus().toStdString();

    // Escape closes it without doing anything.
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("visible").toBool(); }, 10000));
    type(window, "bills");
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !life.area->dashboard()->model().jumpOpen(); }, 10000));
    EXPECT_FALSE(popup->property("visible").toBool());

    // Free text and Return: the side chat is asked, from the page on screen.
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("visible").toBool(); }, 10000));
    type(window, "where did my money go");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 10000));
    SideChat *side = life.area->sideChat();
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(side->isOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return side->hasTurns(); }, 10000));
    EXPECT_TRUE(side->chat().extraInstructions().value_or(QString()).contains(QStringLiteral("Life section")));

    // The side chat's composer has the keyboard now: Ctrl+K stays its own.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->activeFocusItem() && window->activeFocusItem()->property("cursorPosition").isValid(); }, 10000));
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup->property("visible").toBool());
    EXPECT_FALSE(life.area->dashboard()->model().jumpOpen());
}

TEST(DashboardPalettePlaced, PlanMyDayAsksTheSideChatFromThePageOnScreenWithoutATodayPage)
{
    Desk life({lifePage()});
    life.area->show(DashboardSection::Life);
    QQuickWindow *window = life.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QObject *popup = life.palettePopup();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("visible").toBool(); }, 10000));
    // Nothing typed: Return runs the first command, "Plan my day".
    QTest::keyClick(window, Qt::Key_Return);
    SideChat *side = life.area->sideChat();
    ASSERT_TRUE(QTest::qWaitFor([&] { return side->hasTurns(); }, 10000));
    EXPECT_TRUE(side->isOpen());
    const QString context = side->chat().extraInstructions().value_or(QString());
    EXPECT_TRUE(context.contains(QStringLiteral("Life section"))) << context.toStdString();
    EXPECT_FALSE(context.contains(QStringLiteral("Today section"))) << context.toStdString();
}

// With the life page alone, neither the prompt's words on open_dashboard nor the tool's own
// description promise a page this dashboard lacks.
TEST(DashboardPalettePlaced, ThePromptAndTheToolNameOnlyThePagesThere)
{
    Desk life({lifePage()});
    const ToolRegistry registry = life.registry();
    SystemPromptInputs inputs;
    inputs.homeFolder = QStringLiteral("/home/ada");
    inputs.now = QStringLiteral("Saturday");
    inputs.tools = registry.names();
    const QString prompt = buildSystemPrompt(inputs);
    const QStringList lines = prompt.split(u'\n');
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [](const QString &l) { return l.contains(QStringLiteral("open_dashboard")); });
    ASSERT_NE(line, lines.end()) << "the prompt doesn't tell of open_dashboard";
    const QRegularExpression absent(QStringLiteral(R"(\b(today|health|training|blood work|food|work|trips|mac|home|documents)\b)"),
                                    QRegularExpression::CaseInsensitiveOption);
    const qsizetype at = line->indexOf(QStringLiteral("\"Show me everything\""));
    ASSERT_GE(at, 0) << line->toStdString();
    const QString sentence = line->mid(at);
    EXPECT_FALSE(absent.match(sentence).hasMatch()) << sentence.toStdString();
    const ToolPtr tool = registry.find(QStringLiteral("open_dashboard"));
    EXPECT_FALSE(absent.match(tool->description()).hasMatch()) << tool->description().toStdString();
    EXPECT_TRUE(tool->description().contains(QStringLiteral("Life")));
}

} // namespace
} // namespace mivel
