#include "mail/localmail.h"

#include "app/log.h"
#include "app/settingsstore.h"
#include "mail/mailids.h"
#include "mail/mailtext.h"

#include <QCoro/QCoroSignal>
#include <QFutureWatcher>
#include <QLocale>
#include <QMutexLocker>
#include <QtConcurrent>

#include <cmath>

namespace mivel {

namespace {

const QString kTimedOut = QStringLiteral("The mail index didn't answer in time (timed out).");
const QString kGone = QStringLiteral("That mail isn't in the mail store any more.");

QString cut(QString text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype at = limit;
    if (at > 0 && text.at(at - 1).isHighSurrogate())
        --at;
    text.truncate(at);
    return text;
}

} // namespace

bool MailFilter::matches(const QString &subject, const QString &sender) const
{
    if (anyOf.isEmpty())
        return true;
    for (const MailTest &test : anyOf) {
        const QString &field = test.field == MailTest::Field::Subject ? subject : sender;
        if (field.contains(test.text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString MailFilter::text() const
{
    QStringList parts;
    for (const MailTest &test : anyOf)
        parts << (test.field == MailTest::Field::Subject ? QStringLiteral("subject~") : QStringLiteral("sender~"))
                     + test.text;
    return parts.join(QChar(0x1E));
}

const QStringList &LocalMail::skippedFolders()
{
    static const QStringList names = {
        QStringLiteral("trash"), QStringLiteral("bin"), QStringLiteral("deleted messages"),
        QStringLiteral("deleted items"), QStringLiteral("junk"), QStringLiteral("junk e-mail"),
        QStringLiteral("junk email"), QStringLiteral("spam"), QStringLiteral("sent"),
        QStringLiteral("sent messages"), QStringLiteral("sent items"), QStringLiteral("sent mail"),
        QStringLiteral("drafts"), QStringLiteral("outbox"), QStringLiteral("notes"),
        QStringLiteral("cestino"), QStringLiteral("posta eliminata"), QStringLiteral("posta indesiderata"),
        QStringLiteral("inviata"), QStringLiteral("posta inviata"), QStringLiteral("inviati"),
        QStringLiteral("elementi inviati"), QStringLiteral("bozze"), QStringLiteral("posta in uscita"),
        QStringLiteral("corbeille"), QStringLiteral("indésirables"), QStringLiteral("envoyés"),
        QStringLiteral("brouillons"), QStringLiteral("papelera"), QStringLiteral("correo no deseado"),
        QStringLiteral("enviados"), QStringLiteral("borradores"), QStringLiteral("papierkorb"),
        QStringLiteral("werbung"), QStringLiteral("gesendet"), QStringLiteral("entwürfe"),
    };
    return names;
}

bool LocalMail::skipped(const QString &folder, const QStringList &accounts)
{
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    // With accounts side by side under the store's root, the first folder is the account.
    if (parts.size() > 1 && accounts.contains(parts.first(), Qt::CaseInsensitive))
        return true;
    if (parts.isEmpty())
        return false;
    // "Sent", ".Sent" (Maildir++), "INBOX.Sent" and "[Gmail]/Sent Mail" all name a sent folder.
    QString name = parts.last().toLower();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (skippedFolders().contains(name))
        return true;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && skippedFolders().contains(name.mid(dot + 1));
}

LocalMail::LocalMail(Parts parts)
    : m_parts(std::move(parts))
    , m_store(m_parts.searchesFile.isEmpty() ? std::nullopt : std::optional<QString>(m_parts.searchesFile),
              std::map<QString, Kept>{})
{
    // One call at a time: the index is opened and read by one thread.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(30000);
}

LocalMail::~LocalMail()
{
    m_worker.waitForDone();
}

bool LocalMail::busy() const
{
    QMutexLocker locker(&m_lock);
    return m_busyUntil.isValid() && m_busyUntil > m_parts.now();
}

std::optional<LocalMail::Kept> LocalMail::kept(const QString &key) const
{
    return m_store.read([&](const std::map<QString, Kept> &entries) -> std::optional<Kept> {
        const auto found = entries.find(key);
        if (found == entries.end())
            return std::nullopt;
        return found->second;
    });
}

void LocalMail::keep(const QString &key, const Kept &entry)
{
    m_store.modify([&](std::map<QString, Kept> &entries) { entries[key] = entry; });
    if (auto saved = m_store.save(); !saved)
        logLine(QStringLiteral("Mail searches weren't saved: %1").arg(saved.error()));
}

std::expected<MailIds *, QString> LocalMail::ids()
{
    if (!m_ids) {
        auto opened = MailIds::open(m_parts.idsFile);
        if (!opened)
            return std::unexpected(opened.error());
        m_ids = std::make_unique<MailIds>(std::move(*opened));
    }
    return m_ids.get();
}

template<class T>
QCoro::Task<std::expected<T, QString>> LocalMail::onWorker(std::function<std::expected<T, QString>()> job, bool skip)
{
    if (busy())
        co_return std::unexpected(QString::fromUtf8(kBusyMessage));
    QFuture<std::expected<T, QString>> future = QtConcurrent::run(&m_worker, [this, job = std::move(job)] {
        // Calls that waited behind one that timed out give up when their turn comes.
        if (busy())
            return std::expected<T, QString>(std::unexpected(QString::fromUtf8(kBusyMessage)));
        return job();
    });
    QFutureWatcher<std::expected<T, QString>> watcher;
    watcher.setFuture(future);
    if (!future.isFinished()) {
        const auto finished = co_await qCoro(&watcher, &QFutureWatcherBase::finished, m_parts.timeLimit);
        const bool answered = finished.has_value() || future.isFinished();
        if (!answered) {
            if (skip) {
                QMutexLocker locker(&m_lock);
                m_busyUntil = m_parts.now().addSecs(kBusyTime.count());
            }
            co_return std::unexpected(kTimedOut);
        }
    }
    std::expected<T, QString> result = future.result();
    co_return result;
}

std::expected<QList<MailHeader>, QString> LocalMail::listNow(const MailFilter &filter, const QDateTime &from,
                                                             const QDateTime &to)
{
    auto numbers = ids();
    if (!numbers)
        return std::unexpected(numbers.error());
    auto mails = m_parts.index->list(from, to);
    if (!mails)
        return std::unexpected(mails.error());
    const QStringList accounts = m_parts.settings
                                     ? m_parts.settings->object(QStringLiteral("mail.skippedAccounts"))
                                           .value_or(QVariant())
                                           .toStringList()
                                     : QStringList();
    QHash<QString, int> perFolder;
    QList<MailHeader> headers;
    if (auto began = (*numbers)->begin(); !began)
        return std::unexpected(began.error());
    for (const IndexedMail &mail : *mails) {
        const auto folder = std::find_if(mail.folders.begin(), mail.folders.end(),
                                         [&](const QString &f) { return !skipped(f, accounts); });
        if (folder == mail.folders.end() || !filter.matches(mail.subject, mail.sender))
            continue;
        if (++perFolder[*folder] > kPerFolder)
            continue;
        const auto id = (*numbers)->idFor(mail.messageId);
        const auto box = (*numbers)->boxFor(*folder);
        if (!id || !box) {
            (*numbers)->rollback();
            return std::unexpected(!id ? id.error() : box.error());
        }
        headers << MailHeader{MailHeader::Local{*id, *box},
                              mail.messageId.isEmpty() ? QString() : u'<' + mail.messageId + u'>', mail.subject,
                              mail.sender, mail.date};
    }
    if (auto committed = (*numbers)->commit(); !committed)
        return std::unexpected(committed.error());
    return headers;
}

QCoro::Task<std::expected<QList<MailHeader>, QString>> LocalMail::recent(MailFilter filter, qint64 seconds,
                                                                         QDateTime now, bool skip)
{
    const QDateTime from = now.addSecs(-seconds);
    std::function<std::expected<QList<MailHeader>, QString>()> job = [this, filter, from, now] {
        return listNow(filter, from, now);
    };
    auto listed = co_await onWorker<QList<MailHeader>>(std::move(job), skip);
    if (!listed)
        co_return std::unexpected(listed.error());
    QList<MailHeader> headers = MailHeader::deduplicated(MailHeader::newestFirst(*listed));
    co_return headers;
}

QCoro::Task<std::expected<QList<MailHeader>, QString>> LocalMail::search(MailFilter filter, int days, QString key,
                                                                         QDateTime now, bool skip)
{
    const QDateTime start = now.addSecs(-qint64(days) * 86400);
    const QString match = filter.text();
    const std::optional<Kept> entry = kept(key);
    if (entry && entry->match == match && entry->full.secsTo(now) < 86400 && entry->last <= now) {
        const QDateTime from = std::max(entry->last.addSecs(-900), start);
        qint64 seconds = static_cast<qint64>(std::ceil(from.msecsTo(now) / 1000.0));
        if (seconds < 61)
            seconds = 60;
        auto fresh = co_await recent(filter, seconds, now, skip);
        if (!fresh)
            co_return std::unexpected(fresh.error());
        QList<MailHeader> merged = *fresh + entry->headers;
        merged.removeIf([&](const MailHeader &h) { return h.received <= start; });
        merged = MailHeader::deduplicated(MailHeader::newestFirst(merged));
        keep(key, Kept{entry->full, now, merged, match});
        co_return merged;
    }
    std::function<std::expected<QList<MailHeader>, QString>()> job = [this, filter, start, now] {
        return listNow(filter, start, now);
    };
    auto listed = co_await onWorker<QList<MailHeader>>(std::move(job), skip);
    if (!listed)
        co_return std::unexpected(listed.error());
    QList<MailHeader> headers = MailHeader::deduplicated(MailHeader::newestFirst(*listed));
    keep(key, Kept{now, now, headers, match});
    co_return headers;
}

QCoro::Task<QHash<QString, QString>> LocalMail::bodies(QList<MailHeader> headers, bool source, bool allHeaders)
{
    headers.removeIf([](const MailHeader &h) { return !h.local(); });
    if (headers.isEmpty())
        co_return QHash<QString, QString>();
    const qsizetype limit = source ? kSourceLimit : kContentLimit;
    std::function<std::expected<QHash<QString, QString>, QString>()> job = [this, headers, source, allHeaders,
                                                                             limit] {
        auto numbers = ids();
        if (!numbers)
            return std::expected<QHash<QString, QString>, QString>(std::unexpected(numbers.error()));
        QHash<QString, QString> texts;
        for (const MailHeader &header : headers) {
            const auto message = (*numbers)->messageFor(header.local()->id);
            if (!message || !*message)
                continue;
            const auto file = m_parts.index->file(**message);
            if (!file || !*file)
                continue;
            const auto text = allHeaders ? mailtext::headers(**file)
                              : source   ? mailtext::source(**file, limit)
                                         : mailtext::content(**file);
            if (text)
                texts.insert(header.id(), cut(*text, limit));
        }
        return std::expected<QHash<QString, QString>, QString>(texts);
    };
    auto texts = co_await onWorker<QHash<QString, QString>>(std::move(job), true);
    if (!texts)
        co_return QHash<QString, QString>();
    QHash<QString, QString> found = *texts;
    co_return found;
}

QCoro::Task<std::expected<LocalMail::Message, QString>> LocalMail::read(qint64 id, bool skip)
{
    std::function<std::expected<Message, QString>()> job = [this, id] {
        using Result = std::expected<Message, QString>;
        auto numbers = ids();
        if (!numbers)
            return Result(std::unexpected(numbers.error()));
        const auto message = (*numbers)->messageFor(id);
        if (!message)
            return Result(std::unexpected(message.error()));
        if (!*message)
            return Result(std::unexpected(kGone));
        const auto file = m_parts.index->file(**message);
        if (!file)
            return Result(std::unexpected(file.error()));
        if (!*file)
            return Result(std::unexpected(kGone));
        const auto envelope = mailtext::envelope(**file);
        const auto content = mailtext::content(**file);
        if (!envelope || !content)
            return Result(std::unexpected(!envelope ? envelope.error() : content.error()));
        Message read;
        read.subject = envelope->subject;
        read.sender = envelope->sender;
        read.date = envelope->date.isValid()
                        ? QLocale::c().toString(envelope->date.toLocalTime(), QStringLiteral("ddd d MMM yyyy HH:mm"))
                        : QString();
        read.content = cut(*content, kSourceLimit);
        return Result(read);
    };
    auto read = co_await onWorker<Message>(std::move(job), skip);
    co_return read;
}

} // namespace mivel
