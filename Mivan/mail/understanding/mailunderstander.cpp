#include "mail/understanding/mailunderstander.h"

#include "agent/engines/backgroundaiturns.h"
#include "mail/maillister.h"
#include "mail/understanding/readingrouter.h"
#include "mail/understanding/storequeues.h"
#include "mail/understanding/understandingstatus.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace mivel {

namespace {

// Far enough either way for the store's windows.
const QDateTime &distantPast()
{
    static const QDateTime past = QDateTime::fromSecsSinceEpoch(-62'135'596'800LL, Qt::UTC); // year 1
    return past;
}

const QDateTime &distantFuture()
{
    static const QDateTime future = QDateTime::fromSecsSinceEpoch(253'402'300'799LL, Qt::UTC); // year 9999
    return future;
}

// Clears a flag when the pass ends, however it ends.
struct Clear {
    bool &flag;
    ~Clear() { flag = false; }
};

QCoro::Task<bool> queueThroughLister(MailLister &lister, ReadingStore &store, QDateTime now, bool force)
{
    StoreMailQueue queue(store);
    const bool listed = co_await lister.listNewMail(queue, now, force);
    co_return listed;
}

QueuedMail queuedMail(const ReadingStore::Entry &entry)
{
    QueuedMail mail{entry.header, std::nullopt};
    if (entry.place)
        mail.place = MailPlace{entry.place->account, entry.place->mailbox, entry.place->sent, entry.place->addresses, {}};
    return mail;
}

// The body cut into chunks of `budget` characters from its start, never between the two halves
// of a character outside the basic plane; at most `most` chunks.
QStringList chunks(const QString &body, int budget, int most)
{
    QStringList parts;
    qsizetype at = 0;
    while (at < body.size() && parts.size() < most) {
        qsizetype length = std::min<qsizetype>(budget, body.size() - at);
        if (at + length < body.size() && length > 1 && body[at + length - 1].isHighSurrogate())
            --length;
        parts << body.mid(at, length);
        at += length;
    }
    return parts;
}

} // namespace

QList<KnownPayment> MailUnderstander::knownPayments(const QList<KnownPayment> &expenses, const QDateTime &now)
{
    const QDateTime since = now.addSecs(-kKnownPaymentsSeconds);
    QList<KnownPayment> known;
    for (const KnownPayment &expense : expenses)
        if (expense.amount < 0 && expense.date.isValid() && expense.date >= since)
            known.append(expense);
    std::stable_sort(known.begin(), known.end(),
                     [](const KnownPayment &a, const KnownPayment &b) { return a.date > b.date; });
    if (known.size() > kKnownPayments)
        known.resize(kKnownPayments);
    return known;
}

MailUnderstander::MailUnderstander(Parts parts) : m_parts(std::move(parts)), m_restUntil(distantPast()) {}

bool MailUnderstander::enabled() const
{
    return m_parts.enabled && m_parts.enabled();
}

int MailUnderstander::textBudget() const
{
    const QString id = m_parts.engineId ? m_parts.engineId() : QString();
    return id == QLatin1String("ollama") ? kOllamaBudget : kTextBudget;
}

QCoro::Task<void> MailUnderstander::runPass(QDateTime now, bool force, int limit)
{
    co_await run(now, force, limit);
}

QCoro::Task<int> MailUnderstander::runNow(bool force, int limit)
{
    const QDateTime now = m_parts.clock();
    const int read = co_await run(now, force, limit);
    co_return read;
}

QCoro::Task<int> MailUnderstander::run(QDateTime now, bool force, int limit)
{
    if (!enabled() || m_running)
        co_return 0;
    m_running = true;
    const Clear clear{m_running};
    m_failedInPass.clear();
    if (force) {
        m_restUntil = distantPast();
        // Update offers the mails that couldn't be read once more.
        m_parts.store->retryUnreadableSince(now.addSecs(-kLookBackSeconds));
    }
    publishStatus(false);

    bool mailBusy = false;
    if (m_parts.queueNewMail) {
        const bool listed = co_await m_parts.queueNewMail(now, force);
        mailBusy = !listed;
    }
    publishStatus(mailBusy);
    if (now < m_restUntil)
        co_return 0;

    int total = 0;
    while (limit > 0 && total < limit) {
        const QList<ReadingStore::Entry> batch = nextBatch(now, force);
        if (batch.isEmpty())
            break;
        const Outcome outcome = co_await readEntries(batch, now);
        total += outcome.recorded;
        publishStatus(mailBusy);
        if (outcome.stop)
            break;
    }

    // The follow-up steps hand more to the AI: not once reading was paused or consent withdrawn.
    if (enabled()) {
        if (m_parts.readCalendarEvents)
            co_await m_parts.readCalendarEvents(now);
        if (!m_parts.problem() && m_parts.fileWaitingFiles)
            co_await m_parts.fileWaitingFiles(now);
    }
    if (total > 0 && m_parts.router)
        co_await m_parts.router->applyRecentReadings(now);
    // Mail past the look-back is never offered again: give it up so the waiting count drains.
    m_parts.store->retireWaitingBefore(now.addSecs(-kLookBackSeconds));
    publishStatus(mailBusy);
    co_return total;
}

void MailUnderstander::publishStatus(bool mailBusy)
{
    if (!m_parts.status)
        return;
    const ReadingStore::Counts counts = m_parts.store->counts();
    m_parts.status->setQueued(int(std::min<qint64>(counts.waiting, std::numeric_limits<int>::max())));
    m_parts.status->setMailBusy(mailBusy);
    const std::optional<BackgroundAI::Problem> problem = m_parts.problem();
    m_parts.status->setProblem(problem ? std::optional<QString>(problem->message()) : std::nullopt);
    m_parts.status->setStoreProblem(m_parts.store->problem());
    const qint64 unreadable = m_parts.store->unreadableSince(m_parts.clock().addSecs(-kLookBackSeconds));
    m_parts.status->setUnreadable(int(std::min<qint64>(unreadable, std::numeric_limits<int>::max())),
                                  unreadable > 0 ? m_unreadableReason : QString());
}

QList<ReadingStore::Entry> MailUnderstander::waitingNotFailed(int limit, const QDateTime &from, const QDateTime &to)
{
    // Mails that failed in this pass wait for the next one; ask for as many more as they are.
    QList<ReadingStore::Entry> entries = m_parts.store->waiting(limit + int(m_failedInPass.size()), from, to);
    entries.removeIf([this](const ReadingStore::Entry &entry) { return m_failedInPass.contains(entry.header.messageKey()); });
    if (entries.size() > limit)
        entries.resize(limit);
    return entries;
}

QList<ReadingStore::Entry> MailUnderstander::nextBatch(const QDateTime &now, bool force)
{
    const QList<ReadingStore::Entry> fresh = waitingNotFailed(kWindowQuery, now.addSecs(-kFreshSeconds), distantFuture());
    QList<ReadingStore::Entry> batch = sameSenderBatch(fresh);
    if (!batch.isEmpty())
        return batch;

    const QDateTime hourAgo = now.addSecs(-kLookBackHour);
    m_lookedBack.removeIf([&](const QDateTime &at) { return at < hourAgo; });
    int limit = kWindowQuery;
    if (!force) {
        if (m_lookedBack.size() >= kLookBackPerHour)
            return {};
        limit = std::min<int>(kWindowQuery, kLookBackPerHour - int(m_lookedBack.size()));
    }
    const QList<ReadingStore::Entry> older =
        waitingNotFailed(limit, now.addSecs(-kLookBackSeconds), now.addSecs(-kFreshSeconds));
    return sameSenderBatch(older);
}

void MailUnderstander::countFailure(const QString &key, int tryLimit)
{
    m_parts.store->noteFailure(key, tryLimit);
    m_failedInPass.insert(key);
}

QCoro::Task<MailUnderstander::Outcome> MailUnderstander::readEntries(QList<ReadingStore::Entry> batch, QDateTime now)
{
    QList<MailItem> kept;
    for (const ReadingStore::Entry &entry : batch) {
        std::optional<MailItem> item;
        if (m_parts.loadMailItem)
            item = co_await m_parts.loadMailItem(entry);
        if (!item) {
            countFailure(entry.header.messageKey(), kLoadTryLimit);
            continue;
        }
        // The queued header names the row: what is recorded must land on it, whatever header
        // the loader found.
        item->header = entry.header;
        kept.append(std::move(*item));
    }
    if (kept.isEmpty())
        co_return Outcome{0, true};

    // No background engine chosen: nothing could answer, and counting tries would give the
    // mails up. Rest as for an AI that can't be used.
    if (m_parts.engineId && m_parts.engineId().isEmpty()) {
        m_restUntil = now.addSecs(kRestSeconds);
        co_return Outcome{0, true};
    }
    const int budget = textBudget();
    const int fill = budget / 2;
    Outcome result;
    QList<MailItem> group;
    qsizetype size = 0;
    for (const MailItem &mail : kept) {
        const bool alone = !mail.files.isEmpty() || mail.body.size() > fill;
        if (!group.isEmpty() && (!mail.files.isEmpty() || size + mail.body.size() > fill)) {
            const Outcome read = co_await readBatch(group, budget, now);
            result.recorded += read.recorded;
            if (read.stop)
                co_return Outcome{result.recorded, true};
            group.clear();
            size = 0;
        }
        if (alone) {
            const QList<MailItem> one{mail};
            const Outcome read = co_await readBatch(one, budget, now);
            result.recorded += read.recorded;
            if (read.stop)
                co_return Outcome{result.recorded, true};
        } else {
            group.append(mail);
            size += mail.body.size();
        }
    }
    if (!group.isEmpty()) {
        const Outcome read = co_await readBatch(group, budget, now);
        result.recorded += read.recorded;
        result.stop = read.stop;
    }
    co_return result;
}

QCoro::Task<MailUnderstander::Lists> MailUnderstander::lists(QList<MailItem> mails, QDateTime now)
{
    Lists lists;
    if (m_parts.openBills)
        lists.bills = MailSense::openBills(m_parts.openBills(now), now);
    if (m_parts.knownPayments)
        lists.payments = knownPayments(m_parts.knownPayments(now), now);
    if (m_parts.names) {
        for (const QString &name : m_parts.names()) {
            const QString trimmed = name.trimmed();
            if (!trimmed.isEmpty() && !lists.names.contains(trimmed))
                lists.names.append(trimmed);
        }
    }
    // A walk of every waiting row: off the main thread.
    ReadingStore *store = m_parts.store;
    const QSet<QString> sent = co_await QtConcurrent::run([store] { return store->waitingSentKeys(); });
    for (const MailItem &mail : mails) {
        const QString key = mail.header.messageKey();
        if (sent.contains(key))
            lists.ownKeys.insert(key);
    }
    co_return lists;
}

QCoro::Task<MailUnderstander::Outcome> MailUnderstander::readBatch(QList<MailItem> mails, int budget, QDateTime now)
{
    const Lists gathered = co_await lists(mails, now);
    if (mails.size() == 1 && mails.first().body.size() > budget) {
        const Outcome read = co_await readChunks(mails.first(), gathered, budget, now);
        co_return read;
    }
    const QString prompt =
        readingPrompt(mails, gathered.ownKeys, gathered.names, gathered.bills, gathered.payments, m_parts.zone);
    const Asked asked = co_await ask(prompt);
    if (asked.refused)
        co_return Outcome{0, true};
    std::optional<ReadingsByMail> parsed;
    if (asked.answer)
        parsed = parseReadings(*asked.answer, int(mails.size()), gathered.bills, gathered.payments, now);

    if (parsed) {
        int recorded = 0;
        for (int i = 0; i < mails.size(); ++i) {
            const auto found = parsed->constFind(i + 1);
            if (found != parsed->constEnd()) {
                co_await record(*found, mails[i], now);
                ++recorded;
            } else if (mails.size() > 1) {
                const QList<MailItem> one{mails[i]};
                const Outcome read = co_await readBatch(one, budget, now);
                recorded += read.recorded;
                if (read.stop)
                    co_return Outcome{recorded, true};
            } else {
                m_unreadableReason = QString::fromLatin1(kUnparsedAnswer);
                countFailure(mails[i].header.messageKey(), kTryLimit);
            }
        }
        co_return Outcome{recorded, false};
    }

    const std::optional<BackgroundAI::Problem> problem = m_parts.problem();
    const bool noAnswer = !problem || problem->kind == BackgroundAI::Problem::Kind::NoAnswer;
    if (noAnswer && mails.size() > 1) {
        const Outcome read = co_await readAlone(mails, 0, budget, now, 0);
        co_return read;
    }
    co_return noteFailure(mails, now);
}

QCoro::Task<MailUnderstander::Outcome> MailUnderstander::readAlone(QList<MailItem> mails, int from, int budget,
                                                                   QDateTime now, int recorded)
{
    for (int i = from; i < mails.size(); ++i) {
        const QList<MailItem> one{mails[i]};
        const Outcome read = co_await readBatch(one, budget, now);
        recorded += read.recorded;
        if (read.stop)
            co_return Outcome{recorded, true};
    }
    co_return Outcome{recorded, false};
}

QCoro::Task<MailUnderstander::Outcome> MailUnderstander::readChunks(MailItem mail, Lists lists, int budget,
                                                                    QDateTime now)
{
    QList<MailSense::Reading> readings;
    for (const QString &chunk : chunks(mail.body, budget, kMaxChunks)) {
        MailItem part = mail;
        part.body = chunk;
        const QList<MailItem> one{part};
        const QString prompt = readingPrompt(one, lists.ownKeys, lists.names, lists.bills, lists.payments, m_parts.zone);
        const Asked asked = co_await ask(prompt);
        if (asked.refused)
            co_return Outcome{0, true};
        std::optional<ReadingsByMail> parsed;
        if (asked.answer)
            parsed = parseReadings(*asked.answer, 1, lists.bills, lists.payments, now);
        if (!parsed || !parsed->contains(1)) {
            const QList<MailItem> failed{mail};
            co_return noteFailure(failed, now);
        }
        readings += parsed->value(1);
    }
    co_await record(readings, mail, now);
    co_return Outcome{1, false};
}

QCoro::Task<void> MailUnderstander::record(QList<MailSense::Reading> readings, MailItem mail, QDateTime now)
{
    QList<MailSense::Reading> prepared = readings;
    if (m_parts.router)
        prepared = co_await m_parts.router->prepareReadings(readings, mail, now);
    m_parts.store->markRead(prepared, mail.header.messageKey(), now);
    const bool old = mail.header.received < now.addSecs(-kFreshSeconds);
    if (m_parts.router)
        co_await m_parts.router->routeReadings(prepared, mail, old, now);
    if (old)
        m_lookedBack.append(now);
}

MailUnderstander::Outcome MailUnderstander::noteFailure(const QList<MailItem> &mails, const QDateTime &now)
{
    const std::optional<BackgroundAI::Problem> problem = m_parts.problem();
    if (problem && problem->kind != BackgroundAI::Problem::Kind::NoAnswer) {
        // The AI can't be used: rest, and leave the mails' tries as they are.
        m_restUntil = now.addSecs(kRestSeconds);
        return Outcome{0, true};
    }
    m_unreadableReason = problem ? problem->message() : QString::fromLatin1(kUnparsedAnswer);
    for (const MailItem &mail : mails)
        countFailure(mail.header.messageKey(), kTryLimit);
    return Outcome{0, false};
}

QCoro::Task<MailUnderstander::Asked> MailUnderstander::ask(QString prompt)
{
    if (!enabled() || !m_parts.turns)
        co_return Asked{std::nullopt, true};
    auto refused = std::make_shared<bool>(false);
    // The gate is asked again once the turn is ours: the wait behind other background work can
    // be long, and the user may have paused reading meanwhile.
    BackgroundAI::Work work = [this, refused](QString text, std::shared_ptr<RunHandle> stop) {
        return gatedTurn(std::move(text), std::move(stop), refused);
    };
    const std::optional<QString> answer =
        co_await BackgroundAI::ask(*m_parts.turns, std::move(work), std::move(prompt), m_parts.timeLimit);
    co_return Asked{answer, *refused};
}

QCoro::Task<std::optional<QString>> MailUnderstander::gatedTurn(QString prompt, std::shared_ptr<RunHandle> stop,
                                                                std::shared_ptr<bool> refused)
{
    if (!enabled() || !m_parts.work) {
        *refused = true;
        co_return std::nullopt;
    }
    const std::optional<QString> answer = co_await m_parts.work(std::move(prompt), std::move(stop));
    co_return answer;
}

QCoro::Task<std::optional<QList<MailSense::Reading>>> MailUnderstander::readOne(MailItem item, QDateTime now)
{
    if (!enabled())
        co_return std::nullopt;
    const QStringList names = m_parts.names ? m_parts.names() : QStringList();
    const QList<MailItem> one{item};
    const QString prompt = readingPrompt(one, {}, names, {}, {}, m_parts.zone);
    const Asked asked = co_await ask(prompt);
    if (!asked.answer)
        co_return std::nullopt;
    const std::optional<ReadingsByMail> parsed = parseReadings(*asked.answer, 1, {}, {}, now);
    if (!parsed || !parsed->contains(1))
        co_return std::nullopt;
    QList<MailSense::Reading> readings = parsed->value(1);
    if (m_parts.router)
        readings = co_await m_parts.router->prepareReadings(readings, item, now);
    co_return readings;
}

QCoro::Task<std::optional<QHash<int, QList<MailSense::Reading>>>> MailUnderstander::readItems(QList<MailItem> items,
                                                                                              QDateTime now)
{
    if (items.isEmpty() || !enabled())
        co_return std::nullopt;
    const QStringList names = m_parts.names ? m_parts.names() : QStringList();
    const QString prompt = readingPrompt(items, {}, names, {}, {}, m_parts.zone);
    const Asked asked = co_await ask(prompt);
    if (!asked.answer)
        co_return std::nullopt;
    const std::optional<ReadingsByMail> parsed = parseReadings(*asked.answer, int(items.size()), {}, {}, now);
    if (!parsed)
        co_return std::nullopt;
    QHash<int, QList<MailSense::Reading>> result;
    for (auto it = parsed->constBegin(); it != parsed->constEnd(); ++it) {
        QList<MailSense::Reading> readings = it.value();
        if (m_parts.router)
            readings = co_await m_parts.router->prepareReadings(readings, items[it.key() - 1], now);
        result.insert(it.key(), readings);
    }
    co_return result;
}

QStringList MailUnderstander::accountNames()
{
    const passwd *entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_gecos)
        return {};
    // The GECOS field: the full name, then office and phone fields after commas.
    const QString name = QString::fromUtf8(entry->pw_gecos).section(u',', 0, 0).trimmed();
    if (name.isEmpty())
        return {};
    return {name};
}

std::function<QCoro::Task<bool>(QDateTime, bool)> MailUnderstander::listerQueue(MailLister &lister, ReadingStore &store)
{
    return [&lister, &store](QDateTime now, bool force) { return queueThroughLister(lister, store, now, force); };
}

std::function<QCoro::Task<std::optional<MailItem>>(ReadingStore::Entry)> MailUnderstander::listerLoad(MailLister &lister)
{
    return [&lister](ReadingStore::Entry entry) { return lister.loadItem(queuedMail(entry)); };
}

} // namespace mivel
