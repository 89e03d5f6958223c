#pragma once

#include "agent/tools/tooltypes.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <coroutine>
#include <memory>
#include <optional>

namespace mivel {

// One confirmation request and its answer. Pending until settled once; later settles are
// ignored. A tool run waits on it with `co_await state->wait()` without blocking the thread.
class ConfirmState : public QObject, public std::enable_shared_from_this<ConfirmState>
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString detail READ detail CONSTANT)
    Q_PROPERTY(QStringList items READ items CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(bool destructive READ destructive CONSTANT)
    Q_PROPERTY(bool dangerous READ dangerous CONSTANT)
    Q_PROPERTY(QString mustAsk READ mustAskText CONSTANT)
    Q_PROPERTY(bool answered READ answered NOTIFY answerChanged)
    // null while pending, else true (approved) or false (declined)
    Q_PROPERTY(QVariant answer READ answerValue NOTIFY answerChanged)
    Q_PROPERTY(bool autoApproved READ isAuto NOTIFY autoChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY continuationChanged)

    struct WaitSlot;

public:
    explicit ConfirmState(ConfirmRequest request);
    ~ConfirmState() override;

    [[nodiscard]] const ConfirmRequest &request() const { return m_request; }
    [[nodiscard]] QString title() const { return m_request.title; }
    [[nodiscard]] QString detail() const { return m_request.detail; }
    [[nodiscard]] QStringList items() const { return m_request.items; }
    [[nodiscard]] QString confirmLabel() const { return m_request.confirmLabel; }
    [[nodiscard]] bool destructive() const { return m_request.destructive; }
    [[nodiscard]] bool dangerous() const { return m_request.dangerous; }
    [[nodiscard]] QString mustAskText() const { return m_request.mustAsk.value_or(QString()); }

    [[nodiscard]] std::optional<bool> answer() const { return m_answer; }
    [[nodiscard]] bool answered() const { return m_answer.has_value(); }
    [[nodiscard]] QVariant answerValue() const;
    [[nodiscard]] bool isAuto() const { return m_auto; }
    // A tool run is suspended on this request.
    [[nodiscard]] bool waiting() const;

    // Answers a pending request: sets auto, then the answer, then resumes the waiting run (on a
    // later turn of the event loop, never inside this call) and clears it. Does nothing once
    // answered, so nothing is resumed twice.
    Q_INVOKABLE void settle(bool answer, bool autoApproved = false);

    // The awaitable of wait(): ready at once when answered. Destroying it while suspended (the
    // waiting task was dropped) withdraws the resumption, so nothing resumes a dead frame.
    class Wait
    {
    public:
        explicit Wait(std::shared_ptr<ConfirmState> state);
        Wait(const Wait &) = delete;
        Wait &operator=(const Wait &) = delete;
        Wait(Wait &&other) noexcept;
        Wait &operator=(Wait &&) = delete;
        ~Wait();

        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> awaiting);
        bool await_resume() const noexcept;

    private:
        std::shared_ptr<ConfirmState> m_state;
        std::shared_ptr<WaitSlot> m_slot;
    };

    // The answer, at once when there is one, else when the request is settled.
    [[nodiscard]] Wait wait();

Q_SIGNALS:
    void answerChanged();
    void autoChanged();
    void continuationChanged();

private:
    void setContinuation(std::shared_ptr<WaitSlot> slot);

    const ConfirmRequest m_request;
    std::optional<bool> m_answer;
    bool m_auto = false;
    std::shared_ptr<WaitSlot> m_continuation; // the suspended run, while one waits
};

} // namespace mivel
