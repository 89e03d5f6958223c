#pragma once

#include "agent/chat/activity.h"
#include "agent/chat/card.h"
#include "agent/chat/confirmstate.h"
#include "agent/chat/donestate.h"
#include "agent/chat/filecardstate.h"
#include "agent/chat/planstate.h"
#include "agent/chat/textblock.h"
#include "agent/tools/tooltypes.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <memory>
#include <optional>
#include <variant>

namespace mivel {

// One entry of a turn: a new random id and what it is. A plain value: copies share the state
// objects. Once added an item is never replaced; changing entries change through their state.
struct ChatItem {
    // The cases, in their order (the index of `payload`).
    enum class Kind {
        Text,
        Activity,
        Files,
        Confirm,
        Done,
        Storage,
        List,
        Plan,
        NeedsWeb,
        Area,
        Archived,
        Error,
    };

    // A card of a saved chat, brought back as a one-line summary.
    struct Archived {
        QString symbol;
        QString title;
        QString detail;
        bool operator==(const Archived &) const = default;
    };

    // An engine failure, a failed mode step or a file that didn't reach the Trash.
    struct Error {
        QString message;
        bool operator==(const Error &) const = default;
    };

    using Payload = std::variant<std::shared_ptr<TextBlock>, std::shared_ptr<mivel::Activity>,
                                 std::shared_ptr<FileCardState>, std::shared_ptr<ConfirmState>,
                                 std::shared_ptr<DoneState>, Card::Storage, Card::ListCard,
                                 std::shared_ptr<PlanState>, Card::NeedsWeb, Card::Area, Archived, Error>;

    QUuid id;
    Payload payload;

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(payload.index()); }

    // An item with a new random id.
    [[nodiscard]] static ChatItem make(Payload payload);
    [[nodiscard]] static ChatItem text(const QString &text);
    [[nodiscard]] static ChatItem activity(const QString &toolID, const QString &tool);
    [[nodiscard]] static ChatItem confirm(const ConfirmRequest &request);
    [[nodiscard]] static ChatItem archived(const QString &symbol, const QString &title, const QString &detail);
    [[nodiscard]] static ChatItem error(const QString &message);

    // The payload of case K, or null for an item of another kind.
    template<Kind K>
    [[nodiscard]] const auto *get() const
    {
        return std::get_if<static_cast<size_t>(K)>(&payload);
    }

    // The state object of the stateful kinds, null for an item of another kind.
    [[nodiscard]] TextBlock *textBlock() const;
    [[nodiscard]] mivel::Activity *activityState() const;
    [[nodiscard]] FileCardState *fileCard() const;
    [[nodiscard]] ConfirmState *confirmState() const;
    [[nodiscard]] DoneState *doneState() const;
    [[nodiscard]] PlanState *planState() const;
    // An area's card (kind, payload, note), null for an item of another kind.
    [[nodiscard]] const Card::Area *areaCard() const;
    // The kind id views and the card kinds' registry know the item by: an area card's own
    // ("memoryHits", "brief"), else chatItemKindName.
    [[nodiscard]] QString cardKind() const;
    // The message of an error item; none for other kinds.
    [[nodiscard]] std::optional<QString> errorMessage() const;

    // The state object of a stateful item (null for the value kinds), for views.
    [[nodiscard]] QObject *stateObject() const;
    // The payload of a value kind as a QVariant map for views (an area card's payload object as
    // it stands); a state object for the stateful kinds.
    [[nodiscard]] QVariant viewValue() const;
};

// "text", "activity", "files", "confirm", "done", "storage", "list", "plan", "needsWeb", "area",
// "archived", "error"
[[nodiscard]] QString chatItemKindName(ChatItem::Kind kind);

} // namespace mivel
