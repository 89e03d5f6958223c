#include "files/fileworktools.h"

#include "agent/tools/toolarguments.h"
#include "app/fileactions.h"
#include "app/secretplaces.h"
#include "files/filepaths.h"
#include "files/filesearch.h"
#include "files/imageconvert.h"
#include "files/ziparchive.h"
#include "platform/trash.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/evp.h>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {
namespace {

using namespace filepaths;

QJsonObject prop(const char *type, const char *description = nullptr)
{
    QJsonObject p{{QStringLiteral("type"), QLatin1String(type)}};
    if (description)
        p.insert(QStringLiteral("description"), QString::fromUtf8(description));
    return p;
}

QJsonObject stringArray()
{
    QJsonObject p = prop("array");
    p.insert(QStringLiteral("items"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}});
    return p;
}

QString plural(qint64 n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

bool makeFolders(const QString &folder, QString *why)
{
    if (QDir().mkpath(folder))
        return true;
    *why = QStringLiteral("couldn't make the folder %1").arg(tilde(folder));
    return false;
}

// Writes `bytes` as a new file at `path`, never replacing what is there: written whole under a
// temporary name beside it (O_EXCL, links not followed), then renamed without replacing, so the
// file is never seen half written and a failed write leaves nothing behind.
std::expected<void, QString> writeNew(const QString &path, const QByteArray &bytes)
{
    const QString temporary = parentOf(path) + QStringLiteral("/.%1.%2.part")
                                                   .arg(lastComponent(path), QUuid::createUuid().toString(QUuid::Id128));
    const QByteArray name = QFile::encodeName(temporary);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::unexpected(QString::fromLocal8Bit(::strerror(errno)));
    const bool written = writeFully(fd, bytes) && ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    if (!written) {
        ::unlink(name.constData());
        return std::unexpected(QString::fromLocal8Bit(::strerror(saved)));
    }
    auto placed = renameWithoutReplacing(temporary, path);
    if (!placed) {
        ::unlink(name.constData());
        return std::unexpected(placed.error());
    }
    return {};
}

bool isRegularFile(const QString &path, qint64 *size = nullptr)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (size)
        *size = st.st_size;
    return true;
}

// ---- organize_folder -------------------------------------------------------------------------

QStringList looseFiles(const QString &folder)
{
    QStringList files;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return files;
    while (dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QString path = folder + QLatin1Char('/') + QFile::decodeName(entry->d_name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
            files << path;
    }
    ::closedir(dir);
    files.sort();
    return files;
}

std::expected<QList<MovePair>, ToolError> organizePlan(const ToolArguments &a)
{
    const auto given = stringArg(QStringLiteral("folder"), a);
    if (!given)
        return std::unexpected(ToolError{QStringLiteral("Which folder?")});
    const QString folder = fromArgument(*given);
    if (!existsAt(folder))
        return std::unexpected(ToolError{QStringLiteral("There's no folder at %1.").arg(folder)});
    if (FileActions::isProtectedFolder(folder)) {
        const QString real = FileActions::canonicalPath(folder).toLower();
        bool allowed = false;
        for (const char *name : {"Downloads", "Desktop", "Documents"}) {
            if (real == FileActions::canonicalPath(FileSearch::home() + QLatin1Char('/') + QLatin1String(name)).toLower())
                allowed = true;
        }
        if (!allowed)
            return std::unexpected(ToolError{QStringLiteral("Mivel doesn't reorganize %1.").arg(folder)});
    }
    const bool byMonth = stringArg(QStringLiteral("by"), a) == QStringLiteral("month");
    QList<MovePair> plan;
    for (const QString &file : looseFiles(folder)) {
        QString sub;
        if (byMonth) {
            const QDateTime modified = QFileInfo(file).lastModified();
            sub = (modified.isValid() ? modified : QDateTime::currentDateTime()).toString(QStringLiteral("yyyy-MM"));
        } else {
            sub = kindFolder(lastComponent(file));
        }
        plan << MovePair{file, folder + QLatin1Char('/') + sub + QLatin1Char('/') + lastComponent(file)};
    }
    return plan;
}

class OrganizeFolder final : public MivanTool
{
public:
    OrganizeFolder()
        : MivanTool({QStringLiteral("organize_folder"),
                     QStringLiteral("Tidy a folder by moving its loose files into subfolders by kind (Images, PDFs, "
                                    "Installers…) or by month. Asks first; undoable."),
                     Risk::Change, false})
    {
    }

    QJsonObject schema() const override
    {
        QJsonObject by = prop("string");
        by.insert(QStringLiteral("enum"), QJsonArray{QStringLiteral("type"), QStringLiteral("month")});
        return objectSchema({{QStringLiteral("folder"), prop("string")}, {QStringLiteral("by"), by}},
                            {QStringLiteral("folder")});
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &a) const override
    {
        const auto plan = organizePlan(a);
        if (!plan)
            return std::unexpected(plan.error());
        if (plan->isEmpty())
            return std::unexpected(ToolError{QStringLiteral("There are no loose files to organize there.")});
        QMap<QString, int> groups;
        for (const MovePair &pair : *plan)
            ++groups[lastComponent(parentOf(pair.to))];
        QList<std::pair<QString, int>> ordered;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            ordered.append({it.key(), it.value()});
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto &x, const auto &y) { return x.second > y.second; });
        ConfirmRequest request;
        request.title = QStringLiteral("Organize %1 files into %2 folders?").arg(plan->size()).arg(groups.size());
        request.detail = QStringLiteral("You can undo this");
        for (const auto &[name, count] : ordered)
            request.items << QStringLiteral("%1 — %2").arg(name).arg(count);
        request.confirmLabel = QStringLiteral("Organize");
        return request;
    }

    std::optional<QString> mustAskReason(const ToolArguments &a) const override
    {
        // Only the folder's own loose files move, never what its subfolders hold.
        return secretReason({stringArg(QStringLiteral("folder"), a).value_or(QString())}, QStringLiteral("moves the files of"),
                            false);
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const auto plan = organizePlan(arguments);
        if (!plan)
            co_return std::unexpected(plan.error());
        const QString folder = stringArg(QStringLiteral("folder"), arguments).value_or(QString());
        const QString title = QStringLiteral("Organized ") + (folder.isEmpty() ? QStringLiteral("a folder") : folder);
        const MovesDone done = applyMoves(*plan, title, context.journal());
        if (done.undoID)
            context.madeUndoEntry(*done.undoID);
        Card card{Card::Done{QStringLiteral("Organized %1 files").arg(done.moved),
                             folder.isEmpty() ? QString() : tilde(fromArgument(folder)), done.undoID, {}}};
        co_await context.show(std::move(card));
        co_return jsonReply({{QStringLiteral("moved"), done.moved},
                             {QStringLiteral("failed"), QJsonArray::fromStringList(done.failures)}});
    }
};

// ---- rename_files ----------------------------------------------------------------------------

std::optional<MovePair> renamePair(const QJsonObject &entry)
{
    const auto path = stringArg(QStringLiteral("path"), entry);
    auto name = stringArg(QStringLiteral("new_name"), entry);
    if (!path || !name)
        return std::nullopt;
    name->replace(QLatin1Char('/'), QLatin1Char('-'));
    name->replace(QLatin1Char(':'), QLatin1Char('-'));
    if (*name == QLatin1String(".") || *name == QLatin1String(".."))
        return std::nullopt;
    const QString from = fromArgument(*path);
    const QString oldSuffix = QFileInfo(lastComponent(from)).suffix();
    if (QFileInfo(*name).suffix().isEmpty() && !oldSuffix.isEmpty() && !lastComponent(from).startsWith(QLatin1Char('.')))
        *name += QLatin1Char('.') + oldSuffix;
    return MovePair{from, parentOf(from) + QLatin1Char('/') + *name};
}

std::expected<QList<MovePair>, ToolError> renamePairs(const ToolArguments &a)
{
    QList<MovePair> pairs;
    for (const QJsonValue &value : a.value(QStringLiteral("renames")).toArray()) {
        if (!value.isObject())
            continue;
        if (const auto pair = renamePair(value.toObject()))
            pairs << *pair;
    }
    if (pairs.isEmpty())
        return std::unexpected(ToolError{QStringLiteral("No renames given.")});
    for (const MovePair &pair : std::as_const(pairs))
        if (!existsAt(pair.from))
            return std::unexpected(ToolError{QStringLiteral("%1 doesn't exist.").arg(pair.from)});
    return pairs;
}

class RenameFiles final : public MivanTool
{
public:
    RenameFiles()
        : MivanTool({QStringLiteral("rename_files"),
                     QStringLiteral("Rename files. Give each file's path and its new name (you choose names from their "
                                    "content or the user's pattern). Asks first; undoable."),
                     Risk::Change, false})
    {
    }

    QJsonObject schema() const override
    {
        QJsonObject item = objectSchema({{QStringLiteral("path"), prop("string")}, {QStringLiteral("new_name"), prop("string")}},
                                        {QStringLiteral("path"), QStringLiteral("new_name")});
        QJsonObject renames = prop("array");
        renames.insert(QStringLiteral("items"), item);
        return objectSchema({{QStringLiteral("renames"), renames}}, {QStringLiteral("renames")});
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &a) const override
    {
        const auto pairs = renamePairs(a);
        if (!pairs)
            return std::unexpected(pairs.error());
        ConfirmRequest request;
        request.title = QStringLiteral("Rename %1?").arg(plural(pairs->size(), "file", "files"));
        request.detail = QStringLiteral("You can undo this");
        for (const MovePair &pair : *pairs)
            request.items << QStringLiteral("%1 → %2").arg(lastComponent(pair.from), lastComponent(pair.to));
        request.confirmLabel = QStringLiteral("Rename");
        return request;
    }

    std::optional<QString> mustAskReason(const ToolArguments &a) const override
    {
        QStringList paths;
        for (const QJsonValue &value : a.value(QStringLiteral("renames")).toArray())
            paths << stringArg(QStringLiteral("path"), value.toObject()).value_or(QString());
        return secretReason(paths, QStringLiteral("renames"));
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const auto pairs = renamePairs(arguments);
        if (!pairs)
            co_return std::unexpected(pairs.error());
        const MovesDone done = applyMoves(*pairs, QStringLiteral("Renamed files"), context.journal());
        if (done.undoID)
            context.madeUndoEntry(*done.undoID);
        Card card{Card::Done{QStringLiteral("Renamed %1").arg(plural(done.moved, "file", "files")),
                             done.failures.value(0), done.undoID, {}}};
        co_await context.show(std::move(card));
        co_return jsonReply({{QStringLiteral("renamed"), done.moved},
                             {QStringLiteral("failed"), QJsonArray::fromStringList(done.failures)}});
    }
};

// ---- move_files ------------------------------------------------------------------------------

bool insideHome(const QString &path)
{
    const QString home = FileActions::canonicalPath(FileSearch::home()).toLower();
    const QString real = FileActions::canonicalPath(path).toLower();
    if (!real.startsWith(home + QLatin1Char('/')))
        return false;
    // Programs' data and settings, and every hidden folder, are not the user's folders.
    for (const QStringView part : QStringView(real).mid(home.size() + 1).split(QLatin1Char('/')))
        if (part.startsWith(QLatin1Char('.')))
            return false;
    return true;
}

std::expected<QList<MovePair>, ToolError> movePlan(const ToolArguments &a)
{
    const auto given = stringArg(QStringLiteral("folder"), a);
    if (!given)
        return std::unexpected(ToolError{QStringLiteral("Which folder?")});
    const QString dest = fromArgument(*given);
    if (!insideHome(dest) || FileActions::isProtectedFolder(dest + QStringLiteral("/x")))
        return std::unexpected(ToolError{QStringLiteral("Mivel only moves files into folders in your home folder.")});
    QList<MovePair> pairs;
    for (const QString &text : stringListArg(QStringLiteral("paths"), a)) {
        if (text.trimmed().isEmpty())
            continue;
        const QString from = fromArgument(text.trimmed());
        pairs << MovePair{from, dest + QLatin1Char('/') + lastComponent(from)};
    }
    if (pairs.isEmpty())
        return std::unexpected(ToolError{QStringLiteral("Which files?")});
    for (const MovePair &pair : std::as_const(pairs)) {
        if (!existsAt(pair.from))
            return std::unexpected(ToolError{QStringLiteral("%1 doesn't exist.").arg(pair.from)});
        if (FileActions::isProtectedFolder(pair.from))
            return std::unexpected(ToolError{QStringLiteral("Mivel doesn't move %1.").arg(lastComponent(pair.from))});
        if (existsAt(pair.to))
            return std::unexpected(ToolError{
                QStringLiteral("There's already a %1 in %2.").arg(lastComponent(pair.to), lastComponent(dest))});
    }
    return pairs;
}

class MoveFiles final : public MivanTool
{
public:
    MoveFiles()
        : MivanTool({QStringLiteral("move_files"),
                     QStringLiteral("Move files into a folder (made if needed, inside the home folder), e.g. an invoice "
                                    "into ~/Documents/Invoices. Asks first; undoable."),
                     Risk::Change, false})
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("paths"), stringArray()}, {QStringLiteral("folder"), prop("string", "Where they go.")}},
                            {QStringLiteral("paths"), QStringLiteral("folder")});
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &a) const override
    {
        const auto pairs = movePlan(a);
        if (!pairs)
            return std::unexpected(pairs.error());
        ConfirmRequest request;
        request.title = QStringLiteral("Move %1 to %2?").arg(plural(pairs->size(), "file", "files"),
                                                              tilde(parentOf(pairs->first().to)));
        request.detail = QStringLiteral("You can undo this");
        for (const MovePair &pair : *pairs)
            request.items << lastComponent(pair.from);
        request.confirmLabel = QStringLiteral("Move");
        return request;
    }

    std::optional<QString> mustAskReason(const ToolArguments &a) const override
    {
        if (auto reason = secretReason(stringListArg(QStringLiteral("paths"), a), QStringLiteral("moves")))
            return reason;
        return secretReason({stringArg(QStringLiteral("folder"), a).value_or(QString())}, QStringLiteral("moves files into"));
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const auto pairs = movePlan(arguments);
        if (!pairs)
            co_return std::unexpected(pairs.error());
        const QString dest = parentOf(pairs->first().to);
        const QStringList made = missingFolders(dest);
        QString why;
        if (!makeFolders(dest, &why))
            co_return std::unexpected(ToolError{QStringLiteral("Mivel %1.").arg(why)});
        const QString label = pairs->size() == 1 ? lastComponent(pairs->first().from) : plural(pairs->size(), "file", "files");
        const MovesDone done = applyMoves(*pairs, QStringLiteral("Moved %1 to %2").arg(label, lastComponent(dest)),
                                          context.journal(), made);
        if (done.undoID)
            context.madeUndoEntry(*done.undoID);
        Card card{Card::Done{QStringLiteral("Moved %1 to %2").arg(plural(done.moved, "file", "files"), lastComponent(dest)),
                             done.failures.value(0), done.undoID, {}}};
        co_await context.show(std::move(card));
        co_return jsonReply({{QStringLiteral("moved"), done.moved},
                             {QStringLiteral("to"), dest},
                             {QStringLiteral("failed"), QJsonArray::fromStringList(done.failures)}});
    }
};

// ---- find_duplicates -------------------------------------------------------------------------

class FindDuplicates final : public MivanTool
{
public:
    FindDuplicates()
        : MivanTool({QStringLiteral("find_duplicates"),
                     QStringLiteral("Find identical files (same content) in a folder and its subfolders. Shows them as a "
                                    "file card of the extra copies; the original of each (without a copy mark such as "
                                    "\" (1)\", else the oldest) is kept out of the list and named in the reply."),
                     Risk::Safe, true})
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("folder"), prop("string")}, {QStringLiteral("min_size_mb"), prop("number")}},
                            {QStringLiteral("folder")});
    }

    std::optional<QString> mustAskReason(const ToolArguments &a) const override
    {
        // The walk leaves secret places inside the folder out: only a folder in one is asked about.
        return secretReason({stringArg(QStringLiteral("folder"), a).value_or(QString())}, QStringLiteral("reads"), false);
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const auto given = stringArg(QStringLiteral("folder"), arguments);
        if (!given)
            co_return std::unexpected(ToolError{QStringLiteral("Which folder?")});
        const QString folder = fromArgument(*given);
        // The system's own trees are no place for duplicates of the user's files.
        const QString real = FileActions::canonicalPath(folder);
        for (const char *system : {"/proc", "/sys", "/dev", "/run"}) {
            const QString s = QLatin1String(system);
            if (real == s || real.startsWith(s + QLatin1Char('/')))
                co_return std::unexpected(ToolError{QStringLiteral("Mivel doesn't look for duplicates in %1.").arg(folder)});
        }
        // A size that is no number, or none a file can have, counts as none given.
        const std::optional<double> megabytes = numberArg(QStringLiteral("min_size_mb"), arguments);
        const qint64 minBytes
            = std::max<qint64>(megabytes ? truncatedWhole(*megabytes * 1000000.0).value_or(0) : 0, 1);
        QElapsedTimer clock;
        clock.start();
        QFuture<DuplicateScan> future = QtConcurrent::run([folder, minBytes] { return scanDuplicates(folder, minBytes); });
        const DuplicateScan scan = co_await future;
        qint64 total = 0;
        for (const FileItem &item : scan.extras)
            total += item.bytes;
        const qint64 count = scan.extras.size();
        QString subtitle = QStringLiteral("%1 in %2 · originals kept · %3 s")
                               .arg(byteText(total), plural(scan.groups.size(), "group", "groups"))
                               .arg(clock.elapsed() / 1000.0, 0, 'f', 1);
        if (scan.cut)
            subtitle += QStringLiteral(" · first %1 items only").arg(DuplicateScan::kMaxItems);
        Card card{Card::FileList{plural(count, "duplicate", "duplicates"), subtitle, scan.extras.mid(0, 200), count, total}};
        co_await context.show(std::move(card));
        QJsonArray groups;
        for (qsizetype g = 0; g < std::min<qsizetype>(scan.groups.size(), 30); ++g) {
            const QList<FileItem> &group = scan.groups[g];
            QJsonArray copies;
            for (qsizetype i = 0; i < group.size(); ++i)
                if (i != scan.kept[g])
                    copies.append(group[i].path());
            groups.append(QJsonObject{{QStringLiteral("kept"), group[scan.kept[g]].path()},
                                      {QStringLiteral("copies"), copies}});
        }
        QJsonObject reply{{QStringLiteral("groups"), groups},
                          {QStringLiteral("extra_copies"), count},
                          {QStringLiteral("reclaimable"), byteText(total)},
                          {QStringLiteral("note"),
                           QStringLiteral("The copies are shown as a card with trash buttons; don't list them. Say which "
                                          "file of each group is kept.")}};
        if (scan.cut)
            reply.insert(QStringLiteral("incomplete"),
                         QStringLiteral("Only the first %1 items of the folder were looked at.").arg(DuplicateScan::kMaxItems));
        co_return jsonReply(reply);
    }
};

// ---- convert_images --------------------------------------------------------------------------

class ConvertImages final : public MivanTool
{
public:
    ConvertImages()
        : MivanTool({QStringLiteral("convert_images"),
                     QStringLiteral("Convert images to JPEG, PNG or HEIC, optionally resizing so the longest side is at "
                                    "most N pixels. Writes new files next to the originals."),
                     Risk::Safe, false})
    {
    }

    QJsonObject schema() const override
    {
        QJsonObject format = prop("string");
        format.insert(QStringLiteral("enum"), QJsonArray{QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("heic")});
        return objectSchema({{QStringLiteral("paths"), stringArray()},
                             {QStringLiteral("format"), format},
                             {QStringLiteral("max_pixels"), prop("integer")}},
                            {QStringLiteral("paths"), QStringLiteral("format")});
    }

    static constexpr qint64 kMaxSourceBytes = 512LL * 1024 * 1024;

    std::optional<QString> mustAskReason(const ToolArguments &a) const override
    {
        return secretReason(stringListArg(QStringLiteral("paths"), a), QStringLiteral("reads"));
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const QString format = stringArg(QStringLiteral("format"), arguments).value_or(QStringLiteral("jpeg")).toLower();
        if (format != QLatin1String("jpeg") && format != QLatin1String("png") && format != QLatin1String("heic"))
            co_return std::unexpected(ToolError{QStringLiteral("The format must be jpeg, png or heic.")});
        const QString ext = format == QLatin1String("jpeg") ? QStringLiteral("jpg") : format;
        // Beyond what any picture has, the longest side is kept as it is.
        const std::optional<qint64> givenPixels = wholeNumberArg(QStringLiteral("max_pixels"), arguments, 0, 1 << 20);
        const qint64 maxPixels = givenPixels.value_or(0);
        if (givenPixels && maxPixels < 1)
            co_return std::unexpected(ToolError{QStringLiteral("max_pixels must be a whole number of at least 1.")});
        QStringList sources;
        for (const QString &text : stringListArg(QStringLiteral("paths"), arguments))
            if (!text.trimmed().isEmpty())
                sources << fromArgument(text.trimmed());

        QFuture<std::pair<QList<UndoJournal::Move>, QStringList>> future = QtConcurrent::run([sources, ext, format, maxPixels] {
            QList<UndoJournal::Move> made;
            QStringList failed;
            for (const QString &source : sources) {
                const QString name = lastComponent(source);
                qint64 size = 0;
                if (!isRegularFile(source, &size) || size > kMaxSourceBytes) {
                    failed << name;
                    continue;
                }
                const QString base = QFileInfo(name).completeBaseName().isEmpty() ? name : QFileInfo(name).completeBaseName();
                const QString out = freeDestination(parentOf(source) + QLatin1Char('/') + base + QLatin1Char('.') + ext);
                // The new file goes beside its source, never through a link out of that folder,
                // and never into a protected place.
                if (FileActions::canonicalPath(parentOf(out)) != FileActions::canonicalPath(parentOf(source))
                    || FileActions::isProtectedFolder(out)) {
                    failed << name;
                    continue;
                }
                const auto picture = readPicture(source);
                if (!picture) {
                    failed << name;
                    continue;
                }
                const auto bytes = encodePicture(shrunk(*picture, maxPixels), format);
                if (!bytes || !writeNew(out, *bytes)) {
                    failed << name;
                    continue;
                }
                made << UndoJournal::Move{source, out, true};
            }
            return std::pair{made, failed};
        });
        const auto [made, failed] = co_await future;
        std::optional<QUuid> undo;
        if (!made.isEmpty()) {
            undo = context.journal().recordMoves(QStringLiteral("Converted %1 images").arg(made.size()), made);
            context.madeUndoEntry(*undo);
        }
        QJsonArray created;
        for (const UndoJournal::Move &move : made)
            created.append(move.to);
        Card card{Card::Done{QStringLiteral("Converted %1").arg(plural(made.size(), "image", "images")),
                             QStringLiteral("to ") + format.toUpper(), undo, {}}};
        co_await context.show(std::move(card));
        co_return jsonReply({{QStringLiteral("created"), created}, {QStringLiteral("failed"), QJsonArray::fromStringList(failed)}});
    }
};

// ---- compress_files --------------------------------------------------------------------------

class CompressFiles final : public MivanTool
{
public:
    CompressFiles()
        : MivanTool({QStringLiteral("compress_files"),
                     QStringLiteral("Zip files or folders into one .zip (next to the first item, or at a given path)."),
                     Risk::Safe, false})
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("paths"), stringArray()}, {QStringLiteral("zip_path"), prop("string")}},
                            {QStringLiteral("paths")});
    }

    std::optional<QString> mustAskReason(const ToolArguments &a) const override
    {
        if (auto reason = secretReason(stringListArg(QStringLiteral("paths"), a), QStringLiteral("archives")))
            return reason;
        return secretReason({stringArg(QStringLiteral("zip_path"), a).value_or(QString())},
                            QStringLiteral("writes an archive into"));
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        QStringList items;
        for (const QString &text : stringListArg(QStringLiteral("paths"), arguments)) {
            if (text.trimmed().isEmpty())
                continue;
            const QString path = fromArgument(text.trimmed());
            if (existsAt(path))
                items << path;
        }
        if (items.isEmpty())
            co_return std::unexpected(ToolError{QStringLiteral("Nothing to zip.")});
        QString target;
        if (const auto given = stringArg(QStringLiteral("zip_path"), arguments)) {
            target = fromArgument(*given);
        } else if (items.size() == 1) {
            const QString name = lastComponent(items.first());
            const QString base = QFileInfo(name).completeBaseName().isEmpty() || isFolder(items.first())
                                     ? name
                                     : QFileInfo(name).completeBaseName();
            target = parentOf(items.first()) + QLatin1Char('/') + base + QStringLiteral(".zip");
        } else {
            target = parentOf(items.first()) + QStringLiteral("/Archive.zip");
        }
        // The archive goes beside the first item or into the user's own folders, never through
        // a link elsewhere, never into a protected place, never over anything.
        const QString realFolder = FileActions::canonicalPath(parentOf(target));
        const bool besideFirst = realFolder == FileActions::canonicalPath(parentOf(items.first()));
        if ((!besideFirst && !insideHome(target)) || FileActions::isProtectedFolder(target) || isFolder(target))
            co_return std::unexpected(ToolError{QStringLiteral("Mivel won't write an archive there.")});
        if (!isFolder(parentOf(target)))
            co_return std::unexpected(ToolError{QStringLiteral("There's no folder at %1.").arg(parentOf(target))});
        const QString archive = freeDestination(target);
        QFuture<std::expected<void, QString>> future = QtConcurrent::run([items, archive] { return zipItems(items, archive); });
        const std::expected<void, QString> zipped = co_await future;
        if (!zipped)
            co_return std::unexpected(ToolError{QStringLiteral("Zipping failed: %1").arg(zipped.error())});
        const QString name = lastComponent(archive);
        const QUuid undo = context.journal().recordMoves(QStringLiteral("Made ") + name, {UndoJournal::Move{archive, archive, true}});
        context.madeUndoEntry(undo);
        const qint64 size = FileActions::itemSize(archive);
        Card card{Card::Done{QStringLiteral("Made ") + name, byteText(size), undo, {}}};
        co_await context.show(std::move(card));
        co_return jsonReply({{QStringLiteral("zip"), archive}, {QStringLiteral("size"), byteText(size)}});
    }
};

// ---- write_file ------------------------------------------------------------------------------

struct WritePlan {
    QString path;
    QString content;
    bool exists = false;
};

std::expected<WritePlan, ToolError> writePlan(const ToolArguments &a)
{
    const auto path = stringArg(QStringLiteral("path"), a);
    const QJsonValue content = a.value(QStringLiteral("content"));
    if (!path || !content.isString() || content.toString().isEmpty())
        return std::unexpected(ToolError{QStringLiteral("Give a path and the content.")});
    WritePlan plan{fromArgument(*path), content.toString(), false};
    if (isFolder(plan.path))
        return std::unexpected(ToolError{QStringLiteral("%1 is a folder; give a file name inside it.").arg(plan.path)});
    plan.exists = existsAt(plan.path);
    if (plan.exists && boolArg(QStringLiteral("overwrite"), a) != true)
        return std::unexpected(
            ToolError{QStringLiteral("%1 already exists. Pick another name, or set overwrite.").arg(plan.path)});
    if (FileActions::isProtectedFolder(plan.path))
        return std::unexpected(ToolError{QStringLiteral("Mivel won't write there.")});
    return plan;
}

qsizetype visibleLength(const QString &text)
{
    // Characters as the user sees them: a surrogate pair and a CR LF count once.
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        else if (text.at(i).category() == QChar::Mark_NonSpacing && n > 0)
            continue;
        ++n;
    }
    return n;
}

class WriteFile final : public MivanTool
{
public:
    explicit WriteFile(Trash *trash)
        : MivanTool({QStringLiteral("write_file"),
                     QStringLiteral("Create a text file (CSV, Markdown, TXT, JSON…) with the given content, e.g. a table "
                                    "pulled from a PDF as CSV. Asks first. Won't overwrite unless overwrite is true."),
                     Risk::Change, false})
        , m_trash(trash)
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("path"), prop("string")},
                             {QStringLiteral("content"), prop("string")},
                             {QStringLiteral("overwrite"), prop("boolean")}},
                            {QStringLiteral("path"), QStringLiteral("content")});
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &a) const override
    {
        const auto plan = writePlan(a);
        if (!plan)
            return std::unexpected(plan.error());
        QStringList preview;
        for (const QString &line : plan->content.split(QLatin1Char('\n'))) {
            QString shown = line;
            if (shown.endsWith(QLatin1Char('\r')))
                shown.chop(1);
            if (shown.isEmpty())
                continue;
            preview << shown;
            if (preview.size() == 4)
                break;
        }
        const QString name = lastComponent(plan->path);
        ConfirmRequest request;
        request.title = (plan->exists ? QStringLiteral("Replace %1?") : QStringLiteral("Create %1?")).arg(name);
        request.detail = QStringLiteral("%1 · %2 characters").arg(tilde(parentOf(plan->path))).arg(visibleLength(plan->content));
        request.items = preview;
        request.confirmLabel = plan->exists ? QStringLiteral("Replace") : QStringLiteral("Create");
        request.destructive = plan->exists;
        return request;
    }

    std::optional<QString> mustAskReason(const ToolArguments &a) const override
    {
        return secretReason({stringArg(QStringLiteral("path"), a).value_or(QString())}, QStringLiteral("writes into"));
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const auto plan = writePlan(arguments);
        if (!plan)
            co_return std::unexpected(plan.error());
        const QString name = lastComponent(plan->path);
        std::optional<QString> trashed;
        if (existsAt(plan->path)) {
            auto moved = m_trash->moveToTrash(plan->path);
            if (!moved)
                co_return std::unexpected(ToolError{
                    QStringLiteral("Couldn't move the old %1 to the Trash, so it wasn't replaced: %2").arg(name, moved.error())});
            trashed = *moved;
        }
        QString why;
        const QByteArray bytes = plan->content.toUtf8();
        std::expected<void, QString> written = std::unexpected(QString());
        if (makeFolders(parentOf(plan->path), &why)) {
            written = writeNew(plan->path, bytes);
            if (!written)
                why = written.error();
        }
        if (!written) {
            if (trashed && !existsAt(plan->path))
                (void)m_trash->moveBack(*trashed, plan->path);
            co_return std::unexpected(ToolError{QStringLiteral("Couldn't write %1: %2").arg(name, why)});
        }
        const QString verb = trashed ? QStringLiteral("Replaced") : QStringLiteral("Created");
        QList<UndoJournal::Move> moves;
        if (trashed)
            moves << UndoJournal::Move{plan->path, *trashed, std::nullopt};
        moves << UndoJournal::Move{plan->path, plan->path, true};
        const QUuid undo = context.journal().recordMoves(verb + QLatin1Char(' ') + name, moves);
        context.madeUndoEntry(undo);
        Card card{Card::FileList{verb + QLatin1Char(' ') + name, tilde(parentOf(plan->path)),
                                 {FileItem::fromPath(plan->path, bytes.size(), QDateTime::currentDateTimeUtc())},
                                 1,
                                 bytes.size()}};
        co_await context.show(std::move(card));
        co_return jsonReply({{QStringLiteral("written"), plan->path},
                             {QStringLiteral("replaced"), trashed.has_value()},
                             {QStringLiteral("undo"), true}});
    }

private:
    Trash *m_trash;
};

// ---- the duplicate scan ----------------------------------------------------------------------

struct ScanFile {
    FileItem item;
    dev_t device;
    ino_t inode;
};

struct DuplicateWalk {
    const SecretPlaces *secrets = nullptr;
    QString real; // the real path of the folder walked
    dev_t device = 0;
    qint64 minBytes = 1;
    qint64 taken = 0;
    bool cut = false;
    QSet<QPair<quint64, quint64>> seen;
    QList<ScanFile> files;

    void visit(int dirFd, const QString &path)
    {
        DIR *dir = ::fdopendir(dirFd);
        if (!dir) {
            ::close(dirFd);
            return;
        }
        while (dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            if (taken >= DuplicateScan::kMaxItems) {
                cut = true;
                break;
            }
            ++taken;
            struct stat st {};
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != device)
                continue; // vanished, or another file system (mounts, /proc inside)
            const QString child = path + QLatin1Char('/') + QFile::decodeName(entry->d_name);
            if (S_ISDIR(st.st_mode)) {
                // Links aren't followed, so the child's real path is its parent's and its name.
                const QString realChild = real + QLatin1Char('/') + QFile::decodeName(entry->d_name);
                if (secrets && secrets->placeOfRealPath(realChild))
                    continue;
                const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (fd >= 0) {
                    const QString parent = real;
                    real = realChild;
                    visit(fd, child);
                    real = parent;
                }
                if (cut)
                    break;
                continue;
            }
            if (!S_ISREG(st.st_mode) || st.st_size < minBytes)
                continue;
            // Hard links are one file: its other names are not copies of it.
            if (!seen.contains({quint64(st.st_dev), quint64(st.st_ino)})) {
                seen.insert({quint64(st.st_dev), quint64(st.st_ino)});
                const QDateTime modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC)
                                               .addMSecs(st.st_mtim.tv_nsec / 1000000);
                files << ScanFile{FileItem::fromPath(child, st.st_size, modified), st.st_dev, st.st_ino};
            }
        }
        ::closedir(dir);
    }
};

// The SHA-256 of the file, as lower-case hex; empty when it can't be read whole or is no
// longer the file the walk met.
QString fileDigest(const ScanFile &file)
{
    const int fd = ::open(QFile::encodeName(file.item.path()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != file.device || st.st_ino != file.inode || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    static constexpr qsizetype kChunk = 1024 * 1024;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), kChunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        EVP_DigestUpdate(context, buffer.constData(), size_t(got));
    }
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    if (!ok)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

} // namespace

QString freeDestination(const QString &path)
{
    if (!existsAt(path))
        return path;
    const QString folder = parentOf(path);
    const QString name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0;
    const QString base = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot + 1) : QString();
    for (int n = 2; n <= 999; ++n) {
        QString candidate = folder + QLatin1Char('/') + base + QLatin1Char(' ') + QString::number(n);
        if (hasExtension)
            candidate += QLatin1Char('.') + extension;
        if (!existsAt(candidate))
            return candidate;
    }
    return path;
}

QStringList missingFolders(const QString &folder)
{
    QStringList missing;
    for (QString f = folder; !existsAt(f) && f != QLatin1String("/"); f = parentOf(f))
        missing.prepend(f);
    return missing;
}

MovesDone applyMoves(const QList<MovePair> &pairs, const QString &title, UndoJournal &journal,
                     const QStringList &foldersMade)
{
    MovesDone done;
    QList<UndoJournal::Move> moves;
    // Folders made on the way, outermost first: recorded before the moves, so that undoing
    // (newest first) takes the files out before it removes the emptied folders.
    QList<UndoJournal::Move> madeFolders;
    for (const QString &folder : foldersMade)
        madeFolders << UndoJournal::Move{folder, folder, true};
    for (const MovePair &pair : pairs) {
        const QString name = lastComponent(pair.from);
        if (FileActions::isProtectedFolder(pair.from) || FileActions::isProtectedFolder(pair.to)) {
            done.failures << name + QStringLiteral(": protected");
            continue;
        }
        const QStringList missing = missingFolders(parentOf(pair.to));
        QString why;
        const bool made = makeFolders(parentOf(pair.to), &why);
        for (const QString &folder : std::as_const(missing))
            if (isFolder(folder))
                madeFolders << UndoJournal::Move{folder, folder, true};
        if (!made) {
            done.failures << QStringLiteral("%1: %2").arg(name, why);
            continue;
        }
        // Another program may take the free name in between: the move never replaces it, and
        // the next free name is tried.
        std::expected<void, QString> moved = std::unexpected(QString());
        QString dest;
        for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
            dest = freeDestination(pair.to);
            moved = moveItem(pair.from, dest);
            if (!moved && !existsAt(dest))
                break;
        }
        if (!moved) {
            done.failures << QStringLiteral("%1: %2").arg(name, moved.error());
            continue;
        }
        moves << UndoJournal::Move{pair.from, dest, std::nullopt};
        ++done.moved;
    }
    if (!moves.isEmpty())
        done.undoID = journal.recordMoves(title, madeFolders + moves);
    return done;
}

QString kindFolder(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    static const QSet<QString> installers{QStringLiteral("dmg"),     QStringLiteral("pkg"),  QStringLiteral("mpkg"),
                                          QStringLiteral("xip"),     QStringLiteral("deb"),  QStringLiteral("rpm"),
                                          QStringLiteral("appimage"), QStringLiteral("flatpakref"), QStringLiteral("snap"),
                                          QStringLiteral("msi"),     QStringLiteral("exe"),  QStringLiteral("run"),
                                          QStringLiteral("iso")};
    if (installers.contains(ext))
        return QStringLiteral("Installers");
    if (ext.isEmpty())
        return QStringLiteral("Other");
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return QStringLiteral("Other");
    const QString mime = type.name();
    auto is = [&](const char *name) { return type.inherits(QLatin1String(name)); };
    auto named = [&](const char *part) { return mime.contains(QLatin1String(part)); };
    if (mime.startsWith(QLatin1String("image/")))
        return QStringLiteral("Images");
    if (mime.startsWith(QLatin1String("video/")))
        return QStringLiteral("Videos");
    if (mime.startsWith(QLatin1String("audio/")))
        return QStringLiteral("Audio");
    if (is("application/pdf"))
        return QStringLiteral("PDFs");
    static const QSet<QString> sheets{QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls"),
                                      QStringLiteral("numbers"), QStringLiteral("ods")};
    if (named("spreadsheet") || named("ms-excel") || sheets.contains(ext))
        return QStringLiteral("Spreadsheets");
    static const QSet<QString> slides{QStringLiteral("key"), QStringLiteral("pptx"), QStringLiteral("ppt"), QStringLiteral("odp")};
    if (named("presentation") || named("powerpoint") || slides.contains(ext))
        return QStringLiteral("Presentations");
    static const QSet<QString> archives{QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("7z"),
                                        QStringLiteral("tar"), QStringLiteral("gz"),  QStringLiteral("xz"),
                                        QStringLiteral("bz2"), QStringLiteral("zst"), QStringLiteral("tgz")};
    // Office files are zip inside: only the archive types themselves count, not what inherits them.
    static const QSet<QString> archiveTypes{QStringLiteral("application/zip"), QStringLiteral("application/x-tar"),
                                            QStringLiteral("application/gzip"), QStringLiteral("application/x-7z-compressed"),
                                            QStringLiteral("application/vnd.rar"), QStringLiteral("application/x-compressed-tar"),
                                            QStringLiteral("application/x-xz"), QStringLiteral("application/x-bzip2"),
                                            QStringLiteral("application/x-archive"), QStringLiteral("application/zstd")};
    if (archives.contains(ext) || archiveTypes.contains(mime))
        return QStringLiteral("Archives");
    static const QSet<QString> code{QStringLiteral("json"), QStringLiteral("yml"), QStringLiteral("yaml"),
                                    QStringLiteral("swift"), QStringLiteral("py"), QStringLiteral("js"),
                                    QStringLiteral("ts"),   QStringLiteral("sh"), QStringLiteral("c"),
                                    QStringLiteral("cpp"),  QStringLiteral("h"),  QStringLiteral("rs"),
                                    QStringLiteral("go"),   QStringLiteral("java")};
    if (code.contains(ext) || mime.startsWith(QLatin1String("text/x-")) || is("application/x-shellscript")
        || is("application/javascript") || is("application/json") || is("application/x-yaml"))
        return QStringLiteral("Code");
    static const QSet<QString> documents{QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("pages"),
                                         QStringLiteral("rtf"), QStringLiteral("md"),   QStringLiteral("txt"),
                                         QStringLiteral("odt")};
    if (documents.contains(ext) || is("text/plain") || named("wordprocessing") || named("msword")
        || named("opendocument.text"))
        return QStringLiteral("Documents");
    return QStringLiteral("Other");
}

bool hasCopyMark(const QString &fileName)
{
    static const QRegularExpression marked(
        QStringLiteral("(\\s?\\(\\d+\\)|[\\s_-]+copy(\\s?\\d+)?|\\s\\((another |\\d+(st|nd|rd|th) )?copy( \\d+)?\\))$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression copyOf(QStringLiteral("^copy( \\d+)? of "), QRegularExpression::CaseInsensitiveOption);
    const QFileInfo info(fileName);
    const QString base = info.suffix().isEmpty() || fileName.startsWith(QLatin1Char('.')) ? fileName
                                                                                          : info.completeBaseName();
    return marked.match(base).hasMatch() || copyOf.match(fileName).hasMatch();
}

qsizetype keptCopy(const QList<FileItem> &group)
{
    // Older first; a copy without a date counts as the newest.
    const auto older = [](const FileItem &a, const FileItem &b) {
        if (!a.modified || !b.modified)
            return a.modified.has_value() && !b.modified.has_value();
        return *a.modified < *b.modified;
    };
    qsizetype best = -1;
    for (qsizetype i = 0; i < group.size(); ++i) {
        if (hasCopyMark(group[i].name()))
            continue;
        if (best < 0 || older(group[i], group[best]))
            best = i;
    }
    if (best >= 0)
        return best;
    best = 0;
    for (qsizetype i = 1; i < group.size(); ++i)
        if (older(group[i], group[best]))
            best = i;
    return best;
}

DuplicateScan scanDuplicates(const QString &folder, qint64 minBytes, int threads)
{
    DuplicateScan scan;
    const QByteArray name = QFile::encodeName(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return scan;
    struct stat st {};
    ::fstat(fd, &st);
    const SecretPlaces secrets(FileSearch::home());
    DuplicateWalk walk;
    walk.secrets = &secrets;
    walk.real = FileActions::canonicalPath(folder);
    walk.device = st.st_dev;
    walk.minBytes = std::max<qint64>(minBytes, 1);
    walk.visit(fd, folder);
    scan.cut = walk.cut;

    QHash<qint64, QList<int>> bySize;
    for (int i = 0; i < walk.files.size(); ++i)
        bySize[walk.files[i].item.bytes].append(i);
    QList<int> toHash;
    for (auto it = bySize.cbegin(); it != bySize.cend(); ++it)
        if (it.value().size() > 1)
            toHash << it.value();
    std::sort(toHash.begin(), toHash.end());

    QThreadPool pool;
    pool.setMaxThreadCount(std::max(threads, 1));
    const QList<ScanFile> &files = walk.files;
    const QStringList digests = QtConcurrent::blockingMapped<QStringList>(
        &pool, toHash, [&files](int index) { return fileDigest(files[index]); });
    QHash<QPair<qint64, QString>, QList<int>> byContent;
    for (int i = 0; i < toHash.size(); ++i) {
        if (digests[i].isEmpty())
            continue;
        scan.hashedBytes += files[toHash[i]].item.bytes;
        byContent[{files[toHash[i]].item.bytes, digests[i]}].append(toHash[i]);
    }
    QList<QList<int>> groups;
    for (auto it = byContent.cbegin(); it != byContent.cend(); ++it)
        if (it.value().size() > 1)
            groups << it.value();
    std::sort(groups.begin(), groups.end(), [](const QList<int> &a, const QList<int> &b) { return a.first() < b.first(); });
    for (const QList<int> &group : std::as_const(groups)) {
        QList<FileItem> items;
        for (int index : group)
            items << files[index].item;
        const qsizetype kept = keptCopy(items);
        scan.groups << items;
        scan.kept << kept;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (i != kept)
                scan.extras << items[i];
    }
    std::stable_sort(scan.extras.begin(), scan.extras.end(),
                     [](const FileItem &a, const FileItem &b) { return a.bytes > b.bytes; });
    return scan;
}

QList<ToolPtr> fileWorkTools(const FileWorkEnv &env)
{
    return {std::make_shared<OrganizeFolder>(), std::make_shared<RenameFiles>(),  std::make_shared<MoveFiles>(),
            std::make_shared<FindDuplicates>(), std::make_shared<ConvertImages>(), std::make_shared<CompressFiles>(),
            std::make_shared<WriteFile>(env.trash)};
}

} // namespace mivel
