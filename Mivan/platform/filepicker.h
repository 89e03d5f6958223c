#pragma once

// Asking the user to choose files to open: the desktop's own file chooser (the XDG portal's
// FileChooser, PortalFilePicker) or, where no portal answers, the caller's fallback dialog. The
// answer is the chosen local paths in the chooser's order, "cancelled", or "unavailable" (no
// chooser answered: the caller shows its own dialog).

#include "platform/localfileuris.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QWindow>
#include <QStringList>

namespace mivel {

// The chooser's parent as the portal names it ("x11:<window id in hex>"); none without a window.
inline QString pickerParent(const QWindow *window)
{
    return window ? QStringLiteral("x11:%1").arg(window->winId(), 0, 16) : QString();
}

struct FilePickRequest {
    // One entry of the chooser's type menu: "Statements and receipts" with its MIME types and
    // name patterns ("text/csv", "*.csv").
    struct Filter {
        QString name;
        QStringList mimeTypes;
        QStringList patterns;

        // PDFs and photos (JPEG, PNG, HEIC): the scans and receipts the user adds.
        static Filter pdfsAndPhotos(QString name)
        {
            return {std::move(name),
                    {QStringLiteral("application/pdf"), QStringLiteral("image/jpeg"), QStringLiteral("image/png"),
                     QStringLiteral("image/heic")},
                    {QStringLiteral("*.pdf"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                     QStringLiteral("*.heic")}};
        }
    };
    QString title;
    QList<Filter> filters;
    bool multiple = true;
    // Folders are chosen in place of files (the portal's "directory").
    bool folders = false;
    // The chooser's accept button ("Export here"); the chooser's own word when empty.
    QString acceptLabel;
    // A file to save is chosen (the portal's SaveFile): one path, which needn't exist yet,
    // proposed as `currentName` in `currentFolder` (either may be empty).
    bool save = false;
    QString currentName;
    QString currentFolder;
};

struct FilePickAnswer {
    enum class Kind { Chosen, Cancelled, Unavailable };
    Kind kind = Kind::Unavailable;
    QStringList paths; // Chosen: local files, in the chooser's order
};

class FilePicker
{
public:
    virtual ~FilePicker() = default;
    // `parentWindow` is the window's handle in the portal's form ("x11:3a00007"), or empty.
    [[nodiscard]] virtual QCoro::Task<FilePickAnswer> pick(FilePickRequest request, QString parentWindow) = 0;
};

} // namespace mivel
