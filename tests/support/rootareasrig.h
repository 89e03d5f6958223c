// The root's shared parts and its areas on files of a test folder, as the app builds them; the
// areas shut down when the rig goes. Header only: for tests that link mivel_shell.
#pragma once

#include "agent/chat/activitylog.h"
#include "agent/chat/runregistry.h"
#include "agent/engines/backgroundaiturns.h"
#include "agent/engines/enginesettings.h"
#include "agent/tools/toolregistry.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "app/updateinstaller.h"
#include "app/updates.h"
#include "platform/fakedesktopnotifications.h"
#include "platform/fakeidletime.h"
#include "platform/memorysecretstore.h"
#include "shell/conversationwiring.h"
#include "shell/desktopservices.h"
#include "shell/rootareas.h"
#include "support/testenv.h"

#include <memory>

namespace mivel::test {

struct RootAreasRig {
    RootAreasRig()
        : settings(folder.path() + "/config", "root.test")
        , journal(folder.file("undo.json"))
        , desktop(journal, settings, folder.file("facts.json"))
        , engines(settings, std::make_shared<MemorySecretStore>())
        , conversation(desktop, runs, engines, std::make_shared<ActivityLog>(std::nullopt), nullptr)
        , updates(UpdatesConfig{}, settings, std::make_unique<FakeIdleTime>(), std::make_unique<AppImageInstaller>())
        , areas({.desktop = desktop,
                 .settings = settings,
                 .journal = journal,
                 .runs = runs,
                 .engines = engines,
                 .updates = updates,
                 .notices = notices,
                 .activity = std::make_shared<ActivityLog>(std::nullopt),
                 .accessibility = nullptr,
                 .backgroundTurns = turns})
    {
        conversation.installChatTools(ToolRegistry({}, ToolRegistry::Connection{}), [] { return false; });
    }
    ~RootAreasRig()
    {
        for (Area *area : areas.list())
            area->shutDown();
    }

    TempFolder folder;
    SettingsStore settings;
    UndoJournal journal;
    RunRegistry runs;
    DesktopServices desktop;
    EngineSettings engines;
    ConversationWiring conversation;
    BackgroundAITurns turns;
    Updates updates;
    FakeDesktopNotifications notices;
    RootAreas areas;
};

} // namespace mivel::test
