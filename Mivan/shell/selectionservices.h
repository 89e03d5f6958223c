#pragma once

// The selection hand-off as the root wires it: the Linux desktop's selection access over the
// root's desktop services, the one `Selections` over it, and the two hooks the shell takes (the
// selection hot key's capture, the panel's "put it back").

#include "app/summonports.h"
#include "agent/chat/chat.h"
#include "platform/linuxselectionaccess.h"
#include "voice/selection.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace mivel {

class DesktopNotifications;
struct DesktopServices;

struct SelectionServices {
    explicit SelectionServices(DesktopServices &desktop);
    SelectionServices(const SelectionServices &) = delete;
    SelectionServices &operator=(const SelectionServices &) = delete;

    // The text selected in the app in front (for `ShellServices::captureSelection`).
    [[nodiscard]] std::function<QCoro::Task<std::optional<SelectedText>>()> captureHook();
    // Writes an answer in place of the chat's selection (for `PanelServices::replaceSelection`);
    // a replacement that can't be made is told through `notices` when given (they outlive it).
    [[nodiscard]] std::function<QCoro::Task<bool>(Chat::Selection, QString)> replaceHook(DesktopNotifications *notices);

    LinuxSelectionAccess access;
    Selections selections;
};

} // namespace mivel
