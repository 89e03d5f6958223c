#pragma once

// The conversation as an area of the root: the framework's and conversation's tools, the screen
// and interface tools and the plan tool; the engines' tool host and every chat's services over
// the one registry (the chats' ports); the panel's platform services; and the one link opener of cards and
// answers, whose "mivel:" links go to the shell.

#include "agent/panel/panelservices.h"
#include "app/area.h"
#include "shell/conversationwiring.h"

#include <memory>
#include <optional>

namespace mivel {

class AccessibilityStatus;
class ActivityLog;
struct DesktopServices;
class LinkOpener;
class EngineSettings;
class RunRegistry;
class ScreenToolSet;
class ToolRegistry;
class XdgDesktopOpener;

class ConversationArea final : public Area
{
public:
    // `desktop` must outlive the area.
    ConversationArea(DesktopServices &desktop, RunRegistry &runs, EngineSettings &engines,
                     std::shared_ptr<ActivityLog> activity, AccessibilityStatus *accessibility);
    ~ConversationArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("conversation"); }
    void addTools(ToolCatalogue &catalogue) override;
    void useRegistry(const ToolRegistry &registry) override;
    void attach(AreaShell &shell) override;

    // What the panel reaches on this desktop.
    [[nodiscard]] PanelServices panelServices() { return m_wiring.panelServices(); }
    // What every chat of the app is made with, and the composer's mention candidates.
    [[nodiscard]] const ChatPorts &chatPorts() const { return m_wiring.chatPorts(); }
    [[nodiscard]] MentionCatalogue &mentions() const { return m_wiring.mentions(); }
    // The app's saved chats (the settings window counts and clears them).
    [[nodiscard]] ChatArchive &chatArchive() const { return m_wiring.archive(); }

private:
    DesktopServices &m_desktop;
    ConversationWiring m_wiring;
    std::shared_ptr<ScreenToolSet> m_screen;
    std::unique_ptr<ToolRegistry> m_registry;
    std::unique_ptr<XdgDesktopOpener> m_opener;
    std::unique_ptr<LinkOpener> m_links;
};

} // namespace mivel
