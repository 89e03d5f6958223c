#pragma once

// What a Chat reaches outside its conversation, each part behind its own interface and handed
// down from the composition root (tests hand doubles): the engines, the process, the settings
// store, the run registry the engines' tool calls find their turn in, the Trash and undo, the
// app in front, the remembered facts, where finished conversations are kept, the saved
// modes a request can name, and the desktop's sounds. Every object must outlive the chats
// made with it.
//
//   ChatPorts ports{engines, environment, settingsDefaults(), runs, undo, front, facts, &archive};
//   Chat chat(nullptr, journal, socketPath, ports);

namespace mivel {

class ChatEngines;
class ChatEnvironment;
class ChatModes;
class ChatStore;
class ChatUndo;
class DesktopSound;
class FrontCapture;
class RememberedFacts;
class RunRegistry;
class SettingsStore;

struct ChatPorts {
    ChatEngines &engines;
    ChatEnvironment &environment;
    SettingsStore &settings;
    RunRegistry &runs;
    ChatUndo &undo;
    FrontCapture &front;
    RememberedFacts &facts;
    // Null: the chat's conversations are not kept.
    ChatStore *store = nullptr;
    // Null: no saved mode is run from the chat; a mode's name goes to the engine like any text.
    ChatModes *modes = nullptr;
    // The desktop's event sounds (files put in the trash); null: the chat is silent.
    DesktopSound *sound = nullptr;
};

} // namespace mivel
