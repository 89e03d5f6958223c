#pragma once

// The attach dialog: files and folders, several at once, above the panel. The desktop's own
// dialogs choose either files or one folder, so this is Qt's own dialog with the selection
// opened up.

#include <QStringList>

#include <functional>

namespace mivel {

class AttachDialog
{
public:
    // Opens the dialog without blocking; `done` gets the chosen paths in the dialog's order,
    // or none when it was cancelled.
    static void open(std::function<void(const QStringList &paths)> done);
};

} // namespace mivel
