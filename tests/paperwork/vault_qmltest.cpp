// Runs the vault, year-end pack, documents and car and home sections' Qt Quick tests
// (vaultqml/tst_*.qml) in a real window over a real vault in a temporary folder, a documents
// list in memory, their sections' models and a fixed clock; `fixture` adds receipts, lands
// documents, follows upkeep jobs, turns the receipts switch and answers the documents search
// with the documents it is given. Screenshots (vault-light.png, vault-dark.png, yearpack-*.png) are left
// in the test's folder.
#include "app/settingsstore.h"
#include "paperwork/documentsection.h"
#include "paperwork/upkeepsection.h"
#include "platform/signalwait.h"
#include "paperwork/qml/paperworkviews.h"
#include "paperwork/vaultsection.h"
#include "paperwork/yearpacksection.h"
#include "ui/fakeappearancesettings.h"
#include "ui/symbols.h"
#include "ui/uiservices.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

namespace mivel::test {

class VaultFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *vault READ vaultSection CONSTANT)
    Q_PROPERTY(QObject *pack READ packSection CONSTANT)
    Q_PROPERTY(QObject *documents READ documentsSection CONSTANT)
    Q_PROPERTY(QObject *upkeep READ upkeepSection CONSTANT)
    Q_PROPERTY(QVariantMap records READ records CONSTANT)
public:
    VaultFixture()
        : m_vault(m_dir.path(), VaultLedger{[this] { return m_ledger; },
                                            [] { return std::pair<QString, std::optional<QString>>{QStringLiteral("IT"), QStringLiteral("EUR")}; },
                                            {}})
        , m_pack(m_vault, m_dir.path())
        , m_vaultSection({&m_vault, {}, [this](const QString &path) { opened << path; }, [this] { return m_now; },
                          [this] { return m_receiptsOn; }})
        , m_packSection({&m_pack, [this] { return m_now; }, {}, {}, [this] { return m_receiptsOn; }})
        , m_settings(m_dir.filePath(QStringLiteral("cfg")), QStringLiteral("test"))
        , m_documentsSection(m_documents, m_settings, {})
        , m_upkeep(std::nullopt, m_documents)
        , m_upkeepSection(m_upkeep, m_documents, m_settings, [] { return QStringLiteral("IT"); })
    {
        m_documentsSection.setClock([this] { return m_now; });
        m_upkeepSection.setClock([this] { return m_now; });
        m_documentsSection.useAsk([this](const QString &request) { m_asked << request; });
        m_documentsSection.useScan([this](QString, QDateTime) -> QCoro::Task<QList<LifeDocument>> {
            ++m_scans;
            QList<LifeDocument> found = m_toFind;
            co_await sleepFor(std::chrono::milliseconds(300)); // a search takes a moment
            co_return found;
        }, m_dir.path());
        m_upkeepSection.reload();
    }
    QObject *upkeepSection() { return &m_upkeepSection; }
    QVariantMap records()
    {
        return {{QStringLiteral("documents"), QVariant::fromValue<QObject *>(&m_documentsSection)},
                {QStringLiteral("upkeep"), QVariant::fromValue<QObject *>(&m_upkeepSection)},
                {QStringLiteral("vault"), QVariant::fromValue<QObject *>(&m_vaultSection)},
                {QStringLiteral("yearpack"), QVariant::fromValue<QObject *>(&m_packSection)}};
    }
    // The next search finds `count` dated documents (passports running out in 200 days and on).
    Q_INVOKABLE void findNext(int count)
    {
        m_toFind.clear();
        for (int i = 0; i < count; ++i) {
            LifeDocument d;
            d.kind = LifeDocument::Kind::Passport;
            d.title = QStringLiteral("Passport %1").arg(i + 1);
            d.expires = m_now.addDays(200 + i);
            m_toFind << d;
        }
    }
    Q_INVOKABLE int scans() const { return m_scans; }
    // A followed job ("smoke") and a car paper (vehicle papers running out in 60 days).
    Q_INVOKABLE void addUpkeep()
    {
        for (const upkeep::Template &t : upkeep::templates(QStringLiteral("IT")))
            if (t.id == QLatin1String("smoke"))
                (void)m_upkeep.follow(t);
        LifeDocument car;
        car.kind = LifeDocument::Kind::Vehicle;
        car.title = QStringLiteral("Car papers");
        car.expires = m_now.addDays(60);
        (void)m_documents.upsert(car);
        m_upkeepSection.reload();
        m_documentsSection.reload();
    }
    QObject *vaultSection() { return &m_vaultSection; }
    QObject *packSection() { return &m_packSection; }
    QObject *documentsSection() { return &m_documentsSection; }

    // Keeps a document titled `title` running out in `days`, as a file read elsewhere is kept:
    // the list written, the section told it landed, then reloaded. Gives its id.
    Q_INVOKABLE QString landDocument(const QString &title, int days)
    {
        LifeDocument d;
        d.kind = LifeDocument::Kind::Insurance;
        d.title = title;
        d.expires = m_now.addDays(days);
        if (!m_documents.upsert(d))
            return {};
        m_documentsSection.noteLanded(d);
        m_documentsSection.reload();
        return d.id.toString(QUuid::WithoutBraces);
    }
    Q_INVOKABLE void clearDocuments()
    {
        for (const LifeDocument &d : m_documents.all())
            (void)m_documents.remove(d.id);
        for (const UpkeepItem &item : m_upkeep.items())
            (void)m_upkeep.stopFollowing(item.id);
        m_toFind.clear();
        m_scans = 0;
        m_documentsSection.reload();
        m_upkeepSection.reload();
    }
    // Keeps a document of `kind` ("passport", "insurance"...) running out in `days`.
    Q_INVOKABLE QString keepDocument(const QString &kind, const QString &title, int days)
    {
        LifeDocument d;
        d.kind = LifeDocument::kindFromRaw(kind).value_or(LifeDocument::Kind::Other);
        d.title = title;
        d.expires = m_now.addDays(days);
        if (!m_documents.upsert(d))
            return {};
        m_documentsSection.reload();
        return d.id.toString(QUuid::WithoutBraces);
    }

    Q_INVOKABLE void reset()
    {
        m_vault.list().store().update([](FoundKept<VaultEntry> &kept) { kept = {}; });
        m_ledger.clear();
        opened.clear();
        m_receiptsOn = true;
        m_vaultSection.setQuery(QString());
        m_vaultSection.setFilter(QStringLiteral("all"));
        m_vaultSection.setShowAll(false);
        for (const QString &id : m_pack.claimedIds()) {
            yearpack::Line line;
            line.id = id;
            m_pack.setClaimed(line, false);
        }
        m_packSection.setLastYear(false);
        m_packSection.setShowLines(false);
        m_vaultSection.reload();
        m_packSection.reload();
    }
    // `count` receipts of this year: every third tagged medical (a dentist), the rest home, the
    // first with a stored copy and a warranty, and one card payment at a pharmacy.
    Q_INVOKABLE void addReceipts(int count)
    {
        std::vector<Finding<VaultEntry>> findings;
        for (int i = 0; i < count; ++i) {
            VaultEntry e;
            e.merchant = i % 3 == 0 ? QStringLiteral("Studio Dentistico %1").arg(i) : QStringLiteral("Brico Casa %1").arg(i);
            e.title = VaultEntry::titleWithItems(e.merchant, i % 3 == 0 ? QStringList{} : QStringList{QStringLiteral("LAMPADA LED 22%")});
            e.amount = 40 + i;
            e.currency = QStringLiteral("EUR");
            e.date = m_now.addDays(-i - 1);
            e.tags = QStringList{i % 3 == 0 ? QStringLiteral("medical") : QStringLiteral("home")};
            e.evidence = e.merchant + QStringLiteral(", from your mail");
            if (i == 0) {
                e.file = m_vault.storeFile("%PDF-1.4", QStringLiteral("fattura.pdf"), e.date);
                e.warrantyUntil = m_now.addDays(400);
            }
            findings.push_back({e, 0.9, {}});
        }
        m_vault.list().add(findings, 5);
        Expense x;
        x.merchant = QStringLiteral("FARMACIA VERDI");
        x.amount = -18.5;
        x.currency = QStringLiteral("EUR");
        x.date = m_now.addDays(-3);
        x.category = ExpenseCategory::Health;
        m_ledger = {x};
        m_vaultSection.reload();
        m_packSection.reload();
    }
    // The receipts switch as the user turns it (the page reloads the section).
    Q_INVOKABLE void setReceipts(bool on)
    {
        m_receiptsOn = on;
        m_vaultSection.reload();
        m_packSection.reload();
    }
    Q_INVOKABLE void setDark(bool dark)
    {
        m_appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark
                                         : AppearanceSettings::ColorScheme::PreferLight);
    }
    AppearanceSettings &appearance() { return m_appearance; }
    // The symbols the two sections draw that the icon font has no glyph for.
    Q_INVOKABLE QStringList unknownSymbols() const
    {
        QStringList names;
        for (VaultEntry::Kind k : {VaultEntry::Kind::Receipt, VaultEntry::Kind::Invoice, VaultEntry::Kind::Warranty,
                                   VaultEntry::Kind::Manual, VaultEntry::Kind::Document})
            names << VaultEntry::kindSymbol(k);
        for (const char *tag : {"medical", "donation", "education", "childcare", "work", "insurance", "other"})
            names << yearpack::symbol(QString::fromLatin1(tag));
        names << QStringLiteral("archivebox.fill") << QStringLiteral("archivebox.circle.fill")
              << QStringLiteral("tray.full.fill") << QStringLiteral("checkmark.shield") << QStringLiteral("eye")
              << QStringLiteral("trash") << QStringLiteral("plus") << QStringLiteral("hourglass")
              << QStringLiteral("square.and.arrow.up");
        QStringList unknown;
        for (const QString &n : names)
            if (!Symbols::isKnown(n))
                unknown << n;
        return unknown;
    }
    Q_INVOKABLE QStringList openedFiles() const { return opened; }
    Q_INVOKABLE int kept() const { return int(m_vault.kept().size()); }
    Q_INVOKABLE bool claimedOnFile(int index) const
    {
        const auto list = m_vault.keptNewestFirst();
        return index < int(list.size()) && list[std::size_t(index)].claimed.value_or(false);
    }
    Q_INVOKABLE QStringList claimedPayments() const { return m_pack.claimedIds(); }
    Q_INVOKABLE bool packIdle() const { return m_packSection.idle(); }

private:
    FakeAppearanceSettings m_appearance;
    QTemporaryDir m_dir;
    QList<Expense> m_ledger;
    QDateTime m_now = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
    bool m_receiptsOn = true;
    Vault m_vault;
    YearPack m_pack;
    VaultSection m_vaultSection;
    YearPackSection m_packSection;
    SettingsStore m_settings;
    DocumentStore m_documents{std::nullopt};
    DocumentsSection m_documentsSection;
    UpkeepStore m_upkeep;
    UpkeepSection m_upkeepSection;
    QList<LifeDocument> m_toFind;
    int m_scans = 0;
    QStringList m_asked;
    QStringList opened;
};

class VaultSetup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        qputenv("TZ", "Europe/Rome");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_fixture = std::make_unique<VaultFixture>();
        UiServices::instance().setAppearance(&m_fixture->appearance());
        preparePaperworkViews(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"), QDir::currentPath());
    }

private:
    std::unique_ptr<VaultFixture> m_fixture;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(vaultsections, mivel::test::VaultSetup)

#include "vault_qmltest.moc"
