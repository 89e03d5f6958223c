#pragma once

// Opening a memory hit or a timeline block again: its document when that still exists, else its
// web page, else (a hit only) what its recorded session points to, else its app. Runs on the main
// thread without ever waiting there for the memory database: the session lookup is awaited.
//
//   ReopenOutcome done = co_await reopenHit({hit.desktopId, hit.sessionID, hit.document, hit.url},
//                                           opener, sessions);

#include "agent/chat/cardopener.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>

#include <chrono>
#include <optional>

namespace mivel {

// What the card needs of one recorded session of the screen memory.
struct RecordedSession {
    QString desktopId;
    std::optional<QString> document; // a file path
    std::optional<QString> url;
    bool operator==(const RecordedSession &) const = default;
};

// The screen memory's sessions, looked up on the memory's own queue. The composition root
// adapts the memory store (MemoryStore::session) to it.
class SessionSource
{
public:
    virtual ~SessionSource() = default;
    // The session with that id, or none; the future finishes off the main thread's back.
    [[nodiscard]] virtual QFuture<std::optional<RecordedSession>> session(qint64 id) = 0;
};

// What reopening reads of a recorded hit or block (the memory area fills it from its cards).
struct RecordedPlace {
    QString desktopId;                // the app's desktop-file id
    std::optional<qint64> sessionID;  // a hit's recorded session; blocks don't use theirs
    std::optional<QString> document;  // a file path
    std::optional<QString> url;
    bool operator==(const RecordedPlace &) const = default;
};

// What an open did.
struct ReopenOutcome {
    enum class Opened { Document, Web, Session, App, Nothing };
    Opened opened = Opened::Nothing;
    QString target;  // the path, address or desktop id handed to the desktop
    QString refusal; // why a recorded link was not opened (the next step was tried), or empty
    bool operator==(const ReopenOutcome &) const = default;
};

// The target that brings a recorded session back: its document when that file exists, else its
// address when it is a web page, else its app when installed; refused links are skipped.
[[nodiscard]] std::optional<RowTarget> sessionReopenTarget(const RecordedSession &session, CardOpener &opener);

// Hands a reopen target to the desktop: a file or address opened, an app started.
void openReopenTarget(const RowTarget &target, CardOpener &opener);

// The memory database gets this long to find a session; after it the app is opened instead.
inline constexpr std::chrono::milliseconds kSessionLookupLimit{2000};

// Opens a hit again: document, address, recorded session (when `sessions` is given), app.
QCoro::Task<ReopenOutcome> reopenHit(RecordedPlace hit, CardOpener &opener, SessionSource *sessions,
                                     std::chrono::milliseconds lookupLimit = kSessionLookupLimit);

// Opens a timeline block again: document, address, app; the session id is not used.
ReopenOutcome reopenBlock(const RecordedPlace &block, CardOpener &opener);

} // namespace mivel
