// The mail index module: the user's notmuch database behind MailIndex (mail/mailindex.h).
#include "mail/mailindex.h"

#include <QDir>
#include <QDirIterator>
#include <QTimeZone>

#include <notmuch.h>

namespace mivel {

namespace {

// The folder a message file sits in: its path relative to the store's root without the final
// "cur" or "new" (or "tmp") of the Maildir.
QString folderOf(const QString &root, const QString &file)
{
    QString relative = QDir(root).relativeFilePath(file);
    QStringList parts = relative.split(u'/');
    parts.removeLast(); // the file name
    if (!parts.isEmpty()
        && (parts.last() == QLatin1String("cur") || parts.last() == QLatin1String("new")
            || parts.last() == QLatin1String("tmp")))
        parts.removeLast();
    return parts.join(u'/');
}

class Database
{
public:
    std::expected<void, QString> open(const QString &path)
    {
        char *message = nullptr;
        const QByteArray local = path.toLocal8Bit();
        const notmuch_status_t status = notmuch_database_open_with_config(
            path.isEmpty() ? nullptr : local.constData(), NOTMUCH_DATABASE_MODE_READ_ONLY, path.isEmpty() ? nullptr : "",
            nullptr, &m_db, &message);
        if (status != NOTMUCH_STATUS_SUCCESS) {
            QString detail = message ? QString::fromUtf8(message).trimmed() : QString::fromUtf8(notmuch_status_to_string(status));
            free(message);
            m_db = nullptr;
            return std::unexpected(QStringLiteral("The mail index couldn't be opened (%1). Is notmuch set up?").arg(detail));
        }
        free(message);
        return {};
    }
    ~Database()
    {
        if (m_db)
            notmuch_database_destroy(m_db);
    }
    notmuch_database_t *get() const { return m_db; }

private:
    notmuch_database_t *m_db = nullptr;
};

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// Answered: notmuch's "replied" tag, or the "R" flag of one of its Maildir file names (the tag
// follows the flag only when notmuch synchronizes flags).
bool isReplied(notmuch_message_t *message)
{
    bool answered = false;
    notmuch_tags_t *tags = notmuch_message_get_tags(message);
    for (; tags && notmuch_tags_valid(tags) && !answered; notmuch_tags_move_to_next(tags))
        answered = qstrcmp(notmuch_tags_get(tags), "replied") == 0;
    if (tags)
        notmuch_tags_destroy(tags);
    notmuch_filenames_t *files = notmuch_message_get_filenames(message);
    for (; files && notmuch_filenames_valid(files) && !answered; notmuch_filenames_move_to_next(files)) {
        const QString name = text(notmuch_filenames_get(files)).section(u'/', -1);
        const qsizetype info = name.lastIndexOf(QLatin1String(":2,"));
        answered = info >= 0 && name.mid(info + 3).contains(u'R');
    }
    if (files)
        notmuch_filenames_destroy(files);
    return answered;
}

IndexedMail indexed(const QString &root, notmuch_message_t *message)
{
    IndexedMail mail;
    mail.messageId = text(notmuch_message_get_message_id(message));
    mail.subject = text(notmuch_message_get_header(message, "subject"));
    mail.sender = text(notmuch_message_get_header(message, "from"));
    mail.date = QDateTime::fromSecsSinceEpoch(notmuch_message_get_date(message), QTimeZone::utc());
    notmuch_filenames_t *files = notmuch_message_get_filenames(message);
    for (; files && notmuch_filenames_valid(files); notmuch_filenames_move_to_next(files)) {
        const QString folder = folderOf(root, text(notmuch_filenames_get(files)));
        if (!mail.folders.contains(folder))
            mail.folders << folder;
    }
    if (files)
        notmuch_filenames_destroy(files);
    mail.replied = isReplied(message);
    notmuch_tags_t *tags = notmuch_message_get_tags(message);
    for (; tags && notmuch_tags_valid(tags) && !mail.unread; notmuch_tags_move_to_next(tags))
        mail.unread = qstrcmp(notmuch_tags_get(tags), "unread") == 0;
    if (tags)
        notmuch_tags_destroy(tags);
    return mail;
}

// `read` of the message with `messageId` in the index at `path`; none when the index has no such
// message.
template<class T, class Read>
std::expected<std::optional<T>, QString> readMessage(const QString &path, const QString &messageId, Read read)
{
    Database db;
    if (auto opened = db.open(path); !opened)
        return std::unexpected(opened.error());
    notmuch_message_t *message = nullptr;
    const QByteArray id = messageId.toUtf8();
    if (notmuch_database_find_message(db.get(), id.constData(), &message) != NOTMUCH_STATUS_SUCCESS)
        return std::unexpected(QStringLiteral("The mail index couldn't be searched."));
    if (!message)
        return std::optional<T>();
    T value = read(message);
    notmuch_message_destroy(message);
    return std::optional<T>(std::move(value));
}

class NotmuchIndex final : public MailIndex
{
public:
    explicit NotmuchIndex(QString path) : m_path(std::move(path)) {}

    std::expected<QList<IndexedMail>, QString> list(const QDateTime &from, const QDateTime &to) override
    {
        Database db;
        if (auto opened = db.open(m_path); !opened)
            return std::unexpected(opened.error());
        const QString root = text(notmuch_database_get_path(db.get()));
        // Only numbers of ours go into the query: every other test runs here, on the results.
        const QByteArray query = QStringLiteral("date:@%1..@%2")
                                     .arg(from.toSecsSinceEpoch() + 1)
                                     .arg(to.toSecsSinceEpoch())
                                     .toUtf8();
        notmuch_query_t *q = notmuch_query_create(db.get(), query.constData());
        if (!q)
            return std::unexpected(QStringLiteral("The mail index couldn't be searched."));
        notmuch_query_set_sort(q, NOTMUCH_SORT_NEWEST_FIRST);
        notmuch_messages_t *messages = nullptr;
        if (notmuch_query_search_messages(q, &messages) != NOTMUCH_STATUS_SUCCESS || !messages) {
            notmuch_query_destroy(q);
            return std::unexpected(QStringLiteral("The mail index couldn't be searched."));
        }
        QList<IndexedMail> found;
        for (; notmuch_messages_valid(messages); notmuch_messages_move_to_next(messages)) {
            notmuch_message_t *message = notmuch_messages_get(messages);
            found << indexed(root, message);
            notmuch_message_destroy(message);
        }
        notmuch_query_destroy(q);
        return found;
    }

    std::expected<QStringList, QString> folders() override
    {
        Database db;
        if (auto opened = db.open(m_path); !opened)
            return std::unexpected(opened.error());
        const QString root = text(notmuch_database_get_path(db.get()));
        QStringList found;
        if (QDir(root).exists(QStringLiteral("cur")))
            found << QString();
        QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString dir = it.next();
            const QString name = it.fileName();
            if (name == QLatin1String("cur") || name == QLatin1String("new") || name == QLatin1String("tmp")
                || name == QLatin1String(".notmuch") || dir.contains(QLatin1String("/.notmuch/")))
                continue;
            if (QDir(dir).exists(QStringLiteral("cur")))
                found << QDir(root).relativeFilePath(dir);
        }
        found.sort();
        return found;
    }

    std::expected<QList<IndexedMail>, QString> window(const QString &folder, int first, int count) override
    {
        if (first < 1 || count < 1)
            return QList<IndexedMail>();
        // Folder names come from the store's own listing; still, one that could leave the quoted
        // term is refused rather than passed on, and every result is checked against the folder.
        for (const QChar c : folder) {
            if (c.category() == QChar::Other_Control)
                return std::unexpected(QStringLiteral("That mail folder's name can't be read."));
        }
        Database db;
        if (auto opened = db.open(m_path); !opened)
            return std::unexpected(opened.error());
        const QString root = text(notmuch_database_get_path(db.get()));
        QString quoted = folder;
        quoted.replace(u'"', QStringLiteral("\"\""));
        const QString term = QStringLiteral("folder:\"") + quoted + u'"';
        // notmuch sorts every match of a query before the first is handed out, so a page of a
        // large folder is first looked for among its recent mails: when a span back from now
        // already holds `first + count - 1` mails, those are the newest of the whole folder
        // (mails dated in the future included, the span being open-ended).
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 spans[] = {2 * 86400, 16 * 86400, 128 * 86400, 512 * 86400, 0};
        const int wanted = first - 1 + count;
        for (const qint64 span : spans) {
            const QString query =
                span > 0 ? term + QStringLiteral(" and date:@%1..").arg(now - span) : term;
            int seen = 0;
            auto found = windowOf(db, root, query.toUtf8(), folder, first, count, seen);
            if (!found)
                return found;
            if (seen >= wanted || span == 0)
                return found;
        }
        return QList<IndexedMail>();
    }

    std::expected<std::optional<bool>, QString> replied(const QString &messageId) override
    {
        return readMessage<bool>(m_path, messageId, isReplied);
    }

    std::expected<std::optional<QString>, QString> file(const QString &messageId) override
    {
        return readMessage<QString>(m_path, messageId,
                                    [](notmuch_message_t *message) { return text(notmuch_message_get_filename(message)); });
    }

    QStringList ownAddresses() override
    {
        Database db;
        if (!db.open(m_path))
            return {};
        QStringList found;
        if (const char *primary = notmuch_config_get(db.get(), NOTMUCH_CONFIG_PRIMARY_EMAIL); primary && *primary)
            found << QString::fromUtf8(primary).trimmed();
        notmuch_config_values_t *others = notmuch_config_get_values(db.get(), NOTMUCH_CONFIG_OTHER_EMAIL);
        for (; others && notmuch_config_values_valid(others); notmuch_config_values_move_to_next(others)) {
            const QString address = QString::fromUtf8(notmuch_config_values_get(others)).trimmed();
            if (!address.isEmpty() && !found.contains(address))
                found << address;
        }
        if (others)
            notmuch_config_values_destroy(others);
        return found;
    }

private:
    // One query's mails from position `first`, at most `count`; `seen` is how many mails of the
    // folder the query had up to the end of the window (or in all, when it had fewer).
    static std::expected<QList<IndexedMail>, QString> windowOf(Database &db, const QString &root, const QByteArray &query,
                                                              const QString &folder, int first, int count, int &seen)
    {
        notmuch_query_t *q = notmuch_query_create(db.get(), query.constData());
        if (!q)
            return std::unexpected(QStringLiteral("The mail index couldn't be searched."));
        notmuch_query_set_sort(q, NOTMUCH_SORT_NEWEST_FIRST);
        notmuch_query_set_omit_excluded(q, NOTMUCH_EXCLUDE_FALSE);
        notmuch_messages_t *messages = nullptr;
        if (notmuch_query_search_messages(q, &messages) != NOTMUCH_STATUS_SUCCESS || !messages) {
            notmuch_query_destroy(q);
            return std::unexpected(QStringLiteral("The mail index couldn't be searched."));
        }
        QList<IndexedMail> found;
        seen = 0;
        for (; notmuch_messages_valid(messages) && found.size() < count; notmuch_messages_move_to_next(messages)) {
            notmuch_message_t *message = notmuch_messages_get(messages);
            if (++seen >= first) {
                IndexedMail mail = indexed(root, message);
                if (mail.folders.contains(folder))
                    found << mail;
                else
                    --seen; // not of this folder after all: not counted
            }
            notmuch_message_destroy(message);
        }
        notmuch_query_destroy(q);
        return found;
    }

    QString m_path;
};

} // namespace

} // namespace mivel

extern "C" Q_DECL_EXPORT mivel::MailIndex *mivel_notmuch_index(const QString &databasePath)
{
    return new mivel::NotmuchIndex(databasePath);
}
