#pragma once

// The vocabulary between the app and its AI engines: what one turn is given (EngineRequest),
// what it reports (EngineEvent), how it fails (EngineFailure), whether an engine can run
// (EngineHealth), and the Engine interface itself. RunHandle and NewlineLines live in their
// own headers and come with this one.

#include "agent/engines/newlinelines.h"
#include "agent/engines/runhandle.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>
#include <optional>
#include <variant>

namespace mivel {

// One model an engine offers: the id asked for and the label shown.
struct EngineModel {
    QString id;
    QString label;
    bool operator==(const EngineModel &) const = default;
};

// What one engine turn is given.
struct EngineRequest {
    QString prompt;        // the user's message, already composed by the caller
    QString systemPrompt;  // the system instructions
    QString model;         // may be empty; each engine says how it resolves it
    QString effort;        // "low" for fast turns, "medium" for deep ones
    bool allowWeb = false;
    bool allowFileReading = false;
    bool allowComputer = false;
    std::optional<QString> resume; // session id of an earlier turn to continue
    QString socketPath;    // the app's tool socket, for engines run as child processes
    QString runToken;      // the token the caller registered the turn's tool context under
    QStringList images;    // local paths of image files attached to this turn
    bool lean = false;     // one-off background turn: no tools, no stored conversation
};

// One event of an engine turn. A normal turn gives at most one Session (usually first), any
// mix of Text, ToolStarted and ToolFinished, then one Finished and the end of the stream.
struct EngineEvent {
    struct Session {
        QString id;
        bool operator==(const Session &) const = default;
    };
    struct Text {
        QString text;
        bool operator==(const Text &) const = default;
    };
    struct ToolStarted {
        QString id;
        QString name;
        bool operator==(const ToolStarted &) const = default;
    };
    struct ToolFinished {
        QString id;
        bool isError = false;
        bool operator==(const ToolFinished &) const = default;
    };
    struct Finished {
        std::optional<QString> model;
        bool usedFallback = false;
        bool operator==(const Finished &) const = default;
    };
    using Value = std::variant<Session, Text, ToolStarted, ToolFinished, Finished>;

    Value value;

    [[nodiscard]] static EngineEvent session(QString id) { return {Session{std::move(id)}}; }
    [[nodiscard]] static EngineEvent text(QString piece) { return {Text{std::move(piece)}}; }
    [[nodiscard]] static EngineEvent toolStarted(QString id, QString name)
    {
        return {ToolStarted{std::move(id), std::move(name)}};
    }
    [[nodiscard]] static EngineEvent toolFinished(QString id, bool isError)
    {
        return {ToolFinished{std::move(id), isError}};
    }
    [[nodiscard]] static EngineEvent finished(std::optional<QString> model, bool usedFallback = false)
    {
        return {Finished{std::move(model), usedFallback}};
    }

    template<class T>
    [[nodiscard]] bool is() const { return std::holds_alternative<T>(value); }
    template<class T>
    [[nodiscard]] const T *as() const { return std::get_if<T>(&value); }

    // A short readable form ("text(\"Hi\")"), for logs and test failure messages.
    [[nodiscard]] QString describe() const;

    bool operator==(const EngineEvent &) const = default;
};

// Why an engine turn failed. Every case but Cancelled carries a message for the user.
struct EngineFailure {
    enum class Kind { NotInstalled, NotSignedIn, RateLimited, Offline, Failed, Cancelled };

    Kind kind = Kind::Failed;
    QString message; // empty for Cancelled

    [[nodiscard]] static EngineFailure notInstalled(QString m) { return {Kind::NotInstalled, std::move(m)}; }
    [[nodiscard]] static EngineFailure notSignedIn(QString m) { return {Kind::NotSignedIn, std::move(m)}; }
    [[nodiscard]] static EngineFailure rateLimited(QString m) { return {Kind::RateLimited, std::move(m)}; }
    [[nodiscard]] static EngineFailure offline(QString m) { return {Kind::Offline, std::move(m)}; }
    [[nodiscard]] static EngineFailure failed(QString m) { return {Kind::Failed, std::move(m)}; }
    [[nodiscard]] static EngineFailure cancelled() { return {Kind::Cancelled, {}}; }

    // A stop by the user always reads "Stopped.", whatever the interrupted work failed with:
    // gives Cancelled when `handle` is cancelled, else `failure` itself.
    [[nodiscard]] static EngineFailure unlessCancelled(const RunHandle &handle, EngineFailure failure);

    // The message, or "Stopped." for Cancelled.
    [[nodiscard]] QString description() const;
    [[nodiscard]] bool isCancelled() const { return kind == Kind::Cancelled; }

    bool operator==(const EngineFailure &) const = default;
};

// Whether an engine can run now, with a short status and what the user should do.
struct EngineHealth {
    bool ready = false;
    QString summary;
    std::optional<QString> fix;
    bool operator==(const EngineHealth &) const = default;
};

// One item of a turn's stream: an event, or the failure that ends the turn. A failure is
// always the last item; a turn that ends normally ends after its Finished event.
using EngineResult = std::expected<EngineEvent, EngineFailure>;
using EngineStream = QCoro::AsyncGenerator<EngineResult>;

// An AI engine. Engines are immutable once built (the factory in EngineSettings builds them),
// so sharing one is as good as copying it.
//
// For implementers: health() and stream() must not rely on the engine object outliving the
// call. Copy the fields the turn needs into the coroutine (for instance, make the virtual a
// plain function that calls a coroutine taking copies), because callers may drop the engine
// while its stream runs.
//
// The stream starts the turn when it is first advanced and is driven by its reader; dropping
// the stream ends the turn's work (requests are aborted, the child's process group ended).
//
// Two g++ 12 coroutine hazards for implementers: build each item in a named variable and
// `co_yield` that (g++ 12 destroys some temporaries of a co_yield operand twice, for instance
// those of a conditional expression); and never `co_await` a QCoro::Task from inside a stream
// unless through awaitDetached (detachedtask.h): a Task resumes its awaiter when it ends, even
// when the stream was dropped meanwhile. A stream that can hand out many items without waiting
// (all of a large answer already buffered) should wait for SignalWait::nextTurn() every few
// dozen items: unoptimised g++ builds grow the stack with every item otherwise.
class Engine
{
public:
    virtual ~Engine() = default;

    [[nodiscard]] virtual QString id() const = 0;   // "claude", "codex", "anthropic", "openai", "gemini", "ollama"
    [[nodiscard]] virtual QString name() const = 0; // "Claude Code", "Codex", "Claude API", ...
    [[nodiscard]] virtual QList<EngineModel> models() const = 0; // display order; the first is the default
    [[nodiscard]] virtual bool readsWithoutTools() const = 0;
    // Stopped through `handle` (none: runs to its own time limits): a cancel ends its requests
    // and program probes, and the check then gives a not-ready answer nobody should store.
    [[nodiscard]] virtual QCoro::Task<EngineHealth> health(std::shared_ptr<RunHandle> handle = nullptr) const = 0;
    [[nodiscard]] virtual EngineStream stream(EngineRequest request, std::shared_ptr<RunHandle> handle) const = 0;
};

using EnginePtr = std::shared_ptr<const Engine>;

} // namespace mivel
