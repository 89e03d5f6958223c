#include "paperwork/vaultsection.h"

#include "app/skeletondate.h"

#include "money/moneywatch.h"
#include "paperwork/documenttools.h"
#include "paperwork/vaulttools.h"
#include "platform/filepicker.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace mivel {

namespace {

constexpr int kShortList = 8;
constexpr int kLongList = 200;

QString capitalised(const QString &text)
{
    QStringList words = text.split(u' ');
    for (QString &w : words)
        if (!w.isEmpty())
            w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(u' ');
}

} // namespace

VaultSection::VaultSection(Services services, QObject *parent)
    : QObject(parent)
    , m_s(std::move(services))
{
    reload();
}

VaultSection::~VaultSection() = default;

void VaultSection::reload()
{
    m_on = !m_s.on || m_s.on();
    m_entries = m_s.vault ? m_s.vault->keptNewestFirst() : std::vector<VaultEntry>{};
    m_maybeEntries = m_s.vault ? m_s.vault->maybes() : std::vector<VaultEntry>{};
    rebuild();
}

void VaultSection::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    rebuild();
}

void VaultSection::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    rebuild();
}

void VaultSection::setShowAll(bool on)
{
    if (on == m_showAll)
        return;
    m_showAll = on;
    rebuild();
}

std::vector<VaultEntry> VaultSection::shown() const
{
    const QDateTime now = m_s.now();
    std::vector<VaultEntry> from;
    if (!m_query.trimmed().isEmpty() && m_s.vault)
        from = m_s.vault->search(m_query, true);
    else
        from = m_entries;
    std::vector<VaultEntry> kept;
    for (const VaultEntry &e : from) {
        if (m_filter == QLatin1String("all"))
            kept.push_back(e);
        else if (m_filter == QLatin1String("warranty")) {
            if (e.warrantyUntil && *e.warrantyUntil > now)
                kept.push_back(e);
        } else if (e.tags && e.tags->contains(m_filter)) {
            kept.push_back(e);
        }
    }
    return kept;
}

QString VaultSection::summaryOf(const std::vector<VaultEntry> &entries, const QDateTime &now)
{
    const auto under = std::count_if(entries.begin(), entries.end(),
                                     [&now](const VaultEntry &e) { return e.warrantyUntil && *e.warrantyUntil > now; });
    QString text = QStringLiteral("%1 kept").arg(entries.size());
    if (under > 0)
        text += QStringLiteral(" \u00B7 %1 under warranty").arg(under);
    return text + QStringLiteral(" \u00B7 private to this computer");
}

QString VaultSection::detailOf(const VaultEntry &entry)
{
    QStringList parts;
    if (entry.date)
        parts << mediumDateText(*entry.date);
    for (const QString &t : entry.tags.value_or(QStringList()))
        if (t != QLatin1String("possiblyMedical")) {
            parts << capitalised(t);
            break;
        }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString VaultSection::warrantyPill(const VaultEntry &entry, const QDateTime &now)
{
    if (!entry.warrantyUntil || !(*entry.warrantyUntil > now))
        return {};
    QString text = QStringLiteral("Warranty to ") + formattedDay(entry.warrantyUntil->toLocalTime().date(), DayForm::MonthYear);
    if (entry.warrantyEstimated.value_or(false))
        text += QStringLiteral(" \u00B7 est.");
    return text;
}

void VaultSection::rebuild()
{
    const QDateTime now = m_s.now();
    const std::vector<VaultEntry> list = shown();
    const auto [region, currency] = m_s.vault && m_s.vault->ledger().region ? m_s.vault->ledger().region()
                                                                           : std::pair<QString, std::optional<QString>>{};
    m_shownCount = int(list.size());
    m_rows.clear();
    const std::size_t most = std::size_t(m_showAll ? kLongList : kShortList);
    for (std::size_t i = 0; i < list.size() && i < most; ++i) {
        const VaultEntry &e = list[i];
        m_rows << QVariantMap{{QStringLiteral("id"), e.id.toString(QUuid::WithoutBraces).toUpper()},
                              {QStringLiteral("title"), e.title},
                              {QStringLiteral("detail"), detailOf(e)},
                              {QStringLiteral("symbol"), VaultEntry::kindSymbol(e.kind)},
                              {QStringLiteral("warranty"), warrantyPill(e, now)},
                              {QStringLiteral("amount"), vaultAmountText(e, region, currency)},
                              {QStringLiteral("file"), e.file.has_value()},
                              {QStringLiteral("evidence"), e.evidence.value_or(QString())}};
    }
    m_maybes.clear();
    for (const VaultEntry &e : m_maybeEntries) {
        QString detail = detailOf(e);
        const QString amount = vaultAmountText(e, region, currency);
        if (!amount.isEmpty())
            detail = detail.isEmpty() ? amount : detail + QStringLiteral(" \u00B7 ") + amount;
        m_maybes << QVariantMap{{QStringLiteral("id"), e.id.toString(QUuid::WithoutBraces).toUpper()},
                                {QStringLiteral("title"), e.title},
                                {QStringLiteral("detail"), detail},
                                {QStringLiteral("symbol"), VaultEntry::kindSymbol(e.kind)},
                                {QStringLiteral("evidence"), e.evidence.value_or(QString())}};
    }
    m_summary = summaryOf(m_entries, now);
    Q_EMIT changed();
}

void VaultSection::setMessage(const QString &message, bool failed)
{
    m_message = message;
    m_failed = failed;
    Q_EMIT addingChanged();
}

void VaultSection::keepMaybe(const QString &id)
{
    const std::optional<VaultEntry> e = entry(id);
    if (!e || !m_s.vault)
        return;
    const auto saved = m_s.vault->confirm(*e);
    if (saved)
        setMessage(QStringLiteral("Kept \u201c%1\u201d in the vault.").arg(e->title));
    else
        setMessage(saved.error(), true);
    reload();
    if (saved)
        Q_EMIT edited();
}

void VaultSection::dropMaybe(const QString &id)
{
    const std::optional<VaultEntry> e = entry(id);
    if (!e || !m_s.vault)
        return;
    // Not a receipt: its key is remembered so the paper isn't asked about again, and its copy goes.
    const auto removed = m_s.vault->remove(*e);
    setMessage(removed ? QString() : removed.error(), !removed);
    reload();
}

std::optional<VaultEntry> VaultSection::entry(const QString &id) const
{
    const QUuid wanted = QUuid::fromString(id);
    for (const VaultEntry &e : m_entries)
        if (e.id == wanted)
            return e;
    for (const VaultEntry &e : m_maybeEntries)
        if (e.id == wanted)
            return e;
    if (m_s.vault) {
        for (const VaultEntry &e : m_s.vault->kept())
            if (e.id == wanted)
                return e;
        for (const VaultEntry &e : m_s.vault->maybes())
            if (e.id == wanted)
                return e;
    }
    return std::nullopt;
}

void VaultSection::remove(const QString &id)
{
    const std::optional<VaultEntry> e = entry(id);
    if (!e || !m_s.vault)
        return;
    if (const auto removed = m_s.vault->remove(*e); !removed) {
        setMessage(removed.error(), true);
    }
    reload();
    Q_EMIT edited();
}

void VaultSection::open(const QString &id)
{
    const std::optional<VaultEntry> e = entry(id);
    if (!e || !e->file || !m_s.vault || !m_s.open)
        return;
    // Only a regular PDF or picture inside the vault folder: a path read from mail never opens
    // a script or a desktop entry elsewhere.
    if (!m_s.vault->insideVault(*e->file))
        return;
    if (const std::optional<QString> openable = openableDocumentFile(e->file))
        m_s.open(*openable);
}

Finding<VaultEntry> VaultSection::fileFinding(const QList<MailSense::Reading> &readings, const QString &name,
                                               const QString &text, const QDateTime &fileDate,
                                               const MoneyLookups &lookups)
{
    const MailSense::Reading *reading = nullptr;
    for (const MailSense::Reading &r : readings)
        if (r.kind == QLatin1String("receipt") || r.kind == QLatin1String("payment") || r.kind == QLatin1String("bill")) {
            reading = &r;
            break;
        }
    Finding<VaultEntry> f;
    QString merchant;
    if (reading) {
        const QString named = reading->merchant ? *reading->merchant : reading->payee.value_or(QString());
        merchant = named.trimmed().isEmpty() ? QString() : companyName(named, lookups).trimmed();
    }
    if (reading && !merchant.isEmpty()) {
        VaultEntry &e = f.item;
        e.kind = reading->invoice && !reading->invoice->trimmed().isEmpty() ? VaultEntry::Kind::Invoice
                                                                             : VaultEntry::Kind::Receipt;
        e.merchant = merchant;
        e.title = VaultEntry::titleWithItems(merchant, reading->items.value_or(QStringList()));
        e.items = reading->items;
        e.amount = vaultAmount(reading->amount);
        e.currency = reading->currency;
        e.date = fileDate;
        e.warrantyUntil = parseDay(reading->warrantyUntil);
        e.tags = reading->tags;
        if (!text.isEmpty())
            e.text = vaultText(text);
        e.evidence = merchant + QStringLiteral(", ") + mediumDateText(fileDate) + QStringLiteral(" \u2014 ") + reading->summary;
        f.evidence = *e.evidence;
        f.score = reading->certainty == QLatin1String("unsure") ? 0.6 : 0.8;
    } else {
        f.item.kind = VaultEntry::Kind::Receipt;
        f.item.merchant = name;
        f.item.title = name;
        f.item.date = fileDate;
        f.evidence = QStringLiteral("Added by you");
        f.score = 1;
    }
    f.item.source = QStringLiteral("you");
    // The user chose the file: it is kept, never left as a question.
    f.score = std::max(f.score, 0.75);
    return f;
}

void VaultSection::addFiles(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString real = QFileInfo(url.toLocalFile()).canonicalFilePath();
        if (!real.isEmpty() && QFileInfo(real).isFile())
            paths << real;
    }
    if (paths.isEmpty()) {
        setMessage(QStringLiteral("Only files on this computer can be kept in the vault."), true);
        return;
    }
    ++m_reading;
    keep(readFiles(paths));
}

void VaultSection::keep(QCoro::Task<void> &&task)
{
    m_running.remove_if([](const QCoro::Task<void> &t) { return t.isReady(); });
    m_running.push_back(std::move(task));
}

void VaultSection::pickFiles(QWindow *window)
{
    if (m_picking || m_adding)
        return;
    if (!m_picker) {
        setMessage(QStringLiteral("No file chooser answered: drop the receipt on this section instead."), true);
        return;
    }
    keep(runPick(pickerParent(window)));
}

QCoro::Task<void> VaultSection::runPick(QString parentWindow)
{
    QPointer<VaultSection> self(this);
    m_picking = true;
    FilePickRequest request;
    request.title = QStringLiteral("Add a receipt");
    request.filters = {FilePickRequest::Filter::pdfsAndPhotos(QStringLiteral("PDFs and photos"))};
    std::shared_ptr<FilePicker> picker = m_picker;
    QCoro::Task<FilePickAnswer> asking = picker->pick(request, parentWindow);
    const FilePickAnswer answer = co_await std::move(asking);
    if (!self)
        co_return;
    m_picking = false;
    if (answer.kind == FilePickAnswer::Kind::Chosen) {
        QList<QUrl> urls;
        for (const QString &path : answer.paths)
            urls << QUrl::fromLocalFile(path);
        addFiles(urls);
    } else if (answer.kind == FilePickAnswer::Kind::Unavailable) {
        setMessage(QStringLiteral("No file chooser answered: drop the receipt on this section instead."), true);
    }
}

QCoro::Task<void> VaultSection::readFiles(QStringList paths)
{
    QPointer<VaultSection> self(this);
    m_adding = true;
    setMessage(QString());
    ReadFile read = m_s.read;
    Vault *vault = m_s.vault;
    int kept = 0, toCheck = 0;
    QStringList refused, known, unread;
    std::optional<QString> failed;
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo info(path);
        // Checked before anything is read or goes to the AI.
        if (const std::optional<QString> problem = receiptFileProblem(path)) {
            refused << info.fileName() + u' ' + *problem;
            continue;
        }
        QDateTime fileDate = info.birthTime();
        if (!fileDate.isValid())
            fileDate = info.lastModified();
        if (!fileDate.isValid())
            fileDate = QDateTime::currentDateTime();
        FileReading reading;
        if (read) {
            QCoro::Task<FileReading> reading_ = read(path, fileDate);
            reading = co_await std::move(reading_);
        }
        if (!self)
            co_return;
        Finding<VaultEntry> f = fileFinding(reading.readings, info.completeBaseName(), reading.text, fileDate,
                                            vault ? vault->ledger().lookups : MoneyLookups{});
        if (!vault)
            continue;
        // The copy, the save and the links are file work: off the main thread.
        QFuture<VaultAdded> keeping = QtConcurrent::run([vault, path, f, keep = m_s.keep]() mutable {
            return addReceiptFile(*vault, path, std::move(f));
        });
        const VaultAdded added = co_await keeping;
        if (!self)
            co_return;
        switch (added.kind) {
        case VaultAdded::Kind::Kept:
            ++kept;
            break;
        case VaultAdded::Kind::ToCheck:
            ++toCheck;
            break;
        case VaultAdded::Kind::Known:
            known << info.fileName();
            break;
        case VaultAdded::Kind::Nothing:
            unread << info.fileName();
            break;
        case VaultAdded::Kind::Failed:
            failed = added.error;
            break;
        }
    }
    --m_reading;
    m_adding = false;
    QStringList lines;
    if (failed)
        lines << *failed;
    if (kept > 0)
        lines << (kept == 1 ? QStringLiteral("Kept 1 receipt in the vault.")
                            : QStringLiteral("Kept %1 receipts in the vault.").arg(kept));
    if (toCheck > 0)
        lines << (toCheck == 1 ? QStringLiteral("1 receipt waits for your word below.")
                               : QStringLiteral("%1 receipts wait for your word below.").arg(toCheck));
    if (!known.isEmpty())
        lines << QStringLiteral("Already in the vault: %1.").arg(known.join(QStringLiteral(", ")));
    if (!unread.isEmpty())
        lines << QStringLiteral("Not read as a receipt: %1.").arg(unread.join(QStringLiteral(", ")));
    if (!refused.isEmpty())
        lines << QStringLiteral("Not kept: %1.").arg(refused.join(QStringLiteral("; ")));
    // A file that failed or was refused makes the whole line an error: it says what wasn't kept.
    setMessage(lines.join(u' '), failed.has_value() || !refused.isEmpty());
    reload();
    Q_EMIT edited();
}

} // namespace mivel
