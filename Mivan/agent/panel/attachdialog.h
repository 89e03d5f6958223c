#pragma once

// The attach dialog: files and folders, several at once, above the panel. The desktop's own
// dialogs choose either files or one folder, so this is Qt's own dialog with the selection
// opened up. Folders come before files; while a folder is being read its list takes no clicks,
// so a row never moves under the pointer between the two clicks of a double-click; the chosen
// row is drawn in colours that can be read (the standard light palette, whatever the app's).

#include <QStringList>

#include <functional>
#include <memory>

class QFileDialog;

namespace mivel {

class AttachDialog
{
public:
    // Opens the dialog without blocking; `done` gets the chosen paths in the dialog's order,
    // or none when it was cancelled.
    static void open(std::function<void(const QStringList &paths)> done);

    // The dialog as open() shows it, not shown yet (for tests).
    [[nodiscard]] static std::unique_ptr<QFileDialog> make();
};

} // namespace mivel
