#include "paperwork/vaultmail.h"

#include "money/billkeys.h"
#include "money/moneytext.h"
#include "money/moneywatch.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace mivel {

namespace vaultmail {

std::optional<Finding<VaultEntry>> fromReading(const MailSense::Reading &reading, const QString &sender,
                                               const QDateTime &received, const QString &body,
                                               const MoneyLookups &lookups)
{
    QString named;
    if (reading.merchant && !reading.merchant->trimmed().isEmpty())
        named = *reading.merchant;
    else if (reading.payee && !reading.payee->trimmed().isEmpty())
        named = *reading.payee;
    else
        named = senderName(sender);
    const QString company = companyName(named, lookups).trimmed();
    if (company.isEmpty())
        return std::nullopt;

    VaultEntry e;
    e.kind = reading.invoice && !reading.invoice->trimmed().isEmpty() ? VaultEntry::Kind::Invoice
                                                                       : VaultEntry::Kind::Receipt;
    e.merchant = company;
    e.title = VaultEntry::titleWithItems(company, reading.items.value_or(QStringList()));
    e.items = reading.items;
    // A refund keeps its sign: money back is never kept as money spent.
    e.amount = vaultAmount(reading.amount);
    e.currency = reading.currency;
    e.date = received;
    e.warrantyUntil = parseDay(reading.warrantyUntil);
    e.tags = reading.tags;
    if (!body.isEmpty())
        e.text = vaultText(body);
    e.source = QStringLiteral("mail");
    e.evidence = company + QStringLiteral(", ") + mediumDateText(received) + QStringLiteral(" \u2014 ") + reading.summary;
    const double score = reading.certainty == QLatin1String("unsure") ? 0.6 : 0.8;
    return Finding<VaultEntry>{e, score, *e.evidence};
}

bool keepsCopyOf(const QString &fileName)
{
    static const QStringList kinds{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("png"), QStringLiteral("heic")};
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot >= 0 && kinds.contains(fileName.mid(dot + 1).toLower());
}

} // namespace vaultmail

int readFromMail(Vault &vault, const MailItem &mail)
{
    if (!mail.sense)
        return 0;
    const QString sender = mail.forwardedFrom && !mail.forwardedFrom->isEmpty() ? *mail.forwardedFrom : mail.header.sender;
    std::optional<Finding<VaultEntry>> finding = vaultmail::fromReading(*mail.sense, sender, mail.header.received,
                                                                        mail.body, vault.ledger().lookups);
    if (!finding)
        return 0;
    // Only the first document or photo is tried, whether or not it could be stored.
    const bool copy = vault.wantsCopy(finding->item.key());
    for (const MailItem::File &f : mail.files) {
        if (!copy)
            break;
        if (!vaultmail::keepsCopyOf(f.name))
            continue;
        if (const std::optional<QString> stored = vault.storeFile(f.data, QFileInfo(f.name).fileName(), finding->item.date))
            finding->item.file = *stored;
        break;
    }
    const FoundList<VaultEntry>::AddResult r = vault.addFindings({*finding});
    return int(r.added.size() + r.maybes.size());
}

VaultFileRoute::VaultFileRoute(Vault &vault, std::function<void()> changed, std::function<QString()> homeCurrency,
                               std::shared_ptr<const void> keep)
    : m_vault(vault)
    , m_changed(std::move(changed))
    , m_homeCurrency(std::move(homeCurrency))
    , m_keep(std::move(keep))
{
}

QCoro::Task<std::optional<FileRouteOutcome>> VaultFileRoute::route(FileReading reading)
{
    Vault *vault = &m_vault;
    const QString home = m_homeCurrency();
    QFuture<std::optional<FileRouteOutcome>> work = QtConcurrent::run([vault, home, keep = m_keep, reading = std::move(reading)]() -> std::optional<FileRouteOutcome> {
        const MailItem &mail = reading.mail;
        const QString sender = mail.forwardedFrom && !mail.forwardedFrom->isEmpty() ? *mail.forwardedFrom : mail.header.sender;
        std::optional<Finding<VaultEntry>> finding =
            vaultmail::fromReading(reading.reading, sender, mail.header.received, reading.text, vault->ledger().lookups);
        if (!finding)
            return std::nullopt;
        finding->item.source = reading.fromMail ? QStringLiteral("mail") : QStringLiteral("file");
        const QString key = finding->item.key();
        const bool dismissed = vault->list().store().read([&key](const FoundKept<VaultEntry> &k) { return k.dismissed.contains(key); });
        if (dismissed)
            return std::nullopt; // a paper the user removed: the next reading is tried
        std::optional<QString> stored;
        if (vault->wantsCopy(key)) {
            // Only a PDF or a picture of a bounded size is copied.
            if (const auto data = readReceiptFile(reading.file))
                if ((stored = vault->storeFile(*data, QFileInfo(reading.file).fileName(), finding->item.date)))
                    finding->item.file = *stored;
        }
        const FoundList<VaultEntry>::AddResult result = vault->addFindings({*finding});
        auto holds = [&key](const std::vector<VaultEntry> &entries) {
            return std::any_of(entries.begin(), entries.end(), [&key](const VaultEntry &e) { return e.key() == key; });
        };
        const bool inList = vault->list().store().read([&holds](const FoundKept<VaultEntry> &k) { return holds(k.list); });
        const bool asked = !inList && vault->list().store().read([&holds](const FoundKept<VaultEntry> &k) { return holds(k.maybes); });
        if (stored && !inList && !asked)
            QFile::remove(*stored);
        if (!inList && !asked)
            return std::nullopt; // not taken: the next reading is tried
        if (!result.saved)
            return FileRouteOutcome{FileOutcome::Unsaved{
                QStringLiteral("Couldn't save your receipts, so the one from %1 wasn't kept: %2")
                    .arg(finding->item.merchant, result.saved.error())}};
        // The merchant and the amount in its currency (the region's when the paper names none).
        QStringList parts{finding->item.merchant};
        if (finding->item.amount)
            if (const QString amount = moneyString(*finding->item.amount,
                                                   finding->item.currency.value_or(home));
                !amount.isEmpty())
                parts << amount;
        if (asked)
            parts << QStringLiteral("maybe: say whether to keep it in Life \u203A Documents \u203A Receipts & warranties");
        return FileRouteOutcome{FileOutcome::Receipt{parts.join(QStringLiteral(" · "))}};
    });
    std::optional<FileRouteOutcome> outcome = co_await work;
    if (!outcome)
        co_return std::nullopt;
    if (m_changed && std::holds_alternative<FileOutcome::Receipt>(*outcome))
        m_changed();
    co_return outcome;
}

VaultMailHandler::VaultMailHandler(Vault &vault, std::function<void()> changed, std::shared_ptr<const void> keep)
    : m_vault(vault)
    , m_changed(std::move(changed))
    , m_keep(std::move(keep))
{
}

QCoro::Task<HandOffResult> VaultMailHandler::takeFromMail(MailItem mail, bool, QDateTime)
{
    Vault *vault = &m_vault;
    struct Outcome {
        int count = 0;
        bool changed = false;
    };
    QFuture<Outcome> work = QtConcurrent::run([vault, keep = m_keep, mail = std::move(mail)] {
        const FoundKept<VaultEntry> before = vault->list().store().value();
        Outcome o;
        o.count = readFromMail(*vault, mail);
        o.changed = !(vault->list().store().value() == before);
        return o;
    });
    const Outcome outcome = co_await work;
    if (outcome.changed && m_changed)
        m_changed();
    co_return outcome.changed;
}

QCoro::Task<HandOffResult> VaultMailHandler::applyRecent(QList<StoredReading> readings, QDateTime, bool featureOn)
{
    if (!featureOn)
        co_return false;
    Vault *vault = &m_vault;
    QFuture<bool> work = QtConcurrent::run([vault, keep = m_keep, readings = std::move(readings)] {
        std::vector<Finding<VaultEntry>> findings;
        for (const StoredReading &r : readings) {
            if (r.reading.kind != QLatin1String("receipt"))
                continue;
            const QString sender =
                r.reading.forwardedFrom && !r.reading.forwardedFrom->isEmpty() ? *r.reading.forwardedFrom
                                                                               : r.reading.from.value_or(QString());
            if (auto f = vaultmail::fromReading(r.reading, sender, r.reading.at.value_or(r.reading.read), QString(),
                                                vault->ledger().lookups))
                findings.push_back(std::move(*f));
        }
        if (findings.empty())
            return false;
        // One batch: at most five new maybes a pass; the rest come with the next re-apply.
        const FoundList<VaultEntry>::AddResult r = vault->addFindings(findings);
        const bool changed = !r.added.empty() || !r.changed.empty() || !r.maybes.empty();
        return changed;
    });
    const bool changed = co_await work;
    if (changed && m_changed)
        m_changed();
    co_return changed;
}

} // namespace mivel
