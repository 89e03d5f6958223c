#pragma once

// The composition root's share for the areas beyond the conversation: the screen and interface
// tools, the plan tool, the memory's insight tools, the remote MCP services and their tools, the
// recent documents the mention picker offers, the one link opener of cards and answers, and the
// memory's card views in answers. Made once by main on the root's desktop services, before the
// tool registry is built; it must outlive every window.
//
//   AreaWiring areas(desktop, memoryStore);
//   areas.installTools(catalogue);                     // before the root builds the registry
//   areas.installCardViews();                          // before the first window loads
//   areas.installLinks([&](const QUrl &u) { ... });    // the app's own links go to the router
//   areas.startServices();                             // after launch: remote tool lists

#include <QUrl>

#include <functional>
#include <memory>

namespace mivel {

struct DesktopServices;
class MemoryStore;
class ToolCatalogue;

class AreaWiring
{
public:
    // `desktop` and `memory` (the root's, made once) must outlive the wiring.
    AreaWiring(DesktopServices &desktop, MemoryStore &memory);
    ~AreaWiring();
    AreaWiring(const AreaWiring &) = delete;
    AreaWiring &operator=(const AreaWiring &) = delete;

    void installTools(ToolCatalogue &catalogue);
    // The memory's hits and timeline cards as the answers' views of those items, and the
    // memory's recorded sessions for reopening a hit.
    void installCardViews();
    void installLinks(std::function<void(const QUrl &)> appLinks);
    void startServices();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace mivel
