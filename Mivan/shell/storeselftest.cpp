#include "shell/storeselftest.h"

#include "agent/chat/activitylog.h"
#include "agent/chat/savedchat.h"
#include "app/environment.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "mail/attachmentfiling.h"
#include "mail/mailids.h"
#include "mail/understanding/readingstore.h"
#include "mcp/facts.h"
#include "memory/memorystore.h"
#include "money/bills.h"
#include "money/moneystore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mivel {
namespace {

constexpr auto kWrite = "--selftest-stores";
constexpr auto kCheck = "--selftest-stores-check";

// Every record the self-test writes carries this text and its sequence number ("Crash check s17").
const QString kMark = QStringLiteral("Crash check s");

// The first moment of the records' dates; record n is n seconds (or minutes, days) after it.
QDateTime epoch()
{
    return QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
}

QString marked(qint64 seq)
{
    return kMark + QString::number(seq);
}

// The sequence number of a text written by marked(); none for any other text.
std::optional<qint64> seqOf(const QString &text)
{
    if (!text.startsWith(kMark))
        return std::nullopt;
    bool ok = false;
    const qint64 seq = text.mid(kMark.size()).toLongLong(&ok);
    return ok && seq > 0 ? std::optional(seq) : std::nullopt;
}

void say(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The bytes of the copied-in file of record `seq`: a PDF-looking megabyte that names its record
// throughout, so a file cut short or mixed with another reads as damaged.
QByteArray fileBytes(qint64 seq)
{
    const QByteArray line = "%PDF-1.4 " + marked(seq).toUtf8() + " ";
    QByteArray bytes;
    bytes.reserve(1 << 20);
    while (bytes.size() < (1 << 20))
        bytes += line;
    bytes += "\n%%EOF\n";
    return bytes;
}

QString fileNameFor(qint64 seq)
{
    return QStringLiteral("crash-check-s%1.pdf").arg(seq);
}

// One store under test: how it says what it holds, and how one record is written.
struct Probe {
    QString name;
    // How many of the newest records the store keeps (0: all of them).
    qint64 keeps = 0;
    // Whether it opened: empty for yes, else why not.
    std::function<QString()> problem;
    // The sequence numbers it holds whole; damaged records go to `bad` with why.
    std::function<QList<qint64>(QMap<qint64, QString> &bad)> held;
    // Writes record `seq`; empty for saved, else the store's message.
    std::function<QString(qint64 seq)> write;
    qint64 next = 1;
};

// The stores of this run's data folder and settings, each through its own code.
class Stores
{
public:
    Stores()
        : m_folder(dataFolder())
        , m_settings(settingsDefaults())
        , m_facts(Facts::defaultPath())
        , m_journal(QDir(m_folder).filePath(QLatin1String(UndoJournal::kFileName)))
        , m_activity(QDir(m_folder).filePath(QLatin1String(ActivityLog::kFileName)))
        , m_chats(m_folder)
        , m_money(MoneyStore::defaultFile())
        , m_bills(m_folder)
        , m_memory(MemoryStore::defaultPath())
        , m_readings(m_folder + QStringLiteral("/understanding.sqlite"))
        , m_mailFiles(m_folder + QStringLiteral("/mail-files"))
    {
        AttachmentFiler::sweepInterruptedCopies(m_mailFiles); // as the mail area's filer does when made
        auto ids = MailIds::open(m_folder + QStringLiteral("/mail-ids.sqlite"));
        if (ids)
            m_ids.emplace(std::move(*ids));
        else
            m_idsProblem = ids.error();
        m_probes = {settings(), facts(), undo(), activity(), chats(), money(), bills(), memory(), understanding(),
                    mailIds(), mailFiles()};
    }

    std::vector<Probe> &probes() { return m_probes; }
    [[nodiscard]] QString folder() const { return m_folder; }
    [[nodiscard]] QString settingsFile() const { return m_settings.fileName(); }

private:
    Probe settings()
    {
        const QString prefix = QStringLiteral("crashCheck.s");
        Probe p{QStringLiteral("settings"), 100, {}, {}, {}};
        p.problem = [] { return QString(); };
        p.held = [this, prefix](QMap<qint64, QString> &bad) {
            QList<qint64> seqs;
            const QVariantMap all = m_settings.dictionary();
            for (auto it = all.begin(); it != all.end(); ++it) {
                if (!it.key().startsWith(prefix))
                    continue;
                const qint64 seq = it.key().mid(prefix.size()).toLongLong();
                if (it.value().toString() == marked(seq))
                    seqs << seq;
                else
                    bad.insert(seq, QStringLiteral("holds \"%1\"").arg(it.value().toString()));
            }
            return seqs;
        };
        p.write = [this, prefix](qint64 seq) {
            m_settings.setValue(prefix + QString::number(seq), marked(seq));
            const QString error = m_settings.writeError();
            if (error.isEmpty())
                m_settings.remove(prefix + QString::number(seq - 100));
            return error;
        };
        return p;
    }

    Probe facts()
    {
        Probe p{QStringLiteral("facts"), 100, {}, {}, {}};
        p.problem = [] { return QString(); };
        p.held = [this](QMap<qint64, QString> &bad) {
            QList<qint64> seqs;
            for (const Fact &fact : m_facts.all()) {
                if (const auto seq = seqOf(fact.text)) {
                    if (fact.id == idFor(QStringLiteral("fact"), *seq) && fact.created.isValid())
                        seqs << *seq;
                    else
                        bad.insert(*seq, QStringLiteral("its id or date changed"));
                }
            }
            return seqs;
        };
        p.write = [this](qint64 seq) {
            const Fact fact{idFor(QStringLiteral("fact"), seq), marked(seq), epoch().addSecs(seq)};
            const QUuid old = idFor(QStringLiteral("fact"), seq - 100);
            const auto saved = m_facts.locked([&](Facts::Held &held) {
                return held.modify([&](QList<Fact> &list) {
                    Facts::add(fact, list);
                    Facts::removeID(old, list);
                });
            });
            return saved ? QString() : saved.error();
        };
        return p;
    }

    Probe undo()
    {
        Probe p{QStringLiteral("undo"), UndoJournal::kMaxEntries, {}, {}, {}};
        p.problem = [] { return QString(); };
        p.held = [this](QMap<qint64, QString> &bad) {
            QList<qint64> seqs;
            for (const UndoJournal::Entry &entry : m_journal.entries()) {
                if (const auto seq = seqOf(entry.title)) {
                    if (entry.id == idFor(QStringLiteral("undo"), *seq) && entry.moves.size() == 1
                        && entry.moves.first().to == QStringLiteral("/crash/s%1").arg(*seq))
                        seqs << *seq;
                    else
                        bad.insert(*seq, QStringLiteral("its id or moves changed"));
                }
            }
            return seqs;
        };
        p.write = [this](qint64 seq) {
            UndoJournal::Entry entry;
            entry.id = idFor(QStringLiteral("undo"), seq);
            entry.date = epoch().addSecs(seq);
            entry.title = marked(seq);
            entry.moves = {UndoJournal::Move{QStringLiteral("/crash/from"), QStringLiteral("/crash/s%1").arg(seq), {}}};
            m_journal.append(entry);
            const auto saved = m_journal.save();
            return saved ? QString() : saved.error();
        };
        return p;
    }

    Probe activity()
    {
        Probe p{QStringLiteral("activity"), ActivityLog::kMaxEntries, {}, {}, {}};
        p.problem = [] { return QString(); };
        p.held = [this](QMap<qint64, QString> &bad) {
            QList<qint64> seqs;
            for (const ActivityEntry &entry : m_activity.entries()) {
                if (const auto seq = seqOf(entry.title)) {
                    if (entry.detail == QStringLiteral("detail %1").arg(*seq) && entry.date.isValid())
                        seqs << *seq;
                    else
                        bad.insert(*seq, QStringLiteral("its detail or date changed"));
                }
            }
            return seqs;
        };
        p.write = [this](qint64 seq) {
            ActivityEntry entry;
            entry.id = idFor(QStringLiteral("activity"), seq);
            entry.date = epoch().addSecs(seq);
            entry.tool = QStringLiteral("crash_check");
            entry.title = marked(seq);
            entry.detail = QStringLiteral("detail %1").arg(seq);
            entry.origin = QStringLiteral("chat");
            m_activity.add(entry);
            const auto saved = m_activity.flush();
            return saved ? QString() : saved.error();
        };
        return p;
    }

    Probe chats()
    {
        Probe p{QStringLiteral("chats"), ChatArchive::kOrdinaryLimit, {}, {}, {}};
        p.problem = [] { return QString(); };
        p.held = [this](QMap<qint64, QString> &bad) {
            QList<qint64> seqs;
            for (const SavedChat &chat : m_chats.loadAll()) {
                if (const auto seq = seqOf(chat.title)) {
                    if (chat == chatFor(*seq))
                        seqs << *seq;
                    else
                        bad.insert(*seq, QStringLiteral("its turns changed"));
                }
            }
            return seqs;
        };
        p.write = [this](qint64 seq) {
            const auto saved = m_chats.save(chatFor(seq));
            return saved ? QString() : saved.error();
        };
        return p;
    }

    Probe money()
    {
        const QString refPrefix = QStringLiteral("crash:s");
        Probe p{QStringLiteral("money"), 200, {}, {}, {}};
        p.problem = [] { return QString(); };
        p.held = [this](QMap<qint64, QString> &bad) {
            QList<qint64> seqs;
            for (const Expense &record : m_money.stored()) {
                if (const auto seq = seqOf(record.merchant)) {
                    if (record.amount == amountFor(*seq) && record.date == epoch().addSecs(*seq * 60))
                        seqs << *seq;
                    else
                        bad.insert(*seq, QStringLiteral("its amount or date changed"));
                }
            }
            return seqs;
        };
        p.write = [this, refPrefix](qint64 seq) {
            Expense record;
            record.id = idFor(QStringLiteral("money"), seq);
            record.date = epoch().addSecs(seq * 60);
            record.merchant = marked(seq);
            record.amount = amountFor(seq);
            record.currency = QStringLiteral("EUR");
            record.category = ExpenseCategory::Shopping;
            record.source = QStringLiteral("crash-check.csv");
            record.ref = refPrefix + QString::number(seq);
            const auto added = m_money.add({record}, QTimeZone::utc());
            if (!added)
                return added.error();
            if (*added != 1)
                return QStringLiteral("the ledger took %1 records instead of 1").arg(*added);
            m_money.removeRef(refPrefix + QString::number(seq - 200));
            return QString();
        };
        return p;
    }

    Probe bills()
    {
        Probe p{QStringLiteral("bills"), 100, {}, {}, {}};
        p.problem = [] { return QString(); };
        p.held = [this](QMap<qint64, QString> &bad) {
            QList<qint64> seqs;
            for (const Bill &bill : m_bills.list().store().value().list) {
                if (const auto seq = seqOf(bill.ref.value_or(QString()))) {
                    if (bill.payee == QStringLiteral("Crash Check Power") && bill.amount == amountFor(*seq))
                        seqs << *seq;
                    else
                        bad.insert(*seq, QStringLiteral("its payee or amount changed"));
                }
            }
            return seqs;
        };
        p.write = [this](qint64 seq) {
            Bill bill;
            bill.id = idFor(QStringLiteral("bill"), seq);
            bill.payee = QStringLiteral("Crash Check Power");
            bill.amount = amountFor(seq);
            bill.currency = QStringLiteral("EUR");
            bill.due = epoch().addDays(seq);
            bill.ref = marked(seq);
            bill.status = Bill::Status::Due;
            bill.source = QStringLiteral("crash-check");
            const auto added = m_bills.addFindings({Finding<Bill>{bill, 0.9, QStringLiteral("crash check")}});
            if (!added.saved)
                return added.saved.error();
            const QString old = marked(seq - 100);
            m_bills.list().store().update([&old](FoundKept<Bill> &kept) {
                std::erase_if(kept.list, [&old](const Bill &b) { return b.ref == old; });
            });
            return QString();
        };
        return p;
    }

    Probe memory()
    {
        Probe p{QStringLiteral("memory"), 0, {}, {}, {}};
        p.problem = [this] {
            const auto opened = m_memory.opened().result();
            return opened ? QString() : opened.error().message;
        };
        p.held = [this](QMap<qint64, QString> &bad) {
            QList<qint64> seqs;
            const auto clips = m_memory.recentClips(1'000'000).result();
            if (!clips) {
                bad.insert(0, clips.error().message);
                return seqs;
            }
            for (const MemoryHit &hit : *clips) {
                if (const auto seq = seqOf(hit.snippet)) {
                    if (hit.at == epoch().addSecs(*seq) && hit.app == QStringLiteral("Crash Check"))
                        seqs << *seq;
                    else
                        bad.insert(*seq, QStringLiteral("its time or app changed"));
                }
            }
            return seqs;
        };
        p.write = [this](qint64 seq) {
            const auto id = m_memory
                                .insertClip(epoch().addSecs(seq), QStringLiteral("Crash Check"),
                                            QStringLiteral("crash-check.desktop"), marked(seq))
                                .result();
            return id ? QString() : id.error().message;
        };
        return p;
    }

    Probe understanding()
    {
        Probe p{QStringLiteral("understanding"), 0, {}, {}, {}};
        p.problem = [this] { return m_readings.isOpen() ? QString() : m_readings.problem(); };
        p.held = [this](QMap<qint64, QString> &bad) {
            QList<qint64> seqs;
            const QList<ReadingStore::Entry> waiting =
                m_readings.waiting(1'000'000, epoch(), epoch().addYears(100));
            if (!m_readings.problem().isEmpty())
                bad.insert(0, m_readings.problem());
            for (const ReadingStore::Entry &entry : waiting) {
                if (const auto seq = seqOf(entry.header.subject)) {
                    if (entry.header == headerFor(*seq))
                        seqs << *seq;
                    else
                        bad.insert(*seq, QStringLiteral("its header changed"));
                }
            }
            return seqs;
        };
        p.write = [this](qint64 seq) {
            const int added = m_readings.queue({{headerFor(seq), std::nullopt}});
            if (added == 1)
                return QString();
            const QString problem = m_readings.problem();
            return problem.isEmpty() ? QStringLiteral("the mail was already queued") : problem;
        };
        return p;
    }

    Probe mailIds()
    {
        Probe p{QStringLiteral("mailids"), 0, {}, {}, {}};
        p.problem = [this] { return m_idsProblem; };
        p.held = [this](QMap<qint64, QString> &bad) {
            QList<qint64> seqs;
            if (!m_ids)
                return seqs;
            // Numbers are given in order and never again; a run of unused ones ends the walk.
            for (qint64 id = 1, misses = 0; misses < 1000; ++id) {
                const auto message = m_ids->messageFor(id);
                if (!message) {
                    bad.insert(0, message.error());
                    break;
                }
                if (!*message) {
                    ++misses;
                    continue;
                }
                misses = 0;
                const QString text = **message;
                const auto seq = seqOf(text.mid(1, text.size() - QStringLiteral("@mivel.test>").size() - 1));
                if (!seq)
                    continue;
                const auto again = m_ids->idFor(text);
                if (again && *again == id)
                    seqs << *seq;
                else
                    bad.insert(*seq, QStringLiteral("its number changed"));
            }
            return seqs;
        };
        p.write = [this](qint64 seq) {
            if (!m_ids)
                return m_idsProblem;
            const auto id = m_ids->idFor(QLatin1Char('<') + marked(seq) + QStringLiteral("@mivel.test>"));
            return id ? QString() : id.error();
        };
        return p;
    }

    Probe mailFiles()
    {
        Probe p{QStringLiteral("mailfiles"), 10, {}, {}, {}};
        p.problem = [] { return QString(); };
        p.held = [this](QMap<qint64, QString> &bad) {
            QList<qint64> seqs;
            static const QRegularExpression name(QStringLiteral("^crash-check-s(\\d+)\\.pdf$"));
            const QStringList names = QDir(m_mailFiles).entryList(QDir::Files);
            for (const QString &file : names) {
                const auto match = name.match(file);
                if (!match.hasMatch())
                    continue;
                const qint64 seq = match.captured(1).toLongLong();
                QFile f(QDir(m_mailFiles).filePath(file));
                if (f.open(QIODevice::ReadOnly) && f.readAll() == fileBytes(seq))
                    seqs << seq;
                else
                    bad.insert(seq, QStringLiteral("the file is cut short or damaged (%1 bytes)").arg(f.size()));
            }
            return seqs;
        };
        p.write = [this](qint64 seq) {
            if (!ensurePrivateFolder(m_mailFiles))
                return QStringLiteral("Couldn't make %1").arg(m_mailFiles);
            const auto written =
                AttachmentFiler::writeNewFile(QDir(m_mailFiles).filePath(fileNameFor(seq)), fileBytes(seq));
            if (!written)
                return written.error();
            QFile::remove(QDir(m_mailFiles).filePath(fileNameFor(seq - 10)));
            return QString();
        };
        return p;
    }

    static QUuid idFor(const QString &store, qint64 seq)
    {
        static const QUuid space(QStringLiteral("{6f1c2f55-2d0e-4c4e-9a57-7d1f0c3b9e21}"));
        return QUuid::createUuidV5(space, store + QLatin1Char(':') + QString::number(seq));
    }

    static double amountFor(qint64 seq) { return -(double(seq) + 0.25); }

    static SavedChat chatFor(qint64 seq)
    {
        SavedChat chat;
        chat.id = idFor(QStringLiteral("chat"), seq);
        chat.title = marked(seq);
        chat.created = epoch().addSecs(seq);
        chat.updated = epoch().addSecs(seq);
        SavedChat::SavedTurn turn;
        turn.prompt = QStringLiteral("prompt %1").arg(seq);
        turn.items = {SavedChat::SavedItem{SavedChat::SavedItem::Text{QStringLiteral("answer %1").arg(seq)}}};
        chat.turns = {turn};
        return chat;
    }

    static MailHeader headerFor(qint64 seq)
    {
        MailHeader header;
        header.ref = MailHeader::Local{seq, 1};
        header.messageID = QStringLiteral("<crash-%1@mivel.test>").arg(seq);
        header.subject = marked(seq);
        header.sender = QStringLiteral("crash@mivel.test");
        header.received = epoch().addSecs(seq);
        return header;
    }

    QString m_folder;
    SettingsStore &m_settings;
    Facts m_facts;
    UndoJournal m_journal;
    ActivityLog m_activity;
    ChatArchive m_chats;
    MoneyStore m_money;
    Bills m_bills;
    MemoryStore m_memory;
    ReadingStore m_readings;
    QString m_mailFiles;
    std::optional<MailIds> m_ids;
    QString m_idsProblem;
    std::vector<Probe> m_probes;
};

// Set-aside files ("name.unreadable-…", "name.locked-…") and temporary files writes left behind.
void reportFolder(const QString &folder)
{
    static const QRegularExpression aside(QStringLiteral("\\.(unreadable|locked)-"));
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (aside.match(name).hasMatch())
            say(QStringLiteral("aside %1").arg(dir.filePath(name)));
        else if (name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1String(".lock")))
            say(QStringLiteral("litter %1").arg(dir.filePath(name)));
    }
}

void report(Stores &stores)
{
    for (Probe &probe : stores.probes()) {
        const QString problem = probe.problem();
        say(problem.isEmpty() ? QStringLiteral("store %1 ok").arg(probe.name)
                              : QStringLiteral("store %1 failed %2").arg(probe.name, oneLine(problem)));
        say(QStringLiteral("keeps %1 %2").arg(probe.name).arg(probe.keeps));
        QMap<qint64, QString> bad;
        QList<qint64> seqs = probe.held(bad);
        std::sort(seqs.begin(), seqs.end());
        QString line = QStringLiteral("have ") + probe.name;
        for (const qint64 seq : std::as_const(seqs))
            line += QLatin1Char(' ') + QString::number(seq);
        say(line);
        for (auto it = bad.begin(); it != bad.end(); ++it)
            say(QStringLiteral("bad %1 %2 %3").arg(probe.name).arg(it.key()).arg(oneLine(it.value())));
        qint64 highest = seqs.isEmpty() ? 0 : seqs.last();
        if (!bad.isEmpty())
            highest = std::max(highest, bad.lastKey());
        probe.next = highest + 1;
    }
    for (const QString &folder : {stores.folder(), stores.folder() + QStringLiteral("/chats"),
                                  stores.folder() + QStringLiteral("/mail-files"),
                                  QFileInfo(stores.settingsFile()).absolutePath()})
        reportFolder(folder);
    say(QStringLiteral("ready"));
}

} // namespace

bool isStoreSelfTest(const QStringList &arguments)
{
    return arguments.contains(QLatin1String(kWrite)) || arguments.contains(QLatin1String(kCheck));
}

int runStoreSelfTest(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Mivel"));
    if (!isTestRun()) {
        std::fputs("Mivel: the stores' self-test runs only as a test run\n", stderr);
        return 2;
    }
    Stores stores;
    report(stores);
    if (QCoreApplication::arguments().contains(QLatin1String(kCheck)))
        return 0;
    for (;;) {
        for (Probe &probe : stores.probes()) {
            const qint64 seq = probe.next;
            const QString failure = probe.write(seq);
            // A refused record keeps its number: a store may still write it later from memory.
            ++probe.next;
            if (failure.isEmpty())
                say(QStringLiteral("ack %1 %2").arg(probe.name).arg(seq));
            else
                say(QStringLiteral("fail %1 %2 %3").arg(probe.name).arg(seq).arg(oneLine(failure)));
        }
        // Events the stores posted (the chats' change notice) are handled between rounds.
        QCoreApplication::processEvents();
    }
}

} // namespace mivel
