#include "files/filetools.h"

#include "agent/chat/cardtext.h"
#include "agent/tools/toolarguments.h"
#include "app/fileactions.h"
#include "app/undoer.h"
#include "files/desktoplauncher.h"
#include "files/fileindex.h"
#include "files/filepaths.h"
#include "files/filesearch.h"
#include "files/fileworktools.h"
#include "platform/desktopentries.h"
#include "platform/trash.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>

#include <sys/stat.h>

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

QJsonObject stringArray(const char *description = nullptr)
{
    QJsonObject p = prop("array", description);
    p.insert(QStringLiteral("items"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}});
    return p;
}

QString plural(qint64 n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// ---- find_files ------------------------------------------------------------------------------

class FindFiles final : public MivanTool
{
public:
    explicit FindFiles(FileIndex *index)
        : MivanTool({QStringLiteral("find_files"),
                     QStringLiteral("Find files on this computer by size, name, extension and modification date (file "
                                    "index, very fast). The matches are shown to the user as a card with Remove All and "
                                    "per-file trash buttons, so do not list them again in your reply. Use for \"huge "
                                    "files\", \"old installers\", \"screenshots from last week\", etc."),
                     Risk::Safe, true})
        , m_index(index)
    {
    }

    QJsonObject schema() const override
    {
        QJsonObject sort = prop("string");
        sort.insert(QStringLiteral("enum"), QJsonArray{QStringLiteral("size"), QStringLiteral("date"), QStringLiteral("name")});
        QJsonObject properties{
            {QStringLiteral("folder"), prop("string", "Folder to search, e.g. ~/Downloads. Default: the home folder.")},
            {QStringLiteral("min_size_mb"),
             prop("number", "Only files larger than this many megabytes (1 GB = 1000 MB).")},
            {QStringLiteral("max_size_mb"), prop("number")},
            {QStringLiteral("name_contains"), prop("string")},
            {QStringLiteral("extensions"), stringArray("e.g. [\"deb\", \"iso\", \"AppImage\"]")},
            {QStringLiteral("modified_within_days"), prop("integer")},
            {QStringLiteral("older_than_days"), prop("integer", "Only files not modified for this many days.")},
            {QStringLiteral("include_library"),
             prop("boolean", "Also search programs' data (~/.cache, ~/.config, ~/.local). Default false.")},
            {QStringLiteral("sort"), sort},
            {QStringLiteral("limit"), prop("integer", "Max files to show (default 50).")},
            {QStringLiteral("title"), prop("string", "Short card heading, e.g. \"Old installers\". Default: from the filters.")},
        };
        QJsonObject schema = objectSchema(properties);
        schema.insert(QStringLiteral("additionalProperties"), false);
        return schema;
    }

    static std::expected<FileSearch::Query, ToolError> query(const ToolArguments &a)
    {
        FileSearch::Query q;
        const auto folder = stringArg(QStringLiteral("folder"), a);
        q.folder = folder ? fromArgument(*folder) : FileSearch::home();
        auto bytes = [&](const char *key) -> std::expected<std::optional<qint64>, ToolError> {
            const QString k = QLatin1String(key);
            const std::optional<double> megabytes = numberArg(k, a);
            if (!megabytes)
                return std::optional<qint64>{};
            const auto whole = truncatedWhole(*megabytes * 1000000.0);
            if (!whole)
                return std::unexpected(ToolError{QStringLiteral("%1 is too large.").arg(k)});
            return std::optional<qint64>(*whole);
        };
        const auto minBytes = bytes("min_size_mb");
        if (!minBytes)
            return std::unexpected(minBytes.error());
        const auto maxBytes = bytes("max_size_mb");
        if (!maxBytes)
            return std::unexpected(maxBytes.error());
        q.minBytes = *minBytes;
        q.maxBytes = *maxBytes;
        q.nameContains = stringArg(QStringLiteral("name_contains"), a);
        for (const QString &text : stringListArg(QStringLiteral("extensions"), a)) {
            QString e = text.toLower();
            while (!e.isEmpty() && (e.front() == QLatin1Char('.') || e.front().isSpace()))
                e.remove(0, 1);
            while (!e.isEmpty() && (e.back() == QLatin1Char('.') || e.back().isSpace()))
                e.chop(1);
            if (!e.isEmpty())
                q.extensions << e;
        }
        for (auto [key, field] : {std::pair{"modified_within_days", &q.modifiedWithinDays},
                                  std::pair{"older_than_days", &q.olderThanDays}}) {
            // Beyond a million years every file is in, or none is.
            constexpr qint64 kDays = 365LL * 1000000;
            *field = wholeNumberArg(QLatin1String(key), a, -kDays, kDays);
        }
        q.includeLibrary = boolArg(QStringLiteral("include_library"), a).value_or(false);
        const auto sort = stringArg(QStringLiteral("sort"), a);
        q.sort = sort == QStringLiteral("date") ? FileSearch::Sort::Date
                 : sort == QStringLiteral("name") ? FileSearch::Sort::Name
                                                  : FileSearch::Sort::Size;
        q.limit = wholeNumberArg(QStringLiteral("limit"), a, std::numeric_limits<qint64>::min(), 200).value_or(50);
        return q;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const auto built = query(arguments);
        if (!built)
            co_return std::unexpected(built.error());
        const FileSearch::Query q = *built;
        if (!existsAt(q.folder))
            co_return std::unexpected(ToolError{QStringLiteral("There's no folder at %1.").arg(q.folder)});
        const QDateTime now = QDateTime::currentDateTimeUtc();
        FileIndex *index = m_index;
        QFuture<std::expected<FileSearch::Result, ToolError>> future
            = QtConcurrent::run([q, now, index] { return FileSearch::run(q, now, index); });
        const std::expected<FileSearch::Result, ToolError> searched = co_await future;
        if (!searched)
            co_return std::unexpected(searched.error());
        const FileSearch::Result &r = *searched;

        QString title = stringArg(QStringLiteral("title"), arguments).value_or(QString());
        if (title.isEmpty()) {
            title = q.minBytes ? QStringLiteral("%1 over %2").arg(plural(r.totalCount, "file", "files"), byteText(*q.minBytes))
                               : QStringLiteral("%1 found").arg(plural(r.totalCount, "file", "files"));
        }
        // The card's total is written as its rows' sizes are.
        QString subtitle =
            QStringLiteral("%1 total · found in %2 s").arg(cardtext::byteCount(r.totalBytes)).arg(r.seconds, 0, 'f', 1);
        if (r.cut)
            subtitle += QStringLiteral(" · stopped early");
        Card card{Card::FileList{title, subtitle, r.items, r.totalCount, r.totalBytes}};
        co_await context.show(std::move(card));

        QJsonArray files;
        for (const FileItem &item : r.items) {
            files.append(QJsonObject{
                {QStringLiteral("path"), item.path()},
                {QStringLiteral("size"), byteText(item.bytes)},
                {QStringLiteral("modified"),
                 item.modified ? item.modified->toUTC().toString(Qt::ISODate) : QString()}});
        }
        QJsonObject reply{
            {QStringLiteral("matched"), r.totalCount},
            {QStringLiteral("total_size"), byteText(r.totalBytes)},
            {QStringLiteral("files"), files},
            {QStringLiteral("note"), QStringLiteral("The user already sees these files as a card with trash buttons. "
                                                    "Reply in one short sentence; don't list them.")}};
        if (r.cut)
            reply.insert(QStringLiteral("incomplete"),
                         QStringLiteral("The search stopped after %1 s; there may be more matches.")
                             .arg(FileSearch::kWalkBudget.count()));
        co_return jsonReply(reply);
    }

private:
    FileIndex *m_index;
};

// ---- trash_files -----------------------------------------------------------------------------

std::expected<QStringList, ToolError> trashTargets(const ToolArguments &a)
{
    QStringList paths;
    for (const QString &text : stringListArg(QStringLiteral("paths"), a)) {
        if (text.trimmed().isEmpty())
            continue;
        paths << fromArgument(text.trimmed());
    }
    if (paths.isEmpty())
        return std::unexpected(ToolError{QStringLiteral("No paths given.")});
    for (const QString &path : std::as_const(paths))
        if (FileActions::isProtectedFolder(path))
            return std::unexpected(
                ToolError{QStringLiteral("Mivel won't move %1; it's a system or standard folder.").arg(path)});
    return paths;
}

class TrashFiles final : public MivanTool
{
public:
    explicit TrashFiles(Trash *trash)
        : MivanTool({QStringLiteral("trash_files"),
                     QStringLiteral("Move files or folders to the Trash (never deletes permanently). It can be undone; "
                                    "the user confirms first unless they have Autopilot on."),
                     Risk::Change, false})
        , m_trash(trash)
    {
    }

    QJsonObject schema() const override
    {
        QJsonObject schema = objectSchema({{QStringLiteral("paths"), stringArray("Absolute paths.")}},
                                          {QStringLiteral("paths")});
        schema.insert(QStringLiteral("additionalProperties"), false);
        return schema;
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &a) const override
    {
        const auto paths = trashTargets(a);
        if (!paths)
            return std::unexpected(paths.error());
        qint64 total = 0;
        QStringList items;
        for (const QString &path : *paths) {
            total += FileActions::itemSize(path);
            items << tilde(path);
        }
        ConfirmRequest request;
        request.title = QStringLiteral("Move %1 to the Trash?").arg(plural(paths->size(), "item", "items"));
        request.detail = byteText(total) + QStringLiteral(" · you can undo this");
        request.items = items;
        request.confirmLabel = QStringLiteral("Move to Trash");
        request.destructive = true;
        return request;
    }

    std::optional<QString> mustAskReason(const ToolArguments &a) const override
    {
        return secretReason(stringListArg(QStringLiteral("paths"), a), QStringLiteral("moves to the Trash"));
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const auto paths = trashTargets(arguments);
        if (!paths)
            co_return std::unexpected(paths.error());
        const FileActions::TrashOutcome outcome = FileActions::trash(*paths, context.journal(), *m_trash);
        if (outcome.undoID)
            context.madeUndoEntry(*outcome.undoID);
        qint64 freed = 0;
        QJsonArray moved;
        QList<QUrl> removed;
        for (const FileActions::TrashedItem &item : outcome.moved) {
            freed += item.bytes;
            moved.append(item.from);
            removed << QUrl::fromLocalFile(item.from);
        }
        QJsonArray failed;
        for (const FileActions::FailedItem &item : outcome.failed)
            failed.append(QStringLiteral("%1: %2").arg(item.path, item.reason));
        if (!outcome.moved.isEmpty()) {
            Card card{Card::Done{byteText(freed) + QStringLiteral(" cleared"),
                                 plural(outcome.moved.size(), "item", "items") + QStringLiteral(" moved to Trash"),
                                 outcome.undoID, removed}};
            co_await context.show(std::move(card));
        }
        co_return jsonReply({{QStringLiteral("moved"), moved},
                             {QStringLiteral("freed"), byteText(freed)},
                             {QStringLiteral("failed"), failed}});
    }

private:
    Trash *m_trash;
};

// ---- reveal_in_finder ------------------------------------------------------------------------

class RevealInFileManager final : public MivanTool
{
public:
    explicit RevealInFileManager(DesktopLauncher *launcher)
        : MivanTool({QStringLiteral("reveal_in_finder"), QStringLiteral("Show files in the file manager, selected."),
                     Risk::Safe, false})
        , m_launcher(launcher)
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("paths"), stringArray()}}, {QStringLiteral("paths")});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &) const override
    {
        QStringList kept;
        for (const QString &text : stringListArg(QStringLiteral("paths"), arguments)) {
            if (text.trimmed().isEmpty())
                continue;
            const QString path = fromArgument(text.trimmed());
            if (existsAt(path))
                kept << path;
        }
        if (kept.isEmpty())
            co_return std::unexpected(ToolError{QStringLiteral("None of those files exist.")});
        const auto shown = co_await m_launcher->showItems(kept);
        if (!shown)
            co_return std::unexpected(ToolError{QStringLiteral("The file manager couldn't show them: %1").arg(shown.error())});
        co_return jsonReply({{QStringLiteral("revealed"), QJsonArray::fromStringList(kept)}});
    }

private:
    DesktopLauncher *m_launcher;
};

// ---- open ------------------------------------------------------------------------------------

const QSet<QString> &runnableExtensions()
{
    static const QSet<QString> set{
        QStringLiteral("app"),      QStringLiteral("command"),   QStringLiteral("sh"),       QStringLiteral("zsh"),
        QStringLiteral("bash"),     QStringLiteral("tool"),      QStringLiteral("pkg"),      QStringLiteral("mpkg"),
        QStringLiteral("workflow"), QStringLiteral("scpt"),      QStringLiteral("applescript"), QStringLiteral("terminal"),
        QStringLiteral("jar"),      QStringLiteral("py"),        QStringLiteral("rb"),       QStringLiteral("pl"),
        QStringLiteral("action"),   QStringLiteral("dmg"),       QStringLiteral("desktop"),  QStringLiteral("appimage"),
        QStringLiteral("run"),      QStringLiteral("deb"),       QStringLiteral("rpm"),      QStringLiteral("flatpakref"),
        QStringLiteral("flatpak"),  QStringLiteral("snap"),      QStringLiteral("exe"),      QStringLiteral("msi"),
        QStringLiteral("bat"),      QStringLiteral("cmd"),       QStringLiteral("ps1"),      QStringLiteral("bin"),
        QStringLiteral("csh"),      QStringLiteral("fish"),      QStringLiteral("ksh"),      QStringLiteral("jnlp"),
        QStringLiteral("js"),       QStringLiteral("php"),       QStringLiteral("lua"),      QStringLiteral("x86_64")};
    return set;
}

const QStringList &launcherAppNames()
{
    static const QStringList names{
        QStringLiteral("terminal"), QStringLiteral("iterm"),     QStringLiteral("script editor"), QStringLiteral("automator"),
        QStringLiteral("warp"),     QStringLiteral("ghostty"),   QStringLiteral("kitty"),         QStringLiteral("alacritty"),
        QStringLiteral("hyper"),    QStringLiteral("wezterm"),   QStringLiteral("python"),        QStringLiteral("jar launcher"),
        QStringLiteral("installer"), QStringLiteral("konsole"),  QStringLiteral("xterm"),         QStringLiteral("terminator"),
        QStringLiteral("tilix"),    QStringLiteral("foot"),      QStringLiteral("urxvt"),         QStringLiteral("wine"),
        QStringLiteral("gdebi"),    QStringLiteral("java"),      QStringLiteral("console"),       QStringLiteral("software")};
    return names;
}

bool isWebAddress(const QString &target)
{
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// Whether a web address's host could carry text: more names than a site's own needs ("www." and
// a two-part ending such as "co.uk" allowed), or an address written as numbers.
bool hostCarriesText(const QString &host)
{
    QString name = host.toLower();
    if (name.contains(QLatin1Char(':')))
        return true;
    if (name.startsWith(QLatin1String("www.")))
        name = name.mid(4);
    const QStringList labels = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (labels.size() <= 2)
        return !labels.isEmpty() && labels.last().front().isDigit();
    return labels.size() > 3 || labels.at(1).size() > 3 || labels.last().front().isDigit();
}

class OpenPath final : public MivanTool
{
public:
    OpenPath(DesktopEntries *entries, DesktopLauncher *launcher)
        : MivanTool({QStringLiteral("open"),
                     QStringLiteral("Open a file, folder, app (by name or path) or web URL, optionally with a specific app."),
                     Risk::Safe, false})
        , m_entries(entries)
        , m_launcher(launcher)
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("target"), prop("string", "Path, app name (\"Firefox\") or URL.")},
                             {QStringLiteral("with_app"), prop("string", "App name to open it with.")}},
                            {QStringLiteral("target")});
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &a) const override
    {
        const auto target = stringArg(QStringLiteral("target"), a);
        if (!target)
            return std::nullopt;
        const auto app = stringArg(QStringLiteral("with_app"), a);
        const QString reason = openRisk(*target, app.value_or(QString()));
        if (reason.isEmpty())
            return std::nullopt;
        const QString shown = target->contains(QLatin1String("://")) ? *target : fromArgument(*target);
        ConfirmRequest request;
        request.title = QStringLiteral("Open %1?").arg(isWebAddress(*target) ? QUrl(*target).host() : lastComponent(shown));
        request.detail = reason;
        request.items << shown;
        if (app)
            request.items << QStringLiteral("with ") + *app;
        request.confirmLabel = QStringLiteral("Open");
        return request;
    }

    // What could run code or send the user's data out is asked every time, whatever the autonomy.
    std::optional<QString> mustAskReason(const ToolArguments &a) const override
    {
        const auto target = stringArg(QStringLiteral("target"), a);
        if (!target)
            return std::nullopt;
        const QString reason = openRisk(*target, stringArg(QStringLiteral("with_app"), a).value_or(QString()));
        if (reason.isEmpty())
            return std::nullopt;
        return reason;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &) const override
    {
        const auto target = stringArg(QStringLiteral("target"), arguments);
        if (!target)
            co_return std::unexpected(ToolError{QStringLiteral("Nothing to open.")});
        QString desktopFile;
        if (const auto app = stringArg(QStringLiteral("with_app"), arguments)) {
            if (const auto entry = findApplication(*app, *m_entries))
                desktopFile = entry->path;
        }
        QString item;
        QString opened;
        if (isWebAddress(*target)) {
            item = QUrl(*target).toString(QUrl::FullyEncoded);
            opened = item;
        } else if (target->contains(QLatin1Char('/')) || target->startsWith(QLatin1Char('~'))) {
            item = fromArgument(*target);
            if (!existsAt(item))
                co_return std::unexpected(ToolError{QStringLiteral("There's nothing at %1.").arg(item)});
            opened = item;
        } else {
            const auto entry = findApplication(*target, *m_entries);
            if (!entry)
                co_return std::unexpected(ToolError{QStringLiteral("Couldn't find an app or file called %1.").arg(*target)});
            item = entry->path;
            opened = entry->path;
            // An app by name starts by itself; a named opener has nothing to open.
            desktopFile.clear();
        }
        const auto done = co_await m_launcher->open(item, desktopFile);
        if (!done)
            co_return std::unexpected(ToolError{QStringLiteral("Couldn't open %1: %2").arg(*target, done.error())});
        co_return jsonReply({{QStringLiteral("opened"), opened}});
    }

private:
    DesktopEntries *m_entries;
    DesktopLauncher *m_launcher;
};

// ---- undo_last_change ------------------------------------------------------------------------

class UndoLast final : public MivanTool
{
public:
    UndoLast(Undoer *undoer, UndoJournal *journal)
        : MivanTool({QStringLiteral("undo_last_change"),
                     QStringLiteral("Undo the most recent change Mivel made (puts trashed files back)."), Risk::Change,
                     false})
        , m_undoer(undoer)
        , m_journal(journal)
    {
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &) const override
    {
        const std::optional<UndoJournal::Entry> entry = m_journal->lastUndoable();
        if (!entry)
            return std::unexpected(ToolError{QStringLiteral("There's nothing to undo.")});
        return requestFor(*entry);
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &context) const override
    {
        const std::optional<UndoJournal::Entry> entry = context.journal().lastUndoable();
        if (!entry)
            co_return std::unexpected(ToolError{QStringLiteral("There's nothing to undo.")});
        // The user agreed to undo one named change: when a newer one was recorded meanwhile,
        // it is not undone in that one's place.
        if (const auto approved = context.approvedRequest(); approved) {
            const ConfirmRequest now = requestFor(*entry);
            if (approved->title != now.title || approved->items != now.items)
                co_return std::unexpected(ToolError{
                    QStringLiteral("The newest change is now “%1”, not the one you agreed to undo. Nothing was undone; "
                                   "ask again to undo it.")
                        .arg(entry->title)});
        }
        const QUuid id = entry->id;
        const auto undone = co_await m_undoer->undo(id);
        if (!undone)
            co_return std::unexpected(ToolError{undone.error().message});
        if (undone->restored == 0)
            co_return std::unexpected(ToolError{undone->message()});
        Card card{Card::Done{QStringLiteral("Put back %1").arg(plural(undone->restored, "item", "items")), entry->title,
                             std::nullopt, {}}};
        co_await context.show(std::move(card));
        QJsonObject reply{{QStringLiteral("restored"), undone->restored}};
        if (!undone->problems.isEmpty())
            reply.insert(QStringLiteral("problems"), QJsonArray::fromStringList(undone->problems));
        co_return jsonReply(reply);
    }

private:
    static ConfirmRequest requestFor(const UndoJournal::Entry &entry)
    {
        ConfirmRequest request;
        request.title = QStringLiteral("Undo “%1”?").arg(entry.title);
        for (const UndoJournal::Move &move : entry.moves) {
            if (move.isCreated() && isFolder(move.to))
                continue; // a folder the change made: removed when emptied, not listed
            request.items << (move.isCreated() ? move.to : move.from);
        }
        request.confirmLabel = QStringLiteral("Undo");
        return request;
    }

    Undoer *m_undoer;
    UndoJournal *m_journal;
};

} // namespace

QString openRisk(const QString &target, const QString &app)
{
    if (!app.isEmpty()) {
        if (app.contains(QLatin1Char('/')) || app.toLower().endsWith(QLatin1String(".desktop")))
            return QStringLiteral("It opens with an app picked by its location.");
        const QString lower = app.toLower();
        for (const QString &fragment : launcherAppNames())
            if (lower.contains(fragment))
                return app + QStringLiteral(" runs what it opens.");
    }
    if (target.contains(QLatin1String("://"))) {
        // A web address can carry text the model chose to a site in every part but a bare site
        // name: its path, query, fragment, user part, port, or extra names in its host.
        const QUrl url(target);
        if (isWebAddress(target)
            && (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty() || url.port() != -1
                || (!url.path().isEmpty() && url.path() != QLatin1String("/")) || hostCarriesText(url.host())))
            return QStringLiteral("The address carries text to the website, which could send it your data.");
        return {};
    }
    if (target.contains(QLatin1Char('/')) || target.startsWith(QLatin1Char('~'))) {
        const QString path = filepaths::fromArgument(target);
        // By the name given and by the name of what a link leads to.
        const QString real = FileActions::canonicalPath(path);
        if (runnableExtensions().contains(QFileInfo(path).suffix().toLower())
            || runnableExtensions().contains(QFileInfo(real).suffix().toLower()))
            return QStringLiteral("This can run code on your computer.");
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111))
            return QStringLiteral("It's a program: opening it runs it.");
    }
    return {};
}

QList<ToolPtr> fileTools(const FileToolEnv &env)
{
    QList<ToolPtr> tools{std::make_shared<FindFiles>(env.index), std::make_shared<TrashFiles>(env.trash),
                         std::make_shared<RevealInFileManager>(env.launcher),
                         std::make_shared<OpenPath>(env.entries, env.launcher), std::make_shared<UndoLast>(env.undoer, env.journal)};
    tools << fileWorkTools(FileWorkEnv{env.trash});
    return tools;
}

} // namespace mivel
