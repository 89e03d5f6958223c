#include "life/page/qml/lifepageqml.h"

#include "app/futurewatch.h"
#include "life/lifedrops.h"
#include "life/lifefeature.h"
#include "life/lifemodel.h"
#include "life/liferouting.h"
#include "life/page/lifepagetexts.h"
#include "money/moneystore.h"
#include "platform/filepicker.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QPointer>
#include <QUrl>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel {

namespace {

FilePickRequest statementRequest()
{
    FilePickRequest r;
    r.title = QStringLiteral("Add statement");
    QStringList pictures;
    for (const QString &ext : receiptPhotoExtensions())
        pictures << QStringLiteral("*.") + ext;
    r.filters.append({QStringLiteral("Statements and receipts"),
                      {QStringLiteral("text/csv"), QStringLiteral("application/pdf"), QStringLiteral("image/*")},
                      QStringList{QStringLiteral("*.csv"), QStringLiteral("*.pdf")} + pictures});
    r.multiple = true;
    return r;
}

FilePickRequest documentRequest()
{
    FilePickRequest r;
    r.title = QStringLiteral("Add document");
    r.filters = {FilePickRequest::Filter::pdfsAndPhotos(QStringLiteral("PDFs and pictures"))};
    r.multiple = true;
    return r;
}

// Local regular files only.
QStringList filesOnly(const QStringList &paths)
{
    QStringList files;
    for (const QString &path : paths)
        if (QFileInfo(path).isFile())
            files << path;
    return files;
}

QStringList localPaths(const QVariantList &urls)
{
    QStringList paths;
    for (const QVariant &v : urls) {
        const QUrl url = v.toUrl();
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

LifePageActions::LifePageActions(LifeModel &model, LifeDrops &drops, LifeSettings &settings, MoneyStore &ledger,
                                 FilePicker *picker, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_drops(drops)
    , m_settings(settings)
    , m_ledger(ledger)
    , m_picker(picker)
{
    // Once a pass has written everything (the month, the recent payments and the sources).
    connect(&m_model, &LifeModel::reloaded, this, &LifePageActions::rebuildRows);
    connect(&m_settings, &LifeSettings::changed, this, &LifePageActions::partsChanged);
    rebuildRows();
}

LifePageActions::~LifePageActions() = default;

QVariantList LifePageActions::parts() const
{
    QVariantList items;
    for (const auto &[part, title] : lifePartItems(m_settings, m_ordersKept, m_documentsKept))
        items.append(QVariantMap{{QStringLiteral("raw"), lifePartRaw(part)}, {QStringLiteral("title"), title}});
    return items;
}

void LifePageActions::setOrdersKept(bool kept)
{
    if (m_ordersKept == kept)
        return;
    m_ordersKept = kept;
    Q_EMIT partsChanged();
}

bool LifePageActions::moneyAlerts() const
{
    return m_settings.isOn(LifeFeature::MoneyAlerts);
}

QString LifePageActions::monthName() const
{
    return QLocale().standaloneMonthName(QDate::currentDate().month(), QLocale::LongFormat);
}

void LifePageActions::rebuildRows()
{
    const LifeData &data = m_model.data();
    QVariantList merchants;
    for (const lifepage::MerchantRow &r : lifepage::merchantRows(data.month, data.recent))
        merchants.append(QVariantMap{{QStringLiteral("name"), r.name},
                                     {QStringLiteral("tint"), r.tint},
                                     {QStringLiteral("detail"), r.detail},
                                     {QStringLiteral("amount"), r.amount},
                                     {QStringLiteral("share"), r.share}});
    QVariantList latest;
    for (const lifepage::PaymentRow &r : lifepage::latestRows(data.recent))
        latest.append(QVariantMap{{QStringLiteral("id"), r.id},
                                  {QStringLiteral("name"), r.name},
                                  {QStringLiteral("tint"), r.tint},
                                  {QStringLiteral("detail"), r.detail},
                                  {QStringLiteral("amount"), r.amount},
                                  {QStringLiteral("positive"), r.positive}});
    QVariantList statements;
    for (const lifepage::StatementRow &r : lifepage::statementRows(data.sources))
        statements.append(QVariantMap{{QStringLiteral("source"), r.source},
                                      {QStringLiteral("fileName"), r.fileName},
                                      {QStringLiteral("detail"), r.detail},
                                      {QStringLiteral("count"), r.count}});
    const QString latestNote = lifepage::latestNote(data.recent);
    const QString statementsDetail = lifepage::statementsDetail(data.sources);
    const QString month = monthName();
    // A reload that found nothing new tells the views nothing.
    if (merchants == m_merchants && latest == m_latest && latestNote == m_latestNote && statements == m_statements
        && statementsDetail == m_statementsDetail && month == m_shownMonth)
        return;
    m_shownMonth = month;
    m_merchants = merchants;
    m_latest = latest;
    m_latestNote = latestNote;
    m_statements = statements;
    m_statementsDetail = statementsDetail;
    Q_EMIT rowsChanged();
}

QUrl LifePageActions::startFolder() const
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return QUrl::fromLocalFile(QFileInfo(downloads).isDir() ? downloads : QDir::homePath());
}

QString LifePageActions::partForSection(const QString &key) const
{
    return lifePartRaw(lifePartForSection(key));
}

QString LifePageActions::scrollTarget(const QString &key) const
{
    return lifeScrollTarget(key);
}

int LifePageActions::drop(const QVariantList &paths)
{
    QList<QUrl> urls;
    for (const QVariant &p : paths) {
        const QString path = p.toString();
        if (!path.isEmpty())
            urls << QUrl::fromLocalFile(path);
    }
    return m_drops.drop(urls);
}

void LifePageActions::readStatements(const QStringList &paths)
{
    // The button decides: every chosen file is read as a statement or receipt.
    m_drops.readStatements(filesOnly(paths));
}

void LifePageActions::readDocuments(const QStringList &paths)
{
    // The button decides: every chosen file is read as a document, whatever its name.
    m_drops.readDocuments(filesOnly(paths));
}

void LifePageActions::pickStatements(QWindow *window)
{
    if (m_picking)
        return;
    if (!m_picker) {
        Q_EMIT pickerUnavailable(false);
        return;
    }
    const QString parent = pickerParent(window);
    m_running.remove_if([](const QCoro::Task<void> &t) { return t.isReady(); });
    m_running.push_back(runPick(parent, false));
}

void LifePageActions::pickDocuments(QWindow *window)
{
    if (m_picking)
        return;
    if (!m_picker) {
        Q_EMIT pickerUnavailable(true);
        return;
    }
    const QString parent = pickerParent(window);
    m_running.remove_if([](const QCoro::Task<void> &t) { return t.isReady(); });
    m_running.push_back(runPick(parent, true));
}

QCoro::Task<void> LifePageActions::runPick(QString parentWindow, bool documents)
{
    QPointer self(this);
    m_picking = true;
    QCoro::Task<FilePickAnswer> asking = m_picker->pick(documents ? documentRequest() : statementRequest(), parentWindow);
    const FilePickAnswer answer = co_await std::move(asking);
    if (!self)
        co_return;
    m_picking = false;
    switch (answer.kind) {
    case FilePickAnswer::Kind::Chosen:
        if (documents)
            readDocuments(answer.paths);
        else
            readStatements(answer.paths);
        break;
    case FilePickAnswer::Kind::Cancelled:
        break;
    case FilePickAnswer::Kind::Unavailable:
        Q_EMIT pickerUnavailable(documents);
        break;
    }
}

void LifePageActions::addStatements(const QVariantList &urls)
{
    readStatements(localPaths(urls));
}

void LifePageActions::addDocuments(const QVariantList &urls)
{
    readDocuments(localPaths(urls));
}

void LifePageActions::removeStatement(const QString &source)
{
    if (source.isEmpty() || !m_removing.isEmpty())
        return;
    m_removing = source;
    Q_EMIT removingChanged();
    MoneyStore *ledger = &m_ledger;
    QFuture<std::expected<QList<Expense>, QString>> removing =
        QtConcurrent::run([ledger, source] { return ledger->takeSource(source); });
    whenFinished(this, removing, [this, source](const std::expected<QList<Expense>, QString> &removed) {
        m_removing.clear();
        Q_EMIT removingChanged();
        if (!removed) {
            Q_EMIT statementRemoved(source, 0,
                                    QStringLiteral("Nothing was removed: your spending couldn't be saved (%1).").arg(removed.error()));
            return;
        }
        if (!removed->isEmpty()) {
            m_removed = *removed;
            const qsizetype n = removed->size();
            m_undoText = QStringLiteral("Removed %1 %2 of %3.")
                             .arg(n)
                             .arg(n == 1 ? QStringLiteral("payment") : QStringLiteral("payments"))
                             .arg(QFileInfo(source).fileName());
            Q_EMIT undoChanged();
        }
        m_model.reload();
        Q_EMIT statementRemoved(source, int(removed->size()), QString());
    });
}

void LifePageActions::undoRemove()
{
    if (m_removed.isEmpty() || m_undoing)
        return;
    m_undoing = true;
    MoneyStore *ledger = &m_ledger;
    const QList<Expense> records = m_removed;
    QFuture<std::expected<int, QString>> putting = QtConcurrent::run([ledger, records] { return ledger->putBack(records); });
    whenFinished(this, putting, [this](const std::expected<int, QString> &back) {
        m_undoing = false;
        if (!back) {
            // The payments stay ready to put back: the bar keeps its Undo.
            Q_EMIT undone(0, QStringLiteral("The payments couldn't be put back: your spending couldn't be saved (%1).")
                                 .arg(back.error()));
            return;
        }
        m_removed.clear();
        m_undoText.clear();
        Q_EMIT undoChanged();
        m_model.reload();
        Q_EMIT undone(*back, QString());
    });
}

LifePartMenu::LifePartMenu(LifeModel &model, LifePageActions &page, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_page(page)
{
    connect(&m_model, &LifeModel::partChanged, this, &LifePartMenu::changed);
    connect(&m_page, &LifePageActions::partsChanged, this, &LifePartMenu::changed);
}

QVariantList LifePartMenu::items() const
{
    QVariantList items;
    for (const QVariant &part : m_page.parts()) {
        const QVariantMap map = part.toMap();
        items.append(QVariantMap{{QStringLiteral("value"), map.value(QStringLiteral("raw"))},
                                 {QStringLiteral("title"), map.value(QStringLiteral("title"))}});
    }
    return items;
}

QString LifePartMenu::current() const
{
    const QString part = m_model.part();
    for (const QVariant &item : m_page.parts())
        if (item.toMap().value(QStringLiteral("raw")).toString() == part)
            return part;
    return lifePartRaw(LifePart::Money);
}

QString LifePartMenu::label() const
{
    const QString shown = current();
    for (const QVariant &item : m_page.parts()) {
        const QVariantMap map = item.toMap();
        if (map.value(QStringLiteral("raw")).toString() == shown)
            return QStringLiteral("Life \u00B7 ") + map.value(QStringLiteral("title")).toString();
    }
    return QStringLiteral("Life \u00B7 Money");
}

QString LifePartMenu::help() const
{
    QStringList titles;
    for (const QVariant &item : m_page.parts())
        titles << item.toMap().value(QStringLiteral("title")).toString();
    for (qsizetype i = 1; i < titles.size(); ++i)
        titles[i] = titles[i].toLower();
    if (titles.size() < 2)
        return titles.value(0);
    const QString last = titles.takeLast();
    return titles.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

void LifePartMenu::choose(const QString &value)
{
    bool offered = false;
    for (const QVariant &item : m_page.parts())
        offered = offered || item.toMap().value(QStringLiteral("raw")).toString() == value;
    if (offered && value != m_model.part())
        m_model.setPart(value);
}

} // namespace mivel
