#pragma once

// The work page's tracker: "list_my_issues" for 25 issues through the "linear" connection's
// remote MCP client, ended after `timeout`; the text of its result. Not connected when the
// remote tools are gone. Main thread (the remote tools' own).

#include "work/trackerissues.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <expected>
#include <memory>

namespace mivel {

class RemoteTools;

[[nodiscard]] QCoro::Task<std::expected<QString, work::TrackerIssues::Failure>> callTracker(std::weak_ptr<RemoteTools> tools,
                                                                                          std::chrono::milliseconds timeout);

} // namespace mivel
