#pragma once

// The "Car & home" section of the life page: the car's papers (vehicle documents and car
// insurance) and the jobs the user follows, each with its next date, what falls due within two
// weeks marked urgent; following a job, marking it done, stopping, and putting a job's or a
// paper's date into the user's task list. Texts and rows are made here; the view only draws.

#include "agent/tools/undobarmodel.h"
#include "paperwork/document.h"
#include "paperwork/upkeep.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>

namespace mivel {

class SettingsStore;

class UpkeepSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QVariantList offered READ offered NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY messageChanged)
    // The message says what failed (drawn as an error).
    Q_PROPERTY(bool failed READ failed NOTIFY messageChanged)
    Q_PROPERTY(QObject *undo READ undoObject CONSTANT)
    Q_PROPERTY(bool on READ on NOTIFY changed)

public:
    UpkeepSection(UpkeepStore &upkeep, DocumentStore &documents, SettingsStore &settings,
                  std::function<QString()> region, QObject *parent = nullptr);

    [[nodiscard]] QString subtitle() const { return m_subtitle; }
    // Paper cards first, then job cards: {"kind": "paper"|"job", "id", "title", "line",
    // "symbol", "urgent", "due" (ISO or "")}.
    [[nodiscard]] QVariantList cards() const { return m_cards; }
    // {"id", "title", "symbol"} of the jobs not followed yet.
    [[nodiscard]] QVariantList offered() const { return m_offered; }
    [[nodiscard]] QString emptyText() const { return m_emptyText; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool failed() const { return m_failed; }

    // Reads both stores again (the page's reload).
    Q_INVOKABLE void reload();
    Q_INVOKABLE void follow(const QString &templateId);
    Q_INVOKABLE void markDone(const QString &id);
    // Stops following the job and offers it back in the undo bar.
    Q_INVOKABLE void stopFollowing(const QString &id);
    // The "Car and home upkeep" switch of Settings › Life ("life.upkeep") at the last reload:
    // the page shows the section only while it is on.
    [[nodiscard]] bool on() const { return m_on; }
    [[nodiscard]] UndoBarModel &undo() { return m_undo; }
    [[nodiscard]] QObject *undoObject() { return &m_undo; }
    // "Add to Reminders" of a card: written off the main thread; `message` says how it went.
    Q_INVOKABLE void remind(const QString &id);

    // For tests: the clock.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

Q_SIGNALS:
    void changed();
    void messageChanged();
    // A change to the upkeep list was saved (the page reloads what depends on it).
    void edited();

private:
    void setMessage(const QString &message, bool busy, bool failed = false);

    UpkeepStore &m_upkeep;
    DocumentStore &m_documents;
    SettingsStore &m_settings;
    std::function<QString()> m_region;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    QString m_subtitle;
    QVariantList m_cards;
    QVariantList m_offered;
    QString m_emptyText;
    QString m_message;
    bool m_busy = false;
    bool m_failed = false;
    bool m_on = true;
    UndoBarModel m_undo;
};

} // namespace mivel
