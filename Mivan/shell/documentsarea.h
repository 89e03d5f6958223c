#pragma once

// Household documents and car and home upkeep as an area of the root: the one document store
// ("documents.json") and upkeep list ("upkeep.json"), the document tools (find_documents,
// add_document, documents, remove_document), the finder's reading of files through the mail
// reader's one-item read, files read as a document with an expiry date (a download, a drop, a
// mail attachment) kept as documents, and renewal mail into car papers and the boiler's date.
// Also the receipts and warranties vault ("vault.json", the "vault" folder of copies): receipts
// from mail, the vault_search tool, the warranty and year-end pack notices, and the vault and
// year-end pack sections of the life page's Documents part.

#include "app/area.h"
#include "paperwork/document.h"
#include "paperwork/documentnotices.h"
#include "paperwork/upkeep.h"
#include "paperwork/vault.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class FilePicker;
class FolderShower;
class SecretStore;
class SettingsStore;
class YearPack;

class DocumentsArea final : public Area
{
public:
    using DocumentText = std::function<QCoro::Task<std::optional<QString>>(QString path)>;

    // `folder`: where the two files live (the data folder in the app).
    DocumentsArea(SettingsStore &settings, const QString &folder);
    ~DocumentsArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("documents"); }
    void addTools(ToolCatalogue &catalogue) override;
    void useMailReadings(MailReadings &mail) override;
    // The upkeep notices, at most every 600 s while "life.upkeep" is on, as a refresh of the
    // proactive scheduler's minute (which also runs the day's renewal check, `remindRenewals`).
    [[nodiscard]] QList<AreaRefresh> refreshes() override;

    // The notice queue the reminders go through (the proactive area's).
    void useNotices(NoticeQueue queue) { m_queue = std::move(queue); }
    // The renewal reminders of the stored documents, through the notice queue; the proactive
    // scheduler calls it once a day.
    void remindRenewals(const QDateTime &now);
    // The upkeep notices while "life.upkeep" is on.
    void postUpkeep(const QDateTime &now);
    static constexpr std::chrono::seconds kUpkeepEvery{600};

    // The text of a PDF or picture (the root hands read_file's readers); set before the tools.
    void useDocumentText(DocumentText read) { m_documentText = std::move(read); }
    // The secret service the document digests' key is kept in: loading starts at once; until it
    // is loaded (or when none can be had) documents are kept without zone digests.
    void useSecrets(std::shared_ptr<SecretStore> secrets);
    // The currency of an amount read without one (the home region's, from the money area's rule);
    // asked on the main thread. None: the locale's.
    void useHomeCurrency(std::function<QString()> currency) { m_homeCurrency = std::move(currency); }
    // The desktop's file chooser for "Add a scan…".
    void useFilePicker(std::shared_ptr<FilePicker> picker) { m_picker = std::move(picker); }
    // The chat the Documents section's "Help me renew" asks (the root's side chat); none: the
    // button isn't shown.
    void useAsk(std::function<void(const QString &request)> ask);
    // Told after a tool changed the documents (the life page reloads while on screen).
    void whenChanged(std::function<void()> changed) { m_changed = std::move(changed); }
    // Lives as long as the area: work queued for it on the main thread is dropped with it.
    [[nodiscard]] QObject *context() { return &m_context; }

    // The life page's Documents part: its view, and its two sections made for `owner` (the
    // dashboard window's), reloaded with the page.
    [[nodiscard]] static QUrl recordsView();
    [[nodiscard]] QVariantMap recordsProperties(QObject *owner);
    void reloadRecords();
    static void prepareRecordsEngine(QQmlEngine &engine);

    // The money ledger and the home region the vault ties receipts to (through the root).
    void useLedger(VaultLedger ledger);
    // The vault's ledger links, warranty notices and the year-end pack notice run every 600 s
    // as a refresh of the proactive scheduler's minute.
    static constexpr std::chrono::seconds kVaultEvery{600};
    // The life switch "life.receipts" (on unless a stored false).
    [[nodiscard]] bool receiptsOn() const;

    [[nodiscard]] Vault &vault() { return *m_vault; }
    [[nodiscard]] YearPack &yearPack() { return *m_pack; }
    [[nodiscard]] DocumentStore &documents() { return *m_documents; }
    [[nodiscard]] UpkeepStore &upkeep() { return *m_upkeep; }
    // "life.region" when set, else the locale's region.
    [[nodiscard]] QString region() const;

private:
    QObject m_context;
    SettingsStore &m_settings;
    std::shared_ptr<DocumentStore> m_documents; // shared with the file route's work
    std::unique_ptr<UpkeepStore> m_upkeep;
    DocumentText m_documentText;
    std::shared_ptr<FilePicker> m_picker;
    std::function<QString()> m_homeCurrency;
    // Reveals an exported year-end pack in the file manager.
    std::shared_ptr<FolderShower> m_folders;
    std::function<void()> m_changed;
    std::function<void(const QString &request)> m_ask;
    MailReadings *m_mail = nullptr;
    NoticeQueue m_queue;
    QPointer<QObject> m_documentsSection;
    QPointer<QObject> m_upkeepSection;
    std::shared_ptr<Vault> m_vault;
    std::shared_ptr<YearPack> m_pack;
    // Both, for the work under way on other threads to hold.
    [[nodiscard]] std::shared_ptr<const void> keepVault() const;
    // The documents changed: the Documents and car sections reload, then the page.
    void documentsChanged();
    QPointer<QObject> m_vaultSection;
    QPointer<QObject> m_packSection;
    // Makes the digest key when none was read and none is being made.
    void makeDigestKey();
    std::shared_ptr<SecretStore> m_secrets;
    std::shared_ptr<bool> m_keyed = std::make_shared<bool>(false);
    std::optional<QCoro::Task<void>> m_keyLoading;
};

} // namespace mivel
