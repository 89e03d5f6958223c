// Runs the money cards' Qt Quick tests (qml/tst_*.qml) in a real window over a real ledger and a
// real settings file in a temporary folder. `ledger` makes the bento, adds records the way an
// import does, reads the settings back and switches the desktop between light and dark;
// screenshots are left in the test's output folder.
#include "app/settingsstore.h"
#include "life/cards/lifebento.h"
#include "life/cards/lifecardsviews.h"
#include "money/moneystore.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uikit.h"
#include "ui/uiservices.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtQuickTest>

#include <ctime>
#include <memory>

namespace mivel::test {

class LedgerFixtures : public QObject
{
    Q_OBJECT
public:
    // The clock every bento of these tests reads: Monday 14 September 2026, noon in Rome.
    static QDateTime now() { return QDateTime(QDate(2026, 9, 14), QTime(12, 0), QTimeZone::systemTimeZone()); }

    // A fresh ledger, settings file and bento, the figures read in `locale` ("en_US", "de_DE").
    Q_INVOKABLE QObject *reset(const QString &locale = QStringLiteral("en_US"))
    {
        m_bento.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<MoneyStore>(m_dir->filePath("money.json"));
        m_settings = std::make_unique<SettingsStore>(m_dir->path(), QStringLiteral("cards"));
        m_settings->setValue(QStringLiteral("life.region"), QStringLiteral("IT"));
        m_bento = std::make_unique<LifeBento>(*m_store, *m_settings);
        m_bento->setClock(&LedgerFixtures::now);
        m_bento->setFirstDay(Qt::Monday);
        m_bento->setLocale(QLocale(locale));
        QQmlEngine::setObjectOwnership(m_bento.get(), QQmlEngine::CppOwnership);
        return m_bento.get();
    }
    Q_INVOKABLE QObject *bento() { return m_bento.get(); }

    // One record `daysAgo` days before the clock's day at `hour`, as an import adds it; the
    // page's summary of the ledger changes, as the life model would report it (unless not `told`:
    // a ledger that had the record before the bento was made).
    Q_INVOKABLE void add(const QString &merchant, double amount, int daysAgo, const QString &category,
                         const QString &currency = QStringLiteral("€"), const QString &source = QString(), int hour = 10,
                         bool told = true)
    {
        Expense e;
        e.merchant = merchant;
        e.amount = amount;
        e.date = QDateTime(now().date().addDays(-daysAgo), QTime(hour, 0), QTimeZone::systemTimeZone());
        e.currency = currency;
        e.category = categoryFromRaw(category).value_or(ExpenseCategory::Other);
        if (!source.isEmpty())
            e.source = source;
        const auto added = m_store->add({e});
        if (!added || *added != 1)
            qFatal("the ledger didn't take the record");
        if (!told)
            return;
        m_bento->setRecentCount(int(m_store->stored().size()));
        m_bento->setNewestId(e.id.toString());
    }
    Q_INVOKABLE QVariant setting(const QString &key) { return m_settings->object(key).value_or(QVariant()); }
    Q_INVOKABLE void setSetting(const QString &key, const QVariant &value) { m_settings->setValue(key, value); }
    Q_INVOKABLE QVariantMap payment(const QString &name, double amount, const QString &currency, int days)
    {
        return {{"id", "bill:" + name},
                {"name", name},
                {"amount", amount},
                {"currency", currency},
                {"date", now().addDays(days)},
                {"kind", "bill"}};
    }
    Q_INVOKABLE void setDark(bool dark)
    {
        m_appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark
                                         : AppearanceSettings::ColorScheme::PreferLight);
    }
    [[nodiscard]] AppearanceSettings &appearance() { return m_appearance; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MoneyStore> m_store;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<LifeBento> m_bento;
    FakeAppearanceSettings m_appearance;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        qputenv("TZ", "Europe/Rome");
        ::tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_fixtures.setDark(true);
        UiServices::instance().setAppearance(&m_fixtures.appearance());
        prepareLifeCards(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("ledger"), &m_fixtures);
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"), QDir::currentPath());
    }
    void cleanupTestCase() { UiServices::instance().setAppearance(nullptr); }

private:
    LedgerFixtures m_fixtures;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(lifecards, mivel::test::Setup)

#include "lifecards_qmltest.moc"
