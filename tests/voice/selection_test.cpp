// The selection hand-off against a desktop double: what is read (PRIMARY first, then the focused
// element; never this app's own; never only white space), and how an answer goes back: in place
// when the element still holds what was read, else pasted into the app once it is in front, the
// clipboard's every type put back afterwards, and nothing pasted into another window.
#include "voice/selection.h"

#include "platform/fakeselectionaccess.h"
#include "support/coro.h"

#include <gtest/gtest.h>

namespace mivel {
namespace {

constexpr qint32 kEditorPid = 4242;

FrontApp editor()
{
    FrontApp app;
    app.name = QStringLiteral("Text Editor");
    app.desktopId = QStringLiteral("org.gnome.TextEditor");
    app.pid = kEditorPid;
    return app;
}

QCoro::Task<std::optional<FrontApp>> answer(std::optional<FrontApp> app)
{
    co_return app;
}

TextSpot spotOf(const QString &text, qint32 start, bool editable = true)
{
    return TextSpot{{QStringLiteral(":1.42"), QStringLiteral("/org/a11y/atspi/accessible/7")},
                    start,
                    start + qint32(text.size()),
                    text,
                    editable};
}

// The user's clipboard: a picture with its text form, as an image editor offers it.
ClipboardContents usersClipboard()
{
    return ClipboardContents{{{QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\nrest", 12)},
                              {QStringLiteral("text/plain"), QByteArray("caption")},
                              {QStringLiteral("application/x-custom"), QByteArray("\0\1\2", 3)}}};
}

class SelectionTest : public ::testing::Test
{
protected:
    SelectionTest()
    {
        desktop.contents = usersClipboard();
        desktop.front = kEditorPid;
        desktop.activates = kEditorPid;
        desktop.focusedPid = kEditorPid;
        desktop.primaryPid = kEditorPid;
    }

    Selections selectionsWith(std::optional<FrontApp> front)
    {
        return Selections(desktop, [front] { return answer(front); });
    }

    FakeSelectionAccess desktop;
};

TEST_F(SelectionTest, ThisAppInFrontReadsNothing)
{
    desktop.primary = QStringLiteral("our own text");
    Selections selections = selectionsWith(std::nullopt);
    EXPECT_FALSE(test::await(selections.capture()).has_value());
}

TEST_F(SelectionTest, PrimaryComesFirstTrimmedAndKeepsTheElementOnlyWhenItAgrees)
{
    desktop.primary = QStringLiteral("\n  teh text \t");
    desktop.elementText = QStringLiteral("Here is teh text.");
    desktop.focused = spotOf(QStringLiteral("teh text"), 8);
    Selections selections = selectionsWith(editor());
    std::optional<SelectedText> read = test::await(selections.capture());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->text.toStdString(), "teh text");
    EXPECT_EQ(read->appName.toStdString(), "Text Editor");
    EXPECT_EQ(read->appId.toStdString(), "org.gnome.TextEditor");
    EXPECT_EQ(read->pid, kEditorPid);
    ASSERT_TRUE(read->spot.has_value());
    EXPECT_EQ(read->spot->start, 8);

    // A PRIMARY selection of the same app that the element doesn't hold: its text is used, the
    // element is not written into.
    desktop.primary = QStringLiteral("something else");
    read = test::await(selections.capture());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->text.toStdString(), "something else");
    EXPECT_FALSE(read->spot.has_value());
    EXPECT_EQ(desktop.contents, usersClipboard()) << "reading never touches the clipboard";
}

TEST_F(SelectionTest, ASelectionLeftInAnotherAppIsNotTheFrontAppsOwn)
{
    // The terminal behind still holds PRIMARY; the editor in front has its own selection.
    desktop.primary = QStringLiteral("rm -rf build");
    desktop.primaryPid = 777;
    desktop.elementText = QStringLiteral("Here is teh text.");
    desktop.focused = spotOf(QStringLiteral("teh text"), 8);
    Selections selections = selectionsWith(editor());
    std::optional<SelectedText> read = test::await(selections.capture());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->text.toStdString(), "teh text");
    ASSERT_TRUE(read->spot.has_value());

    // Nothing selected in the editor: nothing at all, so no answer is pasted where nothing was
    // selected. Nor when nobody can say who holds PRIMARY.
    desktop.focused.reset();
    EXPECT_FALSE(test::await(selections.capture()).has_value());
    desktop.primaryPid.reset();
    EXPECT_FALSE(test::await(selections.capture()).has_value());
}

TEST_F(SelectionTest, WithoutPrimaryTheFocusedElementIsRead)
{
    desktop.elementText = QStringLiteral("Dear Anna, thanks");
    desktop.focused = spotOf(QStringLiteral("Dear Anna"), 0);
    Selections selections = selectionsWith(editor());
    const std::optional<SelectedText> read = test::await(selections.capture());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->text.toStdString(), "Dear Anna");
    EXPECT_TRUE(read->spot.has_value());
}

TEST_F(SelectionTest, OnlyWhiteSpaceIsNoSelection)
{
    desktop.primary = QStringLiteral(" \n\t ");
    desktop.elementText = QStringLiteral("a  b");
    desktop.focused = spotOf(QStringLiteral("  "), 1);
    Selections selections = selectionsWith(editor());
    EXPECT_FALSE(test::await(selections.capture()).has_value());
}

TEST_F(SelectionTest, AnElementThatStillHoldsTheTextIsWrittenInPlace)
{
    desktop.elementText = QStringLiteral("Here is teh text.");
    Selections selections = selectionsWith(editor());
    const SelectedText selection{QStringLiteral("teh text"), QStringLiteral("Text Editor"),
                                 QStringLiteral("org.gnome.TextEditor"), kEditorPid, spotOf(QStringLiteral("teh text"), 8)};
    EXPECT_EQ(test::await(selections.replace(selection, QStringLiteral("the text"))), Selections::Replaced::InPlace);
    EXPECT_EQ(desktop.elementText.toStdString(), "Here is the text.");
    EXPECT_EQ(desktop.events, QStringList{QStringLiteral("replace 8-16 the text")});
    EXPECT_EQ(desktop.contents, usersClipboard());
}

struct PasteCase {
    const char *name;
    QString elementNow;      // the element's text at the time of writing
    bool elementTakesWrites;
    bool editable;
};

class SelectionPasteTable : public SelectionTest, public ::testing::WithParamInterface<PasteCase>
{
};

TEST_P(SelectionPasteTable, PastesIntoTheAppAndPutsTheWholeClipboardBack)
{
    desktop.elementText = GetParam().elementNow;
    desktop.elementTakesWrites = GetParam().elementTakesWrites;
    desktop.front = 1; // another window in front when the answer is put back
    Selections selections = selectionsWith(editor());
    const SelectedText selection{QStringLiteral("teh text"), QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"),
                                 kEditorPid, spotOf(QStringLiteral("teh text"), 8, GetParam().editable)};
    EXPECT_EQ(test::await(selections.replace(selection, QStringLiteral("the text"))), Selections::Replaced::Pasted);
    EXPECT_TRUE(desktop.events.contains(QStringLiteral("activate %1").arg(kEditorPid)));
    EXPECT_EQ(desktop.events.last().toStdString(), "paste the text") << "the answer is on the clipboard for the paste";
    EXPECT_EQ(desktop.contents, usersClipboard()) << "every type the user had is back";
    EXPECT_EQ(desktop.elementText, GetParam().elementNow) << "nothing written into a changed element";
}

INSTANTIATE_TEST_SUITE_P(
    Fallbacks, SelectionPasteTable,
    ::testing::Values(PasteCase{"text_changed_since_read", QStringLiteral("Here is now other words"), true, true},
                      PasteCase{"element_refuses", QStringLiteral("Here is teh text."), false, true},
                      PasteCase{"not_editable", QStringLiteral("Here is teh text."), true, false},
                      PasteCase{"element_gone", QString(), true, true}),
    [](const ::testing::TestParamInfo<PasteCase> &info) { return std::string(info.param.name); });

TEST_F(SelectionTest, NothingIsPastedWhileAnotherWindowStaysInFront)
{
    desktop.front = 1;
    desktop.activates = 1; // the window manager keeps another window in front
    Selections selections = selectionsWith(editor());
    const SelectedText selection{QStringLiteral("teh text"), QStringLiteral("Text Editor"), {}, kEditorPid, std::nullopt};
    const Selections::Replaced replaced = test::await(selections.replace(selection, QStringLiteral("the text")));
    EXPECT_EQ(replaced, Selections::Replaced::NotInFront);
    EXPECT_TRUE(desktop.events.filter(QStringLiteral("paste")).isEmpty());
    EXPECT_EQ(desktop.contents, usersClipboard());
    EXPECT_EQ(Selections::problem(replaced, QStringLiteral("Text Editor")).toStdString(),
              "Couldn't put the text back: Text Editor didn't come to the front, so nothing was pasted.");
}

TEST_F(SelectionTest, AnAppWithNoWindowLeftIsSaid)
{
    desktop.activates.reset();
    Selections selections = selectionsWith(editor());
    const SelectedText selection{QStringLiteral("x"), QStringLiteral("Text Editor"), {}, kEditorPid, std::nullopt};
    const Selections::Replaced replaced = test::await(selections.replace(selection, QStringLiteral("y")));
    EXPECT_EQ(replaced, Selections::Replaced::AppGone);
    EXPECT_EQ(desktop.contents, usersClipboard());
    EXPECT_FALSE(Selections::problem(replaced, QStringLiteral("Text Editor")).isEmpty());
    EXPECT_TRUE(Selections::problem(Selections::Replaced::Pasted, {}).isEmpty());
}

TEST_F(SelectionTest, ASecondReplaceWhileOneRunsDoesNothing)
{
    Selections selections = selectionsWith(editor());
    const SelectedText selection{QStringLiteral("teh text"), QStringLiteral("Text Editor"), {}, kEditorPid, std::nullopt};
    QCoro::Task<Selections::Replaced> first = selections.replace(selection, QStringLiteral("the text"));
    QCoro::Task<Selections::Replaced> second = selections.replace(selection, QStringLiteral("the text"));
    EXPECT_EQ(test::await(std::move(second)), Selections::Replaced::Busy);
    EXPECT_EQ(test::await(std::move(first)), Selections::Replaced::Pasted);
    EXPECT_EQ(desktop.events.filter(QStringLiteral("paste")).size(), 1) << "the answer is pasted once";
    EXPECT_EQ(desktop.contents, usersClipboard()) << "the user's clipboard is back, not the answer";
    EXPECT_EQ(test::await(selections.replace(selection, QStringLiteral("again"))), Selections::Replaced::Pasted)
        << "once the first is done, the next one runs";
}

TEST_F(SelectionTest, AnEmptyClipboardIsEmptyAgainAfterThePaste)
{
    desktop.contents = {};
    Selections selections = selectionsWith(editor());
    const SelectedText selection{QStringLiteral("x"), QStringLiteral("Text Editor"), {}, kEditorPid, std::nullopt};
    EXPECT_EQ(test::await(selections.replace(selection, QStringLiteral("y"))), Selections::Replaced::Pasted);
    EXPECT_TRUE(desktop.contents.formats.isEmpty());
}

} // namespace
} // namespace mivel
