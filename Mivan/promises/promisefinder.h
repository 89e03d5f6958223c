#pragma once

// The promise finder: the promises the user made to other people in conversations that were on
// screen in the last three days at most — chat and mail apps, their web clients in a browser,
// and this app's meeting transcripts. The newest capture of each such window (at most 20) goes
// to the promise reader, which says which messages the user wrote that promise something; the
// user's marks leave out what was settled, rejected or muted; repeats fold together; the reader
// adds a clear task wording, an area, the other person's reply and a due date.
//
// Browser pages count only by host and path (a conversation site's address somewhere in a query
// string does not make a page a conversation), so no other page's text reaches the AI.

#include "memory/memorytypes.h"
#include "promises/briefpromise.h"
#include "promises/promiseassembly.h"
#include "signals/signaltypes.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

namespace mivel {

class MemoryStore;
class PromiseReader;

namespace promises {

// What the finder reads of the user's marks on promises.
class PromiseMarkReader
{
public:
    virtual ~PromiseMarkReader() = default;
    // Whether the user marked the promise done or not right (by its key or its older key) in a
    // mark that covers a capture taken at `at`.
    [[nodiscard]] virtual bool isPromiseSettled(const QString &key, const QString &legacyKey,
                                                const QDateTime &at) const = 0;
    // Whether the user muted promises from this place ("app|source").
    [[nodiscard]] virtual bool isPlaceMuted(const QString &place) const = 0;
    // Whether the user's mark on the promise confirms it.
    [[nodiscard]] virtual bool isPromiseConfirmed(const QString &key, const QString &legacyKey,
                                                  const QDateTime &at) const = 0;
    // The score a promise needs to count as sure (0.75 or 0.85).
    [[nodiscard]] virtual double confidenceBar(const QDateTime &now) const = 0;
};

// The marks the promise card writes; each is stored before it returns, or says why it wasn't.
class PromiseMarkBook : public PromiseMarkReader
{
public:
    [[nodiscard]] virtual std::expected<void, QString> markDone(const QString &key, const QString &place) = 0;
    [[nodiscard]] virtual std::expected<void, QString> markNotRight(const QString &key, const QString &place,
                                                                    NotRight reason) = 0;
};

// The desktop ids (and the other systems' bundle ids, as data) whose windows are conversations.
[[nodiscard]] const QSet<QString> &conversationApps();
// A page of a conversation site: an http(s) address whose host is one of the sites' and whose
// path begins with the site's path at a "/" boundary.
[[nodiscard]] bool isConversationSite(const QString &url);
[[nodiscard]] bool isConversation(const MemoryHit &hit);

// The user's name for the questions: the profile's name when it isn't empty (as it is), else
// the account's full name, else "the user".
[[nodiscard]] QString promiseUserName(const QString &profileName, const QString &accountName);
// The key a promise had before its person was part of it: its line alone, folded.
[[nodiscard]] QString legacyKey(const QString &line);

struct FinderServices {
    // The screen texts since a time, newest capture of each window first; none: no memory.
    std::function<QCoro::Task<QList<ScreenText>>(QDateTime since, int limit,
                                                 std::function<bool(const MemoryHit &)> accept)>
        screens;
    std::function<bool()> enabled; // understandingEnabled
    std::function<QString()> userName;
    PromiseReader *reader = nullptr;
    const PromiseMarkReader *marks = nullptr;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
};

// The screen texts of `memory` for the finder; none when there is no memory.
[[nodiscard]] std::function<QCoro::Task<QList<ScreenText>>(QDateTime, int, std::function<bool(const MemoryHit &)>)>
memoryScreens(MemoryStore *memory);

inline constexpr int kMostConversations = 20;
inline constexpr qint64 kLookBackSeconds = 259200; // 3 days

// The promises since `since` (never more than three days back), oldest first. Never fails:
// no memory, no consent or nothing found is an empty list.
[[nodiscard]] QCoro::Task<QList<brief::Promise>> find(QDateTime since, FinderServices services,
                                                      std::chrono::milliseconds budget);

} // namespace promises
} // namespace mivel
