#include "shell/mainmenu.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace mivel;

namespace {

// A window with one text field that has focus.
std::unique_ptr<QQuickWindow> windowWithField(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        Window {
            width: 200; height: 60
            TextInput { objectName: "field"; anchors.fill: parent; focus: true }
        })",
                      QUrl());
    auto window = std::unique_ptr<QQuickWindow>(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        return {};
    window->show();
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window.get()))
        return {};
    return window;
}

} // namespace

TEST(MainMenuKeys, UndoGoesToTheTextFieldOrToTheApp)
{
    QQmlEngine engine;
    auto window = windowWithField(engine);
    ASSERT_TRUE(window);
    auto *field = window->findChild<QQuickItem *>("field");
    ASSERT_NE(field, nullptr);

    int appUndos = 0;
    QString draft;
    QWindow *panel = window.get();
    MainMenuKeys keys;
    keys.undo = [&] { ++appUndos; };
    keys.quit = [] {};
    keys.panelWindow = [&] { return panel; };
    keys.draft = [&] { return draft; };
    keys.install();

    // Nothing typed: the field can't undo, so Ctrl+Z is the app's Undo.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(appUndos, 1);

    // Typed text in the panel's composer: Ctrl+Z undoes the typing.
    for (const Qt::Key k : {Qt::Key_A, Qt::Key_B, Qt::Key_C})
        QTest::keyClick(window.get(), k);
    draft = field->property("text").toString();
    ASSERT_EQ(draft, "abc");
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(appUndos, 1);
    EXPECT_NE(field->property("text").toString(), "abc");

    // An empty composer in the panel: the app's Undo even though the field could undo.
    QTest::keyClick(window.get(), Qt::Key_X);
    draft.clear();
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(appUndos, 2);

    // Another window's text field keeps its own undo.
    panel = nullptr;
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(appUndos, 2);
}

TEST(MainMenuKeys, ControlQQuits)
{
    QQmlEngine engine;
    auto window = windowWithField(engine);
    ASSERT_TRUE(window);
    int quits = 0;
    MainMenuKeys keys;
    keys.quit = [&] { ++quits; };
    keys.install();
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Q); // a plain q is typing
    EXPECT_EQ(quits, 1);
}
