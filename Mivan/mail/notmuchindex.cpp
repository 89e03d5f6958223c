#include "mail/mailindex.h"

#include <QDir>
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
            notmuch_message_destroy(message);
            found << mail;
        }
        notmuch_query_destroy(q);
        return found;
    }

    std::expected<std::optional<QString>, QString> file(const QString &messageId) override
    {
        Database db;
        if (auto opened = db.open(m_path); !opened)
            return std::unexpected(opened.error());
        notmuch_message_t *message = nullptr;
        const QByteArray id = messageId.toUtf8();
        if (notmuch_database_find_message(db.get(), id.constData(), &message) != NOTMUCH_STATUS_SUCCESS)
            return std::unexpected(QStringLiteral("The mail index couldn't be searched."));
        if (!message)
            return std::optional<QString>();
        const QString path = text(notmuch_message_get_filename(message));
        notmuch_message_destroy(message);
        return std::optional<QString>(path);
    }

private:
    QString m_path;
};

} // namespace

std::unique_ptr<MailIndex> makeNotmuchIndex(const QString &databasePath)
{
    return std::make_unique<NotmuchIndex>(databasePath);
}

} // namespace mivel
