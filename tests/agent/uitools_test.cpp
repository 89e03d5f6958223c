// ui_elements, ui_click, ui_type, ui_key and ui_menu over the platform's doubles: the element
// walk and its labels, which app a call means, the question put to the user, the press and its
// fallbacks, typing in pieces with the focus checked before each, keys and menus.
#include "agent/engines/runhandle.h"
#include "agent/tools/uikeys.h"
#include "agent/tools/uitargets.h"
#include "screentoolsfixture.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QJsonObject kEditorApp{{QStringLiteral("app"), QStringLiteral("Text Editor")}};

QJsonObject editor(QJsonObject arguments)
{
    arguments.insert(QStringLiteral("app"), QStringLiteral("Text Editor"));
    return arguments;
}

ElementTexts titled(const QString &title)
{
    ElementTexts texts;
    texts.title = title;
    return texts;
}

} // namespace

// --- the walk ---

TEST(UIElements, LabelsComeFromTheFirstTextAnElementHas)
{
    ScreenToolsFixture f;
    const QString window = f.add({}, QStringLiteral("AXWindow"), titled(QStringLiteral("Draft")));
    ElementTexts placeholder;
    placeholder.placeholder = QStringLiteral("Search");
    placeholder.help = QStringLiteral("Type to search");
    f.add(window, QStringLiteral("AXTextField"), placeholder);
    ElementTexts unchecked;
    unchecked.value = QStringLiteral("0");
    f.add(window, QStringLiteral("AXCheckBox"), unchecked);
    f.add(window, QStringLiteral("AXStaticText")); // no label: left out, leaving no gap
    f.add(window, QStringLiteral("AXButton"));      // no label: listed all the same
    ElementTexts longValue;
    longValue.value = QString(500, QLatin1Char('x'));
    longValue.placeholder = QStringLiteral("never used");
    f.add(window, QStringLiteral("AXTextArea"), longValue);
    ElementTexts described;
    described.description = QStringLiteral("Bold");
    described.value = QStringLiteral("1");
    f.add(window, QStringLiteral("AXButton"), described);

    EXPECT_EQ(f.listed(), (QStringList{
                              QStringLiteral("e1 TextField: Search"),
                              QStringLiteral("e2 CheckBox: 0"),
                              QStringLiteral("e3 Button: "),
                              QStringLiteral("e4 TextArea: ") + QString(80, QLatin1Char('x')),
                              QStringLiteral("e5 Button: Bold"),
                          }));
}

TEST(UIElements, WalksDepthFirstThroughSkippedContainersUpToTheLimit)
{
    ScreenToolsFixture f;
    const QString window = f.add({}, QStringLiteral("AXWindow"));
    const QString group = f.add(window, QStringLiteral("AXGroup"));
    const QString inner = f.add(group, QStringLiteral("AXGroup"));
    f.add(inner, QStringLiteral("AXButton"), titled(QStringLiteral("deep first")));
    for (int i = 1; i <= 200; ++i)
        f.add(group, QStringLiteral("AXButton"), titled(QStringLiteral("b%1").arg(i)));

    const QStringList lines = f.listed();
    ASSERT_EQ(lines.size(), 160);
    EXPECT_EQ(lines.first(), QStringLiteral("e1 Button: deep first"));
    EXPECT_EQ(lines[1], QStringLiteral("e2 Button: b1"));
    EXPECT_EQ(lines.last(), QStringLiteral("e160 Button: b159"));
}

TEST(UIElements, VisitsThirtyLevelsBelowTheWindow)
{
    ScreenToolsFixture f;
    QString parent = f.add({}, QStringLiteral("AXWindow"));
    for (int depth = 1; depth <= 31; ++depth) {
        f.add(parent, QStringLiteral("AXButton"), titled(QStringLiteral("depth %1").arg(depth)));
        parent = f.add(parent, QStringLiteral("AXGroup"));
    }
    const QStringList lines = f.listed();
    ASSERT_EQ(lines.size(), 29);
    EXPECT_EQ(lines.last(), QStringLiteral("e29 Button: depth 29"));
}

TEST(UIElements, ANewWalkReplacesOnlyThatAppsIds)
{
    ScreenToolsFixture f;
    const QString window = f.add({}, QStringLiteral("AXWindow"));
    const QString first = f.add(window, QStringLiteral("AXButton"), titled(QStringLiteral("One")));
    const QString second = f.add(window, QStringLiteral("AXButton"), titled(QStringLiteral("Two")));
    ASSERT_EQ(f.listed().size(), 2);
    // Notes has a window of its own with one button.
    const QString notesWindow = QStringLiteral("/notes");
    f.automation->elements[notesWindow] =
        FakeInterfaceAutomation::Element::of(QStringLiteral("AXWindow"), {}, {QStringLiteral("/notes/b")});
    f.automation->elements[QStringLiteral("/notes/b")] =
        FakeInterfaceAutomation::Element::of(QStringLiteral("AXButton"), titled(QStringLiteral("N")));
    f.automation->windowsByPid[kNotes] = notesWindow;
    ASSERT_EQ(f.listed({{QStringLiteral("app"), QStringLiteral("Notes")}}).size(), 1);
    const auto &map = *f.set->services()->elements;
    EXPECT_EQ(map.lookup(kEditor, QStringLiteral("e2")), FakeInterfaceAutomation::ref(second));

    // The editor's window now holds one button: e2 is gone, Notes keeps its own e1.
    f.automation->elements[window].children = {first};
    ASSERT_EQ(f.listed().size(), 1);
    EXPECT_FALSE(map.lookup(kEditor, QStringLiteral("e2")));
    EXPECT_EQ(map.lookup(kNotes, QStringLiteral("e1")), FakeInterfaceAutomation::ref(QStringLiteral("/notes/b")));

    // A walk that finds no window keeps the ids it had.
    f.automation->windowsByPid.remove(kEditor);
    EXPECT_TRUE(f.listed().isEmpty());
    EXPECT_EQ(map.lookup(kEditor, QStringLiteral("e1")), FakeInterfaceAutomation::ref(first));
}

TEST(UIElements, AnswersTheAppAndAnEmptyListForAWindowlessApp)
{
    ScreenToolsFixture f;
    const ToolReply reply = f.call(QStringLiteral("ui_elements"), kEditorApp);
    EXPECT_EQ(reply, (ToolReply{QStringLiteral("{\"app\":\"Text Editor\",\"elements\":[]}"), false}));
}

// --- which app ---

TEST(UITargets, FindsTheAppACallMeans)
{
    struct Case {
        std::optional<QString> app;
        std::optional<qint32> front;
        QString expected; // the app's name, or the error
    };
    const Case cases[] = {
        {QStringLiteral("  text EDITOR "), kNotes, QStringLiteral("Text Editor")},
        {QStringLiteral("notes"), kEditor, QStringLiteral("Notes")}, // exact beats "Sticky Notes"
        {QStringLiteral("note"), kEditor, QStringLiteral("Sticky Notes")}, // else the first that contains it
        {QStringLiteral("indicator"), kEditor, QStringLiteral("indicator isn't open.")}, // no ordinary window
        {QStringLiteral("Calculator"), kEditor, QStringLiteral("Calculator isn't open.")},
        {std::nullopt, kNotes, QStringLiteral("Notes")},
        {QStringLiteral("   "), kNotes, QStringLiteral("Notes")},
        {std::nullopt, kOwn, QStringLiteral("Which app?")},
        {std::nullopt, std::nullopt, QStringLiteral("Which app?")},
    };
    for (const Case &c : cases) {
        ScreenToolsFixture f;
        f.windows->front = c.front;
        ToolArguments arguments;
        if (c.app)
            arguments.insert(QStringLiteral("app"), *c.app);
        const auto app = targetApp(arguments, *f.windows, kOwn, QStringLiteral("mivel"));
        EXPECT_EQ(app ? app->name : app.error().message, c.expected) << c.app.value_or("-").toStdString();
    }
}

TEST(UITargets, ActionToolsAskBeforeActingInAnotherApp)
{
    ScreenToolsFixture f;
    const QString window = f.add({}, QStringLiteral("AXWindow"));
    f.add(window, QStringLiteral("AXButton"), titled(QStringLiteral("Send")));
    f.listed();
    f.context->approve = false;
    const ToolReply reply = f.call(QStringLiteral("ui_click"), editor({{QStringLiteral("id"), QStringLiteral("e1")}}));
    ASSERT_EQ(f.context->asked.size(), 1);
    EXPECT_EQ(f.context->asked.first().title, QStringLiteral("Let Mivel click and type in Text Editor?"));
    EXPECT_EQ(f.context->asked.first().detail,
              QStringLiteral("For the rest of this answer. Mivel presses the app's controls through the desktop's "
                             "accessibility interface and sends keys and clicks as if you typed and clicked them, to "
                             "whatever window is in front. Stop the answer in the panel to end it."));
    EXPECT_EQ(f.context->asked.first().confirmLabel, QStringLiteral("Allow"));
    EXPECT_TRUE(reply.isError);
    EXPECT_TRUE(f.automation->pressed.isEmpty());

    // An app that isn't open is refused before anything is asked.
    f.context->asked.clear();
    EXPECT_EQ(f.call(QStringLiteral("ui_key"), {{QStringLiteral("key"), QStringLiteral("a")}, {QStringLiteral("app"), QStringLiteral("Paint")}}),
              (ToolReply{QStringLiteral("Paint isn't open."), true}));
    EXPECT_TRUE(f.context->asked.isEmpty());
}

TEST(UITargets, AnAppAllowedOnceIsNotAskedAgainInTheSameTurn)
{
    ScreenToolsFixture f;
    // The must-ask rule of the running app: these tools never pass on autopilot...
    const ToolRegistry registry(f.set->tools(), ToolRegistry::Connection::Local,
                                {{}, [](const QString &name, const ToolArguments &) -> std::optional<QString> {
                                     if (name.startsWith(QStringLiteral("ui_")) && name != QStringLiteral("ui_elements"))
                                         return QStringLiteral("it acts inside another app, which can run anything");
                                     return std::nullopt;
                                 }, nullptr});
    auto call = [&](const QString &tool, const QJsonObject &arguments) { return await(registry.run(tool, arguments, f.context)); };
    const QJsonObject editorKey{{QStringLiteral("key"), QStringLiteral("a")}, {QStringLiteral("app"), QStringLiteral("Text Editor")}};
    const QJsonObject notesKey{{QStringLiteral("key"), QStringLiteral("a")}, {QStringLiteral("app"), QStringLiteral("Notes")}};

    // ...but within one turn the user is asked once per app.
    f.context->turnId = QUuid::createUuid();
    EXPECT_FALSE(call(QStringLiteral("ui_key"), editorKey).isError);
    EXPECT_FALSE(call(QStringLiteral("ui_type"), {{QStringLiteral("text"), QStringLiteral("hi")}, {QStringLiteral("app"), QStringLiteral("Text Editor")}}).isError);
    EXPECT_FALSE(call(QStringLiteral("ui_key"), editorKey).isError);
    ASSERT_EQ(f.context->asked.size(), 1);
    EXPECT_EQ(f.context->asked[0].mustAsk, QStringLiteral("it acts inside another app, which can run anything"));
    (void)call(QStringLiteral("ui_key"), notesKey);
    EXPECT_EQ(f.context->asked.size(), 2) << "another app is asked for";

    // A declined app stays unallowed.
    f.context->approve = false;
    f.context->turnId = QUuid::createUuid();
    EXPECT_TRUE(call(QStringLiteral("ui_key"), editorKey).isError);
    EXPECT_TRUE(call(QStringLiteral("ui_key"), editorKey).isError);
    EXPECT_EQ(f.context->asked.size(), 4);

    // The next turn asks again, and so does every call that belongs to no turn.
    f.context->approve = true;
    f.context->turnId = QUuid::createUuid();
    (void)call(QStringLiteral("ui_key"), editorKey);
    EXPECT_EQ(f.context->asked.size(), 5);
    f.context->turnId.reset();
    (void)call(QStringLiteral("ui_key"), editorKey);
    (void)call(QStringLiteral("ui_key"), editorKey);
    EXPECT_EQ(f.context->asked.size(), 7);
}

TEST(UITargets, WithoutAccessibilityTheToolsSaySo)
{
    ScreenToolsFixture f;
    f.automation->isAvailable = false;
    EXPECT_EQ(f.call(QStringLiteral("ui_elements")),
              (ToolReply{QStringLiteral("This needs Accessibility permission for Mivel."), true}));
    for (const QString &tool : {QStringLiteral("ui_click"), QStringLiteral("ui_type"), QStringLiteral("ui_key"), QStringLiteral("ui_menu")})
        EXPECT_EQ(f.call(tool, {{QStringLiteral("id"), QStringLiteral("e1")}}),
                  (ToolReply{QStringLiteral("Clicking and typing in apps needs Accessibility permission for Mivel."), true}))
            << tool.toStdString();
    EXPECT_TRUE(f.context->asked.isEmpty());
}

// --- ui_click ---

struct ClickFixture : ScreenToolsFixture {
    QString button;
    ClickFixture()
    {
        const QString window = add({}, QStringLiteral("AXWindow"));
        button = add(window, QStringLiteral("AXButton"), titled(QStringLiteral("Send")));
        automation->elements[button].rect = QRect(100, 200, 80, 30);
        windows->windowList = {DesktopWindow{1, kEditor, QStringLiteral("Draft"), QRect(0, 0, 800, 600), true, true}};
        listed();
        // Another app is in front until the click brings the editor forward.
        windows->front = kNotes;
    }
    ToolReply click() { return call(QStringLiteral("ui_click"), editor({{QStringLiteral("id"), QStringLiteral(" e1 ")}})); }
};

TEST(UIClick, PressesTheElement)
{
    ClickFixture f;
    EXPECT_EQ(f.click(), (ToolReply{QStringLiteral("{\"clicked\":\"e1\",\"note\":\"Call ui_elements again to see the "
                                                   "result.\",\"ok\":true}"),
                                    false}));
    EXPECT_EQ(f.automation->pressed, QStringList{f.button});
    EXPECT_EQ(f.windows->activated, QList<qint32>{kEditor});
    EXPECT_TRUE(f.input->clicks.isEmpty());
}

TEST(UIClick, FallsBackToAPointerClickOnTheAppsOwnWindow)
{
    ClickFixture f;
    f.automation->elements[f.button].pressWorks = false;
    EXPECT_TRUE(ScreenToolsFixture::json(f.click())[QStringLiteral("ok")].toBool());
    EXPECT_EQ(f.input->clicks, QList<QPoint>{QRect(100, 200, 80, 30).center()});
    EXPECT_TRUE(f.automation->focused.isEmpty());
}

TEST(UIClick, OnlyFocusesWhereNoClickCanBeMadeSafely)
{
    // The element isn't on screen; another app's window covers it; the app won't come forward.
    for (int situation = 0; situation < 3; ++situation) {
        ClickFixture f;
        f.automation->elements[f.button].pressWorks = false;
        if (situation == 0)
            f.automation->elements[f.button].rect.reset();
        if (situation == 1)
            f.windows->windowList.prepend(DesktopWindow{2, kNotes, QStringLiteral("Notes"), QRect(0, 0, 400, 400), true, true});
        if (situation == 2)
            f.windows->activationWorks = false;
        EXPECT_FALSE(ScreenToolsFixture::json(f.click())[QStringLiteral("ok")].toBool()) << situation;
        EXPECT_TRUE(f.input->clicks.isEmpty()) << situation;
        EXPECT_EQ(f.automation->focused, QStringList{f.button}) << situation;
    }
}

TEST(UIClick, AnUnknownIdAsksForANewListing)
{
    ClickFixture f;
    for (const QJsonObject &arguments : {editor({{QStringLiteral("id"), QStringLiteral("e7")}}), editor({})})
        EXPECT_EQ(f.call(QStringLiteral("ui_click"), arguments),
                  (ToolReply{QStringLiteral("Unknown element; call ui_elements again."), true}));
    EXPECT_TRUE(f.automation->pressed.isEmpty());
}

// --- ui_type ---

struct TypeFixture : ScreenToolsFixture {
    QString field;
    TypeFixture()
    {
        const QString window = add({}, QStringLiteral("AXWindow"));
        field = add(window, QStringLiteral("AXTextField"), titled(QStringLiteral("To")));
        listed();
        windows->front = kNotes;
        windows->focus = kNotes;
    }
    ToolReply type(QJsonObject arguments) { return call(QStringLiteral("ui_type"), editor(std::move(arguments))); }
};

TEST(UIType, ReplacesAFieldsTextWithoutKeys)
{
    TypeFixture f;
    const ToolReply reply = f.type({{QStringLiteral("id"), QStringLiteral("e1")}, {QStringLiteral("text"), QStringLiteral("ada@example.org")},
                                    {QStringLiteral("replace"), QStringLiteral("yes")}});
    EXPECT_EQ(reply, (ToolReply{QStringLiteral("{\"into\":\"e1\",\"typed\":15}"), false}));
    EXPECT_EQ(f.automation->textsSet, (QList<std::pair<QString, QString>>{{f.field, QStringLiteral("ada@example.org")}}));
    EXPECT_EQ(f.automation->focused, QStringList{f.field});
    EXPECT_TRUE(f.input->typed.isEmpty());
    EXPECT_TRUE(f.windows->activated.isEmpty());
}

TEST(UIType, TypesWhereTheFieldRefusesOrNoFieldIsNamed)
{
    const QList<QJsonObject> calls{
        {{QStringLiteral("id"), QStringLiteral("e1")}, {QStringLiteral("text"), QStringLiteral("hi")}, {QStringLiteral("replace"), true}},
        {{QStringLiteral("text"), QStringLiteral("hi")}, {QStringLiteral("replace"), true}},
        {{QStringLiteral("id"), QStringLiteral("e9")}, {QStringLiteral("text"), QStringLiteral("hi")}},
    };
    for (const QJsonObject &arguments : calls) {
        TypeFixture f;
        f.automation->elements[f.field].setTextWorks = false;
        EXPECT_EQ(f.type(arguments), (ToolReply{QStringLiteral("{\"typed\":2}"), false}));
        EXPECT_EQ(f.input->typed, QStringList{QStringLiteral("hi")});
        EXPECT_EQ(f.windows->activated, QList<qint32>{kEditor});
    }
}

TEST(UIType, TypesInPiecesOfTwentyCharactersNeverSplittingOne)
{
    TypeFixture f;
    // 45 characters; the 20th is a thumb with its skin tone (four UTF-16 units), the 21st an e
    // with a combining accent (two).
    const QString text = QStringLiteral("0123456789012345678👍🏽e\u0301abcdefghijklmnopqrstuvwx");
    ASSERT_EQ(characterCount(text), 45);
    EXPECT_EQ(f.type({{QStringLiteral("text"), text}}), (ToolReply{QStringLiteral("{\"typed\":45}"), false}));
    EXPECT_EQ(f.input->typed, (QStringList{QStringLiteral("0123456789012345678👍🏽"),
                                           QStringLiteral("e\u0301abcdefghijklmnopqrs"), QStringLiteral("tuvwx")}));
    EXPECT_EQ(textChunks(20, QStringLiteral("👍🏽👍🏽")), QStringList{QStringLiteral("👍🏽👍🏽")});
    EXPECT_EQ(textChunks(1, QStringLiteral("e\u0301a")), (QStringList{QStringLiteral("e\u0301"), QStringLiteral("a")}));
    EXPECT_TRUE(textChunks(20, QString()).isEmpty());
}

TEST(UIType, StopsWhenTheKeyboardFocusLeavesTheApp)
{
    TypeFixture f;
    // The user clicks into Notes while the first piece goes out.
    f.input->afterType = [&] { f.windows->focus = kNotes; };
    const ToolReply reply = f.type({{QStringLiteral("text"), QString(45, QLatin1Char('a'))}});
    EXPECT_EQ(reply, (ToolReply{QStringLiteral("Stopped typing: Text Editor lost the keyboard focus, so only 20 of 45 "
                                               "characters were typed. Click into it, then ask again."),
                                true}));
    EXPECT_EQ(f.input->typed, QStringList{QString(20, QLatin1Char('a'))});

    // Focus that never reaches the app (a window manager that raises without focusing).
    TypeFixture g;
    g.windows->beforeFocusCheck = [&] { g.windows->focus = kNotes; };
    EXPECT_EQ(g.type({{QStringLiteral("text"), QStringLiteral("secret")}}).text,
              QStringLiteral("Stopped typing: Text Editor no longer has the keyboard focus, so nothing was typed. Click "
                             "into it, then ask again."));
    EXPECT_TRUE(g.input->typed.isEmpty());
}

TEST(UIType, NothingIsTypedIntoAnAppThatWontComeForward)
{
    TypeFixture f;
    f.windows->activationWorks = false;
    EXPECT_EQ(f.type({{QStringLiteral("text"), QStringLiteral("hello")}}),
              (ToolReply{QStringLiteral("Couldn't bring Text Editor to the front, so nothing was typed. Click into it, "
                                        "then ask again."),
                         true}));
    EXPECT_TRUE(f.input->typed.isEmpty());
}

TEST(UIType, TrimsTheTextAndStopsWithTheTurn)
{
    TypeFixture f;
    EXPECT_EQ(f.type({{QStringLiteral("text"), QStringLiteral("done\n")}}).text, QStringLiteral("{\"typed\":4}"));
    EXPECT_EQ(f.input->typed, QStringList{QStringLiteral("done")});
    f.input->typed.clear();
    EXPECT_EQ(f.type({{QStringLiteral("text"), QStringLiteral("   ")}}).text, QStringLiteral("{\"typed\":0}"));
    EXPECT_TRUE(f.input->typed.isEmpty());

    f.context->handle = RunHandle::make();
    f.context->handle->cancel();
    EXPECT_EQ(f.type({{QStringLiteral("text"), QStringLiteral("more")}}), (ToolReply{QStringLiteral("Stopped."), true}));
    EXPECT_TRUE(f.input->typed.isEmpty());
}

// --- ui_key ---

TEST(UIKey, PressesNamedKeysWithModifiers)
{
    using Modifier = InputSynthesizer::Modifier;
    struct Case {
        QString key;
        QStringList modifiers;
        quint32 symbol;
        InputSynthesizer::Modifiers held;
    };
    const Case cases[] = {
        {QStringLiteral("S"), {}, 's', {}},
        {QStringLiteral("s"), {QStringLiteral("cmd")}, 's', Modifier::Control},
        {QStringLiteral("return"), {}, 0xff0d, {}},
        {QStringLiteral("Enter"), {QStringLiteral("shift")}, 0xff0d, Modifier::Shift},
        {QStringLiteral("esc"), {}, 0xff1b, {}},
        {QStringLiteral("escape"), {}, 0xff1b, {}},
        {QStringLiteral("delete"), {}, 0xff08, {}},
        {QStringLiteral("7"), {QStringLiteral("option"), QStringLiteral("hyper"), QStringLiteral("CMD")}, '7', Modifier::Alt},
        {QStringLiteral("pagedown"), {QStringLiteral("control"), QStringLiteral("shift")}, 0xff56, Modifier::Control | Modifier::Shift},
    };
    for (const Case &c : cases) {
        ScreenToolsFixture f;
        QJsonObject arguments = editor({{QStringLiteral("key"), QStringLiteral(" ") + c.key}});
        if (!c.modifiers.isEmpty())
            arguments.insert(QStringLiteral("modifiers"), QJsonArray::fromStringList(c.modifiers));
        EXPECT_EQ(f.call(QStringLiteral("ui_key"), arguments),
                  (ToolReply{QStringLiteral("{\"pressed\":\"%1\"}").arg(c.key), false}));
        EXPECT_EQ(f.input->keys, (QList<FakeInputSynthesizer::Key>{{c.symbol, c.held}})) << c.key.toStdString();
    }
    EXPECT_EQ(keyNames().size(), 51);
}

TEST(UIKey, UnknownKeysAreRefusedBeforeTheAppIsTouched)
{
    for (const QString &key : {QStringLiteral("cmd+s"), QStringLiteral("f5"), QStringLiteral("")}) {
        ScreenToolsFixture f;
        f.windows->front = kNotes;
        EXPECT_EQ(f.call(QStringLiteral("ui_key"), editor({{QStringLiteral("key"), key}})),
                  (ToolReply{QStringLiteral("Unknown key."), true}));
        EXPECT_TRUE(f.windows->activated.isEmpty());
        EXPECT_TRUE(f.input->keys.isEmpty());
    }
}

TEST(UIKey, NoKeyIsPressedWhenTheFocusIsElsewhere)
{
    ScreenToolsFixture f;
    f.windows->beforeFocusCheck = [&] { f.windows->focus = kNotes; };
    EXPECT_EQ(f.call(QStringLiteral("ui_key"), editor({{QStringLiteral("key"), QStringLiteral("return")}})),
              (ToolReply{QStringLiteral("Text Editor no longer has the keyboard focus, so nothing was pressed. Click "
                                        "into it, then ask again."),
                         true}));
    EXPECT_TRUE(f.input->keys.isEmpty());
}

// --- ui_menu ---

struct MenuFixture : ScreenToolsFixture {
    QString bar = QStringLiteral("/bar");
    MenuFixture(const QStringList &fileItems = {QStringLiteral("New"), QStringLiteral("Save As\u2026"), QStringLiteral("Save"),
                                                QString(), QStringLiteral("Export\u2026")})
    {
        automation->menuBarsByPid[kEditor] = bar;
        automation->elements[bar] = FakeInterfaceAutomation::Element::of(QStringLiteral("AXMenuBar"), {},
                                                                         {QStringLiteral("/file"), QStringLiteral("/view")});
        automation->elements[QStringLiteral("/file")] = FakeInterfaceAutomation::Element::of(
            QStringLiteral("AXMenuBarItem"), titled(QStringLiteral("File")), {QStringLiteral("/file/menu")});
        automation->elements[QStringLiteral("/view")] =
            FakeInterfaceAutomation::Element::of(QStringLiteral("AXMenuBarItem"), titled(QStringLiteral("View")));
        automation->elements[QStringLiteral("/file/menu")] = FakeInterfaceAutomation::Element::of(QStringLiteral("AXMenu"));
        for (qsizetype i = 0; i < fileItems.size(); ++i) {
            const QString path = QStringLiteral("/file/%1").arg(i);
            ElementTexts texts;
            if (!fileItems[i].isEmpty())
                texts.title = fileItems[i];
            automation->elements[path] = FakeInterfaceAutomation::Element::of(QStringLiteral("AXMenuItem"), texts);
            automation->elements[QStringLiteral("/file/menu")].children << path;
        }
    }
    ToolReply choose(const QJsonValue &path) { return call(QStringLiteral("ui_menu"), editor({{QStringLiteral("path"), path}})); }
};

TEST(UIMenu, ChoosesByExactTitleFirstThenByContainedTitle)
{
    struct Case {
        QStringList path;
        QString pressedLast;
    };
    const Case cases[] = {
        {{QStringLiteral("File"), QStringLiteral("Export")}, QStringLiteral("/file/4")},        // contains
        {{QStringLiteral("File"), QStringLiteral("Save")}, QStringLiteral("/file/2")},          // exact beats "Save As…"
        {{QStringLiteral("file"), QStringLiteral("export\u2026")}, QStringLiteral("/file/4")},  // case ignored
        {{QStringLiteral("File"), QStringLiteral("Save As")}, QStringLiteral("/file/1")},
        {{QStringLiteral("View")}, QStringLiteral("/view")},
    };
    for (const Case &c : cases) {
        MenuFixture f;
        const ToolReply reply = f.choose(QJsonArray::fromStringList(c.path));
        EXPECT_EQ(reply, (ToolReply{QStringLiteral("{\"chose\":\"%1\"}").arg(c.path.join(QStringLiteral(" \u203a "))), false}));
        EXPECT_EQ(f.automation->pressed.value(f.automation->pressed.size() - 1), c.pressedLast) << c.path.join('/').toStdString();
        EXPECT_EQ(f.automation->pressed.size(), c.path.size());
    }
}

TEST(UIMenu, ALevelWithoutAMatchListsItsOptions)
{
    MenuFixture f;
    // Three full stops are not the ellipsis character; separators and untitled items aren't options.
    EXPECT_EQ(f.choose(QJsonArray{QStringLiteral("File"), QStringLiteral("Export...")}),
              (ToolReply{QStringLiteral("No \u201cExport...\u201d there. Options: New, Save As\u2026, Save, Export\u2026."), true}));
    // A path written as one text is one level.
    MenuFixture g;
    EXPECT_EQ(g.choose(QStringLiteral("File \u203a Save")),
              (ToolReply{QStringLiteral("No \u201cFile \u203a Save\u201d there. Options: File, View."), true}));

    QStringList many;
    for (int i = 1; i <= 30; ++i)
        many << QStringLiteral("Item %1").arg(i);
    MenuFixture h(many);
    const ToolReply reply = h.choose(QJsonArray{QStringLiteral("File"), QStringLiteral("Quit")});
    EXPECT_TRUE(reply.text.endsWith(QStringLiteral("Item 24, Item 25.")));
    EXPECT_FALSE(reply.text.contains(QStringLiteral("Item 26")));

    MenuFixture empty(QStringList{});
    EXPECT_EQ(empty.choose(QJsonArray{QStringLiteral("File"), QStringLiteral("Quit")}).text,
              QStringLiteral("No \u201cQuit\u201d there. Options: ."));
}

TEST(UIMenu, RefusesWhatCantBeChosen)
{
    MenuFixture f;
    EXPECT_EQ(f.choose(QJsonArray{}), (ToolReply{QStringLiteral("Give the menu path."), true}));
    f.automation->elements[QStringLiteral("/file/2")].pressWorks = false;
    EXPECT_EQ(f.choose(QJsonArray{QStringLiteral("File"), QStringLiteral("Save")}),
              (ToolReply{QStringLiteral("Couldn't choose \u201cSave\u201d: the app refused it."), true}));
    f.automation->menuBarsByPid.clear();
    EXPECT_EQ(f.choose(QJsonArray{QStringLiteral("File")}), (ToolReply{QStringLiteral("That app has no menu bar."), true}));
}
