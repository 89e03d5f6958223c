#include "agent/chat/turnrunner.h"

#include "agent/chat/chat.h"
#include "agent/chat/chatengines.h"
#include "agent/chat/chatenvironment.h"
#include "agent/chat/confirmstate.h"
#include "agent/chat/frontcapture.h"
#include "agent/chat/rememberedfacts.h"
#include "agent/chat/runregistry.h"
#include "agent/chat/systemprompt.h"
#include "agent/chat/turncontext.h"
#include "agent/engines/engineimages.h"
#include "app/clocktext.h"

#include <QLocale>

#include <algorithm>
#include <exception>

namespace mivel {

namespace {

// The first `limit` UTF-16 units of `text`, never ending inside a surrogate pair.
QString leftWhole(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

// The piece without its leading white space (newlines included).
QStringView withoutLeadingSpace(QStringView piece)
{
    qsizetype start = 0;
    while (start < piece.size() && piece.at(start).isSpace())
        ++start;
    return piece.mid(start);
}

bool onlySpace(QStringView piece)
{
    return std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.isSpace(); });
}

QString completeDateTime(const QDateTime &now)
{
    const QLocale locale;
    return locale.toString(now.date(), QLocale::LongFormat) + QStringLiteral(" at ")
        + clockText(now.time(), locale);
}

} // namespace

// One engine run of a turn, from send to the removal of its token.
struct TurnRunner::Run {
    EnginePtr engine;
    EngineRequest request;
    std::shared_ptr<RunHandle> handle;
    QString token;
    TurnPtr turn;
    RunRegistry *registry = nullptr;
    FrontCapture *front = nullptr; // set when the front app is to be captured
};

TurnRunner::TurnRunner(Chat &chat)
    : m_chat(chat)
{
}

bool TurnRunner::autopilot() const
{
    return !m_chat.ports().environment.isTestRun() && m_chat.preferences().autopilot();
}

EnginePtr TurnRunner::chooseEngine(const QString &text) const
{
    if (m_chat.fixedEngine())
        return m_chat.fixedEngine();
    ChatEngines &engines = m_chat.ports().engines;
    if (m_chat.session()) {
        EnginePtr engine;
        if (m_chat.sessionEngine())
            engine = engines.withID(*m_chat.sessionEngine());
        return engine ? engine : engines.selected();
    }
    return engines.routed(text);
}

void TurnRunner::send(const QString &text)
{
    Chat &chat = m_chat;
    const ChatPorts &ports = chat.ports();
    chat.setDraft(QString());
    FrontCapture *front = chat.shareContext() && !ports.front.panelShowing() ? &ports.front : nullptr;

    auto turn = std::make_shared<Turn>(text);
    turn->setVoice(chat.dictated());
    chat.setDictated(false);
    chat.appendTurn(turn);

    // The handle is made before the context so that the turn's tools can be stopped with it.
    auto runHandle = RunHandle::make();
    const QString token = RunRegistry::newRunToken();
    RunRegistry &registry = ports.runs;
    registry.add(token, std::make_shared<TurnContext>(chat, turn, chat.journal(), runHandle));

    QString prompt = text;
    if (const auto &selection = chat.selection())
        prompt = QStringLiteral("Selected text in ") + selection->app + QStringLiteral(":\n\u00ab")
            + leftWhole(selection->text, Chat::kSelectionLimit) + QStringLiteral("\u00bb\n\n") + prompt;
    const QStringList attachments = chat.attachments();
    QStringList images;
    for (const QString &path : attachments)
        if (isImageFile(path))
            images << path;
    if (!images.isEmpty())
        lastAttachedPhoto().set(AttachedPhoto{images.last(), ports.environment.now()});
    if (!attachments.isEmpty()) {
        prompt += QStringLiteral("\n\nAttached: ") + attachments.join(QStringLiteral(", "));
        chat.setAttachments({});
    }
    if (!chat.notes().isEmpty()) {
        prompt = QStringLiteral("[Since your last reply, the user: ") + chat.notes().join(QStringLiteral("; "))
            + QStringLiteral("]\n\n") + prompt;
        chat.setNotes({});
    }

    const EnginePtr engine = chooseEngine(text);
    m_handle = runHandle;
    if (!engine) {
        turn->appendItem(ChatItem::error(QStringLiteral("Couldn't start an AI engine. Choose one in the engine menu at the bottom of the panel.")));
        finishTurn(turn);
        registry.remove(token);
        return;
    }
    if (!chat.sessionEngine() || *chat.sessionEngine() != engine->id())
        chat.setSession(std::nullopt);
    chat.setSessionEngine(engine->id());

    auto run = std::make_shared<Run>();
    run->engine = engine;
    run->request.prompt = prompt;
    run->request.model = Chat::modelFor(chat.depth());
    run->request.effort = Chat::effortFor(chat.depth());
    run->request.allowWeb = chat.allowWeb();
    run->request.allowFileReading = chat.allowFiles();
    run->request.allowComputer = chat.allowComputer();
    run->request.resume = chat.session();
    run->request.socketPath = chat.socketPath();
    run->request.runToken = token;
    run->request.images = images;
    run->request.lean = false;
    run->handle = runHandle;
    run->token = token;
    run->turn = turn;
    run->registry = &registry;
    run->front = front;
    (void)runEngine(QPointer<Chat>(&chat), std::move(run));
}

QCoro::Task<void> TurnRunner::runEngine(QPointer<Chat> chat, std::shared_ptr<Run> run)
{
    if (chat && run->front) {
        // The front app is what the user was working in when they sent; its capture has its own
        // time-outs (window system and accessibility calls).
        std::optional<FrontApp> front;
        try {
            QCoro::Task<std::optional<FrontApp>> capturing = run->front->capture();
            front = co_await std::move(capturing);
        } catch (...) {
            front = std::nullopt;
        }
        if (chat && front)
            chat->setFront(front);
    }

    // What the user did in the last 20 minutes, from the screen memory, while context is shared.
    std::optional<QString> recent;
    if (chat && chat->shareContext()) {
        try {
            QCoro::Task<std::optional<QString>> reading = chat->ports().environment.recentActivity(
                chat->ports().environment.now());
            recent = co_await std::move(reading);
        } catch (...) {
            recent = std::nullopt;
        }
    }

    std::optional<QString> error;
    if (chat) {
        run->request.systemPrompt = chat->systemPrompt(run->turn->voice(), std::move(recent));
        try {
            EngineStream stream = run->engine->stream(run->request, run->handle);
            for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
                if (!chat)
                    break; // the chat is gone: dropping the stream ends the engine's work
                const EngineResult &result = *it;
                if (!result) {
                    if (!result.error().isCancelled())
                        error = result.error().description();
                    break;
                }
                chat->apply(*result, run->turn);
            }
        } catch (const std::exception &e) {
            error = QStringLiteral("The answer broke off: %1").arg(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            error = QStringLiteral("The answer broke off.");
        }
    }

    if (chat) {
        if (error)
            run->turn->appendItem(ChatItem::error(*error));
        chat->finishTurn(run->turn);
    } else {
        run->turn->setRunning(false);
        declinePendingConfirmations(run->turn);
    }
    run->registry->remove(run->token);
}

void TurnRunner::cancel()
{
    if (m_handle)
        m_handle->cancel();
    if (!m_chat.turns().isEmpty())
        declinePendingConfirmations(m_chat.turns().last());
}

// ---- engine events ------------------------------------------------------------------------

void TurnRunner::apply(const EngineEvent &event, const TurnPtr &turn)
{
    if (const auto *session = event.as<EngineEvent::Session>()) {
        if (m_chat.hasTurn(turn))
            m_chat.setSession(session->id);
    } else if (const auto *text = event.as<EngineEvent::Text>()) {
        if (!turn->items().isEmpty())
            if (TextBlock *block = turn->items().last().textBlock()) {
                block->append(text->text);
                return;
            }
        if (onlySpace(text->text))
            return;
        turn->appendItem(ChatItem::text(withoutLeadingSpace(text->text).toString()));
    } else if (const auto *started = event.as<EngineEvent::ToolStarted>()) {
        turn->appendItem(ChatItem::activity(started->id, started->name));
    } else if (const auto *finished = event.as<EngineEvent::ToolFinished>()) {
        const QList<ChatItem> &items = turn->items();
        qsizetype index = -1;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (Activity *activity = items.at(i).activityState(); activity && activity->toolID() == finished->id) {
                index = i;
                break;
            }
        if (index < 0)
            return;
        Activity *activity = items.at(index).activityState();
        activity->setFinished(true);
        activity->setFailed(finished->isError);
        if (finished->isError) {
            // The user declined what the tool asked: its answered question says so, and the
            // tool's row mustn't add a failure for the same step.
            for (qsizetype i = index + 1; i < items.size() && !items.at(i).activityState(); ++i)
                if (const ConfirmState *asked = items.at(i).confirmState(); asked && asked->answer() == false) {
                    turn->removeItem(index);
                    return;
                }
        }
        if (!finished->isError) {
            // The same tool failed earlier in the turn and has now worked: the retry's row stands
            // for it, and no red cross stays above it.
            for (qsizetype i = index - 1; i >= 0; --i)
                if (const Activity *earlier = items.at(i).activityState();
                    earlier && earlier->finished() && earlier->failed() && earlier->tool() == activity->tool()) {
                    turn->removeItem(i);
                    --index;
                }
        }
        if (index == items.size() - 1 || finished->isError)
            return;
        // A tool that showed something of its own is represented by that alone.
        const bool showedSomething = std::any_of(items.cbegin() + index + 1, items.cend(), [](const ChatItem &item) {
            return item.kind() != ChatItem::Kind::Text && item.kind() != ChatItem::Kind::Activity;
        });
        if (showedSomething)
            turn->removeItem(index);
    } else if (const auto *done = event.as<EngineEvent::Finished>()) {
        turn->setModel(done->model);
    }
}

void TurnRunner::finishTurn(const TurnPtr &turn)
{
    turn->setRunning(false);
    declinePendingConfirmations(turn);
    for (const ChatItem &item : turn->items())
        if (Activity *activity = item.activityState(); activity && !activity->finished())
            activity->setStopped(); // no answer came: it mustn't read as done
    const TurnFinishedHook hook = m_onTurnFinished;
    if (m_chat.hasTurn(turn) && m_chat.archives())
        m_chat.archive();
    if (hook)
        hook(turn);
}

// ---- system prompt ------------------------------------------------------------------------

QString TurnRunner::systemPrompt(bool voice, std::optional<QString> recentActivity) const
{
    const ChatEnvironment &environment = m_chat.ports().environment;
    const QDateTime moment = environment.now();
    SystemPromptInputs in;
    in.voice = voice;
    in.autopilot = autopilot();
    in.customInstructions = m_chat.preferences().customInstructions();
    in.facts = m_chat.ports().facts.texts();
    in.profileSummary = environment.aboutUser();
    in.extraInstructions = m_chat.extraInstructions();
    in.shareContext = m_chat.shareContext();
    in.front = m_chat.front();
    in.recentActivity = std::move(recentActivity);
    in.screenRecording = environment.screenCaptureAllowed();
    in.accessibility = environment.accessibilityEnabled();
    in.allowComputer = m_chat.allowComputer();
    in.allowWeb = m_chat.allowWeb();
    in.homeFolder = environment.homeFolder();
    in.now = completeDateTime(moment);
    // The prompt describes only what the model can call.
    in.tools = environment.toolNames();
    return buildSystemPrompt(in);
}

// ---- confirmations ------------------------------------------------------------------------

QCoro::Task<bool> TurnRunner::confirm(QPointer<Chat> chat, ConfirmRequest request, TurnPtr turn)
{
    if (!chat || !turn)
        co_return false;
    const ChatItem item = ChatItem::confirm(request);
    const std::shared_ptr<ConfirmState> state = *item.get<ChatItem::Kind::Confirm>();
    turn->appendItem(item);

    const Approver approver = chat->approver();
    if (approver) {
        bool answer = false;
        try {
            QCoro::Task<bool> asking = approver(request);
            answer = co_await std::move(asking);
        } catch (...) {
            answer = false;
        }
        state->settle(answer, false);
        // The first answer wins: a turn that ended while the approver thought has declined.
        co_return state->answer().value_or(false);
    }

    // A spoken request always asks: speech from a television or a misheard word must never
    // change anything by itself.
    if (chat->runner().autopilot() && !request.dangerous && !request.mustAsk && !turn->voice()) {
        state->settle(true, true);
        co_return true;
    }

    co_return co_await state->wait();
}

void TurnRunner::declinePendingConfirmations(const TurnPtr &turn)
{
    if (!turn)
        return;
    const QList<ChatItem> items = turn->items(); // settling may run nothing now, but copy anyway
    for (const ChatItem &item : items)
        if (ConfirmState *state = item.confirmState(); state && !state->answered())
            state->settle(false, false);
}

} // namespace mivel
