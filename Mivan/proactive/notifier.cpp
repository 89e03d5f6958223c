#include "proactive/notifier.h"

#include "app/undoer.h"
#include "app/undojournal.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include <algorithm>

namespace mivel {

// One open question: told its answer once, by a signal of its own.
class Notifier::Question : public QObject
{
    Q_OBJECT
public:
    void settle(bool approved)
    {
        if (result || inApp)
            return;
        result = approved;
        Q_EMIT answered(approved);
    }
    // The notice couldn't carry the question: it is asked in the app instead.
    void moveToApp()
    {
        if (result || inApp)
            return;
        inApp = true;
        Q_EMIT answered(false);
    }
    std::optional<bool> result;
    bool inApp = false;
Q_SIGNALS:
    void answered(bool approved);
};

Notifier::Notifier(DesktopNotifications &notices, UndoJournal &journal, Undoer &undoer,
                   std::function<bool()> screenLocked, QObject *parent)
    : QObject(parent)
    , m_notices(notices)
    , m_journal(journal)
    , m_undoer(undoer)
    , m_screenLocked(std::move(screenLocked))
{
}

Notifier::~Notifier()
{
    // Whoever still waits hears no; the notices go with us.
    const auto waiting = m_waiting;
    m_waiting.clear();
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        m_notices.close(it.key());
        it.value()->settle(false);
    }
}

void Notifier::post(const QString &title, const QString &body, std::optional<NoticePrompt> prompt,
                    const QList<QUuid> &undo, std::optional<QUuid> chat)
{
    DesktopNotification notification(title, body, prompt);
    notification.chat = chat;
    if (undo.isEmpty()) {
        m_notices.post(notification);
        return;
    }
    // The Undo button puts the entries back once; the notice then goes.
    auto handle = std::make_shared<DesktopNotifications::Handle>(0);
    QPointer<Notifier> self(this);
    *handle = m_notices.postWithButtons(
        notification, {NoticeButton{QLatin1String(kUndoAction), QStringLiteral("Undo")}}, false,
        [self, handle, undo](const NoticeEvent &event) {
            if (!self || event.kind != NoticeEvent::Kind::Pressed || event.button != QLatin1String(kUndoAction))
                return;
            self->m_notices.close(*handle);
            (void)self->undoEntries(undo);
        });
}

void Notifier::tell(const QString &title, const QString &body, std::optional<NoticePrompt> prompt,
                    DesktopNotifications::Shown shown)
{
    m_notices.post(DesktopNotification(title, body, prompt), std::move(shown));
}

std::expected<void, QString> Notifier::schedule(const QString &title, const QString &body, const QDateTime &at,
                                                const QString &identifier)
{
    return scheduled().schedule(ScheduledNotice{identifier, title, body, at});
}

void Notifier::keepScheduledIn(std::optional<QString> file, ScheduledNotices::Clock clock)
{
    QPointer<Notifier> self(this);
    m_scheduled = std::make_unique<ScheduledNotices>(
        std::move(file),
        [self](const ScheduledNotice &notice) {
            if (!self)
                return;
            // A reminder set for its minute is heard, unlike the other notices.
            DesktopNotification reminder(notice.title, notice.body);
            reminder.sound = true;
            self->m_notices.post(reminder);
        },
        std::move(clock));
}

ScheduledNotices &Notifier::scheduled()
{
    if (!m_scheduled)
        keepScheduledIn(std::nullopt);
    return *m_scheduled;
}

QCoro::Task<bool> Notifier::ask(QString title, QString body, std::chrono::seconds timeout, QuestionButtons labels)
{
    Question question;
    QPointer<Question> asked(&question);
    QPointer<Notifier> self(this);
    auto handle = std::make_shared<DesktopNotifications::Handle>(0);
    const QList<NoticeButton> buttons{NoticeButton{QLatin1String(kApproveAction), labels.approve},
                                      NoticeButton{QLatin1String(kSkipAction), labels.skip}};
    // No prompt: a click on the body opens the panel and leaves the question open. A question
    // waiting for its answer is heard.
    DesktopNotification notice(title, body);
    notice.sound = true;
    *handle = m_notices.postWithButtons(
        notice, buttons, true, [self, asked, handle](const NoticeEvent &event) {
            if (!self || !asked)
                return;
            switch (event.kind) {
            case NoticeEvent::Kind::Pressed:
                if (event.button == QLatin1String(kApproveAction)) {
                    // Nobody at the desk may approve from a locked screen.
                    if (self->m_screenLocked && self->m_screenLocked())
                        return;
                    self->answer(*handle, asked, true);
                } else if (event.button == QLatin1String(kSkipAction)) {
                    self->answer(*handle, asked, false);
                }
                return;
            case NoticeEvent::Kind::Dismissed:
            case NoticeEvent::Kind::Gone:
                // It can't be answered any more.
                self->m_waiting.remove(*handle);
                asked->settle(false);
                return;
            case NoticeEvent::Kind::NotShown:
                // No notice, or one without buttons: the app asks instead.
                self->m_waiting.remove(*handle);
                asked->moveToApp();
                return;
            }
        });
    if (!question.result && !question.inApp) {
        m_waiting.insert(*handle, &question);
        const std::optional<bool> answered = co_await qCoro(&question, &Question::answered, timeout);
        if (answered && !question.inApp)
            co_return *answered;
    }
    if (question.result)
        co_return *question.result;
    if (question.inApp) {
        if (!self || !m_inApp)
            co_return false;
        InAppAsk inApp = m_inApp; // the notifier may go while the window waits
        co_return co_await inApp(std::move(title), std::move(body), timeout);
    }
    // Unanswered in time: no, and the notice goes so it can't be answered later.
    if (self)
        self->answer(*handle, &question, false);
    co_return false;
}

void Notifier::answer(DesktopNotifications::Handle handle, Question *question, bool approved)
{
    m_waiting.remove(handle);
    m_notices.close(handle);
    question->settle(approved);
}

QCoro::Task<void> Notifier::undoEntries(QList<QUuid> ids)
{
    QPointer<Notifier> self(this);
    std::optional<QString> failure;
    int restored = 0;
    std::reverse(ids.begin(), ids.end());
    for (const QUuid &id : std::as_const(ids)) {
        if (!self)
            co_return;
        const std::optional<UndoJournal::Entry> entry = m_journal.entry(id);
        if (!entry || entry->undone)
            continue;
        const std::expected<UndoReport, UndoError> done = co_await m_undoer.undo(id);
        if (!done) {
            failure = done.error().message;
            continue;
        }
        restored += done->restored;
        if (!done->problems.isEmpty())
            failure = done->message();
    }
    if (!self)
        co_return;
    QString body;
    if (failure)
        body = *failure;
    else if (restored > 0)
        body = QStringLiteral("Put back how it was.");
    else
        body = QStringLiteral("That was already put back.");
    post(QStringLiteral("Undone"), body);
}

} // namespace mivel

#include "notifier.moc"
