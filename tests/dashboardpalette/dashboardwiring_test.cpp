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
#include "dashboard/palette/jumppalette.h"
#include "life/lifedrops.h"
#include "mail/understanding/readingpasses.h"
#include "mail/understanding/understandingstatus.h"
#include "mail/views/updatecontrol.h"
#include "money/bills.h"
#include "shell/dashboardarea.h"
#include "shell/dashboardbills.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>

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

// A mail reader whose pass runs until `release`.
class HeldPasses : public QObject, public ReadingPasses
{
    Q_OBJECT
public:
    QCoro::Task<void> runPass(QDateTime, bool, int) override
    {
        ++passes;
        co_await qCoro(this, &HeldPasses::released);
    }
    void release() { Q_EMIT released(); }
    int passes = 0;
Q_SIGNALS:
    void released();
};

struct Desk {
    test::ChatDoubles chat;
    UndoJournal journal{std::nullopt};
    QList<AreaDashboardPage> pages;
    std::unique_ptr<DashboardArea> area;

    explicit Desk(QList<AreaDashboardPage> p, PaletteBills bills = {},
                  std::function<std::unique_ptr<QObject>(std::function<void()>)> makeUpdate = {})
        : pages(std::move(p))
    {
        area = std::make_unique<DashboardArea>(DashboardArea::Parts{.settings = chat.settings,
                                                                    .journal = journal,
                                                                    .chat = chat.ports(),
                                                                    .socketPath = {},
                                                                    .answers = {},
                                                                    .places = {},
                                                                    .pages = [this] { return pages; },
                                                                    .bills = std::move(bills),
                                                                    .makeUpdate = std::move(makeUpdate)});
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

// An item of the window by its object name, walking the item tree (popups and delegates hang
// there, not always in the object tree); the first that is visible when `visibleOnly`.
QQuickItem *itemNamed(QQuickWindow *window, const QString &name, bool visibleOnly = true)
{
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == name && (!visibleOnly || item->isVisible()))
            return item;
        pending << item->childItems();
    }
    return nullptr;
}

void click(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QStringList rowTitles(const JumpPalette &palette)
{
    QStringList out;
    QAbstractItemModel *model = palette.rowsModel();
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->data(model->index(i, 0), model->roleNames().key("title")).toString();
    return out;
}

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
    // "Plan my day" is the first command of a dashboard without an update control.
    ASSERT_EQ(rowTitles(*life.area->palette()).value(0), QStringLiteral("Plan my day"));
    QTest::keyClick(window, Qt::Key_Return);
    SideChat *side = life.area->sideChat();
    ASSERT_TRUE(QTest::qWaitFor([&] { return side->hasTurns(); }, 10000));
    EXPECT_TRUE(side->isOpen());
    const QString context = side->chat().extraInstructions().value_or(QString());
    EXPECT_TRUE(context.contains(QStringLiteral("Life section"))) << context.toStdString();
    EXPECT_FALSE(context.contains(QStringLiteral("Today section"))) << context.toStdString();
}

// A file the life page couldn't read goes to the side chat over the page: the dashboard comes
// forward on the page without handing it a place, so the page stays on the part the user was at
// (handed "top", the life page would go back to Money).
TEST(DashboardPalettePlaced, AFileHandedToTheSideChatLeavesThePageWhereTheUserWas)
{
    Desk life({lifePage()});
    life.area->show(DashboardSection::Life, QStringLiteral("documents"));
    QQuickWindow *window = life.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return life.pageFocus() == QStringLiteral("documents"); }, 10000));

    const HandOverChat chat = sideChatHandOver(life.area.get(), DashboardSection::Life);
    ASSERT_FALSE(chat.isRunning());
    ASSERT_FALSE(chat.hasDraft());
    chat.showPanel();
    chat.startFresh(QStringLiteral("Read scan.pdf"), QStringLiteral("The file: /tmp/scan.pdf"));
    SideChat *side = life.area->sideChat();
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return side->hasTurns(); }, 10000));
    EXPECT_TRUE(side->isOpen());
    QTest::qWait(200);
    EXPECT_EQ(life.pageFocus(), QString());
    EXPECT_EQ(life.area->dashboard()->model().title(), QStringLiteral("Life"));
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

Bill dueBill(const QString &payee, std::optional<double> amount, std::optional<QString> currency, const QDateTime &due)
{
    Bill b;
    b.id = QUuid::createUuid();
    b.payee = payee;
    b.amount = amount;
    b.currency = currency;
    b.due = due;
    return b;
}

// The bills the real palette offers and marks: due soon, while the bills switch is on, asked
// about first, marked in the file only on the yes, and put back exactly by the undo bar.
TEST(DashboardPalettePlaced, MarkPaidAsksMarksTheFileAndItsUndoPutsTheBillBack)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    test::TempFolder folder;
    // Whole seconds: the file keeps times to the second.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    Bills bills(folder.path(), [now] { return now; });
    const Bill acme = dueBill("Acme Energia", 42.5, QStringLiteral("EUR"), now.addDays(1));
    const Bill water = dueBill("Water Co", 18, std::nullopt, now.addDays(2)); // in the home currency
    const Bill seven = dueBill("Seven Days", std::nullopt, std::nullopt, now.addSecs(7 * 86400)); // exactly 7 days
    const Bill gone = dueBill("Yesterday Gas", 30, QStringLiteral("EUR"), now.addDays(-1));
    const Bill later = dueBill("Later Rent", 900, QStringLiteral("EUR"), now.addDays(8));
    bills.list().store().update([&](FoundKept<Bill> &k) { k.list = {later, gone, seven, water, acme}; });
    test::ChatDoubles settingsHolder;
    Desk life({lifePage()}, paletteBillsOf(bills, settingsHolder.settings, [now] { return now; }));
    settingsHolder.settings.setValue(QStringLiteral("life.region"), QStringLiteral("IT"));
    life.area->show(DashboardSection::Life);
    QQuickWindow *window = life.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    JumpPalette *palette = life.area->palette();
    ASSERT_NE(palette, nullptr);

    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return palette->isOpen(); }));
    EXPECT_EQ(rowTitles(*palette).mid(0, 4),
              (QStringList{"Plan my day", "Mark Acme Energia paid", "Mark Water Co paid", "Mark Seven Days paid"}));
    QAbstractItemModel *rows = palette->rowsModel();
    auto detail = [&](int row) { return rows->data(rows->index(row, 0), rows->roleNames().key("detail")).toString(); };
    EXPECT_EQ(detail(1), QStringLiteral("€42.50"));
    EXPECT_EQ(detail(2), QStringLiteral("€18"));
    EXPECT_EQ(detail(3), QStringLiteral("Bill"));

    // Typing the payee and Return only asks.
    type(window, "acme");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return palette->question() == QStringLiteral("Mark Acme Energia paid?"); }));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(Bills(folder.path()).listed().back().isPaid()) << "Return is not the yes";

    QQuickItem *yes = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (yes = itemNamed(window, QStringLiteral("paletteConfirm"))) != nullptr; }));
    click(window, yes);
    ASSERT_TRUE(test::waitUntil([&] { return Bills(folder.path()).listed().back().isPaid(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !palette->isOpen(); }));
    QQuickItem *undo = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (undo = itemNamed(window, QStringLiteral("undoBarButton"))) != nullptr; }));
    EXPECT_EQ(palette->undo().title(), QStringLiteral("Marked Acme Energia paid"));
    // The bar springs in from the top: clicked once it has come to rest.
    QPointF at;
    ASSERT_TRUE(test::waitUntil([&] {
        const QPointF now = undo->mapToScene(QPointF(0, 0));
        const bool still = now == at;
        at = now;
        QTest::qWait(100);
        return still;
    }));
    click(window, undo);
    ASSERT_TRUE(test::waitUntil([&] { return !palette->undo().shown(); }, std::chrono::seconds(4)))
        << "the undo ran before the bar's time was up";
    const Bill back = Bills(folder.path()).listed().back();
    EXPECT_EQ(back, acme) << "the bill is as it was, in the file: "
                          << json::encode(back).value_or("?").toStdString() << " / "
                          << json::encode(acme).value_or("?").toStdString();

    // With the bills switch off, no "Mark " rows however due the bills are.
    settingsHolder.settings.setValue(QStringLiteral("life.bills"), false);
    palette->setOpen(true);
    for (const QString &title : rowTitles(*palette))
        EXPECT_FALSE(title.startsWith(QStringLiteral("Mark "))) << title.toStdString();
}

// The update control in the real window: the section bar's button, Ctrl+R, the palette's first
// command and its footer button all start the one update; presses while it runs add nothing;
// the mail is read first and the dashboard reloads after it.
TEST(DashboardPalettePlaced, OneUpdateWhateverStartsItAndTheDashboardReloadsAfterTheMail)
{
    test::ChatDoubles mail;
    mail.settings.setValue(QString::fromLatin1(kUnderstandingConsentKey), QStringLiteral("yes"));
    UnderstandingStatus status;
    HeldPasses reader;
    Desk life({lifePage()}, {}, [&](std::function<void()> reload) -> std::unique_ptr<QObject> {
        return std::make_unique<UpdateControl>(status, mail.settings, &reader, std::move(reload));
    });
    life.area->show(DashboardSection::Life);
    QQuickWindow *window = life.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    DashboardModel &model = life.area->dashboard()->model();
    ASSERT_TRUE(test::waitUntil([&] { return !model.loading() && model.updated().isValid(); }));

    QQuickItem *button = itemNamed(window, QStringLiteral("updateControl"));
    ASSERT_NE(button, nullptr) << "the section bar places the update control";
    EXPECT_EQ(button->property("label").toString(), QStringLiteral("Update"));
    click(window, button);
    ASSERT_TRUE(test::waitUntil([&] { return status.updating(); }));
    EXPECT_EQ(button->property("label").toString(), QStringLiteral("Updating"));
    const int loadsBefore = model.loads();
    // Ctrl+R, the palette's "Update now" (first when nothing is typed) and its footer button
    // while the update runs: nothing more.
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    JumpPalette *palette = life.area->palette();
    ASSERT_TRUE(test::waitUntil([&] { return palette->isOpen(); }));
    ASSERT_EQ(rowTitles(*palette).value(0), QStringLiteral("Update now"));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !palette->isOpen(); }));
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return palette->isOpen(); }));
    QQuickItem *footer = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (footer = itemNamed(window, QStringLiteral("paletteUpdate"))) != nullptr; }));
    EXPECT_EQ(footer->property("text").toString(), QStringLiteral("Update  Ctrl+R"));
    click(window, footer);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !palette->isOpen(); }));
    EXPECT_EQ(reader.passes, 1);
    EXPECT_EQ(model.loads(), loadsBefore) << "the dashboard waits for the mail";

    reader.release();
    ASSERT_TRUE(test::waitUntil([&] { return !status.updating(); }));
    ASSERT_TRUE(test::waitUntil([&] { return model.loads() > loadsBefore; }));
    EXPECT_EQ(button->property("label").toString(), QStringLiteral("Update"));
    // Ctrl+R starts the next one.
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return reader.passes == 2; }));
    reader.release();
    ASSERT_TRUE(test::waitUntil([&] { return !status.updating(); }));
}

} // namespace
} // namespace mivel

#include "dashboardwiring_test.moc"
