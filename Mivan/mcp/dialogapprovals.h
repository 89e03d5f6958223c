#pragma once

#include "mcp/approvals.h"

namespace mivel {

// Approvals asked in the app itself: a small window on top with "Allow" and "Don't Allow",
// for desktops whose notifications can't carry buttons. Closing it, or no answer in time, is
// no. Needs the app's QApplication.
class DialogApprovals final : public Approvals
{
public:
    [[nodiscard]] QCoro::Task<bool> ask(QString title, QString body, std::chrono::seconds timeout) override;

    // The object name of the window, for tests and the window manager's rules.
    static constexpr auto kObjectName = "mivelApproval";
};

} // namespace mivel
