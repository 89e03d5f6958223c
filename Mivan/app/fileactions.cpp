#include "app/fileactions.h"

#include "app/undojournal.h"
#include "platform/trash.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <ftw.h>
#include <sys/stat.h>

namespace mivel {
namespace {

bool existsAt(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// `p` is `folder` or lies inside it.
bool within(const QString &p, const QString &folder)
{
    return p == folder || p.startsWith(folder + QLatin1Char('/'));
}

// Standard folders of the home folder, by their usual names (lower case).
constexpr const char *kHomeFolders[] = {"desktop", "documents", "downloads", "music", "pictures",
                                        "public",  "templates", "videos",    ".cache"};
// Programs' own settings and data, and the user's keys: nothing in them is moved.
constexpr const char *kHomeDataFolders[] = {".config", ".local", ".ssh", ".gnupg", ".pki"};
// What shells and the desktop session run at login or start-up, and the user's own programs
// folder on PATH: a file written or moved there runs the next time.
constexpr const char *kHomeStartupItems[] = {
    ".bashrc",   ".bash_profile", ".bash_login", ".bash_logout", ".profile",   ".zshrc",
    ".zshenv",   ".zprofile",     ".zlogin",     ".zlogout",     ".xprofile",  ".xsession",
    ".xsessionrc", ".xinitrc",    ".pam_environment", ".login",  ".cshrc",     ".tcshrc",
    ".kshrc",    ".mkshrc",       ".bashrc.d",   ".zshrc.d",     ".kde",       "bin"};
// System folders, protected with everything inside.
constexpr const char *kSystemFolders[] = {"/usr",  "/bin",  "/sbin", "/lib",  "/lib32", "/lib64",
                                          "/libx32", "/etc", "/boot", "/var", "/opt",  "/media",
                                          "/mnt",  "/proc", "/sys",  "/dev",  "/run",  "/snap",
                                          "/lost+found"};
// Folders protected themselves, while what users keep inside them is not.
constexpr const char *kSystemFoldersOnly[] = {"/home", "/tmp", "/srv", "/root", "/var/tmp"};

thread_local qint64 t_walkTotal = 0;

int addSize(const char *, const struct stat *st, int type, struct FTW *)
{
    if (type == FTW_F || type == FTW_SL || type == FTW_SLN)
        t_walkTotal += st->st_size;
    return 0;
}

} // namespace

QString FileActions::trashTitle(qsizetype count)
{
    return QStringLiteral("Moved %1 %2 to the Trash")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("item") : QStringLiteral("items"));
}

FileActions::TrashOutcome FileActions::trash(const QStringList &paths, UndoJournal &journal, Trash &trash)
{
    TrashOutcome outcome;
    for (const QString &path : paths) {
        if (isProtectedFolder(path)) {
            outcome.failed.append({path, QStringLiteral("Mivel doesn't move this folder")});
            continue;
        }
        if (!existsAt(path)) {
            outcome.failed.append({path, QStringLiteral("it no longer exists")});
            continue;
        }
        const qint64 bytes = itemSize(path);
        auto moved = trash.moveToTrash(path);
        if (!moved) {
            outcome.failed.append({path, moved.error()});
            continue;
        }
        outcome.moved.append({path, moved->isEmpty() ? path : *moved, bytes});
    }
    if (!outcome.moved.isEmpty()) {
        QList<UndoJournal::Move> moves;
        for (const TrashedItem &item : std::as_const(outcome.moved))
            moves.append({item.from, item.to, std::nullopt});
        outcome.undoID = journal.recordMoves(trashTitle(outcome.moved.size()), moves);
    }
    return outcome;
}

QString FileActions::canonicalPath(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    while (existing != QLatin1String("/") && !QFileInfo::exists(existing)) {
        missing.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).absolutePath();
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        resolved = existing;
    for (const QString &component : std::as_const(missing))
        resolved = resolved == QLatin1String("/") ? QLatin1Char('/') + component
                                                  : resolved + QLatin1Char('/') + component;
    return resolved;
}

bool FileActions::isProtectedFolder(const QString &path)
{
    static const QStandardPaths::StandardLocation kUserLocations[] = {
        QStandardPaths::DesktopLocation,   QStandardPaths::DocumentsLocation,
        QStandardPaths::DownloadLocation,  QStandardPaths::MusicLocation,
        QStandardPaths::PicturesLocation,  QStandardPaths::MoviesLocation,
        QStandardPaths::PublicShareLocation, QStandardPaths::TemplatesLocation};
    QStringList userFolders;
    for (auto location : kUserLocations) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty())
            userFolders.append(folder);
    }
    return isProtectedFolder(path, QDir::homePath(), userFolders);
}

bool FileActions::isProtectedFolder(const QString &path, const QString &home, const QStringList &userFolders)
{
    const QString p = canonicalPath(path).toLower();
    const QString h = canonicalPath(home).toLower();
    if (p == QLatin1String("/") || p == h)
        return true;
    for (const char *name : kHomeFolders)
        if (p == h + QLatin1Char('/') + QLatin1String(name))
            return true;
    // The user's own names for the standard folders (xdg-user-dirs), wherever they point.
    for (const QString &folder : userFolders) {
        const QString f = canonicalPath(folder).toLower();
        if (f != h && p == f)
            return true;
    }
    for (const char *name : kHomeDataFolders)
        if (within(p, h + QLatin1Char('/') + QLatin1String(name)))
            return true;
    for (const char *name : kHomeStartupItems)
        if (within(p, h + QLatin1Char('/') + QLatin1String(name)))
            return true;
    for (const char *folder : kSystemFoldersOnly)
        if (p == QLatin1String(folder))
            return true;
    for (const char *folder : kSystemFolders) {
        if (!within(p, QLatin1String(folder)))
            continue;
        // Temporary files under /var/tmp are the user's; the folder itself is not.
        if (within(p, QStringLiteral("/var/tmp")) && p != QLatin1String("/var/tmp"))
            continue;
        // A home folder kept under a protected tree (/var/home, /run/...) stays usable.
        if (h != QLatin1String("/") && within(p, h))
            continue;
        return true;
    }
    return false;
}

qint64 FileActions::itemSize(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode))
        return st.st_size > 0 ? qint64(st.st_size) : qint64(st.st_blocks) * 512;
    t_walkTotal = 0;
    if (::nftw(name.constData(), &addSize, 32, FTW_PHYS) != 0)
        return 0;
    return t_walkTotal;
}

} // namespace mivel
