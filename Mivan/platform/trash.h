#pragma once

// The desktop Trash, after the freedesktop.org Trash standard: an item goes to
// $XDG_DATA_HOME/Trash when it lives on the same file system, otherwise to the top-directory
// trash of its own mount ($topdir/.Trash/$uid when the administrator made a sticky .Trash,
// else $topdir/.Trash-$uid). Each trashed item gets a ".trashinfo" record, so the desktop's
// Trash view, trash-cli and gio list and restore it.

#include <QByteArray>
#include <QString>

#include <expected>

namespace mivel {

class Trash
{
public:
    virtual ~Trash() = default;

    // Moves the item at `path` (a symbolic link itself, not what it points at) to the Trash and
    // answers where it now is. The error says why, in the app's words.
    virtual std::expected<QString, QString> moveToTrash(const QString &path) = 0;

    // Moves the item at `from` to `to`, creating the missing folders of `to` and never replacing
    // anything there. When `from` is an item in a Trash, its ".trashinfo" record goes as well.
    virtual std::expected<void, QString> moveBack(const QString &from, const QString &to) = 0;
};

class FreedesktopTrash final : public Trash
{
public:
    // `homeTrash` is $XDG_DATA_HOME/Trash unless given.
    explicit FreedesktopTrash(QString homeTrash = defaultHomeTrash());

    [[nodiscard]] static QString defaultHomeTrash();
    [[nodiscard]] QString homeTrash() const { return m_homeTrash; }

    std::expected<QString, QString> moveToTrash(const QString &path) override;
    std::expected<void, QString> moveBack(const QString &from, const QString &to) override;

private:
    // The trash folder for an item on device `device` at `absolutePath`, created when missing.
    std::expected<QString, QString> trashFor(const QString &absolutePath, unsigned long device,
                                             bool *topDirectory, QString *topDir);

    QString m_homeTrash;
};

// Renames `from` to `to` only when nothing is at `to` (also across a race with another
// process). The error is the system's description.
std::expected<void, QString> renameWithoutReplacing(const QString &from, const QString &to);

// Writes all of `bytes` to the open descriptor `fd`, going on after interruptions; false (with
// errno set) when the system refuses.
bool writeFully(int fd, const QByteArray &bytes);

// Moves an item, also between file systems (copying, then removing the original), never
// replacing anything at `to`. Creates no folders.
std::expected<void, QString> moveItem(const QString &from, const QString &to);

} // namespace mivel
