// The whole panel drawn offscreen with a scripted chat: a streamed answer with Markdown and a
// code block, a file card, a confirmation, a finished change and an engine error. Each stage is
// saved as a PNG under the build folder (renders/) for a person to look at, and checked here by
// its size and a few key pixels.
#include "agent/panel/rowframes.h"
#include "panelfixture.h"

#include <algorithm>

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

QList<QQuickItem *> findItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    if (!root)
        return out;
    if (root->objectName() == name && root->isVisible())
        out << root;
    for (QQuickItem *child : root->childItems())
        out << findItems(child, name);
    return out;
}

QImage grab(QQuickWindow *window, const QString &name)
{
    // Let bindings and layouts settle before the picture is taken.
    for (int i = 0; i < 5; ++i)
        QTest::qWait(20);
    QImage image = window->grabWindow().convertToFormat(QImage::Format_ARGB32);
    const QString folder = QStringLiteral(MIVEL_RENDER_DIR);
    QDir().mkpath(folder);
    image.save(folder + u'/' + name);
    return image;
}

bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QPoint scenePoint(QQuickItem *item, QPointF local)
{
    return item->mapToScene(local).toPoint();
}

const QString kAnswer = QStringLiteral(
    "Here is what I found in **Downloads**:\n\n"
    "## Big files\n"
    "- `holiday.mov` is *3.7 GB*\n"
    "- [x] debian.iso can go\n"
    "> Sizes are what they take on disk.\n\n"
    "```bash\n"
    "# check first\n"
    "$ du -sh <folder>  # each one's size\n"
    "ls -la ~/Downloads\n"
    "```\n");

} // namespace

TEST(PanelRender, AScriptedChatDrawsEveryKindOfItem)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    PanelFixture fx;
    fx.appearance.setColorScheme(AppearanceSettings::ColorScheme::PreferLight);
    QList<ScriptStep> steps = streamed(kAnswer);
    steps << ToolCallStep{QStringLiteral("t1"), QStringLiteral("find_files"), {}}
          << ToolCallStep{QStringLiteral("t2"), QStringLiteral("trash_files"), {}}
          << EngineEvent::text(QStringLiteral("Done: it's in the Trash."))
          << EngineFailure::failed(QStringLiteral("Claude is busy right now. Try again in a minute."));
    auto engine = std::make_shared<ScriptedChatEngine>(steps, fx.toolHost());
    auto chat = fx.chatFixture.chat(engine);
    PanelController panel(*chat, fx.services());
    panel.anchor = [] { return std::optional<QRect>(); };
    panel.show();
    ASSERT_TRUE(panel.isVisible());
    QQuickWindow *window = panel.window();
    QQuickItem *root = window->contentItem();

    // ---- empty: composer, context chip, permissions card, suggestions, footer ----
    ASSERT_TRUE(runUntil([&] { return chat->front().has_value(); }));
    QImage empty = grab(window, QStringLiteral("panel-empty.png"));
    EXPECT_EQ(empty.width(), 460);
    // The window is exactly as tall as the panel's content.
    QQuickItem *panelRoot = window->property("root").value<QQuickItem *>();
    ASSERT_NE(panelRoot, nullptr);
    EXPECT_EQ(window->height(), qCeil(panelRoot->implicitHeight()));
    ASSERT_NE(findItem(root, QStringLiteral("suggestions")), nullptr);
    EXPECT_TRUE(findItem(root, QStringLiteral("suggestions"))->isVisible());
    EXPECT_TRUE(findItem(root, QStringLiteral("permissionsCard"))->isVisible()); // accessibility is off
    EXPECT_TRUE(findItem(root, QStringLiteral("contextChip"))->isVisible());
    // The rounded glass: the window has an alpha channel, the corner is left clear and the top
    // is white glass at 0.72 (the picture is taken over black).
    EXPECT_TRUE(window->requestedFormat().hasAlpha());
    EXPECT_EQ(qGray(empty.pixel(1, 1)), 0);
    const QColor glass = QColor::fromRgba(empty.pixel(230, 3));
    EXPECT_NEAR(glass.red(), 184, 8);
    EXPECT_NEAR(glass.blue(), 184, 8);
    const int emptyHeight = window->height();

    // ---- running, with a confirmation waiting ----
    chat->send(QStringLiteral("Find big files in Downloads and trash the ISO"));
    ConfirmState *asked = nullptr;
    ASSERT_TRUE(runUntil([&] {
        for (const ChatItem &item : chat->turns().last()->items())
            if (ConfirmState *state = item.confirmState(); state && state->waiting())
                asked = state;
        return asked != nullptr;
    }));
    QImage confirm = grab(window, QStringLiteral("panel-confirm.png"));
    EXPECT_EQ(confirm.width(), 460);
    EXPECT_GT(window->height(), emptyHeight);
    // The thread is scrolled to its end; at its start, the request in its violet bubble.
    QQuickItem *thread = findItem(root, QStringLiteral("threadFlickable"));
    ASSERT_NE(thread, nullptr);
    EXPECT_GT(thread->property("contentY").toDouble(), 0);
    thread->setProperty("contentY", 0);
    QImage top = grab(window, QStringLiteral("panel-confirm-top.png"));
    QQuickItem *prompt = findItem(root, QStringLiteral("prompt"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(near(QColor::fromRgba(top.pixel(scenePoint(prompt, QPointF(-6, prompt->height() / 2)))), QColor(0x8B, 0x5C, 0xF6)));
    // The send button is the violet stop button while the answer runs.
    QQuickItem *send = findItem(root, QStringLiteral("sendButton"));
    EXPECT_TRUE(near(QColor::fromRgba(confirm.pixel(scenePoint(send, QPointF(send->width() / 2, send->height() - 4)))),
                     QColor(0x8B, 0x5C, 0xF6)));
    // Markdown and the code card: a heading, a bullet, command rows with the prompt taken off.
    QQuickItem *language = findItem(root, QStringLiteral("language"));
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->property("text").toString(), QStringLiteral("Terminal"));
    const QList<QQuickItem *> commands = findItems(root, QStringLiteral("command"));
    ASSERT_EQ(commands.size(), 2);
    EXPECT_TRUE(commands[0]->property("text").toString().contains(QStringLiteral("du -sh")));
    EXPECT_FALSE(commands[0]->property("text").toString().contains(QStringLiteral("$ du")));
    const QList<QQuickItem *> fileCards = findItems(root, QStringLiteral("fileCard"));
    ASSERT_EQ(fileCards.size(), 1);
    // The file rows' icons are noted where they are drawn, for the flight to the Trash. The
    // panel stops at the screen's free height and its thread scrolls, so the file card is
    // brought into the thread's view first, as a person would scroll to it.
    auto *threadContent = thread->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(threadContent, nullptr);
    const double cardTop = fileCards[0]->mapToItem(threadContent, QPointF(0, 0)).y();
    const double lastTop = thread->property("contentHeight").toDouble() - thread->height();
    thread->setProperty("contentY", std::clamp(cardTop - 8, 0.0, std::max(lastTop, 0.0)));
    grab(window, QStringLiteral("panel-confirm-file-card.png"));
    panel.recordRowFrames();
    const std::optional<QRectF> icon = panel.rowFrames().frame(fx.files.file(QStringLiteral("debian.iso")));
    ASSERT_TRUE(icon.has_value());
    EXPECT_GT(icon->width(), 10);
    EXPECT_TRUE(QRectF(0, 0, window->width(), window->height()).intersects(*icon));
    // ...and inside the part of the thread that is on screen, where the row is drawn.
    EXPECT_TRUE(thread->mapRectToScene(QRectF(0, 0, thread->width(), thread->height())).intersects(*icon));
    // "Thinking…" is hidden while the tool waits for the user.
    EXPECT_FALSE(findItem(root, QStringLiteral("thinking"))->isVisible());

    // ---- finished: the change, the closing text and the engine's error ----
    asked->settle(true);
    ASSERT_TRUE(runUntil([&] { return !chat->isRunning(); }));
    QImage finished = grab(window, QStringLiteral("panel-finished.png"));
    EXPECT_EQ(finished.width(), 460);
    const QList<QQuickItem *> errors = findItems(root, QStringLiteral("message"));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last()->property("text").toString(), QStringLiteral("Claude is busy right now. Try again in a minute."));
    // The thread stops growing at the panel's limit and scrolls.
    EXPECT_LE(thread->height(), panel.state().maxThreadHeight() + 0.5);
    EXPECT_TRUE(findItem(root, QStringLiteral("answerActions"))->isVisible());
    // A change that can be undone: the undo bar under the chat says what was done.
    chat->turns().last()->appendItem(ChatItem::make(std::make_shared<DoneState>(
        Card::Done{QStringLiteral("Moved debian.iso to the Trash"), QStringLiteral("4.2 GB freed"), QUuid::createUuid(), {}},
        nullptr)));
    QQuickItem *undoBar = findItem(root, QStringLiteral("undoBar"));
    ASSERT_NE(undoBar, nullptr);
    ASSERT_TRUE(runUntil([&] { return undoBar->isVisible() && undoBar->height() > 20; }));
    EXPECT_EQ(findItem(root, QStringLiteral("undoBarTitle"))->property("text").toString(),
              QStringLiteral("Moved debian.iso to the Trash"));
    EXPECT_TRUE(QRectF(0, 0, window->width(), window->height())
                    .contains(undoBar->mapRectToScene(QRectF(0, 0, undoBar->width(), undoBar->height()))));
    QTest::qWait(600); // the bar's spring settles
    grab(window, QStringLiteral("panel-undo-bar.png"));

    // ---- the same in the dark ----
    fx.appearance.setColorScheme(AppearanceSettings::ColorScheme::PreferDark);
    QImage dark = grab(window, QStringLiteral("panel-dark.png"));
    // The undo bar's title in the dark glass's text colour.
    EXPECT_EQ(findItem(root, QStringLiteral("undoBarTitle"))->property("color").value<QColor>(), QColor(0xF4, 0xF4, 0xF5));
    const QColor darkGlass = QColor::fromRgba(dark.pixel(230, 3));
    EXPECT_LT(darkGlass.lightness(), 40);
}
