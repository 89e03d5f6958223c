#pragma once

// Everything the panel's views are given: the panel's Chat and PanelState, the view models of
// its fixed parts (composer, context chip, footer, permissions card, meeting bar) and the
// panel's own actions. The panel controller makes one and hands it to the panel window; tests
// make one with doubles for the services.
//
//   PanelRoot { context: panel }   // panel.chat, panel.state, panel.composer, ...

#include "agent/panel/panelservices.h"
#include "agent/panel/qml/changeundobar.h"
#include "agent/panel/qml/composermodel.h"
#include "agent/panel/qml/contextchipmodel.h"
#include "agent/panel/qml/footermodel.h"
#include "agent/panel/qml/meetingbarmodel.h"
#include "agent/panel/qml/permissionsmodel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class Chat;
class HistoryModel;
class PanelState;

class PanelContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The panel controller makes the panel's context.")
    Q_PROPERTY(QObject *chat READ chatObject CONSTANT)
    Q_PROPERTY(QObject *state READ stateObject CONSTANT)
    Q_PROPERTY(mivel::ComposerModel *composer READ composer CONSTANT)
    Q_PROPERTY(mivel::ContextChipModel *contextChip READ contextChip CONSTANT)
    Q_PROPERTY(mivel::FooterModel *footer READ footer CONSTANT)
    Q_PROPERTY(mivel::PermissionsModel *permissions READ permissions CONSTANT)
    Q_PROPERTY(mivel::MeetingBarModel *meetingBar READ meetingBar CONSTANT)
    Q_PROPERTY(mivel::ChangeUndoBar *undoBar READ undoBar CONSTANT)
    // The middle area's page for a "/" draft: the matching quick commands.
    Q_PROPERTY(bool quickCommandsShown READ quickCommandsShown NOTIFY quickCommandsChanged)
    Q_PROPERTY(QVariantList quickCommands READ quickCommandRows NOTIFY quickCommandsChanged)
    // The list's header, and whether Return runs its first row (not for a bare "/").
    Q_PROPERTY(QString quickCommandsHeader READ quickCommandsHeader NOTIFY quickCommandsChanged)
    Q_PROPERTY(bool returnRunsFirstCommand READ returnRunsFirstCommand NOTIFY quickCommandsChanged)
    // The history page's model while the history is shown (read afresh each time it opens).
    Q_PROPERTY(QObject *history READ history NOTIFY historyChanged)
    // The automations page, where its area is part of the build.
    Q_PROPERTY(QUrl automationsPage READ automationsPage CONSTANT)
    Q_PROPERTY(QObject *dictation READ dictation CONSTANT)
    Q_PROPERTY(QString bigWindowHelp READ bigWindowHelp NOTIFY runningChanged)
    // What the middle of the panel shows: "quickCommands", "history", "automations",
    // "conversation" or "empty" (the first that applies, in that order).
    Q_PROPERTY(QString middlePage READ middlePage NOTIFY middlePageChanged)
    Q_PROPERTY(QObject *threadViewport READ threadViewport WRITE setThreadViewport NOTIFY threadMoved)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // A chats window can take the conversation (the "Open in big window" buttons work).
    Q_PROPERTY(bool bigWindowAvailable READ bigWindowAvailable CONSTANT)

public:
    PanelContext(Chat &chat, PanelState &state, PanelServices services, QObject *parent = nullptr);
    ~PanelContext() override;

    [[nodiscard]] Chat &chat() const { return m_chat; }
    [[nodiscard]] PanelState &state() const { return m_state; }
    [[nodiscard]] const PanelServices &services() const { return m_services; }
    [[nodiscard]] QObject *chatObject() const;
    [[nodiscard]] QObject *stateObject() const;
    [[nodiscard]] ComposerModel *composer() const { return m_composer; }
    [[nodiscard]] ContextChipModel *contextChip() const { return m_contextChip; }
    [[nodiscard]] FooterModel *footer() const { return m_footer; }
    [[nodiscard]] PermissionsModel *permissions() const { return m_permissions; }
    [[nodiscard]] MeetingBarModel *meetingBar() const { return m_meetingBar; }
    [[nodiscard]] ChangeUndoBar *undoBar() const { return m_undoBar; }

    [[nodiscard]] bool quickCommandsShown() const { return m_quickCommands.has_value(); }
    [[nodiscard]] QVariantList quickCommandRows() const;
    [[nodiscard]] QString quickCommandsHeader() const;
    [[nodiscard]] bool returnRunsFirstCommand() const;
    [[nodiscard]] QObject *history() const;
    [[nodiscard]] QUrl automationsPage() const { return m_services.automationsPage; }
    [[nodiscard]] QObject *dictation() const { return m_services.dictation; }
    [[nodiscard]] bool running() const;
    [[nodiscard]] bool bigWindowAvailable() const { return bool(m_services.openConversation); }
    [[nodiscard]] QString bigWindowHelp() const;
    [[nodiscard]] QString middlePage() const;

    // The thread moved (scrolled, grew): where file rows are drawn may have changed.
    Q_INVOKABLE void noteRowFrames() { Q_EMIT rowsMoved(); }
    // The thread's scrolling area, which answer views measure themselves against so that only
    // what is near the visible part is drawn (null while no thread is shown).
    [[nodiscard]] QObject *threadViewport() const { return m_threadViewport.data(); }
    void setThreadViewport(QObject *viewport);
    // The thread scrolled or its content changed size.
    Q_INVOKABLE void noteThreadMoved() { Q_EMIT threadMoved(); }
    // The panel's content changed size; the controller fits the window to it.
    Q_INVOKABLE void reportSize(double width, double height);
    // The composer's "+": the attach dialog.
    Q_INVOKABLE void attach();
    // Runs a quick command of the list, then empties the draft.
    Q_INVOKABLE void runQuickCommand(int index);
    // Empties the draft (after a quick command ran).
    Q_INVOKABLE void clearDraft();
    Q_INVOKABLE void dismissIconNotice();
    // Moves a finished conversation to the chats window and hides the panel.
    Q_INVOKABLE void openInBigWindow();
    Q_INVOKABLE void hidePanel();
    // Sends a suggestion's request as it is (no quick commands).
    Q_INVOKABLE void sendSuggestion(const QString &prompt);
    // The suggestions for the app in front: [{title, subtitle, glyph, tint, prompt}], at most 3.
    Q_INVOKABLE QVariantList suggestions() const;
    Q_INVOKABLE QString suggestionsHeader() const;
    // The panel's glass: clear glass tinted for the appearance, or the regular material.
    Q_INVOKABLE QColor glassColour(bool dark) const;
    // Puts text on the clipboard.
    Q_INVOKABLE void copy(const QString &text) const;
    // Opens a link of an answer (web pages, mail addresses, files that aren't programs).
    Q_INVOKABLE bool openLink(const QString &link) const;
    // The needs-web card's button: web access on for the chat, then the request of the turn
    // holding the item asked again. False when no turn holds it.
    Q_INVOKABLE bool askAgainWithWeb(const QString &itemId);

Q_SIGNALS:
    void sizeReported(QSizeF size);
    void attachRequested();
    void hideRequested();
    void rowsMoved();
    void threadMoved();
    void quickCommandsChanged();
    void middlePageChanged();
    void historyChanged();
    void runningChanged();
    // The front app changed (the suggestions follow it).
    void frontChanged();
    // The suggestions changed for another reason (the user's habits were read).
    void suggestionsChanged();

private:
    void refreshQuickCommands();
    // The panel's own "/" commands, for a build whose root gives none.
    QuickCommandMatcher ownQuickCommands();
    void followHistory();

    Chat &m_chat;
    PanelState &m_state;
    PanelServices m_services;
    ComposerModel *m_composer;
    ContextChipModel *m_contextChip;
    FooterModel *m_footer;
    PermissionsModel *m_permissions;
    MeetingBarModel *m_meetingBar;
    ChangeUndoBar *m_undoBar;
    std::optional<QList<QuickCommand>> m_quickCommands;
    QPointer<HistoryModel> m_history;
    QPointer<QObject> m_threadViewport;
};

} // namespace mivel
