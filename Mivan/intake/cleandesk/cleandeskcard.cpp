#include "intake/cleandesk/cleandeskcard.h"

#include "app/skeletondate.h"

#include "agent/chat/cardtext.h"
#include "app/relativedate.h"
#include "app/settingsstore.h"
#include "app/undoer.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QLocale>
#include <QPointer>
#include <QtConcurrent>

namespace mivel {
namespace {

struct PartInfo {
    const char *key;
    const char *title;
    bool onlyListed;
};

// In the order they show.
constexpr PartInfo kParts[] = {
    {"installers", "Old installers", false},
    {"copies", "Copies of a file", false},
    {"shots", "Screenshots on the Desktop", false},
    {"old", "Downloads untouched for 3 months", true},
    {"apps", "Apps not opened for 3 months", true},
};

const QList<CleanDesk::Item> *itemsOf(const CleanDesk::Scan &scan, const QString &key)
{
    if (key == QLatin1String("installers"))
        return &scan.installers;
    if (key == QLatin1String("copies"))
        return &scan.duplicates;
    if (key == QLatin1String("shots"))
        return &scan.screenshots;
    if (key == QLatin1String("old"))
        return &scan.oldDownloads;
    return nullptr;
}

qsizetype countOf(const CleanDesk::Scan &scan, const QString &key)
{
    if (const QList<CleanDesk::Item> *items = itemsOf(scan, key))
        return items->size();
    return key == QLatin1String("apps") ? scan.oldApps.size() : 0;
}

qint64 bytesOf(const QList<CleanDesk::Item> &items)
{
    qint64 sum = 0;
    for (const CleanDesk::Item &item : items)
        sum += item.bytes;
    return sum;
}

QString plural(qsizetype n, const char *word)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(word) + (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

CleanDeskCard::CleanDeskCard(Services services, std::optional<CleanDesk::Scan> scan, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_scan(std::move(scan))
{
    m_asked = m_scan.has_value()
              || (m_services.settings && m_services.settings->storedBool(QLatin1String(CleanDesk::kAskedKey), false));
}

CleanDeskCard::~CleanDeskCard() = default;

CleanDesk::Places CleanDeskCard::places() const
{
    return m_services.places ? m_services.places() : CleanDesk::Places::user();
}

QDateTime CleanDeskCard::now() const
{
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTime();
}

QString CleanDeskCard::state() const
{
    if (!m_asked)
        return QStringLiteral("ask");
    if (m_outcome)
        return QStringLiteral("result");
    if (!m_scan)
        return QStringLiteral("looking");
    return QStringLiteral("list");
}

void CleanDeskCard::setOnScreen(bool on)
{
    if (m_shown && on == m_onScreen)
        return;
    m_shown = true;
    m_onScreen = on;
    emit changed();
    watch();
}

void CleanDeskCard::watch()
{
    if (m_onScreen && m_asked && !m_scan && !m_outcome)
        look();
}

void CleanDeskCard::look()
{
    m_looking = true;
    ++m_looks;
    emit changed();
    const CleanDesk::Places where = places();
    const QDateTime at = now();
    SettingsStore *settings = m_services.settings;
    auto *watcher = new QFutureWatcher<CleanDesk::Scan>(this);
    connect(watcher, &QFutureWatcher<CleanDesk::Scan>::finished, this, [this, watcher] {
        m_scan = watcher->result();
        m_looking = false;
        m_outcome.reset();
        if (!m_open.isEmpty() && countOf(*m_scan, m_open) == 0)
            m_open.clear();
        watcher->deleteLater();
        emit changed();
    });
    watcher->setFuture(QtConcurrent::run([where, at, settings] {
        return CleanDesk::scan(where, at, settings ? CleanDesk::keptPaths(*settings) : QSet<QString>());
    }));
}

void CleanDeskCard::lookNow()
{
    if (m_services.settings)
        m_services.settings->setValue(QLatin1String(CleanDesk::kAskedKey), true);
    m_asked = true;
    look();
}

void CleanDeskCard::lookAgain()
{
    if (!m_asked || m_looking || m_busy)
        return;
    look();
}

void CleanDeskCard::toggle(const QString &part)
{
    m_open = m_open == part ? QString() : part;
    emit changed();
}

void CleanDeskCard::keep(const QString &path)
{
    if (m_services.settings)
        CleanDesk::keep(path, *m_services.settings);
    if (!m_scan)
        return;
    m_scan->drop(path);
    if (!m_open.isEmpty() && countOf(*m_scan, m_open) == 0)
        m_open.clear();
    emit changed();
}

void CleanDeskCard::show(const QString &path)
{
    if (m_services.reveal)
        m_services.reveal(path);
}

void CleanDeskCard::cleanUp()
{
    // Not while a look runs: its list, made before the clean-up, would replace the result.
    if (!m_scan || m_busy || m_looking || !m_services.journal || !m_services.trash)
        return;
    m_busy = true;
    emit changed();
    const CleanDesk::Scan scan = *m_scan;
    const QString pictures = places().pictures;
    UndoJournal *journal = m_services.journal;
    Trash *trash = m_services.trash;
    auto *watcher = new QFutureWatcher<CleanDesk::Outcome>(this);
    connect(watcher, &QFutureWatcher<CleanDesk::Outcome>::finished, this, [this, watcher] {
        m_outcome = watcher->result();
        m_open.clear();
        m_scan.reset();
        m_busy = false;
        watcher->deleteLater();
        emit changed();
    });
    watcher->setFuture(QtConcurrent::run(
        [scan, pictures, journal, trash] { return CleanDesk::clean(scan, pictures, *journal, *trash); }));
}

void CleanDeskCard::undo()
{
    if (!m_outcome || !m_outcome->undo || m_busy)
        return;
    (void)undoThenLook(*m_outcome->undo);
}

QCoro::Task<void> CleanDeskCard::undoThenLook(QUuid id)
{
    QPointer<CleanDeskCard> self(this);
    m_busy = true;
    emit changed();
    if (m_services.undoer) {
        // A failed undo says nothing here: the fresh look shows what is on disk.
        QCoro::Task<std::expected<UndoReport, UndoError>> undoing = m_services.undoer->undo(id);
        const std::expected<UndoReport, UndoError> report = co_await std::move(undoing);
        (void)report;
    }
    if (!self)
        co_return;
    m_busy = false;
    m_outcome.reset();
    m_scan.reset();
    m_open.clear();
    look();
}

QString CleanDeskCard::lookedText() const
{
    if (!m_scan)
        return {};
    const std::optional<QString> when = relativeDateText(m_scan->at, now());
    return when ? QStringLiteral("Looked ") + *when : QString();
}

QVariantMap CleanDeskCard::summary() const
{
    if (!m_scan)
        return {};
    if (m_scan->installers.isEmpty() && m_scan->duplicates.isEmpty() && m_scan->screenshots.isEmpty())
        return {{QStringLiteral("tidy"), true},
                {QStringLiteral("figure"), QStringLiteral("All tidy")},
                {QStringLiteral("caption"), QStringLiteral("Nothing to tidy in Downloads or on the Desktop.")},
                {QStringLiteral("canClean"), false}};
    const qint64 bytes = m_scan->trashBytes();
    if (bytes >= 1)
        return {{QStringLiteral("tidy"), false},
                {QStringLiteral("figure"), cardtext::byteCount(bytes)},
                {QStringLiteral("caption"),
                 QStringLiteral("of old installers and copies. The space comes back when you empty the Trash.")},
                {QStringLiteral("canClean"), true}};
    const qsizetype shots = m_scan->screenshots.size();
    return {{QStringLiteral("tidy"), false},
            {QStringLiteral("figure"), QString::number(shots)},
            {QStringLiteral("caption"), QStringLiteral("screenshot") + (shots == 1 ? QString() : QStringLiteral("s"))
                                            + QStringLiteral(" to file in Pictures › Screenshots.")},
            {QStringLiteral("canClean"), true}};
}

QVariantList CleanDeskCard::tiles() const
{
    QVariantList tiles;
    if (!m_scan)
        return tiles;
    for (const PartInfo &part : kParts) {
        const QString key = QLatin1String(part.key);
        const qsizetype count = countOf(*m_scan, key);
        if (count == 0)
            continue;
        QString detail;
        if (key == QLatin1String("shots"))
            detail = QStringLiteral("to file");
        else if (key == QLatin1String("apps"))
            detail = QStringLiteral("only listed");
        else
            detail = cardtext::byteCount(bytesOf(*itemsOf(*m_scan, key)))
                     + (part.onlyListed ? QStringLiteral(", only listed") : QString());
        const QString title = QLatin1String(part.title);
        tiles << QVariantMap{{QStringLiteral("key"), key},
                             {QStringLiteral("title"), title},
                             {QStringLiteral("count"), int(count)},
                             {QStringLiteral("detail"), detail},
                             {QStringLiteral("onlyListed"), part.onlyListed},
                             {QStringLiteral("open"), m_open == key},
                             {QStringLiteral("accessibleName"),
                              title + QStringLiteral(": ") + QString::number(count) + QStringLiteral(", ") + detail}};
    }
    return tiles;
}

QVariantList CleanDeskCard::rows() const
{
    QVariantList rows;
    if (!m_scan || m_open.isEmpty())
        return rows;
    const QLocale locale;
    if (m_open == QLatin1String("apps")) {
        const QDateTime reference = now();
        for (const CleanDesk::App &app : m_scan->oldApps.mid(0, kRowsShown)) {
            const std::optional<QString> when = relativeDateText(app.lastUsed, reference);
            rows << QVariantMap{{QStringLiteral("path"), app.path},
                                {QStringLiteral("name"), app.name},
                                {QStringLiteral("detail"), when ? QStringLiteral("last opened ") + *when : QString()},
                                {QStringLiteral("canKeep"), false}};
        }
        return rows;
    }
    const QList<CleanDesk::Item> *items = itemsOf(*m_scan, m_open);
    if (!items)
        return rows;
    const bool shots = m_open == QLatin1String("shots");
    for (const CleanDesk::Item &item : items->mid(0, kRowsShown)) {
        const QString detail = shots ? formattedDay(item.modified.toLocalTime().date(), DayForm::DayMonth, locale)
                                     : cardtext::byteCount(item.bytes);
        rows << QVariantMap{{QStringLiteral("path"), item.path},
                            {QStringLiteral("name"), QFileInfo(item.path).fileName()},
                            {QStringLiteral("detail"), detail},
                            {QStringLiteral("canKeep"), m_open != QLatin1String("old")}};
    }
    return rows;
}

QString CleanDeskCard::moreText() const
{
    if (!m_scan || m_open.isEmpty())
        return {};
    const qsizetype count = countOf(*m_scan, m_open);
    return count > kRowsShown ? QStringLiteral("and %1 more").arg(count - kRowsShown) : QString();
}

QStringList CleanDeskCard::resultLines(const CleanDesk::Outcome &outcome)
{
    QStringList parts;
    if (outcome.trashed >= 1)
        parts << plural(outcome.trashed, "file") + QStringLiteral(" in the Trash (")
                     + cardtext::byteCount(outcome.trashedBytes) + QLatin1Char(')');
    if (outcome.filed >= 1)
        parts << plural(outcome.filed, "screenshot") + QStringLiteral(" filed");
    const QString second = outcome.trashed > 0 ? QStringLiteral("The space comes back when you empty the Trash.")
                                               : QStringLiteral("In Pictures › Screenshots.");
    const QString third = outcome.failed >= 1
                              ? QString::number(outcome.failed) + QStringLiteral(" couldn't be moved and stayed where they were.")
                              : QString();
    return {parts.join(QStringLiteral(" · ")), second, third};
}

QVariantMap CleanDeskCard::result() const
{
    if (!m_outcome)
        return {};
    const QStringList lines = resultLines(*m_outcome);
    return {{QStringLiteral("headline"), lines[0]},
            {QStringLiteral("second"), lines[1]},
            {QStringLiteral("third"), lines[2]},
            {QStringLiteral("canUndo"), m_outcome->undo.has_value()}};
}

} // namespace mivel
