#include "paperwork/yearpacksection.h"

#include "money/moneywatch.h"
#include "platform/filepicker.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel {

namespace {

QString plural(qsizetype n, const QString &word)
{
    return QString::number(n) + u' ' + word + (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

YearPackSection::YearPackSection(Services services, QObject *parent)
    : QObject(parent)
    , m_s(std::move(services))
{
    reload();
}

YearPackSection::~YearPackSection()
{
    finish();
}

void YearPackSection::finish()
{
    // A pass not started yet runs here, on this thread, before the wait ends.
    for (QFuture<void> &pass : m_passes)
        pass.waitForFinished();
    m_passes.clear();
}

yearpack::Year YearPackSection::shownYear() const
{
    const QString region = m_s.pack ? m_s.pack->region().first : QString();
    return m_lastYear ? yearpack::previousYear(m_s.now(), region) : yearpack::currentYear(m_s.now(), region);
}

QString YearPackSection::currentLabel() const
{
    return yearpack::currentYear(m_s.now(), m_s.pack ? m_s.pack->region().first : QString()).label;
}

QString YearPackSection::previousLabel() const
{
    return yearpack::previousYear(m_s.now(), m_s.pack ? m_s.pack->region().first : QString()).label;
}

QString YearPackSection::detail() const
{
    return QStringLiteral("Tax year ") + shownYear().label + QStringLiteral(" \u00B7 ")
           + plural(qsizetype(m_lines.size()), QStringLiteral("item"));
}

QString YearPackSection::toggleText() const
{
    if (m_showLines)
        return QStringLiteral("Hide the items");
    return m_lines.size() == 1 ? QStringLiteral("Show the item")
                               : QStringLiteral("Show the %1 items").arg(m_lines.size());
}

QVariantList YearPackSection::lines() const
{
    QVariantList rows;
    for (const yearpack::Line &l : m_lines)
        rows << QVariantMap{{QStringLiteral("id"), l.id},
                            {QStringLiteral("symbol"), yearpack::symbol(l.tag)},
                            {QStringLiteral("merchant"), l.merchant + (l.possibly ? QStringLiteral(" \u00B7 possibly") : QString())},
                            {QStringLiteral("line"), mediumDateText(l.date) + QStringLiteral(" \u00B7 ")
                                                         + (l.receipt ? QStringLiteral("receipt kept")
                                                                      : QStringLiteral("card payment only"))},
                            {QStringLiteral("claimed"), l.claimed},
                            {QStringLiteral("amount"), moneyString(l.amount, l.currency)}};
    return rows;
}

QVariantList YearPackSection::tiles() const
{
    QVariantList tiles;
    for (const yearpack::Total &t : yearpack::totals(m_lines)) {
        QString caption = plural(t.receipts, QStringLiteral("receipt")) + QStringLiteral(" \u00B7 ")
                          + QString::number(t.cardOnly) + QStringLiteral(" card only");
        if (t.total > t.outOfPocket)
            caption += QStringLiteral(" \u00B7 ") + moneyString(t.total - t.outOfPocket, t.currency)
                       + QStringLiteral(" claimed back");
        tiles << QVariantMap{{QStringLiteral("id"), t.id()},
                             {QStringLiteral("title"), yearpack::kindTitle(t.tag)},
                             {QStringLiteral("symbol"), yearpack::symbol(t.tag)},
                             {QStringLiteral("amount"), moneyString(t.outOfPocket, t.currency)},
                             {QStringLiteral("caption"), caption}};
    }
    return tiles;
}

void YearPackSection::setLastYear(bool on)
{
    if (on == m_lastYear)
        return;
    m_lastYear = on;
    Q_EMIT changed();
    reload();
}

void YearPackSection::setShowLines(bool on)
{
    if (on == m_showLines)
        return;
    m_showLines = on;
    Q_EMIT changed();
}

void YearPackSection::reload()
{
    if (!m_s.pack)
        return;
    const quint64 ask = ++m_ask;
    if (!on()) {
        // Switched off: nothing of the ledger or the receipts is gathered or offered for export.
        m_lines.clear();
        Q_EMIT changed();
        return;
    }
    YearPack *pack = m_s.pack;
    const yearpack::Year year = shownYear();
    ++m_loading;
    auto *watcher = new QFutureWatcher<std::vector<yearpack::Line>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ask] {
        watcher->deleteLater();
        --m_loading;
        // Only the newest gathering counts: a switch of year meanwhile asked again.
        if (ask != m_ask)
            return;
        m_lines = watcher->result();
        Q_EMIT changed();
    });
    const QFuture<std::vector<yearpack::Line>> work = QtConcurrent::run([pack, year, keep = m_s.keep] { return pack->lines(year); });
    m_passes.removeIf([](const QFuture<void> &pass) { return pass.isFinished(); });
    m_passes.append(QFuture<void>(work));
    watcher->setFuture(work);
}

void YearPackSection::setClaimed(const QString &id, bool on)
{
    if (!m_s.pack)
        return;
    for (yearpack::Line &l : m_lines) {
        if (l.id != id)
            continue;
        m_s.pack->setClaimed(l, on);
        l.claimed = on;
        Q_EMIT changed();
        reload();
        Q_EMIT edited();
        return;
    }
}

void YearPackSection::exportTo(const QUrl &folder)
{
    if (m_exporting || m_lines.empty())
        return;
    if (!folder.isLocalFile()) {
        m_exported = QStringLiteral("Couldn't export: choose a folder on this computer.");
        Q_EMIT changed();
        return;
    }
    const QString destination = folder.toLocalFile();
    const std::vector<yearpack::Line> lines = m_lines;
    const QString label = shownYear().label;
    m_exporting = true;
    Q_EMIT changed();
    auto *watcher = new QFutureWatcher<std::expected<yearpack::Exported, QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_exporting = false;
        const std::expected<yearpack::Exported, QString> done = watcher->result();
        if (!done) {
            m_exported = QStringLiteral("Couldn't export: ") + done.error();
        } else {
            m_exported = QStringLiteral("Exported to ") + done->folder + u'.';
            if (done->uncopied > 0)
                m_exported += done->uncopied == 1 ? QStringLiteral(" 1 receipt couldn't be copied.")
                                                  : QStringLiteral(" %1 receipts couldn't be copied.").arg(done->uncopied);
            if (m_s.reveal)
                m_s.reveal(done->folder);
        }
        Q_EMIT changed();
    });
    const QFuture<std::expected<yearpack::Exported, QString>> work =
        QtConcurrent::run([lines, label, destination] { return yearpack::exportPack(lines, label, destination); });
    m_passes.removeIf([](const QFuture<void> &pass) { return pass.isFinished(); });
    m_passes.append(QFuture<void>(work));
    watcher->setFuture(work);
}

void YearPackSection::pickFolder(QWindow *window)
{
    if (m_picking || m_exporting || m_lines.empty())
        return;
    if (!m_picker) {
        Q_EMIT chooseFolderHere();
        return;
    }
    m_running.remove_if([](const QCoro::Task<void> &t) { return t.isReady(); });
    m_running.push_back(runPick(pickerParent(window)));
}

QCoro::Task<void> YearPackSection::runPick(QString parentWindow)
{
    QPointer<YearPackSection> self(this);
    m_picking = true;
    FilePickRequest request;
    request.title = QStringLiteral("Export here");
    request.acceptLabel = QStringLiteral("Export here");
    request.folders = true;
    request.multiple = false;
    std::shared_ptr<FilePicker> picker = m_picker;
    QCoro::Task<FilePickAnswer> asking = picker->pick(request, parentWindow);
    const FilePickAnswer answer = co_await std::move(asking);
    if (!self)
        co_return;
    m_picking = false;
    if (answer.kind == FilePickAnswer::Kind::Chosen && !answer.paths.isEmpty())
        exportTo(QUrl::fromLocalFile(answer.paths.first()));
    else if (answer.kind == FilePickAnswer::Kind::Unavailable)
        Q_EMIT chooseFolderHere();
}

} // namespace mivel
