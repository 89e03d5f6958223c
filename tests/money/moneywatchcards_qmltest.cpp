// Runs the money watch cards' Qt Quick tests (qml/tst_moneywatchcards.qml) in a real window over
// real watch files in a temporary folder, with `watch` to make records, read the files back and
// switch the desktop between light and dark; screenshots are left in the test's output folder.
#include "money/forecastcard.h"
#include "money/qml/moneyviews.h"
#include "money/qml/moneywatchqml.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uikit.h"
#include "ui/uiservices.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

namespace mivel::test {

class WatchFixtures : public QObject
{
    Q_OBJECT
public:
    WatchFixtures()
    {
        reset();
    }

    // Fresh files in a fresh folder; not `writable`: a folder where nothing can be written.
    Q_INVOKABLE QObject *reset(bool writable = true)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QString folder = m_dir->path();
        if (!writable) {
            QFile blocker(m_dir->filePath("blocked"));
            blocker.open(QIODevice::WriteOnly);
            folder = m_dir->filePath("blocked");
        }
        m_stores = std::make_unique<MoneyWatch::Stores>(folder);
        m_actions = std::make_unique<MoneyWatchActions>(
            *m_stores, [] { return HomeRegion{"CH", QStringLiteral("CHF")}; });
        QQmlEngine::setObjectOwnership(m_actions.get(), QQmlEngine::CppOwnership);
        return m_actions.get();
    }
    Q_INVOKABLE QObject *actions() { return m_actions.get(); }

    // A payment `days` from now at noon.
    Q_INVOKABLE QVariantMap payment(const QString &name, const QVariant &amount, const QString &currency, int days,
                                    const QString &kind, const QString &brand = QString())
    {
        MoneyWatch::Outgoing p;
        p.id = kind + ":" + name;
        p.name = name;
        if (amount.isValid() && !amount.isNull())
            p.amount = amount.toDouble();
        p.currency = currency;
        p.date = QDate::currentDate().addDays(days).startOfDay().addSecs(12 * 3600);
        p.kind = *MoneyWatch::kindFromRaw(kind);
        if (!brand.isEmpty())
            p.brand = brand;
        return outgoingToVariant(p);
    }
    Q_INVOKABLE QVariant storedBalance() { return balanceToVariant(m_stores->balance()); }
    Q_INVOKABLE QVariant balance(double amount, const QString &currency, int daysAgo, const QString &source)
    {
        return balanceToVariant(MoneyWatch::Balance{
            amount, currency, QDateTime::currentDateTime().addDays(-daysAgo), source});
    }
    Q_INVOKABLE QVariantMap flag(const QString &id, const QString &kind, const QString &title, const QString &detail)
    {
        return {{"id", id}, {"kind", kind}, {"title", title}, {"detail", detail}, {"date", QDateTime::currentDateTime()}};
    }
    // The acknowledged ids as the file holds them.
    Q_INVOKABLE QStringList okFile()
    {
        QFile f(QDir(m_dir->path()).filePath("money-flags-ok.json"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).toVariant().toStringList();
    }
    Q_INVOKABLE void acknowledgeMany(int count)
    {
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids << QStringLiteral("twice|%1").arg(i);
        m_stores->okStore().setValue(ids);
    }
    Q_INVOKABLE QStringList acknowledged() { return m_stores->acknowledged(); }
    Q_INVOKABLE void setDark(bool dark)
    {
        m_appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark
                                         : AppearanceSettings::ColorScheme::PreferLight);
    }
    [[nodiscard]] AppearanceSettings &appearance() { return m_appearance; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MoneyWatch::Stores> m_stores;
    std::unique_ptr<MoneyWatchActions> m_actions;
    FakeAppearanceSettings m_appearance;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_fixtures.setDark(false);
        UiServices::instance().setAppearance(&m_fixtures.appearance());
        prepareUiKit(*engine);
        prepareMoneyViews(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("watch"), &m_fixtures);
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"), QDir::currentPath());
    }
    void cleanupTestCase() { UiServices::instance().setAppearance(nullptr); }

private:
    WatchFixtures m_fixtures;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(moneywatchcards, mivel::test::Setup)

#include "moneywatchcards_qmltest.moc"
