#pragma once

// File helpers shared by the file tools, the desk clean-up and the chat: Trash moves with one
// undo entry, the folders the agent must never move, real paths and item sizes.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace mivel {

class Trash;
class UndoJournal;

class FileActions
{
public:
    struct TrashedItem {
        QString from;     // where it was
        QString to;       // where it is now, in the Trash
        qint64 bytes = 0; // measured before the move
    };
    struct FailedItem {
        QString path;
        QString reason; // in the user's words
    };
    struct TrashOutcome {
        QList<TrashedItem> moved;
        QList<FailedItem> failed;
        std::optional<QUuid> undoID; // absent when nothing moved
    };

    // Moves each item to the Trash, in order, and records one undo entry for all that moved.
    // Protected folders and missing items are refused. Never fails as a whole.
    static TrashOutcome trash(const QStringList &paths, UndoJournal &journal, Trash &trash);

    // True for a location the agent must not move, rename or write over: the root, the home
    // folder and its standard folders, the desktop's and programs' own data and settings
    // (~/.config, ~/.local, ~/.ssh, ~/.gnupg, ~/.pki; ~/.cache itself but not what is inside),
    // what runs at login or start-up (~/.bashrc, ~/.profile, ~/.zshrc and the other shell and
    // X session files; ~/bin),
    // system folders (/usr, /etc, /boot, /var, /lib, /opt, /bin, /sbin, /proc, /sys, /dev,
    // /run, /snap...) and mounted volumes (/media, /mnt, /run/media). Letter case is ignored;
    // the comparison uses the real path, so links and not-yet-made paths can't get round it.
    [[nodiscard]] static bool isProtectedFolder(const QString &path);
    // Same, against a given home folder (tests).
    [[nodiscard]] static bool isProtectedFolder(const QString &path, const QString &home,
                                                const QStringList &userFolders);

    // The real path: "." and ".." removed, links resolved for the part that exists, the
    // missing rest appended as given.
    [[nodiscard]] static QString canonicalPath(const QString &path);

    // A file's size, or the sum of the sizes of everything inside a folder; 0 when it can't be
    // measured.
    [[nodiscard]] static qint64 itemSize(const QString &path);

    // "Moved 1 item to the Trash", "Moved 3 items to the Trash"
    [[nodiscard]] static QString trashTitle(qsizetype count);
};

} // namespace mivel
