#pragma once

// Where mention candidates come from: the installed applications, read once per process (an
// application installed later is offered after a restart), and the screen memory's documents
// of the last seven days, read anew whenever the picker opens. Both are read off the main
// thread, so typing never waits for the memory database or the file system; each finished read
// replaces the searched index and emits `changed`.
//
// The composition root makes the app's one catalogue, hands it to the panel, and gives it the
// screen memory once at start-up:
//
//   catalogue.setSessions([](QDateTime from, QDateTime to) { ... });

#include "agent/chat/mentions.h"
#include "agent/chat/mentionsindex.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace mivel {

class MentionCatalogue : public QObject
{
    Q_OBJECT

public:
    // The recorded sessions overlapping [from, to] with no minimum length, ordered by start;
    // none when there is no screen-memory store.
    using Sessions = std::function<QCoro::Task<std::optional<QList<MentionSession>>>(QDateTime from, QDateTime to)>;

    struct Sources {
        std::function<QStringList()> applicationFolders; // empty: Mention::applicationFolders()
        Sessions sessions;                                // empty: no screen memory, applications only
        std::function<QDateTime()> now;                   // empty: the clock
        std::function<bool(const QString &path)> fileExists; // empty: the file system; called off the main thread
        QString locale;                                   // empty: the system's
    };

    explicit MentionCatalogue(Sources sources = {}, QObject *parent = nullptr);

    // Where recent documents come from; takes effect from the next refresh.
    void setSessions(Sessions sessions);

    // Starts reading the applications (on the first call only) and the recent documents (on
    // every call; an older read still under way is dropped when it ends).
    void refresh();

    // The applications have been read.
    [[nodiscard]] bool hasApplications() const { return m_appsLoaded; }
    // A read of recent documents is under way.
    [[nodiscard]] bool isReadingDocuments() const { return m_documentsReading > 0; }

    [[nodiscard]] const MentionIndex &index() const { return m_index; }
    // The ranked candidates for `query`, at most `limit` (MentionIndex::search).
    [[nodiscard]] QList<Mention> search(const QString &query, qsizetype limit) const
    {
        return m_index.search(query, limit);
    }

Q_SIGNALS:
    // The candidates changed (applications read, documents read anew).
    void changed();

private:
    [[nodiscard]] static QCoro::Task<void> readApplications(QPointer<MentionCatalogue> self, QStringList folders,
                                                            QString locale);
    [[nodiscard]] static QCoro::Task<void> readDocuments(QPointer<MentionCatalogue> self, Sources sources,
                                                         quint64 generation);
    void setApplications(QList<Mention> apps);
    void setDocuments(QList<Mention> documents);

    Sources m_sources;
    MentionIndex m_index;
    QList<Mention> m_apps;
    QList<Mention> m_documents;
    bool m_appsRequested = false;
    bool m_appsLoaded = false;
    int m_documentsReading = 0;
    quint64 m_generation = 0;
};

} // namespace mivel
