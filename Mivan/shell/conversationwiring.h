#pragma once

// The conversation's share of the composition root: the conversation's tools in the tool
// catalogue, the engines' tool host over the shared registry, the chat services every Chat of
// the app uses (the app in front, the Trash and undo, saving), and the panel's platform
// services (front app and its icon, accessibility, screen capture, the flight's overlay,
// restarting). Made once by main, after the application object and before the delegate's
// launch; it must outlive every chat.
//
//   ConversationWiring conversation(&accessibility);
//   conversation.installTools();                 // before ToolRegistry::shared() is first used
//   services.panel = conversation.panelServices();
//   ...                                          // the other areas add their tools
//   conversation.installToolHost();              // builds the registry
//   conversation.installChatServices([&] { return panelShown(); });

#include "agent/panel/panelservices.h"

#include <functional>
#include <memory>

namespace mivel {

class AccessibilityStatus;

class ConversationWiring
{
public:
    explicit ConversationWiring(AccessibilityStatus *accessibility);
    ~ConversationWiring();
    ConversationWiring(const ConversationWiring &) = delete;
    ConversationWiring &operator=(const ConversationWiring &) = delete;

    // The activity log and mivan_activity into the catalogue.
    void installTools();
    // The engines' tool host over ToolRegistry::shared(); call once every area has added its
    // tools, as it builds the registry.
    void installToolHost();
    // Fills ChatServices::standard(); `panelShown` tells whether the panel is on screen.
    void installChatServices(std::function<bool()> panelShown);
    [[nodiscard]] PanelServices panelServices();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    AccessibilityStatus *m_accessibility;
};

} // namespace mivel
