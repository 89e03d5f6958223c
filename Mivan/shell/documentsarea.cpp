#include "shell/documentsarea.h"

#include "agent/tools/toolcatalogue.h"
#include "app/settingsstore.h"
#include "mail/mailsense.h"
#include "mail/understanding/featurehandlers.h"
#include "mail/understanding/mailreadings.h"
#include "app/log.h"
#include "paperwork/documentdigestkey.h"
#include "paperwork/documentreading.h"
#include "paperwork/documentroute.h"
#include "paperwork/documentsection.h"
#include "paperwork/documenttools.h"
#include "paperwork/qml/paperworkviews.h"
#include "paperwork/upkeepsection.h"
#include "paperwork/vaultmail.h"
#include "paperwork/vaultnotices.h"
#include "paperwork/vaultsection.h"
#include "paperwork/vaulttools.h"
#include "paperwork/yearpack.h"
#include "paperwork/yearpacksection.h"
#include "platform/foldershower.h"

#include <QCoro/QCoroFuture>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel {
namespace {

// Renewal mail: an inspection, the road tax or the car insurance becomes a car paper, a boiler
// service date the boiler's due date.
class UpkeepHandler final : public FeatureHandler
{
public:
    UpkeepHandler(UpkeepStore &store, std::function<QString()> region)
        : m_store(store)
        , m_region(std::move(region))
    {
    }

    QCoro::Task<HandOffResult> takeFromMail(MailItem mail, bool, QDateTime) override
    {
        if (!mail.sense)
            co_return false;
        co_return apply(*mail.sense, mail.header.received);
    }

    QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime, bool featureOn) override
    {
        if (!featureOn)
            co_return false;
        bool changed = false;
        for (const StoredReading &r : readings)
            changed = apply(r.reading, r.reading.at.value_or(r.reading.read)) || changed;
        co_return changed;
    }

private:
    bool apply(const MailSense::Reading &reading, const QDateTime &received)
    {
        if (reading.kind != QLatin1String("renewal"))
            return false;
        const std::optional<QDateTime> day = parseDay(reading.due);
        if (!day)
            return false;
        return m_store.applyRenewal(reading.renewal, *day, received, QStringLiteral("mail"), m_region());
    }

    UpkeepStore &m_store;
    std::function<QString()> m_region;
};

QCoro::Task<QList<DocumentVerdict>> readWithMailReader(MailReadings::ReadAlone readOne, QString path, QString,
                                                       QString body, QDateTime at)
{
    // The mail's subject is the file's name without its extension (fileMailItem).
    MailItem item = fileMailItem(path, body, std::nullopt, at, at);
    QCoro::Task<std::optional<QList<MailSense::Reading>>> reading = readOne(std::move(item), at);
    const std::optional<QList<MailSense::Reading>> readings = co_await std::move(reading);
    QList<DocumentVerdict> verdicts;
    for (const MailSense::Reading &r : readings.value_or(QList<MailSense::Reading>{}))
        verdicts << DocumentVerdict{r.kind, r.certainty, r.owner, r.documentKind, parseDay(r.due)};
    co_return verdicts;
}

QCoro::Task<QList<LifeDocument>> scanWithReader(DocumentsArea::DocumentText text, MailReadings *mail, QString home,
                                               QDateTime now)
{
    DocumentFinderParts parts;
    parts.text = std::move(text);
    // Files go to the AI only while the user lets Mivel read mail with it.
    if (mail && mail->readingAllowed()) {
        MailReadings::ReadAlone readOne = mail->readAlone();
        parts.read = [readOne](QString path, QString name, QString body, QDateTime at) {
            return readWithMailReader(readOne, std::move(path), std::move(name), std::move(body), std::move(at));
        };
    }
    QCoro::Task<QList<LifeDocument>> scanning = scanForDocuments(std::move(home), std::move(now), std::move(parts));
    QList<LifeDocument> found = co_await std::move(scanning);
    co_return found;
}

// A receipt the user added: its text on this computer, then the mail reader's one-item read of
// it as a mail (only while the user lets Mivel read mail with the AI).
QCoro::Task<VaultSection::FileReading> readReceiptFile(DocumentsArea::DocumentText text, MailReadings *mail, QString path,
                                                       QDateTime at)
{
    VaultSection::FileReading reading;
    if (text) {
        QCoro::Task<std::optional<QString>> reading_ = text(path);
        reading.text = (co_await std::move(reading_)).value_or(QString());
    }
    if (mail && mail->readingAllowed() && !reading.text.trimmed().isEmpty()) {
        MailItem item = fileMailItem(path, reading.text, std::nullopt, at, at);
        QCoro::Task<std::optional<QList<MailSense::Reading>>> asking = mail->readAlone()(std::move(item), at);
        reading.readings = (co_await std::move(asking)).value_or(QList<MailSense::Reading>{});
    }
    co_return reading;
}

} // namespace

namespace {

QCoro::Task<void> loadDigestKey(std::shared_ptr<SecretStore> secrets, KeyMaking making, std::shared_ptr<bool> keyed)
{
    QCoro::Task<std::expected<DigestKey, QString>> loading = loadDocumentDigestKey(*secrets, making);
    const std::expected<DigestKey, QString> key = co_await std::move(loading);
    if (key) {
        setDocumentDigestKey(key->bytes);
        *keyed = true;
    } else if (making == KeyMaking::IfMissing) {
        logLine(QStringLiteral("documents: no digest key from the secret service (%1); kept without zone digests")
                    .arg(key.error()));
    }
}

} // namespace

void DocumentsArea::useSecrets(std::shared_ptr<SecretStore> secrets)
{
    m_secrets = std::move(secrets);
    // At start the key is only read: none is made before a document is kept.
    if (m_secrets)
        m_keyLoading.emplace(loadDigestKey(m_secrets, KeyMaking::Never, m_keyed));
}

void DocumentsArea::makeDigestKey()
{
    if (!m_secrets || *m_keyed || (m_keyLoading && !m_keyLoading->isReady()))
        return;
    m_keyLoading.emplace(loadDigestKey(m_secrets, KeyMaking::IfMissing, m_keyed));
}

DocumentsArea::DocumentsArea(SettingsStore &settings, const QString &folder)
    : m_settings(settings)
    , m_documents(std::make_shared<DocumentStore>(folder + QStringLiteral("/documents.json")))
    , m_upkeep(std::make_unique<UpkeepStore>(folder + QStringLiteral("/upkeep.json"), *m_documents))
    , m_vault(std::make_shared<Vault>(folder))
    , m_pack(std::make_shared<YearPack>(*m_vault, folder))
    , m_folders(std::make_shared<FileManagerFolders>())
{
}

std::shared_ptr<const void> DocumentsArea::keepVault() const
{
    // The pack holds the vault by reference: the pair lives as long as anyone holds this.
    return std::make_shared<std::pair<std::shared_ptr<Vault>, std::shared_ptr<YearPack>>>(m_vault, m_pack);
}

void DocumentsArea::useLedger(VaultLedger ledger)
{
    m_vault->useLedger(std::move(ledger));
}

DocumentsArea::~DocumentsArea()
{
    // The year's pack gathers on a worker from the vault, the ledger and the settings, which go
    // with the areas: a pass still under way ends first.
    if (auto *pack = qobject_cast<YearPackSection *>(m_packSection.data()))
        pack->finish();
}

QString DocumentsArea::region() const
{
    if (const auto set = m_settings.object(QStringLiteral("life.region")); set && !set->toString().trimmed().isEmpty())
        return set->toString().trimmed();
    return QLocale::territoryToCode(QLocale().territory());
}

void DocumentsArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([this] {
        DocumentToolEnv env;
        env.store = m_documents.get();
        env.home = QDir::homePath();
        env.changed = m_changed;
        DocumentText text = m_documentText;
        MailReadings *mail = m_mail;
        // Coroutines are free functions with their values as parameters, never capturing lambdas.
        env.scan = [text, mail](QString home, QDateTime now) { return scanWithReader(text, mail, std::move(home), std::move(now)); };
        QList<ToolPtr> tools = documentTools(env);
        tools << std::make_shared<VaultSearch>(*m_vault);
        return tools;
    });
}

namespace {

QCoro::Task<void> upkeepRefresh(DocumentsArea *area, QDateTime now)
{
    area->postUpkeep(now);
    co_return;
}

struct VaultNotices {
    QList<PaperworkNotice> notices;
};

// The links and the two kinds of notice are worked out off the main thread (entries times
// payments, and a year's gathering); only the posting runs on it.
QCoro::Task<void> vaultRefresh(Vault *vault, YearPack *pack, std::shared_ptr<const void> keep, NoticeQueue queue,
                               bool receiptsOn, QDateTime now)
{
    QFuture<VaultNotices> work = QtConcurrent::run([vault, pack, keep, receiptsOn, now] {
        VaultNotices found;
        vault->linkToLedger();
        found.notices = warrantyNotices(*vault, now, receiptsOn);
        if (const std::optional<PaperworkNotice> ready = pack->readyNotice(now, receiptsOn))
            found.notices << *ready;
        return found;
    });
    const VaultNotices found = co_await work;
    if (queue.post)
        for (const PaperworkNotice &n : found.notices)
            queue.post(n, now);
}

} // namespace

QList<AreaRefresh> DocumentsArea::refreshes()
{
    AreaRefresh upkeep;
    upkeep.name = QStringLiteral("upkeep notices");
    upkeep.step = 16;
    upkeep.every = kUpkeepEvery;
    upkeep.timeOut = std::chrono::seconds(60);
    upkeep.run = [this](QDateTime now) { return upkeepRefresh(this, std::move(now)); };
    AreaRefresh vault;
    vault.name = QStringLiteral("vault notices");
    vault.step = 17;
    vault.every = kVaultEvery;
    vault.timeOut = std::chrono::seconds(120);
    vault.run = [this](QDateTime now) {
        return vaultRefresh(m_vault.get(), m_pack.get(), keepVault(), m_queue, receiptsOn(),
                            std::move(now));
    };
    return {upkeep, vault};
}

bool DocumentsArea::receiptsOn() const
{
    const auto on = m_settings.object(QStringLiteral("life.receipts"));
    return !on || on->typeId() != QMetaType::Bool || on->toBool();
}

void DocumentsArea::remindRenewals(const QDateTime &now)
{
    if (m_queue.post)
        postRenewalNotices(*m_documents, m_settings, m_queue, now);
}

void DocumentsArea::postUpkeep(const QDateTime &now)
{
    if (!m_queue.post)
        return;
    const auto upkeepOn = m_settings.object(QStringLiteral("life.upkeep"));
    const bool on = !upkeepOn || upkeepOn->typeId() != QMetaType::Bool || upkeepOn->toBool();
    if (on)
        postUpkeepNotices(m_upkeep->items(), region(), m_queue, now);
}

QUrl DocumentsArea::recordsView()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Paperwork/RecordsPart.qml"));
}

QVariantMap DocumentsArea::recordsProperties(QObject *owner)
{
    auto *documents = new DocumentsSection(*m_documents, m_settings, owner);
    // "Find my documents": the finder the find_documents tool uses, with the mail readings of the
    // moment (the AI reads files only while the user lets it read mail).
    documents->useScan([this](QString home, QDateTime now) {
        return scanWithReader(m_documentText, m_mail, std::move(home), std::move(now));
    }, QDir::homePath());
    if (m_ask)
        documents->useAsk(m_ask);
    auto *upkeep = new UpkeepSection(*m_upkeep, *m_documents, m_settings, [this] { return region(); }, owner);
    // A kept document may be a car paper; a change to the upkeep list changes nothing else.
    QObject::connect(documents, &DocumentsSection::edited, upkeep, &UpkeepSection::reload);
    if (m_changed)
        QObject::connect(documents, &DocumentsSection::edited, documents, [changed = m_changed] { changed(); });
    m_documentsSection = documents;
    m_upkeepSection = upkeep;

    VaultSection::Services vaultServices;
    vaultServices.vault = m_vault.get();
    vaultServices.read = [text = m_documentText, mail = m_mail](QString path, QDateTime at) {
        return readReceiptFile(text, mail, std::move(path), std::move(at));
    };
    vaultServices.open = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    vaultServices.keep = keepVault();
    vaultServices.on = [this] { return receiptsOn(); };
    auto *vault = new VaultSection(std::move(vaultServices), owner);
    vault->useFilePicker(m_picker);
    // The section follows the receipts switch as the user turns it.
    QObject::connect(&m_settings, &SettingsStore::changed, vault, [vault](const QString &key) {
        if (key == QLatin1String("life.receipts"))
            vault->reload();
    });
    // And Car & home its switch.
    QObject::connect(&m_settings, &SettingsStore::changed, upkeep, [upkeep](const QString &key) {
        if (key == QLatin1String("life.upkeep"))
            upkeep->reload();
    });
    YearPackSection::Services packServices;
    packServices.pack = m_pack.get();
    packServices.keep = keepVault();
    // The exported folder shown selected in its parent (the file manager's ShowItems, else the
    // parent opened); the shower lives until its answer is in.
    packServices.reveal = [folders = m_folders, context = &m_context](const QString &folder) {
        QCoro::connect(folders->revealItem(folder), context, [folders, folder](const std::expected<void, QString> &shown) {
            if (!shown)
                qCWarning(lcApp) << "couldn't show the exported pack" << folder << shown.error();
        });
    };
    packServices.on = [this] { return receiptsOn(); };
    auto *pack = new YearPackSection(std::move(packServices), owner);
    pack->useFilePicker(m_picker);
    QObject::connect(&m_settings, &SettingsStore::changed, pack, [pack](const QString &key) {
        if (key == QLatin1String("life.receipts"))
            pack->reload();
    });
    // A receipt kept or removed changes the pack; a claimed mark changes nothing the vault rows show.
    QObject::connect(vault, &VaultSection::edited, pack, &YearPackSection::reload);
    m_vaultSection = vault;
    m_packSection = pack;
    return {{QStringLiteral("documents"), QVariant::fromValue<QObject *>(documents)},
            {QStringLiteral("upkeep"), QVariant::fromValue<QObject *>(upkeep)},
            {QStringLiteral("vault"), QVariant::fromValue<QObject *>(vault)},
            {QStringLiteral("yearpack"), QVariant::fromValue<QObject *>(pack)}};
}

void DocumentsArea::useAsk(std::function<void(const QString &request)> ask)
{
    m_ask = std::move(ask);
    if (auto *documents = qobject_cast<DocumentsSection *>(m_documentsSection.data()))
        documents->useAsk(m_ask);
}

void DocumentsArea::documentsChanged()
{
    // The first document kept makes the digest key, for the documents read after it.
    makeDigestKey();
    // The root's hook reloads the sections and the page; without it, the sections reload here.
    if (m_changed)
        m_changed();
    else
        reloadRecords();
}

void DocumentsArea::reloadRecords()
{
    if (auto *documents = qobject_cast<DocumentsSection *>(m_documentsSection.data()))
        documents->reload();
    if (auto *upkeep = qobject_cast<UpkeepSection *>(m_upkeepSection.data()))
        upkeep->reload();
    if (auto *vault = qobject_cast<VaultSection *>(m_vaultSection.data()))
        vault->reload();
    if (auto *pack = qobject_cast<YearPackSection *>(m_packSection.data()))
        pack->reload();
}

void DocumentsArea::prepareRecordsEngine(QQmlEngine &engine)
{
    preparePaperworkViews(engine);
}

void DocumentsArea::useMailReadings(MailReadings &mail)
{
    m_mail = &mail;
    mail.registerHandler(ReadingFeature::Upkeep,
                         std::make_shared<UpkeepHandler>(*m_upkeep, [this] { return region(); }));
    // Receipts from mail land in the vault; the sections follow on the main thread.
    mail.registerHandler(ReadingFeature::Receipts, std::make_shared<VaultMailHandler>(*m_vault, [this] {
                             reloadRecords();
                             if (m_changed)
                                 m_changed();
                         }, keepVault()));
    mail.setFileRoute(FileRouteKind::Receipt, std::make_shared<VaultFileRoute>(*m_vault, [this] {
                          reloadRecords();
                          if (m_changed)
                              m_changed();
                      }, [this] { return m_homeCurrency ? m_homeCurrency() : QString(); }, keepVault()));
    // A download, a drop or a mail attachment read as a document with its expiry date.
    // Its tile on the open Documents section is the one that glows.
    mail.setFileRoute(FileRouteKind::Document,
                      std::make_shared<DocumentFileRoute>(m_documents, [this] { documentsChanged(); },
                                                          [this](const LifeDocument &kept) {
                                                              if (auto *documents = qobject_cast<DocumentsSection *>(
                                                                      m_documentsSection.data()))
                                                                  documents->noteLanded(kept);
                                                          }));
}

} // namespace mivel
