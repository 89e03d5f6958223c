#pragma once

// The "Documents" section of the life page: the kept documents soonest expiry first, each with
// its expiry line and whether to renew now; a drop zone taking passport, ID and permit scans
// (their machine-readable zone read and checked); "Add to Reminders" for a document's expiry;
// and "Stop keeping it (the file stays)", taken back with the section's undo bar. Texts and rows
// are made here; the view only draws.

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

class QWindow;

namespace mivel {

class FilePicker;
class SettingsStore;

class DocumentsSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList documents READ documents NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY messageChanged)
    Q_PROPERTY(int landed READ landed NOTIFY landedChanged)
    Q_PROPERTY(QObject *undo READ undoObject CONSTANT)

public:
    using DocumentText = std::function<QCoro::Task<std::optional<QString>>(QString path)>;

    DocumentsSection(DocumentStore &documents, SettingsStore &settings, DocumentText text, QObject *parent = nullptr);

    // {"id", "title", "line", "symbol", "tint", "renew", "file" (openable path or "")}
    [[nodiscard]] QVariantList documents() const { return m_documents; }
    // "No documents kept yet", "3 documents · 1 to renew"
    [[nodiscard]] QString subtitle() const { return m_subtitle; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool busy() const { return m_busy; }
    // Counts up each time a dropped document was kept (the tiles' landing glow).
    [[nodiscard]] int landed() const { return m_landed; }

    Q_INVOKABLE void reload();
    // Dropped or chosen files: local regular files only, read one after another.
    Q_INVOKABLE void addFiles(const QList<QUrl> &urls);
    // "Add a scan…": the desktop's file chooser (over `window`), then the chosen files as dropped.
    Q_INVOKABLE void pickFiles(QWindow *window);
    Q_INVOKABLE void remind(const QString &id);
    // Removes the document from the list (the file stays) and offers it back in the undo bar;
    // a list that couldn't be written keeps it, and the message says why.
    Q_INVOKABLE void stopKeeping(const QString &id);
    [[nodiscard]] UndoBarModel &undo() { return m_undo; }
    [[nodiscard]] QObject *undoObject() { return &m_undo; }

    // The reading of every file handed in so far is over (for tests).
    [[nodiscard]] bool idle() const { return m_reading == 0 && !m_busy; }
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    void useFilePicker(std::shared_ptr<FilePicker> picker) { m_picker = std::move(picker); }

Q_SIGNALS:
    void changed();
    void messageChanged();
    void landedChanged();
    // The document list changed (the page reloads what depends on it).
    void edited();

private:
    QCoro::Task<void> readFiles(QStringList paths);
    QCoro::Task<void> runPick(QString parentWindow);
    void keep(QCoro::Task<void> &&task);
    void setMessage(const QString &message, bool busy);

    DocumentStore &m_store;
    SettingsStore &m_settings;
    DocumentText m_text;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    QVariantList m_documents;
    QString m_subtitle;
    QString m_message;
    bool m_busy = false;
    int m_landed = 0;
    int m_reading = 0;
    std::shared_ptr<FilePicker> m_picker;
    bool m_picking = false;
    std::list<QCoro::Task<void>> m_running;
    UndoBarModel m_undo;
};

} // namespace mivel
