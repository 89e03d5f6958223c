#pragma once

// What the tool registry needs of the activity log: somewhere to append one entry per action
// taken. The conversation's activity log ("activity.json", newest 1000) implements it.

#include "app/jsoncodec.h"
#include "app/undojournal.h" // QUuid coding

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace mivel {

// One action the agent took.
struct ActivityEntry {
    QUuid id;
    QDateTime date;
    QString tool;
    QString title;
    QString detail; // the reply's first 240 characters
    QString origin;
    bool ok = true;
    QList<QUuid> undoIDs; // the call's top-level undo-journal entries, in journal order
    bool operator==(const ActivityEntry &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &ActivityEntry::id),         json::field("date", &ActivityEntry::date),
                          json::field("tool", &ActivityEntry::tool),     json::field("title", &ActivityEntry::title),
                          json::field("detail", &ActivityEntry::detail), json::field("origin", &ActivityEntry::origin),
                          json::field("ok", &ActivityEntry::ok),         json::field("undoIDs", &ActivityEntry::undoIDs)};
    }
};

class ActivityLogSink
{
public:
    virtual ~ActivityLogSink() = default;
    // Appends one entry; called from any thread, so implementations take their own lock.
    virtual void add(ActivityEntry entry) = 0;
};

} // namespace mivel
