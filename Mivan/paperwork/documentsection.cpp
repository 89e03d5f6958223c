#include "paperwork/documentsection.h"

#include "paperwork/documentfinder.h"
#include "paperwork/documentreading.h"
#include "paperwork/documenttools.h"

#include <QCoro/QCoroFuture>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mivel {

DocumentsSection::DocumentsSection(DocumentStore &documents, SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_store(documents)
    , m_settings(settings)
{
    // An undone "Stop keeping" shows the document again, and what depends on it reloads.
    connect(&m_undo, &UndoBarModel::undone, this, [this] {
        reload();
        Q_EMIT edited();
    });
    reload();
}

namespace {

// The tile's days ring: none without days to count or once run out; the fraction of a year left
// (at least 0.03), green above 29 days and orange below; the figure in days below 1000, else
// whole years with "y".
QVariant ringOf(const std::optional<int> &days)
{
    if (!days || *days < 0)
        return {};
    const int left = *days;
    const bool years = left >= 1000;
    return QVariantMap{{"fraction", std::clamp(double(left) / 365.0, 0.03, 1.0)},
                       {"tint", left > 29 ? QStringLiteral("#30D158") : QStringLiteral("#FF9F0A")},
                       {"figure", years ? QString::number(left / 365) + QLatin1Char('y') : QString::number(left)},
                       {"unit", years ? QString() : QStringLiteral("days")},
                       {"figureTone", left > 29 ? QStringLiteral("primary") : QStringLiteral("orange")},
                       {"large", left < 100}};
}

} // namespace

void DocumentsSection::reload()
{
    const QDateTime now = m_now();
    QList<LifeDocument> list = m_store.all();
    // Those to renew first; then fewer days left first, undated last; equal ones as stored.
    std::stable_sort(list.begin(), list.end(), [&now](const LifeDocument &a, const LifeDocument &b) {
        const bool dueA = a.renewNow(now), dueB = b.renewNow(now);
        if (dueA != dueB)
            return dueA;
        const std::optional<int> daysA = a.daysLeft(now), daysB = b.daysLeft(now);
        if (daysA.has_value() != daysB.has_value())
            return daysA.has_value();
        return daysA && *daysA < *daysB;
    });
    QVariantList rows;
    int renew = 0;
    for (const LifeDocument &d : std::as_const(list)) {
        const bool due = d.renewNow(now);
        const std::optional<int> days = d.daysLeft(now);
        renew += due ? 1 : 0;
        rows << QVariantMap{{"id", d.id.toString(QUuid::WithoutBraces)},
                            {"title", d.title},
                            {"line", d.expiryText(now)},
                            {"symbol", LifeDocument::symbol(d.kind)},
                            {"tint", LifeDocument::colorHex(d.kind)},
                            {"renew", due},
                            {"file", openableDocumentFile(d.file).value_or(QString())},
                            {"kind", d.title.compare(LifeDocument::kindTitle(d.kind), Qt::CaseInsensitive) == 0
                                         ? QString()
                                         : LifeDocument::kindTitle(d.kind)},
                            // The word follows the stored moment, not the day: one that ran out this
                            // morning has expired though its ring still counts today.
                            {"expiry", days ? (now > *d.expires ? QStringLiteral("Expired ") : QStringLiteral("Expires "))
                                                  + mediumDateIn(*d.expires)
                                            : d.expiryText(now)},
                            {"expiryTone", !days || *days >= 30 ? QStringLiteral("secondary")
                                           : *days < 0          ? QStringLiteral("red")
                                                                : QStringLiteral("orange")},
                            {"dated", days.has_value()},
                            {"note", d.note},
                            {"ring", ringOf(days)}};
    }
    m_documents = rows;
    m_subtitle = QStringLiteral("%1 kept").arg(list.size());
    if (renew > 0)
        m_subtitle += QStringLiteral(" \u00B7 %1 to renew").arg(renew);
    Q_EMIT changed();
}

QString DocumentsSection::findDetail() const
{
    return QStringLiteral("Mivel reads the %1 newest PDFs and pictures in these folders. Passport and ID zones are read "
                          "on this computer; the text of every other file goes to your AI to tell what it is. The "
                          "documents it finds are kept with their dates.")
        .arg(kMostFilesRead);
}

QStringList DocumentsSection::findFolders() const
{
    return m_home.isEmpty() ? QStringList{} : documentFolders(m_home);
}

void DocumentsSection::findDocuments()
{
    if (!m_scan || m_finding)
        return;
    m_finding = true;
    setMessage(QStringLiteral("Looking through Downloads, Documents and the Desktop\u2026"), true);
    keep(runFind());
}

QCoro::Task<void> DocumentsSection::runFind()
{
    QPointer<DocumentsSection> self(this);
    Scan scan = m_scan;
    QCoro::Task<QList<LifeDocument>> scanning = scan(m_home, m_now());
    const QList<LifeDocument> found = co_await std::move(scanning);
    if (!self)
        co_return;
    std::optional<QString> failed;
    std::optional<LifeDocument> last;
    for (const LifeDocument &d : found) {
        if (!d.expires)
            continue;
        if (const auto saved = m_store.upsert(d); !saved) {
            failed = saved.error();
            continue;
        }
        last = d;
    }
    m_finding = false;
    if (last)
        noteLanded(*last);
    reload();
    if (last)
        Q_EMIT edited();
    const qsizetype kept = m_store.all().size();
    if (kept == 0)
        setMessage(QStringLiteral("No documents found by name \u2014 drop one here."), false);
    else if (failed)
        setMessage(*failed, false, true);
    else
        setMessage(QStringLiteral("Found %1 document%2.").arg(kept).arg(kept == 1 ? "" : "s"), false);
}

void DocumentsSection::keep(QCoro::Task<void> &&task)
{
    m_running.remove_if([](const QCoro::Task<void> &t) { return t.isReady(); });
    m_running.push_back(std::move(task));
}

void DocumentsSection::noteLanded(const LifeDocument &document)
{
    const QList<LifeDocument> all = m_store.all();
    const auto stored = std::find_if(all.begin(), all.end(), [&](const LifeDocument &d) {
        return d.id == document.id || LifeDocument::isSameDocument(d, document);
    });
    if (stored == all.end())
        return;
    m_lastDocument = stored->id.toString(QUuid::WithoutBraces);
    ++m_landed;
    Q_EMIT landedChanged();
}

void DocumentsSection::openFile(const QString &id)
{
    const QUuid wanted = QUuid::fromString(id);
    for (const LifeDocument &d : m_store.all()) {
        if (d.id != wanted)
            continue;
        const std::optional<QString> path = openableDocumentFile(d.file);
        if (!path) {
            setMessage(QStringLiteral("The file of \u201c%1\u201d isn't where it was.").arg(d.title), false, true);
            reload();
            return;
        }
        if (m_open)
            m_open(*path);
        else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(*path)))
            setMessage(QStringLiteral("No application opened \u201c%1\u201d.").arg(QFileInfo(*path).fileName()), false, true);
        return;
    }
}

void DocumentsSection::helpRenew(const QString &id)
{
    if (!m_ask)
        return;
    // Only a document with a date to renew by is asked about.
    const QUuid wanted = QUuid::fromString(id);
    for (const LifeDocument &d : m_store.all())
        if (d.id == wanted && d.expires) {
            m_ask(d.renewalPrompt(m_now()));
            return;
        }
}

void DocumentsSection::stopKeeping(const QString &id)
{
    const auto removed = m_store.remove(QUuid::fromString(id));
    if (!removed) {
        setMessage(removed.error(), false, true);
        reload();
        return;
    }
    if (!*removed)
        return;
    // The list the user changed shows no landing any more.
    if (!m_lastDocument.isEmpty()) {
        m_lastDocument.clear();
        Q_EMIT landedChanged();
    }
    const LifeDocument document = **removed;
    DocumentStore *store = &m_store;
    Undoable offer;
    offer.title = QStringLiteral("Stopped keeping \u201c%1\u201d").arg(document.title);
    offer.run = [store, document]() -> std::expected<void, QString> { return store->upsert(document); };
    m_undo.offer(std::move(offer));
    reload();
    Q_EMIT edited();
}

void DocumentsSection::setMessage(const QString &message, bool busy, bool failed)
{
    m_message = message;
    m_busy = busy;
    m_failed = failed;
    Q_EMIT messageChanged();
}

} // namespace mivel
