#pragma once

// The assistant's one door to the desktop's notifications for what it says on its own: notices
// whose click runs a request in the panel or opens a saved chat, an Undo button for changes an
// automation made, and questions the user approves or skips from the notice.
//
// Clicks on a notice's body go the way of every notice of the app (the shell's notice routes:
// a request for the panel, a route an area opens, a saved chat). The buttons are handled here:
//   "Approve" / "Skip"  answer the question `ask` waits on (a dismissed notice is Skip; Approve
//                       is not taken while the screen is locked);
//   "Undo"              puts back the undo journal's entries the notice carries, newest first,
//                       and says how that went in an "Undone" notice.
// A question gets its answer once; the notice goes from the screen as soon as it is answered
// or its time runs out. It is the one door for every question the app puts outside a chat (its
// own and those of outside AI apps): where the desktop's notices show no buttons, the question
// is asked in the app instead (`askInApp`), never answered no unseen. Notices for a later minute wait in `ScheduledNotices` (kept in a file
// once `keepScheduledIn` names it) and show as a plain notice then, or late at the next start.
// Main thread only.

#include "platform/desktopnotifications.h"
#include "proactive/schedulednotices.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class UndoJournal;
class Undoer;

// The two buttons of a question.
struct QuestionButtons {
    QString approve = QStringLiteral("Approve");
    QString skip = QStringLiteral("Skip");
};

class Notifier : public QObject
{
    Q_OBJECT
public:
    // `screenLocked` says whether the session is locked right now.
    Notifier(DesktopNotifications &notices, UndoJournal &journal, Undoer &undoer, std::function<bool()> screenLocked,
             QObject *parent = nullptr);
    ~Notifier() override;

    // Posts a notice now. Its click runs `prompt` (none: just opens the panel) or, with `chat`,
    // opens that saved chat; with `undo` entries it has an Undo button.
    void post(const QString &title, const QString &body, std::optional<NoticePrompt> prompt = std::nullopt,
              const QList<QUuid> &undo = {}, std::optional<QUuid> chat = std::nullopt);
    // Posts a notice now whose click runs `prompt`, and tells `shown` whether the desktop showed
    // it (what counts something as told).
    void tell(const QString &title, const QString &body, std::optional<NoticePrompt> prompt,
              DesktopNotifications::Shown shown);

    // Asks in the app's own window where the desktop's notices show no buttons; true only for
    // approval within the time.
    using InAppAsk = std::function<QCoro::Task<bool>(QString title, QString body, std::chrono::seconds timeout)>;
    void askInApp(InAppAsk ask) { m_inApp = std::move(ask); }

    // Asks the user to approve something with a notice; true only for Approve, never while the
    // screen is locked. Skip, a dismissed notice and the time-out answer false; a desktop that
    // shows no buttons has the question asked in the app (none set: false).
    QCoro::Task<bool> ask(QString title, QString body, std::chrono::seconds timeout = kAskTimeout,
                          QuestionButtons buttons = {});

    // Posts a notice at the minute of `at` (replacing one scheduled under `identifier`); the
    // reason when it couldn't be kept.
    std::expected<void, QString> schedule(const QString &title, const QString &body, const QDateTime &at,
                                          const QString &identifier);
    // Where scheduled notices are kept across restarts (the app's data folder); what is already
    // waiting there and due shows at once. Before it is called they live in memory.
    void keepScheduledIn(std::optional<QString> file, ScheduledNotices::Clock clock = &QDateTime::currentDateTimeUtc);
    [[nodiscard]] ScheduledNotices &scheduled();

    // Puts back the entries, the last first, and posts "Undone" saying how it went.
    QCoro::Task<void> undoEntries(QList<QUuid> ids);

    // Questions still waiting for an answer.
    [[nodiscard]] qsizetype openQuestions() const { return m_waiting.size(); }

    static constexpr std::chrono::seconds kAskTimeout{1800};
    static constexpr auto kApproveAction = "approve";
    static constexpr auto kSkipAction = "skip";
    static constexpr auto kUndoAction = "undo";

private:
    class Question;
    void answer(DesktopNotifications::Handle handle, Question *question, bool approved);

    DesktopNotifications &m_notices;
    UndoJournal &m_journal;
    Undoer &m_undoer;
    std::function<bool()> m_screenLocked;
    InAppAsk m_inApp;
    QHash<DesktopNotifications::Handle, Question *> m_waiting;
    std::unique_ptr<ScheduledNotices> m_scheduled;
};

} // namespace mivel
