#include "intake/cleandesk/cleandesk.h"
#include "intake/cleandesk/cleandeskformats.h"

#include "agent/chat/cardtext.h"
#include "app/fileactions.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "files/fileworktools.h"
#include "platform/desktopentries.h"
#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QStandardPaths>

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {
namespace {

QDateTime fromTimespec(const struct timespec &t)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, Qt::UTC);
}

const QSet<QString> &installerExtensions()
{
    // Linux packages and the installers of other systems that end up in Downloads. AppImages
    // are left out: one is the app itself, often run from where it was downloaded.
    static const QSet<QString> extensions{QStringLiteral("deb"),        QStringLiteral("rpm"),
                                          QStringLiteral("flatpakref"), QStringLiteral("flatpakrepo"),
                                          QStringLiteral("snap"),       QStringLiteral("dmg"),
                                          QStringLiteral("pkg"),        QStringLiteral("mpkg"),
                                          QStringLiteral("xip")};
    return extensions;
}

const QSet<QString> &screenshotExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("heic"), QStringLiteral("mov"), QStringLiteral("webm"),
                                          QStringLiteral("mp4")};
    return extensions;
}

// Lower-cased, in composed form, so that a name the file system keeps decomposed still matches.
const QStringList &screenshotPrefixes()
{
    static const QStringList prefixes = [] {
        QStringList list{QStringLiteral("screenshot "),
                         QStringLiteral("screenshot_"), // KDE's Spectacle
                         QStringLiteral("screencast "), // GNOME's screen recordings
                         QStringLiteral("screen shot "),
                         QStringLiteral("schermata "),
                         QString::fromUtf8("capture d\u2019\u00e9cran "),
                         QString::fromUtf8("capture d'\u00e9cran "),
                         QStringLiteral("bildschirmfoto "),
                         QStringLiteral("captura de pantalla "),
                         QString::fromUtf8("\u30b9\u30af\u30ea\u30fc\u30f3\u30b7\u30e7\u30c3\u30c8"),
                         QString::fromUtf8("\u0644\u0642\u0637\u0629 \u0634\u0627\u0634\u0629"),
                         QStringLiteral("schermafbeelding "),
                         QString::fromUtf8("sk\u00e4rmavbild ")};
        for (QString &p : list)
            p = p.normalized(QString::NormalizationForm_C);
        return list;
    }();
    return prefixes;
}

// Screenshot tools that name themselves in a picture's "Software" text.
constexpr const char *kScreenshotTools[] = {"screenshot", "spectacle", "flameshot", "ksnip", "shutter"};

QString resolved(const QString &path)
{
    return FileActions::canonicalPath(path);
}

} // namespace

qint64 CleanDesk::Scan::trashBytes() const
{
    qint64 sum = 0;
    for (const Item &item : installers)
        sum += item.bytes;
    for (const Item &item : duplicates)
        sum += item.bytes;
    return sum;
}

void CleanDesk::Scan::drop(const QString &path)
{
    const auto other = [&](const Item &item) { return item.path == path; };
    installers.removeIf(other);
    duplicates.removeIf(other);
    screenshots.removeIf(other);
    keepers.remove(path);
}

CleanDesk::Places CleanDesk::Places::user()
{
    Places places;
    places.home = QDir::homePath();
    const auto location = [&](QStandardPaths::StandardLocation which, const char *name) {
        const QString found = QStandardPaths::writableLocation(which);
        return found.isEmpty() || found == places.home ? places.home + QLatin1Char('/') + QLatin1String(name) : found;
    };
    places.downloads = location(QStandardPaths::DownloadLocation, "Downloads");
    places.desktop = location(QStandardPaths::DesktopLocation, "Desktop");
    places.pictures = location(QStandardPaths::PicturesLocation, "Pictures");
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    places.apps.folder = data + QStringLiteral("/applications");
    places.apps.usageFile = data + QStringLiteral("/gnome-shell/application_state");
    return places;
}

CleanDesk::Places CleanDesk::Places::under(const QString &home)
{
    Places places;
    places.home = home;
    places.downloads = home + QStringLiteral("/Downloads");
    places.desktop = home + QStringLiteral("/Desktop");
    places.pictures = home + QStringLiteral("/Pictures");
    places.apps.folder = home + QStringLiteral("/.local/share/applications");
    places.apps.usageFile = home + QStringLiteral("/.local/share/gnome-shell/application_state");
    return places;
}

std::optional<CleanDesk::Item> CleanDesk::stat(const QString &path, const QDateTime &now)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    Item item;
    item.path = path;
    item.bytes = st.st_size > 0 ? qint64(st.st_size) : 0;
    item.modified = st.st_mtim.tv_sec > 0 ? fromTimespec(st.st_mtim) : now;
    return item;
}

QList<CleanDesk::Listed> CleanDesk::listFiles(const QString &folder, const QDateTime &now)
{
    QList<Listed> listed;
    // Names in order, so that equal copies keep the same keeper from look to look. Links are
    // never followed: one pointing out of the folder is no file of it.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        Listed entry;
        entry.item.path = path;
        entry.item.bytes = st.st_size > 0 ? qint64(st.st_size) : 0;
        entry.item.modified = st.st_mtim.tv_sec > 0 ? fromTimespec(st.st_mtim) : now;
        if (st.st_atim.tv_sec > 0)
            entry.accessed = fromTimespec(st.st_atim);
        listed.append(entry);
    }
    return listed;
}

QString CleanDesk::contentKey(const QString &path)
{
    const auto unreadable = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return unreadable();
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    bool ok = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    QByteArray chunk(int(kChunk), Qt::Uninitialized);
    while (ok) {
        const ssize_t got = ::read(fd, chunk.data(), size_t(chunk.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        ok = EVP_DigestUpdate(context.get(), chunk.constData(), size_t(got)) == 1;
    }
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return unreadable();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

bool CleanDesk::hasCopyName(const QString &fileName)
{
    // The copy marks of several languages, and those GNOME Files gives: "report (copy).pdf",
    // "report (another copy).pdf", "report (3rd copy).pdf".
    static const QRegularExpression mark(
        QStringLiteral(R"(( \d+| \(\d+\)| copy| copia| copie| kopie| \((another |\d+(st|nd|rd|th) )?copy\))$)"),
        QRegularExpression::CaseInsensitiveOption);
    return mark.match(QFileInfo(fileName).completeBaseName()).hasMatch();
}

qsizetype CleanDesk::keeperIndex(const QList<Item> &group)
{
    qsizetype keeper = 0;
    for (qsizetype i = 1; i < group.size(); ++i) {
        const bool keeperMarked = hasCopyName(QFileInfo(group[keeper].path).fileName());
        const bool marked = hasCopyName(QFileInfo(group[i].path).fileName());
        if (keeperMarked != marked) {
            if (!marked)
                keeper = i;
        } else if (group[i].modified < group[keeper].modified) {
            keeper = i;
        }
    }
    return keeper;
}

bool CleanDesk::isInstaller(const QString &path)
{
    return installerExtensions().contains(QFileInfo(path).suffix().toLower());
}

bool CleanDesk::isScreenshot(const QString &path)
{
    const QString name = QFileInfo(path).fileName().normalized(QString::NormalizationForm_C).toLower();
    const QString extension = QFileInfo(name).suffix();
    if (!screenshotExtensions().contains(extension))
        return false;
    for (const QString &prefix : screenshotPrefixes())
        if (name.startsWith(prefix))
            return true;
    if (extension != QLatin1String("png"))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<QString> software = pngSoftware(file.read(65536));
    if (!software)
        return false;
    const QString tool = software->toLower();
    for (const char *known : kScreenshotTools)
        if (tool.contains(QLatin1String(known)))
            return true;
    return false;
}

QString CleanDesk::filedPath(const Item &item, const QString &pictures)
{
    const QString month = item.modified.toUTC().toString(QStringLiteral("yyyy-MM"));
    return pictures + QStringLiteral("/Screenshots/") + month + QLatin1Char('/') + QFileInfo(item.path).fileName();
}

QSet<QString> CleanDesk::keptPaths(const SettingsStore &settings)
{
    QSet<QString> kept;
    const std::optional<QVariant> value = settings.object(QLatin1String(kKeptKey));
    if (!value)
        return kept;
    if (value->typeId() == QMetaType::QStringList) {
        const QStringList list = value->toStringList();
        return QSet<QString>(list.begin(), list.end());
    }
    if (value->typeId() != QMetaType::QVariantList)
        return kept;
    for (const QVariant &entry : value->toList())
        if (entry.typeId() == QMetaType::QString)
            kept.insert(entry.toString());
    return kept;
}

void CleanDesk::keep(const QString &path, SettingsStore &settings)
{
    QSet<QString> kept = keptPaths(settings);
    const QString real = resolved(path);
    if (kept.contains(real))
        return;
    kept.insert(real);
    QStringList list(kept.begin(), kept.end());
    list.sort();
    settings.setValue(QLatin1String(kKeptKey), list);
}

CleanDesk::Scan CleanDesk::scan(const Places &places, const QDateTime &now, const SettingsStore &settings)
{
    return scan(places, now, keptPaths(settings));
}

CleanDesk::Scan CleanDesk::scan(const Places &places, const QDateTime &now, const QSet<QString> &kept)
{
    Scan scan;
    scan.at = now;
    const auto unkept = [&](QList<Listed> listed) {
        if (!kept.isEmpty())
            listed.removeIf([&](const Listed &l) { return kept.contains(resolved(l.item.path)); });
        return listed;
    };
    const QList<Listed> downloads = unkept(listFiles(places.downloads, now));
    // The Desktop and Downloads may be one folder (xdg-user-dirs can point both at home).
    const QList<Listed> desktop = resolved(places.desktop) == resolved(places.downloads)
                                      ? QList<Listed>{}
                                      : unkept(listFiles(places.desktop, now));
    QList<Item> both;
    for (const Listed &l : downloads)
        both << l.item;
    for (const Listed &l : desktop)
        both << l.item;

    for (const Item &item : std::as_const(both))
        if (isInstaller(item.path) && item.modified.secsTo(now) > kInstallerAge)
            scan.installers << item;
    for (const Listed &l : desktop)
        if (isScreenshot(l.item.path))
            scan.screenshots << l.item;

    // Copies: only sizes held by two or more candidates are read.
    QMap<qint64, QList<Item>> bySize;
    for (const Item &item : std::as_const(both))
        if (item.bytes >= kSmallestCopy && !scan.installers.contains(item))
            bySize[item.bytes] << item;
    for (const QList<Item> &sized : std::as_const(bySize)) {
        if (sized.size() < 2)
            continue;
        QList<QString> keys;
        QList<QList<Item>> groups;
        for (const Item &item : sized) {
            const QString key = contentKey(item.path);
            const qsizetype at = keys.indexOf(key);
            if (at < 0) {
                keys << key;
                groups << QList<Item>{item};
            } else {
                groups[at] << item;
            }
        }
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const QList<Item> &group = groups[g];
            if (group.size() < 2)
                continue;
            const qsizetype keeper = keeperIndex(group);
            for (qsizetype i = 0; i < group.size(); ++i) {
                if (i == keeper)
                    continue;
                scan.duplicates << group[i];
                scan.keepers.insert(group[i].path, Keeper{group[keeper], keys[g]});
            }
        }
    }

    QSet<QString> listed;
    for (const Item &item : std::as_const(scan.installers))
        listed.insert(item.path);
    for (const Item &item : std::as_const(scan.duplicates))
        listed.insert(item.path);
    for (const Listed &l : downloads) {
        if (listed.contains(l.item.path))
            continue;
        QDateTime lastUse = l.item.modified;
        if (l.accessed && *l.accessed > lastUse)
            lastUse = *l.accessed;
        if (lastUse.secsTo(now) > kOldDownload)
            scan.oldDownloads << l.item;
    }
    std::stable_sort(scan.oldDownloads.begin(), scan.oldDownloads.end(),
                     [](const Item &a, const Item &b) { return a.bytes > b.bytes; });

    // The user's own apps (system ones are never listed), by GNOME Shell's last sight of them;
    // an app it never saw used is not listed.
    QFile usage(places.apps.usageFile);
    QHash<QString, QDateTime> lastSeen;
    if (usage.open(QIODevice::ReadOnly) && usage.size() <= 8 * 1024 * 1024)
        lastSeen = applicationLastSeen(usage.readAll());
    const QString locale = QLocale().name();
    const QStringList entries =
        QDir(places.apps.folder).entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &file : entries) {
        const QString id = file.chopped(int(qstrlen(".desktop")));
        if (id == places.apps.ownId)
            continue;
        const auto seen = lastSeen.constFind(id);
        if (seen == lastSeen.constEnd() || seen->secsTo(now) <= kOldAppDays * kDay)
            continue;
        const QString path = places.apps.folder + QLatin1Char('/') + file;
        QFile desktopFile(path);
        if (desktopFile.size() > 256 * 1024 || !desktopFile.open(QIODevice::ReadOnly))
            continue;
        const std::optional<DesktopEntry> entry = DesktopEntries::parse(desktopFile.readAll(), id, locale);
        if (!entry)
            continue;
        scan.oldApps << App{path, entry->name.isEmpty() ? id : entry->name, *seen};
    }
    std::stable_sort(scan.oldApps.begin(), scan.oldApps.end(), [](const App &a, const App &b) {
        return a.lastUsed.value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
               < b.lastUsed.value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    });
    return scan;
}

CleanDesk::Outcome CleanDesk::clean(const Scan &scan, const QString &pictures, UndoJournal &journal, Trash &trash)
{
    Outcome outcome;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto unchanged = [&](const Item &item) {
        const std::optional<Item> current = stat(item.path, now);
        return current && current->bytes == item.bytes && current->modified == item.modified;
    };
    int stale = 0;
    QStringList toTrash;
    QSet<QString> trashing;
    for (const Item &item : scan.installers) {
        if (unchanged(item)) {
            toTrash << item.path;
            trashing.insert(item.path);
        } else {
            ++stale;
        }
    }
    for (const Item &item : scan.duplicates) {
        // Only a copy whose other copy is still there, unchanged and with the same contents,
        // and not itself on its way to the Trash: the last copy never goes.
        const auto keeper = scan.keepers.constFind(item.path);
        const bool holds = keeper != scan.keepers.constEnd() && !trashing.contains(keeper->item.path)
                           && keeper->item.path != item.path && unchanged(item) && unchanged(keeper->item)
                           && contentKey(item.path) == keeper->digest && contentKey(keeper->item.path) == keeper->digest;
        if (holds) {
            toTrash << item.path;
            trashing.insert(item.path);
        } else {
            ++stale;
        }
    }
    // Keepers checked above must stay: a duplicate whose keeper is listed as a duplicate too
    // (a scan changed by hand) would take the last copy; drop the later one.
    for (qsizetype i = toTrash.size() - 1; i >= 0; --i) {
        const auto keeper = scan.keepers.constFind(toTrash[i]);
        if (keeper != scan.keepers.constEnd() && trashing.contains(keeper->item.path)) {
            trashing.remove(toTrash[i]);
            toTrash.removeAt(i);
            ++stale;
        }
    }

    const FileActions::TrashOutcome trashed = FileActions::trash(toTrash, journal, trash);
    QSet<QString> gone;
    for (const FileActions::TrashedItem &item : trashed.moved) {
        gone.insert(item.from);
        outcome.trashedBytes += item.bytes;
    }
    outcome.trashed = int(trashed.moved.size());

    // A screenshot that went to the Trash as a copy has nothing left to file.
    QList<MovePair> pairs;
    for (const Item &item : scan.screenshots)
        if (!gone.contains(item.path))
            pairs << MovePair{item.path, filedPath(item, pictures)};
    MovesDone filed;
    if (!pairs.isEmpty())
        filed = applyMoves(pairs, QStringLiteral("Filed %1 screenshots").arg(pairs.size()), journal);
    outcome.filed = filed.moved;
    outcome.failed = stale + int(trashed.failed.size()) + int(filed.failures.size());

    QList<QUuid> ids;
    if (trashed.undoID)
        ids << *trashed.undoID;
    if (filed.undoID)
        ids << *filed.undoID;
    if (ids.size() == 1)
        outcome.undo = ids.first();
    else if (ids.size() == 2)
        outcome.undo = journal.recordGroup(
            QStringLiteral("Clean desk: %1 to the Trash").arg(cardtext::byteCount(outcome.trashedBytes)), ids);
    return outcome;
}

} // namespace mivel
