#pragma once

#include "agent/panel/panelservices.h"
#include "app/area.h"
#include "app/summonports.h"
#include "trips/tripslog.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// What the shell reaches of the other areas: the generic `Area` interface (app/area.h) for
// what every area may bring, and a small typed interface for each part the shell reads itself
// (the panel's conversation, the memory's recording state, the updater's relaunch mark). Each
// has a double in tests/shell.
namespace mivel {

class ShellLink;

struct ChatPorts;
class UndoJournal;

// The panel's conversation (the agent's Chat), as the shell uses it.
class ShellConversation
{
public:
    enum class Archive { No, Yes };

    virtual ~ShellConversation() = default;
    // The last turn is still running.
    [[nodiscard]] virtual bool isRunning() const = 0;
    [[nodiscard]] virtual bool hasTurns() const = 0;
    // The composer's text.
    [[nodiscard]] virtual QString draft() const = 0;
    // A fresh conversation, saving the current one first when archiving applies.
    virtual void reset(Archive archive) = 0;
    // Sends the text as the user's request.
    virtual void send(const QString &text) = 0;
    // Undoes the newest change of the conversation that can still be undone.
    virtual void undoLast() = 0;
    // Loads the saved chat with that id into the conversation; false (and nothing changed) when
    // no saved chat has that id.
    virtual bool restore(const QUuid &savedChatId) = 0;
    // The text selected in another app, attached to the next request.
    virtual void setSelection(const std::optional<SelectedText> &selection) = 0;
};

// The screen memory as the status icon shows it.
class ShellMemory
{
public:
    virtual ~ShellMemory() = default;
    // The recorder records (and isn't paused).
    [[nodiscard]] virtual bool recording() const = 0;
    [[nodiscard]] virtual bool paused() const = 0;
};

// The updater as the launch reads it.
class ShellUpdates
{
public:
    virtual ~ShellUpdates() = default;
    // The version an update replaced, when this start follows one; consumed by the first call.
    [[nodiscard]] virtual std::optional<QString> takeRelaunchedFrom() = 0;
    // This build's version as shown, "1.4 (build 57)".
    [[nodiscard]] virtual QString versionText() const = 0;
};

// The first-run window as the launch reads it.
class ShellFirstRun
{
public:
    virtual ~ShellFirstRun() = default;
    // The user hasn't finished or skipped the first-run window.
    [[nodiscard]] virtual bool due() const = 0;
    // At launch: opens the first-run window when the user hasn't finished or skipped it and
    // answers true; false when the panel should show instead.
    virtual bool openIfDue() = 0;
    // The keys that open the panel, once the hot key is registered ({"Alt", "Space"}).
    virtual void setSummonKey(const QStringList &keys) = 0;
    // The desktop shows no status icon: the panel's window is the only way back into the app,
    // so leaving the first-run window without finishing opens it.
    virtual void setNoStatusIcon() = 0;
};

// The question whether the user's AI may read their mail, as the launch reads it.
class ShellConsent
{
public:
    virtual ~ShellConsent() = default;
    // Opens the question while it is unanswered (no answer, or closed without one); nothing once
    // the user said yes or not now.
    virtual void askIfUnanswered() = 0;
};

// What the shell is handed by the composition root: the areas in the root's one list, the
// typed parts of those areas the shell reads itself, and the shared journal.
struct ShellServices {
    // Every area once, in launch order (not owned; they outlive the delegate).
    QList<Area *> areas;
    // What the areas are attached to (the root's, which outlives them); none: the delegate
    // keeps one of its own.
    ShellLink *link = nullptr;
    // The undo journal every chat records in (the root's one; required for the launch).
    UndoJournal *journal = nullptr;
    ShellConversation *conversation = nullptr; // none: the delegate wraps the panel's own chat
    const ChatPorts *chatPorts = nullptr;      // what the panel's chat is made with (the root's)
    ShellMemory *memory = nullptr;             // none: the icon never shows recording
    ShellUpdates *updates = nullptr;           // none: a start never follows an update
    ShellFirstRun *firstRun = nullptr;         // none: the launch always shows the panel
    ShellConsent *consent = nullptr;           // none: the launch never asks about reading mail
    // What the menu-bar panel reaches (the app in front, permissions, ...).
    PanelServices panel;
    // The text selected in the app in front, for the selection hot key; none: it attaches nothing.
    std::function<QCoro::Task<std::optional<SelectedText>>()> captureSelection;
    // The configured mail source as the mail area finds it (the look its Settings › Mail section
    // shows), for the launch report; none: the build reads no mail.
    std::function<QCoro::Task<MailSourceState>()> mailSource;
};

} // namespace mivel
