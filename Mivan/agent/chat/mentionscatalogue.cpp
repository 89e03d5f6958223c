#include "agent/chat/mentionscatalogue.h"

#include "app/log.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel {

MentionCatalogue::MentionCatalogue(Sources sources, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
}

void MentionCatalogue::setSessions(Sessions sessions)
{
    m_sources.sessions = std::move(sessions);
}

void MentionCatalogue::refresh()
{
    const QString locale = m_sources.locale.isEmpty() ? QLocale::system().name() : m_sources.locale;
    if (!m_appsRequested) {
        m_appsRequested = true;
        const QStringList folders =
            m_sources.applicationFolders ? m_sources.applicationFolders() : Mention::applicationFolders();
        (void)readApplications(QPointer<MentionCatalogue>(this), folders, locale);
    }
    ++m_documentsReading;
    (void)readDocuments(QPointer<MentionCatalogue>(this), m_sources, ++m_generation);
}

QCoro::Task<void> MentionCatalogue::readApplications(QPointer<MentionCatalogue> self, QStringList folders,
                                                     QString locale)
{
    // Named before it is awaited: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<QList<Mention>> reading =
        QtConcurrent::run([folders, locale] { return Mention::applications(folders, locale); });
    QList<Mention> apps = co_await reading;
    if (self)
        self->setApplications(std::move(apps));
}

QCoro::Task<void> MentionCatalogue::readDocuments(QPointer<MentionCatalogue> self, Sources sources, quint64 generation)
{
    const QDateTime now = sources.now ? sources.now() : QDateTime::currentDateTime();
    std::optional<QList<MentionSession>> sessions;
    if (sources.sessions) {
        try {
            QCoro::Task<std::optional<QList<MentionSession>>> reading =
                sources.sessions(now.addSecs(-Mention::kRecentSeconds), now);
            sessions = co_await std::move(reading);
        } catch (...) {
            logLine(QStringLiteral("Mentions couldn't read the recent documents."));
        }
    }
    QList<Mention> documents;
    if (sessions && !sessions->isEmpty()) {
        // Whether each file still exists is asked of the file system, which may be slow.
        const QString locale = sources.locale;
        QFuture<QList<Mention>> checking =
            QtConcurrent::run([list = std::move(*sessions), now, exists = sources.fileExists, locale] {
                return Mention::recentFiles(list, now, exists, locale.isEmpty() ? QLocale() : QLocale(locale));
            });
        documents = co_await checking;
    }
    if (!self)
        co_return;
    --self->m_documentsReading;
    if (generation == self->m_generation)
        self->setDocuments(std::move(documents));
}

void MentionCatalogue::setApplications(QList<Mention> apps)
{
    m_appsLoaded = true;
    m_apps = std::move(apps);
    m_index = MentionIndex(m_apps, m_documents);
    Q_EMIT changed();
}

void MentionCatalogue::setDocuments(QList<Mention> documents)
{
    if (documents == m_documents)
        return;
    m_documents = std::move(documents);
    m_index = MentionIndex(m_apps, m_documents);
    Q_EMIT changed();
}

} // namespace mivel
