#include "phone/requests/questions.h"

#include "agent/chat/chat.h"
#include "agent/chat/chatenvironment.h"
#include "agent/chat/chatitem.h"
#include "agent/chat/donestate.h"
#include "agent/chat/textblock.h"
#include "agent/chat/turn.h"
#include "platform/boottimer.h"
#include "phone/linkmessages.h"
#include "food/mealcard.h"
#include "phone/requests/healthsnapshot.h"
#include "platform/signalwait.h"

#include <QCoro/QCoroFuture>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel::phone {

struct PhoneQuestions::Waiting {
    QUuid question;
    const LinkChannel *channel = nullptr; // the session it went to; compared, never used
    std::optional<bool> answer;
    QTimer done; // fires once answered
    BootTimer limit;
};

QString phoneInstructions()
{
    return QStringLiteral("The user is asking from their phone, away from this computer's screen. Answer briefly, in a "
                          "few plain sentences with the numbers that matter: cards aren't shown on the phone except "
                          "meals.");
}

QString answerText(const Turn *turn)
{
    if (!turn)
        return {};
    QStringList texts;
    for (const ChatItem &item : turn->items())
        if (const TextBlock *text = item.textBlock())
            texts << text->text();
    return texts.join(QStringLiteral("\n\n"));
}

PhoneQuestions::PhoneQuestions(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
}

PhoneQuestions::~PhoneQuestions()
{
    shutDown();
}

int PhoneQuestions::running() const
{
    int n = 0;
    for (const QPointer<Chat> &chat : m_chats)
        if (chat)
            ++n;
    return n;
}

void PhoneQuestions::shutDown()
{
    const QList<QUuid> ids = m_waiting.keys();
    for (const QUuid &id : ids)
        settle(id, false);
    for (const QPointer<Chat> &chat : std::as_const(m_chats))
        if (chat)
            chat->cancelRun();
}

void PhoneQuestions::settle(const QUuid &confirmation, bool yes)
{
    const std::shared_ptr<Waiting> waiting = m_waiting.take(confirmation);
    if (!waiting)
        return;
    waiting->answer = yes;
    waiting->limit.stop();
    waiting->done.start(0);
    Q_EMIT waitingChanged();
}

void PhoneQuestions::declineQuestion(const QUuid &question)
{
    QList<QUuid> ids;
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it)
        if (it.value()->question == question)
            ids << it.key();
    for (const QUuid &id : ids)
        settle(id, false);
}

bool PhoneQuestions::answer(const QUuid &confirmation, bool yes, const LinkChannel *channel)
{
    const auto it = m_waiting.constFind(confirmation);
    if (it == m_waiting.cend() || it.value()->channel != channel)
        return false;
    settle(confirmation, yes);
    return true;
}

QCoro::Task<bool> PhoneQuestions::approve(ConfirmRequest request, Identifier question, QUuid device,
                                          std::shared_ptr<LinkChannel> channel, bool autopilot)
{
    if (!m_parts.isAllowed || !m_parts.isAllowed(device))
        co_return false;
    if (autopilot && !request.dangerous && !request.mustAsk)
        co_return true;
    QCoro::Task<bool> asking = confirm(std::move(request), question, std::move(channel));
    co_return co_await std::move(asking);
}

QCoro::Task<bool> PhoneQuestions::confirm(ConfirmRequest request, Identifier question,
                                          std::shared_ptr<LinkChannel> channel)
{
    const QUuid id = QUuid::createUuid();
    auto waiting = std::make_shared<Waiting>();
    waiting->question = question.value;
    waiting->channel = channel.get();
    waiting->done.setSingleShot(true);
    connect(&waiting->limit, &BootTimer::timeout, this, [this, id] { settle(id, false); });
    m_waiting.insert(id, waiting);
    waiting->limit.start(double(m_parts.confirmLimit.count()) / 1000.0);
    Q_EMIT waitingChanged();

    // Sent whether or not the phone still hears: an unanswered confirmation is declined at its limit.
    LinkEvent event = event::Confirm{question, Identifier(id), request.title, request.detail, request.items};
    QCoro::Task<LinkResult<void>> sending = channel->send(std::move(event));
    (void)co_await std::move(sending);
    if (!waiting->answer) {
        SignalWait answered;
        answered.on(&waiting->done, &QTimer::timeout);
        co_await answered;
    }
    co_return waiting->answer.value_or(false);
}

namespace {

QCoro::Task<bool> approveThrough(QPointer<PhoneQuestions> questions, QPointer<Chat> chat, ConfirmRequest request,
                                 Identifier question, QUuid device, std::shared_ptr<LinkChannel> channel,
                                 bool askEverything)
{
    if (!questions)
        co_return false;
    // The computer's autopilot rule: "pro.autonomy" is "act", never in a test run.
    const bool autopilot =
        !askEverything && chat && !chat->ports().environment.isTestRun() && chat->preferences().autopilot();
    QCoro::Task<bool> approving = questions->approve(std::move(request), question, device, std::move(channel), autopilot);
    co_return co_await std::move(approving);
}

// The meal of a meal card (logged or changed by a food tool); none for any other item.
std::optional<food::Meal> mealOf(const ChatItem &item)
{
    const Card::Area *area = item.areaCard();
    if (!area || area->kind != QLatin1String(food::kMealCardKind))
        return std::nullopt;
    return food::mealOfPayload(area->payload);
}

// The text after what was sent; none when nothing new (or the text no longer begins with it).
std::optional<QString> newText(const QString &text, const QString &sent)
{
    if (text.size() <= sent.size() || !text.startsWith(sent))
        return std::nullopt;
    return text.mid(sent.size());
}

} // namespace

QCoro::Task<void> PhoneQuestions::ask(Identifier id, QString text, std::optional<QString> photo,
                                      std::shared_ptr<LinkChannel> channel, QUuid device, bool askEverything)
{
    QPointer<PhoneQuestions> self(this);
    const std::function<bool(QUuid)> isAllowed = m_parts.isAllowed;
    const std::chrono::milliseconds poll = m_parts.poll;
    const std::function<food::MealStore *()> mealsOf = m_parts.meals;
    QThreadPool *const pool = m_parts.pool ? m_parts.pool : QThreadPool::globalInstance();

    auto chat = std::make_unique<Chat>(nullptr, m_parts.journal, m_parts.socketPath, m_parts.ports);
    QPointer<Chat> chatRef(chat.get());
    chat->setOrigin(QStringLiteral("Phone"));
    // Nothing a phone question does to the switches is stored: the phone reaches every tool of
    // this computer (each change put to it) whatever the panel's Computer and Files say.
    chat->setPersistsToggles(false);
    if (chat->shareContext())
        chat->setShareContext(false);
    chat->setAllowComputer(true);
    chat->setAllowFiles(true);
    chat->setExtraInstructions(phoneInstructions());
    chat->setApprover([self, chatRef, id, device, channel, askEverything](ConfirmRequest request) {
        return approveThrough(self, chatRef, std::move(request), id, device, channel, askEverything);
    });
    if (photo)
        chat->setAttachments({*photo});

    // The finished hook runs inside the chat's own work: the turn is read, and the chat let go,
    // only once the event loop comes back to this frame.
    QTimer finished;
    finished.setSingleShot(true);
    TurnPtr turn;
    chat->setOnTurnFinished([&finished, &turn](const TurnPtr &done) {
        turn = done;
        finished.start(0);
    });
    m_chats << chatRef;
    chat->send(text);
    const bool started = !chat->turns().isEmpty();

    QString sent;
    while (started && !turn) {
        SignalWait wait(poll);
        wait.on(&finished, &QTimer::timeout);
        if (co_await wait == SignalWait::Result::Signalled || turn)
            break;
        if (!self || !isAllowed || !isAllowed(device)) {
            // The link was switched off or the phone removed: the run stops, its events are still tried.
            chat->cancelRun();
            continue;
        }
        const TurnPtr last = chat->turns().isEmpty() ? nullptr : chat->turns().last();
        if (const std::optional<QString> chunk = newText(answerText(last.get()), sent)) {
            sent += *chunk;
            LinkEvent event = event::Text{id, *chunk};
            QCoro::Task<LinkResult<void>> sending = channel->send(std::move(event));
            (void)co_await std::move(sending);
        }
    }
    chat->setOnTurnFinished({});
    if (self) {
        self->declineQuestion(id.value);
        self->m_chats.removeAll(chatRef);
        self->m_chats.removeAll(nullptr);
    }

    QList<LinkEvent> events;
    if (const std::optional<QString> chunk = newText(answerText(turn.get()), sent))
        events << event::Text{id, *chunk};
    std::optional<QString> error;
    QList<qsizetype> mealsAt;
    QList<food::Meal> logged;
    if (turn) {
        for (const ChatItem &item : turn->items()) {
            if (const DoneState *done = item.doneState())
                events << event::Card{id, done->title(), done->detail(), QStringLiteral("checkmark.circle.fill")};
            else if (const auto *list = item.get<ChatItem::Kind::List>())
                events << event::Card{id, list->title, list->subtitle, list->symbol};
            else if (const std::optional<food::Meal> meal = mealOf(item)) {
                mealsAt << events.size();
                logged << *meal;
                events << event::Meal{id, {}};
            }
            else if (const std::optional<QString> message = item.errorMessage(); message && !error)
                error = *message;
        }
    }
    if (!logged.isEmpty()) {
        // The meals as the phone's food log shows them, their small pictures made off the main thread.
        food::MealStore *store = mealsOf ? mealsOf() : nullptr;
        QFuture<QList<MealSnapshot>> making = QtConcurrent::run(pool, [logged, store] {
            QList<MealSnapshot> made;
            for (const food::Meal &meal : logged)
                made << mealSnapshot(meal, store);
            return made;
        });
        const QList<MealSnapshot> made = co_await making;
        for (qsizetype i = 0; i < made.size(); ++i)
            events[mealsAt[i]] = event::Meal{id, made[i]};
    }
    events << event::Finished{id, error};
    for (LinkEvent &event : events) {
        QCoro::Task<LinkResult<void>> sending = channel->send(std::move(event));
        (void)co_await std::move(sending);
    }
}

} // namespace mivel::phone
