#pragma once

// ClipboardWriter over QClipboard, on the main thread. On Wayland a write is only tried while
// one of the app's windows is active: the compositor ignores a selection set by an app in the
// background, so such a write is reported as refused instead of as done.

#include "platform/clipboardwriter.h"

namespace mivel {

class QtClipboardWriter final : public ClipboardWriter
{
public:
    bool writeText(const QString &text) override;
};

} // namespace mivel
