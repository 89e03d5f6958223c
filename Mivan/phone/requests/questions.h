#pragma once

// Questions from the phone: each in a Chat of its own (origin "Phone", Computer and Files on for
// that chat alone, the user's own Web switch, the computer's front app and selection left out),
// its answer text streamed as it grows, then its cards and meals and one `finished`. The agent's confirmations go to the
// phone that asked, on the session it asked on: under the computer's autopilot rule (or always,
// for a photo the computer couldn't file), declined when the phone doesn't answer within the
// limit, when the link is switched off or the phone removed, or when the question ends. An
// answer counts only from that session. Main thread.

#include "agent/chat/chatports.h"
#include "agent/tools/tooltypes.h"
#include "phone/linkchannel.h"
#include "phone/linkjson.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {
class Chat;
class Turn;
class UndoJournal;
} // namespace mivel

namespace mivel::food {
class MealStore;
}

class QThreadPool;

namespace mivel::phone {

// The standing instructions of a question from the phone.
[[nodiscard]] QString phoneInstructions();

// The texts of a turn's text items joined by a blank line; empty for none.
[[nodiscard]] QString answerText(const Turn *turn);

class PhoneQuestions : public QObject
{
    Q_OBJECT
public:
    struct Parts {
        ChatPorts ports;
        UndoJournal &journal;
        QString socketPath;
        std::function<bool(QUuid device)> isAllowed;
        std::chrono::milliseconds confirmLimit;
        std::chrono::milliseconds poll;
        // The food log's store, for the meals an answer logs (none: their pictures are left out),
        // and the pool their pictures are made small on (none: the global one).
        std::function<food::MealStore *()> meals = {};
        QThreadPool *pool = nullptr;
    };

    explicit PhoneQuestions(Parts parts, QObject *parent = nullptr);
    ~PhoneQuestions() override;

    // Answers one question on `channel`; returns once its `finished` went out (or failed).
    // `askEverything`: every change is put to the phone, autopilot or not.
    QCoro::Task<void> ask(Identifier id, QString text, std::optional<QString> photo,
                          std::shared_ptr<LinkChannel> channel, QUuid device, bool askEverything);

    // The phone's answer to a confirmation; true when it settled one that waited for this channel.
    bool answer(const QUuid &confirmation, bool yes, const LinkChannel *channel);

    // Declines every waiting confirmation and stops every running question.
    void shutDown();

    [[nodiscard]] int waiting() const { return int(m_waiting.size()); }
    [[nodiscard]] int running() const;

    // Whether the phone is asked (false: approved by the autopilot, or declined at once).
    QCoro::Task<bool> approve(ConfirmRequest request, Identifier question, QUuid device,
                              std::shared_ptr<LinkChannel> channel, bool autopilot);

Q_SIGNALS:
    void waitingChanged();

private:
    struct Waiting;
    QCoro::Task<bool> confirm(ConfirmRequest request, Identifier question, std::shared_ptr<LinkChannel> channel);
    void settle(const QUuid &confirmation, bool yes);
    void declineQuestion(const QUuid &question);

    Parts m_parts;
    QHash<QUuid, std::shared_ptr<Waiting>> m_waiting;
    QList<QPointer<Chat>> m_chats;
};

} // namespace mivel::phone
