#include "mail/understanding/readingstore.h"

#include "app/environment.h"
#include "app/settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentMap>
#include <QtDebug>

namespace mivel {

namespace {

constexpr auto kSchema =
    "PRAGMA journal_mode = WAL;\n"
    "PRAGMA synchronous = NORMAL;\n"
    "CREATE TABLE IF NOT EXISTS mail (\n"
    "    key TEXT PRIMARY KEY, header TEXT NOT NULL, place TEXT, received REAL NOT NULL, state INTEGER NOT NULL "
    "DEFAULT 0,\n"
    "    tries INTEGER NOT NULL DEFAULT 0, version INTEGER NOT NULL DEFAULT 0, read_at REAL, findings TEXT);\n"
    "CREATE INDEX IF NOT EXISTS mail_state ON mail(state, received);\n"
    "CREATE INDEX IF NOT EXISTS mail_read ON mail(state, read_at);\n"
    "CREATE TABLE IF NOT EXISTS mark (name TEXT PRIMARY KEY, value TEXT NOT NULL);";

double seconds(const QDateTime &time)
{
    return double(time.toMSecsSinceEpoch()) / 1000.0;
}

std::optional<MailHeader> decodeHeader(const QString &text)
{
    auto header = json::decode<MailHeader>(text.toUtf8());
    if (!header)
        return std::nullopt;
    return *header;
}

std::optional<ReadingStore::Place> decodePlace(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    auto place = json::decode<ReadingStore::Place>(text->toUtf8());
    if (!place)
        return std::nullopt;
    return *place;
}

std::optional<QList<MailSense::Reading>> decodeFindings(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    auto findings = json::decode<QList<MailSense::Reading>>(text->toUtf8());
    if (!findings)
        return std::nullopt;
    return *findings;
}

} // namespace

ReadingStore::ReadingStore(QString path) : m_path(std::move(path))
{
    QMutexLocker locker(&m_lock);
    ensureOpen();
}

ReadingStore::~ReadingStore() = default;

ReadingStore &ReadingStore::shared()
{
    static ReadingStore store(dataFolder() + QStringLiteral("/understanding.sqlite"));
    return store;
}

bool ReadingStore::ensureOpen()
{
    if (m_db.isOpen())
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath()); // a failure shows in the open below
    auto db = SqliteDatabase::openPrivate(m_path);
    if (!db) {
        fail(QStringLiteral("open"), db.error());
        return false;
    }
    db->setBusyTimeout(3000);
    if (auto made = db->exec(QString::fromUtf8(kSchema)); !made) {
        fail(QStringLiteral("set up"), made.error());
        return false;
    }
    m_db = std::move(*db);
    m_problem.clear();
    return true;
}

void ReadingStore::fail(const QString &what, const SqliteError &error)
{
    const QString problem = QStringLiteral("Mivel can't use its list of mail to read (%1).").arg(error.message);
    if (problem == m_problem)
        return; // said once; an open retried on every call doesn't flood the log
    m_problem = problem;
    qWarning().noquote() << "understanding.sqlite:" << what << "failed:" << error.message << "(" << m_path << ")";
}

bool ReadingStore::isOpen()
{
    QMutexLocker locker(&m_lock);
    return ensureOpen();
}

QString ReadingStore::problem() const
{
    QMutexLocker locker(&m_lock);
    return m_problem;
}

bool ReadingStore::isTicketOrReceipt(const MailSense::Reading &reading)
{
    return reading.kind == QLatin1String("booking") || reading.kind == QLatin1String("receipt");
}

int ReadingStore::queue(const QList<std::pair<MailHeader, std::optional<Place>>> &mails)
{
    int added = 0;
    for (const auto &[header, place] : mails) {
        const auto headerText = json::encode(header);
        if (!headerText)
            continue;
        SqliteValue placeValue;
        if (place) {
            if (const auto text = json::encode(*place))
                placeValue = QString::fromUtf8(*text);
        }
        QMutexLocker locker(&m_lock);
        if (!ensureOpen())
            return added;
        const auto ran = m_db.run(QStringLiteral("INSERT OR IGNORE INTO mail (key, header, place, received) "
                                                 "VALUES (?, ?, ?, ?)"),
                                  {header.messageKey(), QString::fromUtf8(*headerText), placeValue,
                                   seconds(header.received)});
        if (!ran) {
            fail(QStringLiteral("queue"), ran.error());
            continue;
        }
        // Read in the same hold of the lock: no other statement can run in between.
        added += int(m_db.changes());
    }
    return added;
}

void ReadingStore::markRead(const QList<MailSense::Reading> &findings, const QString &key, const QDateTime &readAt)
{
    const auto encoded = json::encode(findings);
    const QString text = encoded ? QString::fromUtf8(*encoded) : QStringLiteral("[]");
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return;
    const auto ran = m_db.run(
        QStringLiteral("UPDATE mail SET state = 1, version = ?, read_at = ?, findings = ?, tries = 0 WHERE key = ?"),
        {qint64(1), seconds(readAt), text, key});
    if (!ran)
        fail(QStringLiteral("mark read"), ran.error());
}

ReadingStore::State ReadingStore::noteFailure(const QString &key, int tryLimit)
{
    {
        QMutexLocker locker(&m_lock);
        if (ensureOpen()) {
            // Both updates in one hold of the lock: a mark-read can't slip in between and be
            // given up by a count it reset.
            auto counted = m_db.run(QStringLiteral("UPDATE mail SET tries = tries + 1 WHERE key = ?"), {key});
            if (counted)
                counted = m_db.run(QStringLiteral("UPDATE mail SET state = 2 WHERE key = ? AND state = 0 AND tries >= ?"),
                                   {key, qint64(tryLimit)});
            if (!counted)
                fail(QStringLiteral("count a failure"), counted.error());
        }
    }
    return state(key).value_or(State::Waiting);
}

std::optional<ReadingStore::State> ReadingStore::state(const QString &key)
{
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return std::nullopt;
    auto statement = m_db.prepare(QStringLiteral("SELECT state FROM mail WHERE key = ?"));
    if (!statement || !statement->bind({key}))
        return std::nullopt;
    std::optional<State> result;
    while (true) {
        const auto row = statement->step();
        if (!row || !*row)
            break;
        switch (statement->int64(0)) {
        case 0: result = State::Waiting; break;
        case 1: result = State::Read; break;
        case 2: result = State::GivenUp; break;
        default: result.reset(); break;
        }
    }
    return result;
}

ReadingStore::Counts ReadingStore::counts()
{
    Counts counts;
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return counts;
    auto statement = m_db.prepare(QStringLiteral("SELECT state, COUNT(*) FROM mail GROUP BY state"));
    if (!statement)
        return counts;
    while (true) {
        const auto row = statement->step();
        if (!row || !*row)
            break;
        const qint64 n = statement->int64(1);
        switch (statement->int64(0)) {
        case 0: counts.waiting = n; break;
        case 1: counts.read = n; break;
        case 2: counts.givenUp = n; break;
        default: break;
        }
    }
    return counts;
}

QList<ReadingStore::Entry> ReadingStore::waiting(int limit, const QDateTime &from, const QDateTime &to)
{
    QList<Entry> entries;
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return entries;
    auto statement = m_db.prepare(QStringLiteral("SELECT header, place, tries FROM mail WHERE state = 0 AND "
                                                 "received >= ? AND received < ? ORDER BY received DESC LIMIT ?"));
    if (!statement || !statement->bind({seconds(from), seconds(to), qint64(limit)}))
        return entries;
    while (true) {
        const auto row = statement->step();
        if (!row || !*row)
            break;
        if (statement->isNull(0))
            continue;
        auto header = decodeHeader(statement->text(0));
        if (!header)
            continue;
        entries.append(Entry{std::move(*header), decodePlace(statement->optionalText(1)), int(statement->int64(2))});
    }
    return entries;
}

QSet<QString> ReadingStore::waitingSentKeys()
{
    QSet<QString> keys;
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return keys;
    // Only rows whose place says "sent" are decoded: the text test is a cheap first sieve.
    auto statement = m_db.prepare(QStringLiteral("SELECT key, place FROM mail WHERE state = 0"));
    if (!statement)
        return keys;
    while (true) {
        const auto row = statement->step();
        if (!row || !*row)
            break;
        if (statement->isNull(0) || statement->isNull(1))
            continue;
        const QString place = statement->text(1);
        if (!place.contains(QLatin1String("true")))
            continue;
        if (const auto decoded = decodePlace(place); decoded && decoded->sent)
            keys.insert(statement->text(0));
    }
    return keys;
}

QList<std::pair<ReadingStore::Entry, QList<MailSense::Reading>>> ReadingStore::readMailSince(const QDateTime &since)
{
    QList<std::pair<Entry, QList<MailSense::Reading>>> mails;
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return mails;
    auto statement = m_db.prepare(QStringLiteral(
        "SELECT header, place, findings FROM mail WHERE state = 1 AND received >= ? ORDER BY received"));
    if (!statement || !statement->bind({seconds(since)}))
        return mails;
    while (true) {
        const auto row = statement->step();
        if (!row || !*row)
            break;
        auto header = decodeHeader(statement->text(0));
        if (!header)
            continue;
        auto findings = decodeFindings(statement->optionalText(2));
        if (!findings)
            continue;
        mails.append({Entry{std::move(*header), decodePlace(statement->optionalText(1)), 0}, std::move(*findings)});
    }
    return mails;
}

QList<std::pair<QString, MailSense::Reading>> ReadingStore::readingsSince(const QDateTime &since)
{
    // The rows are read under the lock; their findings are decoded after it, spread over the
    // worker threads (the decoding is most of the work, and other callers needn't wait for it).
    QList<std::pair<QString, QByteArray>> rows;
    {
        QMutexLocker locker(&m_lock);
        if (!ensureOpen())
            return {};
        auto statement = m_db.prepare(
            QStringLiteral("SELECT key, findings FROM mail WHERE state = 1 AND received >= ? ORDER BY received"));
        if (!statement || !statement->bind({seconds(since)}))
            return {};
        while (true) {
            const auto row = statement->step();
            if (!row || !*row)
                break;
            if (statement->isNull(0) || statement->isNull(1))
                continue;
            rows.append({statement->text(0), statement->text(1).toUtf8()});
        }
    }
    const QList<std::optional<QList<MailSense::Reading>>> decoded = QtConcurrent::blockingMapped(
        rows, [](const std::pair<QString, QByteArray> &row) -> std::optional<QList<MailSense::Reading>> {
            auto findings = json::decode<QList<MailSense::Reading>>(row.second);
            if (!findings)
                return std::nullopt;
            return std::move(*findings);
        });
    qsizetype total = 0;
    for (const auto &findings : decoded)
        total += findings ? findings->size() : 0;
    QList<std::pair<QString, MailSense::Reading>> readings;
    readings.reserve(total); // a reading is large: no growing copies
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const auto &findings = decoded.at(r);
        if (!findings)
            continue;
        const QString &key = rows.at(r).first;
        for (qsizetype i = 0; i < findings->size(); ++i)
            readings.emplaceBack(i == 0 ? key : key + u'#' + QString::number(i), findings->at(i));
    }
    return readings;
}

std::optional<QString> ReadingStore::findings(const QString &key)
{
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return std::nullopt;
    auto statement = m_db.prepare(QStringLiteral("SELECT findings FROM mail WHERE key = ? AND state = 1"));
    if (!statement || !statement->bind({key}))
        return std::nullopt;
    const auto row = statement->step();
    if (!row || !*row)
        return std::nullopt;
    return statement->optionalText(0);
}

bool ReadingStore::contains(const QString &key)
{
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return false;
    auto statement = m_db.prepare(QStringLiteral("SELECT 1 FROM mail WHERE key = ?"));
    if (!statement || !statement->bind({key}))
        return false;
    const auto row = statement->step();
    return row && *row;
}

std::optional<QString> ReadingStore::messageID(const QString &key)
{
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return std::nullopt;
    auto statement = m_db.prepare(QStringLiteral("SELECT header FROM mail WHERE key = ?"));
    if (!statement || !statement->bind({key}))
        return std::nullopt;
    const auto row = statement->step();
    if (!row || !*row)
        return std::nullopt;
    const auto header = decodeHeader(statement->text(0));
    if (!header || header->messageID.isEmpty())
        return std::nullopt;
    return header->messageID;
}

int ReadingStore::requeue(const std::function<bool(const MailSense::Reading &)> &test)
{
    QStringList keys;
    {
        QMutexLocker locker(&m_lock);
        if (!ensureOpen())
            return 0;
        auto statement = m_db.prepare(QStringLiteral("SELECT key, findings FROM mail WHERE state = 1"));
        if (!statement)
            return 0;
        while (true) {
            const auto row = statement->step();
            if (!row || !*row)
                break;
            if (statement->isNull(0))
                continue;
            const auto findings = decodeFindings(statement->optionalText(1));
            if (findings && std::any_of(findings->begin(), findings->end(), test))
                keys.append(statement->text(0));
        }
    }
    int putBack = 0;
    for (const QString &key : keys) {
        QMutexLocker locker(&m_lock);
        if (!ensureOpen())
            break;
        if (const auto ran = m_db.run(QStringLiteral("UPDATE mail SET state = 0, tries = 0 WHERE key = ?"), {key}); !ran)
            fail(QStringLiteral("requeue"), ran.error());
        else
            putBack += int(m_db.changes());
    }
    return putBack;
}

int ReadingStore::retireWaitingBefore(const QDateTime &before)
{
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return 0;
    const auto ran = m_db.run(QStringLiteral("UPDATE mail SET state = 2 WHERE state = 0 AND received < ?"),
                              {seconds(before)});
    if (!ran) {
        fail(QStringLiteral("retire old mail"), ran.error());
        return 0;
    }
    return int(m_db.changes());
}

std::optional<QString> ReadingStore::mark(const QString &name)
{
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return std::nullopt;
    auto statement = m_db.prepare(QStringLiteral("SELECT value FROM mark WHERE name = ?"));
    if (!statement || !statement->bind({name}))
        return std::nullopt;
    const auto row = statement->step();
    if (!row || !*row)
        return std::nullopt;
    return statement->optionalText(0);
}

void ReadingStore::setMark(const QString &name, const QString &value)
{
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return;
    const auto ran = m_db.run(QStringLiteral("INSERT INTO mark (name, value) VALUES (?, ?) "
                                             "ON CONFLICT(name) DO UPDATE SET value = excluded.value"),
                              {name, value});
    if (!ran)
        fail(QStringLiteral("set a mark"), ran.error());
}

int readTicketsAgain(ReadingStore &store, SettingsStore &settings)
{
    const QString key = QString::fromLatin1(kTicketsReadAgainKey);
    if (settings.boolValue(key))
        return 0;
    settings.setValue(key, true);
    return store.requeue(&ReadingStore::isTicketOrReceipt);
}

} // namespace mivel
