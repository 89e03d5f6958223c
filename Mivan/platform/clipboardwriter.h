#pragma once

#include <QString>

namespace mivel {

// Puts a text on the desktop's clipboard for the user to paste.
class ClipboardWriter
{
public:
    virtual ~ClipboardWriter() = default;
    // True when the text is on the clipboard; false when the desktop refused it (Wayland gives
    // the clipboard only to the app the user is working in). Any thread.
    [[nodiscard]] virtual bool writeText(const QString &text) = 0;
};

} // namespace mivel
