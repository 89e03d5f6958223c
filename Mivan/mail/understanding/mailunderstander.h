#pragma once

// MailUnderstander: the background reader of mail understanding.
//
// A pass lists new mail into the reading store, then takes waiting mail in small batches (one
// sender domain, at most 5, fresh mail of the last three days first, newest first; older mail
// back to 120 days at most 150 an hour unless the pass is forced), loads each mail, asks the
// user's AI through the process's one background turn with the reading prompt, records the
// parsed readings and hands them to the ReadingRouter.
//
// - Budgets: one request carries at most half the text budget of mail bodies (the budget is
//   60,000 characters for a local Ollama engine, else 150,000); a mail with attachments or a long
//   body is read alone; a body longer than the whole budget is read in chunks of the budget,
//   at most kMaxChunks of them (the rest of such a mail is not read).
// - Failures: a mail that can't be loaded counts a try (given up at 8); an answer that misses a
//   mail or doesn't parse reads the mails of a group one by one, and a single mail counts a try
//   (given up at 3). A mail that failed isn't offered again in the same pass, so one pass never
//   spends more than one request per failing mail. When the AI itself can't be used (any recorded problem but "no answer") the
//   pass ends and the reader rests 600 s without charging the mails; a forced pass lifts the
//   rest.
// - The gate (consent given, reading not paused) is checked at the start of a pass and again
//   right before every request reaches the AI, so pausing stops a running pass before its next
//   request.
//
// Lives on the main thread; its operations interleave only at their awaits, and `running`
// keeps passes from overlapping.

#include "agent/engines/backgroundai.h"
#include "mail/mailitem.h"
#include "mail/understanding/readingpasses.h"
#include "mail/understanding/readingprompt.h"
#include "mail/understanding/readingstore.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <optional>

namespace mivel {

class BackgroundAITurns;
class MailLister;
class ReadingRouter;
class UnderstandingStatus;

class MailUnderstander final : public ReadingPasses
{
public:
    static constexpr qint64 kFreshSeconds = 259'200;       // 3 days
    static constexpr qint64 kLookBackSeconds = 10'368'000; // 120 days
    static constexpr int kWindowQuery = 10;
    static constexpr int kLookBackPerHour = 150;
    static constexpr qint64 kLookBackHour = 3'600;
    static constexpr int kOllamaBudget = 60'000;
    static constexpr int kTextBudget = 150'000;
    static constexpr int kMaxChunks = 5;
    static constexpr int kTryLimit = 3;
    // Why a mail couldn't be read when the AI answered, but not in a way Mivel can use.
    static constexpr auto kUnparsedAnswer = "your AI's answers couldn't be understood";
    static constexpr int kLoadTryLimit = 8;
    static constexpr qint64 kRestSeconds = 600;
    static constexpr qint64 kKnownPaymentsSeconds = 3'888'000; // 45 days
    static constexpr int kKnownPayments = 40;

    // Pass limits of the starters: the scheduler and the consent window, and the update command.
    static constexpr int kScheduledLimit = 200;
    static constexpr int kUpdateLimit = 40;

    struct Parts {
        ReadingStore *store = nullptr;
        ReadingRouter *router = nullptr;
        // The process's one background turn (the app's one).
        BackgroundAITurns *turns = nullptr;
        // The work of one AI turn; the chosen light background engine by default.
        BackgroundAI::Work work = &BackgroundAI::answerWithChosenEngine;
        std::chrono::milliseconds timeLimit = BackgroundAI::kReadingLimit;
        // The last problem of background turns (BackgroundAI::lastProblem by default).
        std::function<std::optional<BackgroundAI::Problem>()> problem = &BackgroundAI::lastProblem;
        // Whether mail may go to the AI (understandingEnabled); asked before every request.
        std::function<bool()> enabled;
        // The id of the background engine ("ollama" reads with the smaller budget); empty when
        // no engine is chosen (the reader then rests instead of charging the mails).
        std::function<QString()> engineId;
        // Lists new mail into the store; false when mail was busy. None: nothing is listed.
        std::function<QCoro::Task<bool>(QDateTime now, bool force)> queueNewMail;
        // One waiting mail loaded in full; nothing when it can't be read.
        std::function<QCoro::Task<std::optional<MailItem>>(ReadingStore::Entry entry)> loadMailItem;
        // The stored bills and the ledger's expenses; the reader offers the AI the open bills
        // (MailSense::openBills) and the known payments (knownPayments). None while their
        // stores don't exist.
        std::function<QList<MailSense::OpenBill>(QDateTime now)> openBills;
        std::function<QList<KnownPayment>(QDateTime now)> knownPayments;
        // The person's names (profile name, the account's full name).
        std::function<QStringList()> names = &MailUnderstander::accountNames;
        // Follow-up steps of a pass: calendar events, then files that waited for reading (the
        // latter only while no AI problem is recorded).
        std::function<QCoro::Task<void>(QDateTime now)> readCalendarEvents;
        std::function<QCoro::Task<void>(QDateTime now)> fileWaitingFiles;
        // Where the waiting count, mail busy and the AI's problem are shown (main thread).
        UnderstandingStatus *status = nullptr;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    explicit MailUnderstander(Parts parts);

    // One pass: the number of mails read and recorded; 0 when understanding is off, a pass is
    // under way or the reader rests (a forced pass lifts the rest).
    QCoro::Task<int> run(QDateTime now, bool force, int limit);
    // A pass for the consent window and the Update control.
    QCoro::Task<void> runPass(QDateTime now, bool force, int limit) override;
    // A pass at the clock's time.
    QCoro::Task<int> runNow(bool force, int limit);
    // The readings of one item (a document, a photo) read alone outside a pass: no own-mail keys,
    // bills or payments; nothing when understanding is off or the AI gave no usable answer.
    QCoro::Task<std::optional<QList<MailSense::Reading>>> readOne(MailItem item, QDateTime now);

    // The readings of a few items (calendar events read as mail) in one request, by item number
    // from 1, each item's readings prepared by the router; nothing when understanding is off or
    // the AI gave no usable answer. The calendar bookings' ReadBatch.
    QCoro::Task<std::optional<QHash<int, QList<MailSense::Reading>>>> readItems(QList<MailItem> items, QDateTime now);

    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] QDateTime restUntil() const { return m_restUntil; }
    [[nodiscard]] const QList<QDateTime> &lookedBack() const { return m_lookedBack; }

    // The next batch of waiting mail; empty when there is none to read.
    [[nodiscard]] QList<ReadingStore::Entry> nextBatch(const QDateTime &now, bool force);

    // The payments offered to the AI: expenses with a negative amount dated within 45 days
    // before `now`, newest first, at most 40.
    [[nodiscard]] static QList<KnownPayment> knownPayments(const QList<KnownPayment> &expenses, const QDateTime &now);

    // The full name of the computer account (its GECOS name), as a one-item list; empty when
    // it has none.
    [[nodiscard]] static QStringList accountNames();

    // The queue and load steps over the mail lister and the reading store.
    [[nodiscard]] static std::function<QCoro::Task<bool>(QDateTime, bool)> listerQueue(MailLister &lister,
                                                                                        ReadingStore &store);
    [[nodiscard]] static std::function<QCoro::Task<std::optional<MailItem>>(ReadingStore::Entry)>
    listerLoad(MailLister &lister);

private:
    struct Outcome {
        int recorded = 0;
        bool stop = false;
    };
    // What one request to the AI gave: its answer, or that the gate refused it.
    struct Asked {
        std::optional<QString> answer;
        bool refused = false;
    };
    struct Lists {
        QList<MailSense::OpenBill> bills;
        QList<KnownPayment> payments;
        QStringList names;
        QSet<QString> ownKeys;
    };

    QCoro::Task<Outcome> readEntries(QList<ReadingStore::Entry> batch, QDateTime now);
    QCoro::Task<Outcome> readBatch(QList<MailItem> mails, int budget, QDateTime now);
    QCoro::Task<Outcome> readChunks(MailItem mail, Lists lists, int budget, QDateTime now);
    QCoro::Task<Outcome> readAlone(QList<MailItem> mails, int from, int budget, QDateTime now, int recorded);
    QCoro::Task<void> record(QList<MailSense::Reading> readings, MailItem mail, QDateTime now);
    Outcome noteFailure(const QList<MailItem> &mails, const QDateTime &now);
    QCoro::Task<Asked> ask(QString prompt);
    QCoro::Task<std::optional<QString>> gatedTurn(QString prompt, std::shared_ptr<RunHandle> stop,
                                                  std::shared_ptr<bool> refused);
    QCoro::Task<Lists> lists(QList<MailItem> mails, QDateTime now);
    void publishStatus(bool mailBusy);
    [[nodiscard]] bool enabled() const;
    [[nodiscard]] int textBudget() const;

    // Waiting mails of the window, leaving out those that failed in this pass.
    [[nodiscard]] QList<ReadingStore::Entry> waitingNotFailed(int limit, const QDateTime &from, const QDateTime &to);
    // Counts a failed try of a mail; it isn't offered again in this pass.
    void countFailure(const QString &key, int tryLimit);

    Parts m_parts;
    bool m_running = false;
    QSet<QString> m_failedInPass;
    QString m_unreadableReason; // why the last mail that couldn't be read failed
    QDateTime m_restUntil;
    QList<QDateTime> m_lookedBack;
};

} // namespace mivel
