#pragma once

// The user's open issues from the connected issue tracker (the "linear" connection's
// "list_my_issues" tool, asked for 25), as work items of kind issue: at most one call per ten
// minutes (a failed call counts), one call at a time, none while the tracker isn't connected.
// How the tool is reached (the remote MCP client, its sign-in and its 30-second time-out) is
// handed in. The answer is read tolerantly: prose before the JSON, a bare array or an object
// with "issues" or "nodes", states as objects or texts, priorities as numbers or {"value": n}.
// A failed call gives no issues for the ten minutes. Main thread.

#include "work/workcommand.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace mivel::work {

// The items of a tool answer, in its order; done, cancelled and duplicate issues left out. Due
// soon (within two days of `now`, or overdue) adds 10 and the due day's weekday, the day as the
// tracker wrote it.
[[nodiscard]] QList<Item> parseIssues(const QString &text, const QDateTime &now, const QLocale &locale = QLocale());

class TrackerIssues
{
public:
    inline static constexpr qint64 kFresh = 600; // seconds an answer (or a failure) is kept
    inline static constexpr std::chrono::seconds kTimeout{30};

    enum class Failure { NotConnected, Failed };
    // Calls "list_my_issues" with {"limit": 25} and gives the text of its result, ending the call
    // after `timeout`.
    using Call = std::function<QCoro::Task<std::expected<QString, Failure>>(std::chrono::milliseconds timeout)>;

    // Whether the tracker is connected (signed in) now.
    using Connected = std::function<bool()>;

    TrackerIssues(Connected connected, Call call);

    // The items, from the last answer while it is fresh, else from a new call; none while the
    // tracker isn't connected; the last answer's (or none) while a call is under way.
    // `tracker` is kept while the call is under way.
    [[nodiscard]] static QCoro::Task<QList<Item>> load(std::shared_ptr<TrackerIssues> tracker, QDateTime now);

    [[nodiscard]] int calls() const { return m_calls; }

private:
    Connected m_connected;
    Call m_call;
    std::optional<std::pair<QDateTime, QList<Item>>> m_last;
    bool m_calling = false;
    int m_calls = 0;
};

} // namespace mivel::work
