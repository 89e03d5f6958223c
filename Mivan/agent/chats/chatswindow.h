#pragma once

// The chats window: every saved conversation in a sidebar (pinned, folders, date groups,
// search) beside a full-size conversation of the window's own `Chat` with its composer and the
// outline of the questions asked. One controller for the life of the process; the window is
// made on the first show and only hidden when closed, so it comes back with the same
// conversation, selection, search text and outline.
//
// A saved conversation is open in one place at a time: loading one the idle panel holds starts
// the panel afresh; one still running in the panel is not taken (the panel is shown instead).
//
//   ChatsWindow chats(library, services);
//   chats.show();                    // "mivel:chats", the status menu
//   chats.takeOver(panelChat);       // the panel's "Open in big window"
//   chats.forget(id);                // before a saved chat is deleted elsewhere

#include "agent/chat/chatlibrary.h"
#include "agent/chat/chatports.h"
#include "agent/panel/panelservices.h"
#include "agent/sidechat/chatplaces.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace mivel {

class Chat;
class ChatsModel;
class ChatsSidebarModel;
class PanelContext;
class PanelState;
class UndoJournal;

struct ChatsWindowServices {
    explicit ChatsWindowServices(ChatPorts chatPorts)
        : ports(chatPorts)
    {
    }
    ChatPorts ports;              // what the window's chat is made with
    UndoJournal *journal = nullptr; // required
    QString socketPath;           // the app's tool socket
    PanelServices panel;          // the turn views' services (cards, links, attachments)
    // The menu-bar panel's chat (none before it is made) and how to show the panel.
    std::function<Chat *()> panelChat;
    std::function<void()> showPanel;
    // The side chat's conversation, where a window hosts one (none: no side chat).
    std::function<Chat *()> sideChat;
    // Asks where to export (proposing `fileName`); calls back with the path, none when cancelled.
    std::function<void(const QString &fileName, std::function<void(const QString &path)> chosen)> chooseExportPath;
    // Where the window's frame is kept between runs (null: not kept).
    SettingsStore *settings = nullptr;
    // Window and views (none: "qrc:/qt/qml/Mivel/Chats/ChatsWindow.qml").
    std::function<void(QQmlEngine &engine)> prepareEngine;
};

class ChatsWindow : public QObject, public ChatPlaces
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The conversation area makes the chats window.")
    Q_PROPERTY(QObject *chat READ chatObject CONSTANT)
    Q_PROPERTY(mivel::ChatsModel *model READ model CONSTANT)
    Q_PROPERTY(QObject *sidebar READ sidebarObject CONSTANT)
    Q_PROPERTY(QObject *turns READ turnsContext CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY headingChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY headingChanged)
    // After a delete or a failed export: what happened; empty otherwise.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool canUndoDelete READ canUndoDelete NOTIFY noticeChanged)
    Q_PROPERTY(QStringList palette READ palette CONSTANT)

public:
    ChatsWindow(ChatLibrary &library, ChatsWindowServices services, QObject *parent = nullptr);
    ~ChatsWindow() override;

    [[nodiscard]] Chat &chat() const { return *m_chat; }
    [[nodiscard]] QObject *chatObject() const;
    [[nodiscard]] ChatsModel *model() const { return m_model.get(); }
    [[nodiscard]] ChatsSidebarModel &sidebar() const { return *m_sidebar; }
    [[nodiscard]] QObject *sidebarObject() const;
    [[nodiscard]] QObject *turnsContext() const;
    [[nodiscard]] ChatLibrary &library() const { return m_library; }
    [[nodiscard]] QQuickWindow *window() const { return m_window; }

    // Loads `saved` first when given, then makes or brings forward the window.
    void show(const std::optional<SavedChat> &saved = std::nullopt);
    // The saved chat with that id; false when the library has none.
    bool showChat(const QUuid &id);
    // Moves a finished conversation into the window (saving it first); a running or empty one
    // only opens the window.
    void takeOver(Chat &chat);
    // Every open chat showing this id starts afresh without archiving.
    void forget(const QUuid &id);
    void load(const SavedChat &saved);
    [[nodiscard]] bool isRunning() const;

    // ---- the side chat's view of the other places (ChatPlaces) ----
    [[nodiscard]] std::optional<QUuid> chatsWindowChatID() const override;
    void showChatsWindow() override { show(); }
    void adoptIntoChatsWindow(Chat &chat) override { takeOver(chat); }
    [[nodiscard]] Chat *panelChat() const override;
    void showPanel() override;

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] const QString &notice() const { return m_notice; }
    [[nodiscard]] bool canUndoDelete() const { return m_undoEntry.has_value(); }
    [[nodiscard]] static QStringList palette() { return ChatLibrary::palette(); }

    // ---- what the views ask for (ids as upper-case text) ----
    Q_INVOKABLE void newChat(bool archive = true);
    // A paste into the composer too long for its field goes with the request as a text file
    // (ComposerModel::attachLongText); false lets the field paste as usual.
    Q_INVOKABLE bool takePaste();
    Q_INVOKABLE void newFolder();
    Q_INVOKABLE void select(const QString &chat);
    Q_INVOKABLE QString displayTitle(const QString &chat) const;
    Q_INVOKABLE void commitRename(const QString &chat, const QString &title);
    Q_INVOKABLE void togglePin(const QString &chat);
    Q_INVOKABLE bool isPinned(const QString &chat) const;
    // The "Move to" menu of a chat: [{id, name, enabled}], the first "No Folder" (id "").
    Q_INVOKABLE QVariantList moveTargets(const QString &chat) const;
    Q_INVOKABLE void moveTo(const QString &chat, const QString &folder);
    Q_INVOKABLE void moveToNewFolder(const QString &chat);
    Q_INVOKABLE void deleteChat(const QString &chat);
    Q_INVOKABLE void undoDelete();
    Q_INVOKABLE void dismissNotice();
    Q_INVOKABLE void exportChat(const QString &chat);
    Q_INVOKABLE void commitFolderRename(const QString &folder, const QString &name);
    // The "Colour" menu of a folder: [{color, name, checked}].
    Q_INVOKABLE QVariantList colorChoices(const QString &folder) const;
    Q_INVOKABLE void recolorFolder(const QString &folder, const QString &color);
    Q_INVOKABLE void deleteFolder(const QString &folder);
    Q_INVOKABLE void setFolderExpanded(const QString &folder, bool expanded);
    // Chats dropped on a folder label: every text that is an id is placed in the folder.
    Q_INVOKABLE void dropChats(const QString &folder, const QStringList &texts);
    Q_INVOKABLE void startWith(const QString &prompt);
    // The outline asks the pane to scroll to a turn; the pane finds it by id.
    Q_INVOKABLE void jumpToTurn(int index);
    Q_INVOKABLE int turnIndex(const QString &turn) const;
    Q_INVOKABLE void sendDraft();
    Q_INVOKABLE void chooseAttachments();
    Q_INVOKABLE void removeAttachment(const QString &path);

Q_SIGNALS:
    void headingChanged();
    void noticeChanged();

private:
    void followLibrary();
    void setNotice(const QString &text, std::optional<QUuid> undoEntry = std::nullopt);
    void saveFrame();
    void restoreFrame();

    ChatLibrary &m_library;
    ChatsWindowServices m_services;
    std::unique_ptr<Chat> m_chat;
    std::unique_ptr<ChatsModel> m_model;
    std::unique_ptr<ChatsSidebarModel> m_sidebar;
    std::unique_ptr<PanelState> m_turnState;
    std::unique_ptr<PanelContext> m_turns;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    QList<QUuid> m_chatIds;
    QString m_notice;
    std::optional<QUuid> m_undoEntry;
    bool m_undoing = false;
};

} // namespace mivel
