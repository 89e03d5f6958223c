#pragma once

// The turn view's model of one Turn: "Thinking…" while it runs with no tool at work, and once
// it has finished the rows under the answer (replace the selection, undo all its changes, copy
// or read the answer aloud), with their actions. Follows the turn's items as they stream in.
//
//   TurnModel { context: panel; turn: model.turn }

#include "agent/panel/qml/panelcontext.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class Turn;

class TurnModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mivel::PanelContext *context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(QObject *turn READ turnObject WRITE setTurn NOTIFY turnChanged)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    // The request as its bubble shows it: a very long one is cut, the whole was sent.
    Q_PROPERTY(QString shownPrompt READ shownPrompt NOTIFY turnChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY changed)
    Q_PROPERTY(bool selectionRowShown READ selectionRowShown NOTIFY changed)
    Q_PROPERTY(QString replaceLabel READ replaceLabel NOTIFY changed)
    Q_PROPERTY(bool replaceAvailable READ replaceAvailable NOTIFY contextChanged)
    Q_PROPERTY(bool undoAllShown READ undoAllShown NOTIFY changed)
    Q_PROPERTY(QString undoAllLabel READ undoAllLabel NOTIFY changed)
    Q_PROPERTY(bool answerActionsShown READ answerActionsShown NOTIFY changed)
    Q_PROPERTY(bool readAloudAvailable READ readAloudAvailable NOTIFY contextChanged)
    // The newest turn ended in a failure and nothing runs: "Retry" sends its request again.
    Q_PROPERTY(bool retryShown READ retryShown NOTIFY changed)
    // Beside "Retry": another engine can be chosen in Settings › AI (where the settings window
    // is part of the build).
    Q_PROPERTY(bool engineChoiceShown READ engineChoiceShown NOTIFY changed)

public:
    explicit TurnModel(QObject *parent = nullptr);

    [[nodiscard]] PanelContext *context() const { return m_context; }
    void setContext(PanelContext *context);
    [[nodiscard]] QObject *turnObject() const;
    void setTurn(QObject *turn);

    [[nodiscard]] bool running() const { return m_facts.running; }
    [[nodiscard]] QString shownPrompt() const { return m_shownPrompt; }
    [[nodiscard]] bool thinking() const { return m_facts.thinking; }
    [[nodiscard]] bool selectionRowShown() const { return m_facts.selectionRow; }
    [[nodiscard]] QString replaceLabel() const { return QStringLiteral("Replace in ") + m_facts.selectionApp; }
    [[nodiscard]] bool replaceAvailable() const;
    [[nodiscard]] bool undoAllShown() const { return m_facts.undoAll; }
    [[nodiscard]] QString undoAllLabel() const;
    [[nodiscard]] bool answerActionsShown() const { return m_facts.answerActions; }
    [[nodiscard]] bool retryShown() const { return m_facts.retry; }
    [[nodiscard]] bool engineChoiceShown() const;
    [[nodiscard]] bool readAloudAvailable() const;

    // Undoes every open change of the answer, newest first.
    Q_INVOKABLE void undoAll();
    // The answer text, untrimmed, to the clipboard.
    Q_INVOKABLE void copyAnswer();
    // The trimmed answer in place of the selection in its app.
    Q_INVOKABLE void replaceSelection();
    Q_INVOKABLE void readAloud();
    // Sends the failed turn's request again, as a new turn.
    Q_INVOKABLE void retry();
    // Opens Settings at the engines, the panel stepping aside.
    Q_INVOKABLE void chooseEngine();

Q_SIGNALS:
    void contextChanged();
    void turnChanged();
    void changed();

private:
    struct Facts {
        bool running = false;
        bool thinking = false;
        bool selectionRow = false;
        QString selectionApp;
        int openChanges = 0;
        bool undoAll = false;
        bool answerActions = false;
        bool failed = false; // ended with an error
        bool engineFailed = false; // and the error is an engine's answer (not a mode's step)
        bool retry = false;
        bool operator==(const Facts &) const = default;
    };

    void watchItems();
    void update();

    QPointer<PanelContext> m_context;
    QPointer<Turn> m_turn;
    Facts m_facts;
    QString m_shownPrompt;
    QList<QMetaObject::Connection> m_itemConnections;
};

} // namespace mivel
