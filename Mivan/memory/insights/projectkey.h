#pragma once

// Projects found in the screen memory without the user ever declaring one. Each session gets a
// short key of its own:
//   - its document's place on disk: the innermost folder under the home folder that holds a
//     ".git" entry, else the second folder below a container folder ("~/Documents/Taxes/2024/a.pdf"
//     gives "Taxes");
//   - else its web page's site: "🌐 " and the host without "www.";
//   - else, for a code editor, the project name at the end of its window title.
// Sessions with one key are summed into a Summary. The day statistics, the recaps, the timeline
// grouping, the projects tool and the time report all read projects through here.

#include "memory/insights/sessionscan.h"
#include "memory/memorytypes.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

class ProjectKey
{
public:
    // The sessions of one project.
    struct Summary {
        QString name;   // the key
        double active = 0; // seconds of its sessions, whole sessions summed
        QHash<QString, double> documents; // path -> seconds
        QSet<QString> sites;              // page addresses, whole
        QHash<QString, double> apps;      // app name -> seconds
        QDateTime lastSeen;               // the latest end
        QList<qint64> sessionIDs;         // in the order summed (the sessions' start order)
        bool operator==(const Summary &) const = default;
    };

    // Answers within one pass over many sessions: sessions that share a document, page or title
    // are keyed once.
    class Lookup
    {
    public:
        explicit Lookup(const ProjectKey &keys);
        [[nodiscard]] std::optional<QString> forSession(const SessionRow &session);

    private:
        const ProjectKey &m_keys;
        QHash<QString, std::optional<QString>> m_documents;
        QHash<QString, std::optional<QString>> m_urls;
        QHash<QString, std::optional<QString>> m_titles;
    };

    // Sums sessions given one by one, in start order, into projects.
    class Summer
    {
    public:
        explicit Summer(const ProjectKey &keys);
        void add(const SessionRow &session);
        // The projects, most time first; projects under a minute left out.
        [[nodiscard]] QList<Summary> summaries() const;

    private:
        struct Sums {
            QString name;
            double active = 0;
            QHash<QString, double> documents;
            QSet<QString> sites;
            QHash<QString, double> apps;
            double lastSeen = 0;
            QList<qint64> sessionIDs;
        };
        Lookup m_lookup;
        QHash<QString, qsizetype> m_index;
        QList<Sums> m_sums;
    };

    // Sessions shorter than this are not summed; projects with less time are dropped.
    static constexpr double kShortestSession = 5;
    static constexpr double kSmallestProject = 60;
    // The folder cache is emptied when it reaches this many folders (a long-running process
    // meets ever new folders; answers are cheap to find again).
    static constexpr qsizetype kFolderCacheLimit = 20000;
    // An editor's title piece longer than this is a file name or a sentence, not a project.
    static constexpr qsizetype kLongestTitleKey = 59;

    // `home` without a trailing "/"; the user's home folder by default.
    explicit ProjectKey(QString home = {});
    ProjectKey(const ProjectKey &) = delete;
    ProjectKey &operator=(const ProjectKey &) = delete;

    // Safe to use from any thread: the app's one set of keys (the memory area's) serves the
    // tools on the store's thread and the timeline alike.

    // The key of a document path, or none. Each folder is asked of the file system once and
    // remembered; a ".git" made later is seen after a restart.
    [[nodiscard]] std::optional<QString> forDocument(const QString &path) const;
    // The key of a session: its document's (whatever it is) when it has one, else its site, else
    // its editor title's.
    [[nodiscard]] std::optional<QString> forSession(const MemorySession &session) const;
    // The projects of these sessions, most time first; sessions under 5 s and projects under a
    // minute left out.
    [[nodiscard]] QList<Summary> summaries(const QList<MemorySession> &sessions) const;

    // "🌐 " and the host without any "www.", for an address with a host; none otherwise.
    [[nodiscard]] static std::optional<QString> siteKey(const QString &url);
    // The project at the end of a code editor's window title. Editors on this desktop write
    // "file - folder - Visual Studio Code" (or " — " between the parts, as Zed does): the
    // editor's own name is dropped and the last remaining part is the project; a part of more
    // than 59 characters gives none.
    [[nodiscard]] static std::optional<QString> editorTitleKey(const QString &title);
    // "Desktop", "Documents", "Developer", "Projects", "Code", "src", in this order.
    [[nodiscard]] static const QStringList &containerFolders();

    [[nodiscard]] QString home() const { return m_home; }
    [[nodiscard]] qsizetype cachedFolders() const;

private:
    [[nodiscard]] std::optional<QString> walk(const QString &folder) const;

    QString m_home;
    QStringList m_containers; // containerFolders() and the user's own Desktop and Documents names
    mutable QMutex m_lock;    // guards m_folderCache, never held during the file-system walk
    mutable QHash<QString, QString> m_folderCache; // folder -> key, "" for none
};

} // namespace mivel
