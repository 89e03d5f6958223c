#include "mail/understanding/readingstore.h"

#include "mail/understanding/findingsjson.h"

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

// The kinds of a row's findings, kept beside them in `kinds` so the readings of some kinds are found
// without decoding every row: the "kind" texts in stored order, each between two U+001F marks
// ("\x1Fparcel\x1Freceipt\x1F"); "\x1F\x1F" for no findings; NULL when the findings are missing
// or not a JSON list (such a row is decoded to find out). SQLite works the column out itself, in
// triggers, whoever writes the findings. Files made before the column are given it when opened.
#define MIVEL_KINDS_OF(F)                                                                                          \
    "CASE WHEN " F " IS NULL OR json_valid(" F ") = 0 OR json_type(" F ") <> 'array' THEN NULL ELSE "              \
    "char(31) || coalesce((SELECT group_concat(kind, char(31)) FROM (SELECT CASE WHEN json_type(value, '$.kind') "  \
    "= 'text' THEN json_extract(value, '$.kind') END AS kind FROM json_each(" F "))), '') || char(31) END"

constexpr auto kKindsTriggers =
    "CREATE TRIGGER IF NOT EXISTS mail_kinds_insert AFTER INSERT ON mail WHEN NEW.findings IS NOT NULL BEGIN\n"
    "    UPDATE mail SET kinds = " MIVEL_KINDS_OF("NEW.findings") " WHERE rowid = NEW.rowid;\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS mail_kinds_update AFTER UPDATE OF findings ON mail BEGIN\n"
    "    UPDATE mail SET kinds = " MIVEL_KINDS_OF("NEW.findings") " WHERE rowid = NEW.rowid;\n"
    "END;";

constexpr auto kKindsFill = "UPDATE mail SET kinds = " MIVEL_KINDS_OF("findings") " WHERE findings IS NOT NULL";

#undef MIVEL_KINDS_OF

// The layout version in `PRAGMA user_version`: 0, the first; 1, with `kinds`.
constexpr qint64 kLayout = 1;

QString kindMark(const QString &kind)
{
    return QChar(0x1F) + kind + QChar(0x1F);
}

// " AND (kinds IS NULL OR instr(kinds, ?) > 0 OR ...)" with one parameter per kind.
QString kindsCondition(qsizetype count)
{
    QString condition = QStringLiteral(" AND (kinds IS NULL");
    for (qsizetype i = 0; i < count; ++i)
        condition += QStringLiteral(" OR instr(kinds, ?) > 0");
    return condition + u')';
}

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
    if (m_db.isOpen() && !m_reopen)
        return true;
    // A statement failed since (the file was busy a moment, or went away): the next call opens
    // the file anew, and the problem is cleared once it opens.
    m_reopen = false;
    m_db.close();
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
    if (auto moved = migrate(*db); !moved) {
        fail(QStringLiteral("update the layout"), moved.error());
        return false;
    }
    m_db = std::move(*db);
    m_problem.clear();
    return true;
}

std::expected<void, SqliteError> ReadingStore::migrate(SqliteDatabase &db)
{
    const auto layout = db.scalar(QStringLiteral("PRAGMA user_version"));
    if (!layout)
        return std::unexpected(layout.error());
    if (*layout >= kLayout)
        return {};
    auto transaction = SqliteTransaction::begin(db);
    if (!transaction)
        return std::unexpected(transaction.error());
    // Another connection may have moved the file on in the meantime.
    const auto again = db.scalar(QStringLiteral("PRAGMA user_version"));
    if (!again)
        return std::unexpected(again.error());
    if (*again >= kLayout)
        return {};
    const auto hasKinds = db.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('mail') WHERE name = 'kinds'"));
    if (!hasKinds)
        return std::unexpected(hasKinds.error());
    if (*hasKinds == 0)
        if (auto added = db.exec(QStringLiteral("ALTER TABLE mail ADD COLUMN kinds TEXT")); !added)
            return added;
    if (auto made = db.exec(QString::fromUtf8(kKindsTriggers)); !made)
        return made;
    if (auto filled = db.exec(QString::fromUtf8(kKindsFill)); !filled)
        return filled;
    if (auto marked = db.exec(QStringLiteral("PRAGMA user_version = %1").arg(kLayout)); !marked)
        return marked;
    return transaction->commit();
}

void ReadingStore::fail(const QString &what, const SqliteError &error)
{
    const QString problem = QStringLiteral("Mivel can't use its list of mail to read (%1).").arg(error.message);
    m_reopen = true;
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

std::vector<std::optional<QList<MailSense::Reading>>> ReadingStore::decodeRows(const std::vector<FindingsRow> &rows)
{
    std::vector<std::optional<QList<MailSense::Reading>>> decoded(rows.size());
    constexpr std::size_t kRun = 256;
    std::vector<std::size_t> runs;
    for (std::size_t from = 0; from < rows.size(); from += kRun)
        runs.push_back(from);
    auto decodeRun = [&](std::size_t from) {
        for (std::size_t r = from; r < std::min(from + kRun, rows.size()); ++r) {
            auto findings = findings::decodeFindings(rows[r].findings);
            if (findings)
                decoded[r] = std::move(*findings);
        }
    };
    if (runs.size() <= 1) {
        for (std::size_t from : runs)
            decodeRun(from);
    } else {
        QtConcurrent::blockingMap(runs, decodeRun);
    }
    return decoded;
}

std::optional<std::vector<ReadingStore::FindingsRow>> ReadingStore::findingsRows(const QString &sql, const QList<SqliteValue> &values)
{
    std::vector<FindingsRow> rows;
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return std::nullopt;
    auto statement = m_db.prepare(sql);
    if (!statement) {
        fail(QStringLiteral("read findings"), statement.error());
        return std::nullopt;
    }
    if (const auto bound = statement->bind(std::span<const SqliteValue>(values.constData(), values.size())); !bound) {
        fail(QStringLiteral("read findings"), bound.error());
        return std::nullopt;
    }
    while (true) {
        const auto row = statement->step();
        if (!row) {
            fail(QStringLiteral("read findings"), row.error());
            return std::nullopt;
        }
        if (!*row)
            break;
        if (statement->isNull(0) || statement->isNull(1))
            continue;
        rows.push_back({statement->text(0), statement->text(1).toUtf8()});
    }
    return rows;
}

QList<std::pair<QString, MailSense::Reading>> ReadingStore::readingsSince(const QDateTime &since)
{
    return readings(since, nullptr);
}

QList<std::pair<QString, MailSense::Reading>> ReadingStore::readingsSince(const QDateTime &since,
                                                                          const QSet<QString> &kinds)
{
    if (kinds.isEmpty())
        return {};
    return readings(since, &kinds);
}

QList<std::pair<QString, MailSense::Reading>> ReadingStore::readings(const QDateTime &since, const QSet<QString> *kinds)
{
    // The rows are read under the lock; their findings are decoded after it (other callers needn't
    // wait for that). With kinds asked, SQLite leaves out the rows that have none of them.
    QList<SqliteValue> values{seconds(since)};
    QString sql = QStringLiteral("SELECT key, findings FROM mail WHERE state = 1 AND received >= ?");
    if (kinds) {
        sql += kindsCondition(kinds->size());
        for (const QString &kind : *kinds)
            values.append(kindMark(kind));
    }
    sql += QStringLiteral(" ORDER BY received");
    const auto rows = findingsRows(sql, values);
    if (!rows)
        return {};
    auto decoded = decodeRows(*rows);
    qsizetype total = 0;
    for (const auto &findings : decoded)
        total += findings ? findings->size() : 0;
    QList<std::pair<QString, MailSense::Reading>> readings;
    readings.reserve(total); // a reading is large: no growing copies
    for (std::size_t r = 0; r < rows->size(); ++r) {
        auto &findings = decoded[r];
        if (!findings)
            continue;
        const QString &key = (*rows)[r].key;
        for (qsizetype i = 0; i < findings->size(); ++i) {
            MailSense::Reading &reading = (*findings)[i];
            if (kinds && !kinds->contains(reading.kind))
                continue;
            // The id tells the reading's place among all of the mail's findings, asked for or not.
            readings.emplaceBack(i == 0 ? key : key + u'#' + QString::number(i), std::move(reading));
        }
        findings.reset(); // what's moved out goes now, while it's still in the cache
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

std::optional<ReadingStore::Place> ReadingStore::place(const QString &key)
{
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return std::nullopt;
    auto statement = m_db.prepare(QStringLiteral("SELECT place FROM mail WHERE key = ?"));
    if (!statement || !statement->bind({key}))
        return std::nullopt;
    const auto row = statement->step();
    if (!row || !*row)
        return std::nullopt;
    return decodePlace(statement->optionalText(0));
}

int ReadingStore::requeue(const std::function<bool(const MailSense::Reading &)> &test)
{
    return requeueWhere(nullptr, test);
}

int ReadingStore::requeue(const QSet<QString> &kinds, const std::function<bool(const MailSense::Reading &)> &test)
{
    if (kinds.isEmpty())
        return 0;
    return requeueWhere(&kinds, test);
}

int ReadingStore::requeueWhere(const QSet<QString> *kinds, const std::function<bool(const MailSense::Reading &)> &test)
{
    QList<SqliteValue> values;
    QString sql = QStringLiteral("SELECT key, findings FROM mail WHERE state = 1");
    if (kinds) {
        sql += kindsCondition(kinds->size());
        for (const QString &kind : *kinds)
            values.append(kindMark(kind));
    }
    const auto rows = findingsRows(sql, values);
    if (!rows || rows->empty())
        return 0;
    const auto decoded = decodeRows(*rows);
    QStringList keys;
    for (std::size_t r = 0; r < rows->size(); ++r) {
        const auto &findings = decoded[r];
        if (findings && std::any_of(findings->begin(), findings->end(), [&](const MailSense::Reading &reading) {
                return (!kinds || kinds->contains(reading.kind)) && test(reading);
            }))
            keys.append((*rows)[r].key);
    }
    if (keys.isEmpty())
        return 0;
    // One statement over all the keys: one write to the disk, not one per mail. A mail whose state
    // changed since it was read above (given up, or already put back) is left as it is.
    QJsonArray keyList;
    for (const QString &key : keys)
        keyList.append(key);
    const QString keysText = QString::fromUtf8(QJsonDocument(keyList).toJson(QJsonDocument::Compact));
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return 0;
    const auto ran = m_db.run(QStringLiteral("UPDATE mail SET state = 0, tries = 0 WHERE state = 1 AND key IN "
                                             "(SELECT value FROM json_each(?))"),
                              {keysText});
    if (!ran) {
        fail(QStringLiteral("requeue"), ran.error());
        return 0;
    }
    return int(m_db.changes());
}

qint64 ReadingStore::unreadableSince(const QDateTime &since)
{
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return 0;
    auto statement = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM mail WHERE state = 2 AND tries > 0 AND received >= ?"));
    if (!statement || !statement->bind({seconds(since)}))
        return 0;
    const auto row = statement->step();
    if (!row || !*row)
        return 0;
    return statement->int64(0);
}

int ReadingStore::retryUnreadableSince(const QDateTime &since)
{
    QMutexLocker locker(&m_lock);
    if (!ensureOpen())
        return 0;
    const auto ran = m_db.run(QStringLiteral("UPDATE mail SET state = 0, tries = 0 WHERE state = 2 AND tries > 0 "
                                             "AND received >= ?"),
                              {seconds(since)});
    if (!ran) {
        fail(QStringLiteral("try unread mail again"), ran.error());
        return 0;
    }
    return int(m_db.changes());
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
    return store.requeue({QStringLiteral("booking"), QStringLiteral("receipt")}, &ReadingStore::isTicketOrReceipt);
}

} // namespace mivel
