#pragma once

// A read of many sessions at once for the tools that sum them (projects, time report): rows are
// handed one by one to a visitor on the memory store's queue, where the database lives, with
// their times as seconds, so that 100,000 sessions are summed without a list of them being made
// and carried to another thread.

#include "memory/memorytypes.h"

#include <QString>

#include <functional>
#include <optional>

namespace mivel {

class MemoryDatabase;

struct SessionRow {
    qint64 id = 0;
    QString app;
    QString desktopId;
    std::optional<QString> title;
    std::optional<QString> document;
    std::optional<QString> url;
    double start = 0; // seconds since 1970
    double end = 0;

    [[nodiscard]] double seconds() const { return end - start; }
    [[nodiscard]] static SessionRow of(const MemorySession &session);
};

// Which texts a scan reads; the others come as none (reading text is most of a scan's time).
enum class SessionTexts {
    Apps,     // app and app id only
    Keys,     // what a project key needs: the document, else the page address and the title
    Projects, // the keys' texts and every page address
};

// Every session that overlaps [from, to] (seconds since 1970) and lasts at least `shortest`
// seconds, in start order, as MemoryDatabase::sessions reads them. Must run on the store's queue.
// A statement that fails ends the scan with "Mivel's memory can't be read: ..." (and is logged);
// the rows visited before it are then not the whole answer.
[[nodiscard]] MemoryResult<void> scanSessions(MemoryDatabase &db, double from, double to, double shortest, SessionTexts texts,
                  const std::function<void(const SessionRow &)> &visit);

} // namespace mivel
