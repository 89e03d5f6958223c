#pragma once

// The "Documents" section of the life page: the kept documents, those due for renewal first and
// then soonest expiry first, each with its expiry line, its days ring and, while due, "Help me
// renew" asking the AI; "Open" for its file; and "Stop keeping it (the file stays)", taken back
// with the section's undo bar. "Find my documents" looks through Downloads, Documents and the
// Desktop once the user agrees. ("Add document" is the life page's: a chosen file is read as a
// dropped one.)
// Texts and rows are made here; the view only draws.

#include "agent/tools/undobarmodel.h"
#include "paperwork/document.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace mivel {

class SettingsStore;

class DocumentsSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList documents READ documents NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY messageChanged)
    // The message says what failed (drawn as an error).
    Q_PROPERTY(bool failed READ failed NOTIFY messageChanged)
    Q_PROPERTY(int landed READ landed NOTIFY landedChanged)
    Q_PROPERTY(QString lastDocument READ lastDocument NOTIFY landedChanged)
    Q_PROPERTY(QObject *undo READ undoObject CONSTANT)
    Q_PROPERTY(bool canAsk READ canAsk NOTIFY changed)
    Q_PROPERTY(bool canFind READ canFind NOTIFY changed)
    Q_PROPERTY(bool finding READ finding NOTIFY messageChanged)
    Q_PROPERTY(QString findDetail READ findDetail CONSTANT)
    Q_PROPERTY(QStringList findFolders READ findFolders NOTIFY changed)

public:
    // Looks through the user's folders under `home` for documents (the finder with the app's
    // reader and, where the user allows it, the AI).
    using Scan = std::function<QCoro::Task<QList<LifeDocument>>(QString home, QDateTime now)>;

    DocumentsSection(DocumentStore &documents, SettingsStore &settings, QObject *parent = nullptr);

    // In display order: those in their renewal window first, then fewer days left first, undated
    // last. {"id", "title", "line" (the expiry text), "symbol", "tint", "renew" (in its renewal
    // window), "file" (openable path or
    // ""), "kind" (the kind's title, "" when the title says it), "expiry" (the tile's line:
    // "Expires 17 Apr 2027", "Expired 3 Mar 2027", the expiry text without a date), "expiryTone"
    // ("secondary", "orange", "red"), "dated" (has an expiry date), "note", "ring" (null without
    // days to count, else {"fraction", "tint", "figure", "unit", "figureTone", "large"})}
    [[nodiscard]] QVariantList documents() const { return m_documents; }
    // "3 kept", "3 kept · 2 to renew"
    [[nodiscard]] QString subtitle() const { return m_subtitle; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool failed() const { return m_failed; }
    // Counts up each time a document was kept, dropped here or read from a file elsewhere (the
    // landing glow of its tile).
    [[nodiscard]] int landed() const { return m_landed; }
    // The id of the document that landed last, whose tile glows: "" before any, and once the
    // user has changed the list since.
    [[nodiscard]] QString lastDocument() const { return m_lastDocument; }
    // `document` was kept (as read; the list may hold it merged into a record seen before): its
    // tile is the one that glows.
    void noteLanded(const LifeDocument &document);

    Q_INVOKABLE void reload();
    // Opens the document's file in the desktop's application for it (nothing when it is gone).
    Q_INVOKABLE void openFile(const QString &id);
    // Asks the AI for help renewing the document (one with a date), through `useAsk`'s chat.
    Q_INVOKABLE void helpRenew(const QString &id);
    // "Find my documents", once the user agreed to the question the view shows (the files' text
    // may go to the AI): the dated documents found are kept; the message says what came of it.
    // A press while a search runs starts nothing more.
    Q_INVOKABLE void findDocuments();
    [[nodiscard]] bool canFind() const { return static_cast<bool>(m_scan); }
    [[nodiscard]] bool finding() const { return m_finding; }
    // The question's detail and the folders it names.
    [[nodiscard]] QString findDetail() const;
    [[nodiscard]] QStringList findFolders() const;
    void useScan(Scan scan, QString home)
    {
        m_scan = std::move(scan);
        m_home = std::move(home);
        Q_EMIT changed();
    }
    // Whether "Help me renew" has a chat to ask.
    [[nodiscard]] bool canAsk() const { return static_cast<bool>(m_ask); }
    // The chat "Help me renew" asks (the root's: a fresh conversation of the dashboard's side
    // chat); the request is sent as the user's words.
    void useAsk(std::function<void(const QString &request)> ask)
    {
        m_ask = std::move(ask);
        Q_EMIT changed();
    }
    // How a file is opened (tests); by default the desktop's application for it.
    void useOpener(std::function<void(const QString &path)> open) { m_open = std::move(open); }
    // Removes the document from the list (the file stays) and offers it back in the undo bar;
    // a list that couldn't be written keeps it, and the message says why.
    Q_INVOKABLE void stopKeeping(const QString &id);
    [[nodiscard]] UndoBarModel &undo() { return m_undo; }
    [[nodiscard]] QObject *undoObject() { return &m_undo; }

    // The search is over (for tests).
    [[nodiscard]] bool idle() const { return !m_busy && !m_finding; }
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

Q_SIGNALS:
    void changed();
    void messageChanged();
    void landedChanged();
    // The document list changed (the page reloads what depends on it).
    void edited();

private:
    QCoro::Task<void> runFind();
    void keep(QCoro::Task<void> &&task);
    void setMessage(const QString &message, bool busy, bool failed = false);

    DocumentStore &m_store;
    SettingsStore &m_settings;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    std::function<void(const QString &request)> m_ask;
    std::function<void(const QString &path)> m_open;
    QVariantList m_documents;
    QString m_subtitle;
    QString m_message;
    bool m_busy = false;
    bool m_failed = false;
    int m_landed = 0;
    QString m_lastDocument;
    Scan m_scan;
    QString m_home;
    bool m_finding = false;
    std::list<QCoro::Task<void>> m_running;
    UndoBarModel m_undo;
};

} // namespace mivel
