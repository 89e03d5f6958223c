#pragma once

// The model behind the undo bar under the panel's conversation. When a change that can be undone
// lands in the chat (a done item with an undo-journal entry), the bar offers it: a check mark,
// the change's title and "Undo". Undo puts the change back through the chat, which runs the
// journal's undo through the app's one Undoer; the bar hides once the change is undone (also
// when the card's own Undo did it), after its eight seconds, when a newer change replaces it, or
// when the change leaves the conversation (a new chat). A failed undo keeps the bar, says why in
// `error` and gives it eight seconds more so the message can be read. While the pointer rests on
// the bar (`held`) it stays; its eight seconds start again when the pointer leaves. Main thread
// only.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

namespace mivel {

class Chat;
class DoneState;
class Turn;

class ChangeUndoBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel context")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The undo runs; the button waits for it.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The pointer is on the bar: it doesn't leave by itself meanwhile.
    Q_PROPERTY(bool held READ held WRITE setHeld NOTIFY heldChanged)

public:
    static constexpr std::chrono::milliseconds kShowFor{8000};

    explicit ChangeUndoBar(Chat &chat, QObject *parent = nullptr, std::chrono::milliseconds showFor = kShowFor);
    ~ChangeUndoBar() override;

    [[nodiscard]] bool shown() const { return m_done != nullptr; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool held() const { return m_held; }
    void setHeld(bool held);

    // The "Undo" button.
    Q_INVOKABLE void undo();
    // Closes the bar without undoing.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();
    void heldChanged();

private:
    void followTurns();
    void scan(bool offerNew);
    void offer(std::shared_ptr<DoneState> done);
    void doneChanged();
    // Starts the bar's time, unless the pointer holds it.
    void startTimer();

    Chat &m_chat;
    std::chrono::milliseconds m_showFor;
    QTimer m_timer;
    QList<QPointer<Turn>> m_turns;    // the turns whose items are followed
    QSet<QUuid> m_seen;               // done items already offered or passed over
    std::shared_ptr<DoneState> m_done; // the offered change; null when hidden
    QList<QMetaObject::Connection> m_doneConnections;
    QString m_error;
    bool m_busy = false;
    bool m_held = false;
};

} // namespace mivel
