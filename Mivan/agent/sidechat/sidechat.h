#pragma once

// The side chat: a second conversation with the agent, apart from the menu-bar panel's, shown
// in a drawer over the dashboard's pages. It holds its own Chat (origin "Dashboard", never
// sharing the front app's context, same undo history and engine settings as the panel's), the
// drawer's open state, a focus tick for the drawer's composer and the few recent saved chats the
// empty drawer offers. Every ask writes the page context of the section in view into the chat
// first and sends second, so the agent always knows which page the user is looking at.
// Main thread only; nothing of it is written to disk (the chat saves itself).
//
// The composition root makes the one side chat and hands it to the dashboard's views.
//
//   SideChat side(services);
//   side.askFromPage(DashboardSection::Health, QStringLiteral("Why is my recovery low?"));
//
// One saved conversation is shown in one place at a time: opening a recent chat that the chats
// window or the panel holds hands it over instead of loading it twice.

#include "agent/chat/savedchat.h"
#include "agent/sidechat/dashboardsection.h"
#include "agent/sidechat/sidechatservices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include <memory>
#include <optional>

namespace mivel {

class Chat;

class SideChat : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    // Each change asks the drawer's composer to take the keyboard focus.
    Q_PROPERTY(int focus READ focus NOTIFY focusChanged)
    // [{"id", "title", "when"}]: the recent saved chats, "when" their relative date.
    Q_PROPERTY(QVariantList recent READ recentRows NOTIFY recentChanged)
    Q_PROPERTY(QObject *chat READ chatObject CONSTANT)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool hasTurns READ hasTurns NOTIFY turnsChanged)
    Q_PROPERTY(bool voiceEnabled READ voiceEnabled NOTIFY voiceChanged)
    Q_PROPERTY(bool listening READ listening NOTIFY voiceChanged)
    // The chats window is part of the build ("Open in Chats" can hand the conversation over).
    Q_PROPERTY(bool canOpenInChats READ canOpenInChats CONSTANT)

public:
    static constexpr qsizetype kRecentLimit = 4;

    explicit SideChat(std::shared_ptr<SideChatServices> services, QObject *parent = nullptr);
    ~SideChat() override;

    // The side chat's conversation: no fixed engine, the services' undo journal and tool socket;
    // origin "Dashboard" and the front app's context never shared.
    [[nodiscard]] static std::unique_ptr<Chat> makeChat(const SideChatServices &services);

    [[nodiscard]] Chat &chat() const { return *m_chat; }
    [[nodiscard]] QObject *chatObject() const;
    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] int focus() const { return m_focus; }
    [[nodiscard]] const QList<SavedChat> &recent() const { return m_recent; }
    [[nodiscard]] QVariantList recentRows() const;
    [[nodiscard]] bool running() const;
    [[nodiscard]] bool hasTurns() const;
    [[nodiscard]] bool voiceEnabled() const;
    [[nodiscard]] bool listening() const;
    [[nodiscard]] bool canOpenInChats() const;
    [[nodiscard]] const SideChatServices &services() const { return *m_services; }

    // ---- opening and closing ----
    // Reloads the recent chats, opens the drawer and asks the composer to take the focus (also
    // when the drawer is open already).
    Q_INVOKABLE void show();
    // Closes the drawer; a running turn goes on and shows again when the drawer reopens.
    Q_INVOKABLE void close();
    // Closes an open drawer, shows a closed one.
    Q_INVOKABLE void toggle();

    // ---- the conversation ----
    // Opens one of the recent saved chats in the drawer, unless another place shows it.
    void openSaved(const SavedChat &saved);
    // The same for the recent chat with this id (from a row of `recent`); unknown ids are ignored.
    Q_INVOKABLE void openSaved(const QString &id);
    // Starts the conversation afresh (a running turn is saved first) and focuses the composer.
    Q_INVOKABLE void newChat();
    // Closes the drawer and hands the conversation to the chats window.
    Q_INVOKABLE void openInChats();
    // Writes the section's page context into the chat, then sends `text` (none: the draft).
    void ask(DashboardSection section, const std::optional<QString> &text = std::nullopt);
    // A page's ask action: shows the drawer, then asks.
    void askFromPage(DashboardSection section, const QString &question);
    // The same with `context` for the AI beside the page's (a dropped file's path and the tools to
    // read it with): the chat shows only `question`.
    void askFromPage(DashboardSection section, const QString &question, const QString &context);
    // The same from QML, with the dashboard's section name ("health"); an unknown name is Today.
    Q_INVOKABLE void askFromPage(const QString &section, const QString &question);
    // The Today page's "Plan my day".
    Q_INVOKABLE void planMyDay();
    // The dictation key: writes the page context, then starts or stops dictation into the chat.
    void dictate(DashboardSection section);
    // Stops the running turn, if any.
    Q_INVOKABLE void stop();

    // ---- what other windows tell it ----
    // The chats window opened the saved chat with this id: an idle side chat holding it starts
    // afresh (archiving), so the conversation is not shown twice.
    void savedChatOpenedElsewhere(const QUuid &id);
    // The saved chat with this id was deleted: a side chat holding it starts afresh, unsaved.
    void savedChatDeleted(const QUuid &id);

    // The recent list as show() makes it: newest first, without this conversation and without
    // automation runs ("⚡"), at most four.
    [[nodiscard]] static QList<SavedChat> recentFrom(const QList<SavedChat> &saved, const QUuid &current);

Q_SIGNALS:
    void openChanged();
    void focusChanged();
    void recentChanged();
    void runningChanged();
    void turnsChanged();
    void voiceChanged();

private:
    void reloadRecent();
    void setOpen(bool open);
    void setRecent(const QList<SavedChat> &recent);
    void bumpFocus();
    [[nodiscard]] QDateTime now() const;

    std::shared_ptr<SideChatServices> m_services;
    std::unique_ptr<Chat> m_chat;
    bool m_open = false;
    int m_focus = 0;
    QList<SavedChat> m_recent;
};

} // namespace mivel
