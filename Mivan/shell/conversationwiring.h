#pragma once

// The conversation's share of the composition root: the conversation's tools in the tool
// catalogue, the engines' tool host over the shared registry, the chat services every Chat of
// the app uses (the app in front, the Trash and undo, saving), and the panel's platform
// services (front app and its icon, accessibility, screen capture, the flight's overlay,
// restarting). Made once by main, after the application object and before the delegate's
// launch; it must outlive every chat.
//
//   ConversationWiring conversation(desktop, runs, engines, &accessibilityStatus);
//   conversation.installTools(catalogue);
//   services.panel = conversation.panelServices();
//   ...                                          // the other areas add their tools
//   conversation.installToolHost(registry);      // the registry the root built
//   conversation.installChatServices(registry, [&] { return panelShown(); });

#include "agent/panel/panelservices.h"

#include <functional>
#include <memory>

namespace mivel {

class AccessibilityStatus;
struct DesktopServices;
class EngineSettings;
class RunRegistry;
class ToolCatalogue;
class ToolRegistry;

class ConversationWiring
{
public:
    // `desktop`, `runs` and `engines` (the root's, made once) must outlive the wiring.
    ConversationWiring(DesktopServices &desktop, RunRegistry &runs, EngineSettings &engines,
                       AccessibilityStatus *accessibility);
    ~ConversationWiring();
    ConversationWiring(const ConversationWiring &) = delete;
    ConversationWiring &operator=(const ConversationWiring &) = delete;

    // The framework's tools (storage, shell commands), mivan_activity, the activity log and
    // the must-ask rule.
    void installTools(ToolCatalogue &catalogue);
    // The engines' tool host over the registry the root built from every area's tools.
    void installToolHost(const ToolRegistry &registry);
    // Fills ChatServices::standard() (engines from the root's settings); `panelShown` tells
    // whether the panel is on screen.
    void installChatServices(const ToolRegistry &registry, std::function<bool()> panelShown);
    [[nodiscard]] PanelServices panelServices();

private:
    DesktopServices &m_desktop;
    RunRegistry &m_runs;
    EngineSettings &m_engines;
    AccessibilityStatus *m_accessibility;
};

} // namespace mivel
