#include "agent/chat/reopen.h"

#include "app/log.h"
#include "ui/linkopener.h"

#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QFutureWatcher>

namespace mivel {

namespace {

using Opened = ReopenOutcome::Opened;

// The document when something (a file or a folder) is still at its path and it may be opened.
std::optional<QString> openableDocument(const std::optional<QString> &document, QString &refusal)
{
    if (!document || document->isEmpty() || !QFileInfo::exists(*document))
        return std::nullopt;
    if (std::optional<QString> refused = linkRefusal(QUrl::fromLocalFile(*document))) {
        refusal = *refused;
        return std::nullopt;
    }
    return *document;
}

// The address when it reads as a URL that may be opened.
std::optional<QUrl> openableAddress(const std::optional<QString> &address, QString &refusal)
{
    if (!address || address->isEmpty())
        return std::nullopt;
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    if (std::optional<QString> refused = linkRefusal(url)) {
        refusal = *refused;
        return std::nullopt;
    }
    return url;
}

// Steps shared by hits and blocks: the document, then the address.
std::optional<ReopenOutcome> openRecorded(const std::optional<QString> &document,
                                          const std::optional<QString> &address, CardOpener &opener,
                                          QString &refusal)
{
    if (std::optional<QString> path = openableDocument(document, refusal)) {
        opener.openUrl(QUrl::fromLocalFile(*path));
        return ReopenOutcome{Opened::Document, *path, refusal};
    }
    if (std::optional<QUrl> url = openableAddress(address, refusal)) {
        opener.openUrl(*url);
        return ReopenOutcome{Opened::Web, url->toString(QUrl::FullyEncoded), refusal};
    }
    return std::nullopt;
}

ReopenOutcome openApp(const QString &desktopId, CardOpener &opener, const QString &refusal)
{
    if (LinkOpener::isDesktopId(desktopId) && opener.isAppInstalled(desktopId)) {
        opener.launchApp(desktopId);
        return ReopenOutcome{Opened::App, desktopId, refusal};
    }
    if (!refusal.isEmpty())
        logLine(refusal);
    return ReopenOutcome{Opened::Nothing, {}, refusal};
}

} // namespace

void openReopenTarget(const RowTarget &target, CardOpener &opener)
{
    switch (target.kind) {
    case RowTarget::Kind::File:
        opener.openUrl(QUrl::fromLocalFile(target.value));
        break;
    case RowTarget::Kind::Url:
        opener.openUrl(QUrl(target.value, QUrl::StrictMode));
        break;
    case RowTarget::Kind::App:
        opener.launchApp(target.value);
        break;
    case RowTarget::Kind::Dashboard:
        opener.showDashboard(target.value);
        break;
    }
}

std::optional<RowTarget> sessionReopenTarget(const RecordedSession &session, CardOpener &opener)
{
    QString ignored;
    if (std::optional<QString> path = openableDocument(session.document, ignored); path)
        return RowTarget{RowTarget::Kind::File, *path};
    // Only web pages: a session's address is what the browser showed.
    if (std::optional<QUrl> url = openableAddress(session.url, ignored);
        url && url->scheme().startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return RowTarget{RowTarget::Kind::Url, url->toString(QUrl::FullyEncoded)};
    if (LinkOpener::isDesktopId(session.desktopId) && opener.isAppInstalled(session.desktopId))
        return RowTarget{RowTarget::Kind::App, session.desktopId};
    return std::nullopt;
}

QCoro::Task<ReopenOutcome> reopenHit(RecordedPlace hit, CardOpener &opener, SessionSource *sessions,
                                     std::chrono::milliseconds lookupLimit)
{
    QString refusal;
    if (std::optional<ReopenOutcome> done = openRecorded(hit.document, hit.url, opener, refusal))
        co_return *done;

    if (hit.sessionID && sessions) {
        QFuture<std::optional<RecordedSession>> future = sessions->session(*hit.sessionID);
        if (!future.isFinished()) {
            // Awaited, never waited for: the main thread keeps running while the memory's
            // queue looks the session up, and gives up on it after `lookupLimit`.
            QFutureWatcher<std::optional<RecordedSession>> watcher;
            watcher.setFuture(future);
            co_await qCoro(&watcher, &QFutureWatcherBase::finished, lookupLimit);
        }
        if (future.isFinished() && !future.isCanceled() && future.resultCount() > 0) {
            if (const std::optional<RecordedSession> session = future.result()) {
                if (std::optional<RowTarget> target = sessionReopenTarget(*session, opener)) {
                    openReopenTarget(*target, opener);
                    co_return ReopenOutcome{Opened::Session, target->value, refusal};
                }
            }
        } else if (!future.isFinished()) {
            logLine(QStringLiteral("The memory didn't find session %1 in time").arg(*hit.sessionID));
        }
    }
    co_return openApp(hit.desktopId, opener, refusal);
}

ReopenOutcome reopenBlock(const RecordedPlace &block, CardOpener &opener)
{
    QString refusal;
    if (std::optional<ReopenOutcome> done = openRecorded(block.document, block.url, opener, refusal))
        return *done;
    return openApp(block.desktopId, opener, refusal);
}

} // namespace mivel
