#pragma once

// Which tools the agent has and in which order. The order is the order in which the engines
// list tools to the model and the tool socket lists them to outside clients, so it is fixed
// here, with each tool's risk and read-only flag, for all 23 groups. The tools themselves come
// from the areas that own them: the composition root makes one catalogue, adds each area's tool
// list to it, installs the must-ask rule and the activity log, and builds the one registry that
// it hands to the chats, the engines' tool host and the tool socket.
//
//   ToolCatalogue catalogue;
//   catalogue.addTools([&] { return memory.tools(); });
//   catalogue.setMustAskRule(&ToolCatalogue::mustAskReason);
//   const ToolRegistry registry = catalogue.build();

#include "agent/tools/mivantool.h"
#include "agent/tools/toolregistry.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace mivel {

class ToolCatalogue
{
public:
    // Whether a tool exists only while the memory database is open.
    enum class Needs { Nothing, Memory };

    struct Entry {
        int group = 0; // 1 to 23
        QString name;
        Risk risk = Risk::Safe;
        bool readOnly = false;
        Needs needs = Needs::Nothing;
        // A tool that isn't read-only records an undo-journal entry for what it changes (the
        // call's entry, its card's Undo), unless this says why not.
        std::optional<QString> noUndo;
    };

    // Whether the memory database opened ("memory.sqlite").
    enum class Memory { Open, Closed };

    // Every tool in order (137), or those that exist with memory open or closed (137 or 126).
    [[nodiscard]] static const QList<Entry> &entries();
    [[nodiscard]] static QList<Entry> entries(Memory memory);
    [[nodiscard]] static std::optional<Entry> entry(const QString &name);

    // Name, description, risk and read-only flag of the tools whose texts are set here
    // (remember ... wind_down); their owners build them with these. None for other names.
    [[nodiscard]] static std::optional<ToolTraits> traits(const QString &name);

    // Whether `tool` is listed, with the listed risk and read-only flag; the error says what differs.
    [[nodiscard]] static std::expected<void, QString> check(const MivanTool &tool);

    // Why a call must be put to the user even when autonomy would approve it, or none:
    // forgetting memories, recording the microphone, acting inside another app, running a
    // shortcut, writing outside Desktop, Documents and Downloads, turning Wi-Fi off. Tools add
    // their own reasons (MivanTool::mustAskReason): open of what can run code or an address
    // carrying text, and the file tools reaching a secret place.
    [[nodiscard]] static std::optional<QString> mustAskReason(const QString &name, const ToolArguments &arguments);
    // The framework's own tools (storage_info, run_command).
    [[nodiscard]] static QList<ToolPtr> frameworkTools();

    // Gives a group's tools; called when the registry is built, so conditions such as whether
    // the memory database is open are taken then.
    using Provider = std::function<QList<ToolPtr>()>;

    ToolCatalogue() = default;
    ToolCatalogue(const ToolCatalogue &) = delete;
    ToolCatalogue &operator=(const ToolCatalogue &) = delete;

    void addTools(Provider provider);
    void setRemoteTools(ToolRegistry::RemoteTools remoteTools);
    void setMustAskRule(ToolRegistry::MustAskRule rule);
    void setActivityLog(std::shared_ptr<ActivityLogSink> log);

    // A connected registry of every provided tool that passes check(), in catalogue order. A
    // tool that fails the check, or repeats a name, is left out and logged.
    [[nodiscard]] ToolRegistry build() const;

private:
    mutable QMutex m_lock; // guards everything below: areas add their tools from any thread
    QList<Provider> m_providers;
    ToolRegistry::Services m_services;
    mutable bool m_built = false;
};

} // namespace mivel
