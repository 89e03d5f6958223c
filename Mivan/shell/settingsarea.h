#pragma once

// The settings window as an area of the root: the window itself (built on first use), its
// "mivel://settings?tab=…" link, the status menu's "Settings…", the login item set up once
// at launch, and the pages of the other areas it hosts (`Area::settingsTabs`). The panel's
// settings button and "Engine settings…" reach it through `showSettingsWindow`.

#include "app/area.h"
#include "settings/memorytab.h"
#include "settings/settingstab.h"

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class AccessibilityStatus;
class AIConnections;
class ChatArchive;
class DesktopNotifications;
struct DesktopServices;
class EngineSettings;
class LoginItem;
class SettingsStore;
class SettingsWindow;
class UndoJournal;
class Updates;

class SettingsArea final : public Area
{
public:
    struct Parts {
        DesktopServices &desktop;
        SettingsStore &settings;
        UndoJournal &journal;
        EngineSettings &engines;
        Updates &updates;
        AccessibilityStatus *accessibility = nullptr;
        // The screen memory's part of the Memory tab (its settings, figures, deleting and
        // forgetting), made for the window `owner`; none: no Memory tab.
        std::function<MemoryTab::Services(QObject *owner)> memory;
        ChatArchive *chats = nullptr;  // the saved chats; none: no chat history row
        // The other areas' pages (asked when the window is built).
        std::function<QList<AreaSettingsTab>()> areaTabs;
        // Opens the first-run window (About you's "Set up Mivel…"); none: no button.
        std::function<void()> openFirstRun;
        // Where a settings window that couldn't be built is told (none: only the log).
        DesktopNotifications *notices = nullptr;
        // The copies that hold the memory too (the backups) and how they are deleted; none: Delete
        // All Memory knows of no copies.
        std::function<MemoryTab::MemoryCopies()> memoryCopies;
        std::function<std::expected<void, QString>(const MemoryTab::MemoryCopies &)> deleteMemoryCopies;
        // The other AI apps Mivel's tools are registered with (the tool socket's); none: the AI
        // tab has no part for them.
        std::shared_ptr<AIConnections> connections;
    };

    explicit SettingsArea(Parts parts);
    ~SettingsArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("settings"); }
    void attach(AreaShell &shell) override;
    [[nodiscard]] QList<AreaStep> steps() override;
    [[nodiscard]] QList<AreaRoute> routes() override;
    [[nodiscard]] QList<AreaMenuItem> menuItems() const override;

    // The one way to the settings window, on `tab` when given.
    void showSettingsWindow(std::optional<SettingsTab> tab = std::nullopt);
    [[nodiscard]] SettingsWindow &window() { return *m_window; }

private:
    Parts m_parts;
    AreaShell *m_shell = nullptr;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<SettingsWindow> m_window;
};

} // namespace mivel
