#pragma once

// The panel with doubles for everything outside it: a chat on a scripted engine (with a tool
// registry that shows a file card and asks before "trashing"), a fixed app in front, a desktop
// whose accessibility layer is off, and engine settings on the test's own store. Shared by the
// render check, the views' tests and the benchmarks.

#include "agent/chat/mentionscatalogue.h"
#include "agent/engines/enginesettings.h"
#include "agent/panel/panelcontroller.h"
#include "agent/panel/qml/panelcontext.h"
#include "agent/tools/registrytoolhost.h"
#include "agent/tools/toolregistry.h"
#include "chattestsupport.h"
#include "platform/fakeaccessibilitystatus.h"
#include "platform/memorysecretstore.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include <QImage>
#include <QPainter>

namespace mivel::test {

inline QCoro::Task<std::optional<FrontApp>> frontAppIs(std::optional<FrontApp> app)
{
    co_return app;
}

// A file card of files that exist in `folder`, largest first.
inline Card fileCardIn(const TempFolder &folder, const QStringList &names)
{
    Card::FileList list;
    list.title = QStringLiteral("3 big files");
    list.subtitle = QStringLiteral("in Downloads");
    qint64 size = 4'000'000'000;
    for (const QString &name : names) {
        const QString path = folder.write(name, QByteArray("x"));
        list.items << FileItem::fromPath(path, size, QDateTime::currentDateTime().addDays(-3));
        size /= 3;
    }
    list.totalCount = names.size();
    return Card{list};
}

struct PanelFixture {
    ChatFixture chatFixture;
    TempFolder files;
    FakeAccessibilityStatus accessibility;
    FakeAppearanceSettings appearance;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    EngineSettings engines{chatFixture.settings, secrets};
    MentionCatalogue mentions{MentionCatalogue::Sources{[] { return QStringList(); }, {}, {}, {}, {}}};
    std::optional<FrontApp> front = FrontApp{QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"),
                                             4242, QStringLiteral("notes.txt — Text Editor"),
                                             QStringLiteral("/home/tester/notes.txt"), {}};
    QStringList copied;
    int speeches = 0;
    int bigWindowOpenings = 0;
    bool chatsWindowTakesIt = true;

    PanelFixture()
    {
        UiServices::instance().setAppearance(&appearance);
    }
    ~PanelFixture() { UiServices::instance().setAppearance(nullptr); }

    [[nodiscard]] PanelServices services()
    {
        PanelServices s;
        s.captureFront = [this](bool) { return frontAppIs(front); };
        s.frontPid = [this] { return front ? std::optional<qint32>(front->pid) : std::nullopt; };
        s.frontIcon = [](const FrontApp &, int size) {
            QImage icon(size, size, QImage::Format_ARGB32);
            icon.fill(QColor(0xE0, 0x40, 0x30));
            return icon;
        };
        s.engines = &engines;
        s.mentions = &mentions;
        s.history.loadChats = [] { return QList<SavedChat>{}; };
        s.accessibility = &accessibility;
        s.screenCaptureAllowed = [] { return true; };
        s.settings = &chatFixture.settings;
        s.isTestRun = [] { return true; };
        s.copyText = [this](const QString &text) { copied << text; };
        s.speak = [this](const QString &) { ++speeches; };
        s.chooseFiles = [](std::function<void(const QStringList &)> done) { done({}); };
        s.openConversation = [this](Chat &) {
            ++bigWindowOpenings;
            return chatsWindowTakesIt;
        };
        return s;
    }

    // A tool host over a registry with "find_files" (a card of three files) and "trash_files"
    // (asks first, then reports the change).
    [[nodiscard]] std::shared_ptr<RegistryToolHost> toolHost()
    {
        auto find = std::make_shared<CardTool>(
            QStringLiteral("find_files"), Risk::Safe,
            fileCardIn(files, {QStringLiteral("holiday.mov"), QStringLiteral("debian.iso"), QStringLiteral("backup.zip")}),
            QStringLiteral("3 files"));
        auto trash = std::make_shared<CardTool>(QStringLiteral("trash_files"), Risk::Change, std::nullopt,
                                                QStringLiteral("Moved debian.iso"));
        ConfirmRequest ask;
        ask.title = QStringLiteral("Move debian.iso to the Trash?");
        ask.detail = QStringLiteral("You can put it back from the Trash.");
        ask.items = {QStringLiteral("debian.iso")};
        ask.confirmLabel = QStringLiteral("Move to Trash");
        ask.destructive = true;
        trash->ask = ask;
        ToolRegistry registry({find, trash}, ToolRegistry::Connection::Local);
        RunRegistry *runs = &chatFixture.runs;
        return std::make_shared<RegistryToolHost>(registry, [runs](const QString &token) { return runs->context(token); });
    }
};

// `text` as streamed pieces of `size` characters.
inline QList<ScriptStep> streamed(const QString &text, qsizetype size = 20)
{
    QList<ScriptStep> steps;
    for (qsizetype at = 0; at < text.size(); at += size)
        steps << EngineEvent::text(text.mid(at, size));
    return steps;
}

} // namespace mivel::test
