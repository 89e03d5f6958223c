#include "agent/chat/turncontext.h"

#include "agent/chat/chat.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace mivel {

bool ResumeOnMainThread::await_ready() const noexcept
{
    QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void ResumeOnMainThread::await_suspend(std::coroutine_handle<> awaiting) const
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
}

TurnContext::TurnContext(Chat &chat, const TurnPtr &turn, UndoJournal &journal, std::shared_ptr<RunHandle> handle)
    : m_chat(&chat)
    , m_turn(turn)
    , m_turnId(turn ? std::optional<QUuid>(turn->id()) : std::nullopt)
    , m_journal(journal)
    , m_origin(chat.origin())
    , m_handle(std::move(handle))
{
}

QCoro::Task<void> TurnContext::show(Card card)
{
    co_await ResumeOnMainThread{};
    TurnPtr turn = m_turn.lock();
    if (m_chat && turn)
        m_chat->addCard(card, turn);
}

QCoro::Task<bool> TurnContext::confirm(ConfirmRequest request)
{
    co_await ResumeOnMainThread{};
    TurnPtr turn = m_turn.lock();
    if (!m_chat || !turn)
        co_return false;
    QCoro::Task<bool> asking = Chat::confirm(m_chat, std::move(request), std::move(turn));
    co_return co_await std::move(asking);
}

} // namespace mivel
