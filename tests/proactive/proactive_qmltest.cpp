// Runs the proactive settings section's Qt Quick tests (qml/tst_proactive.qml) in a real window
// over real settings in a temporary folder, in light and in dark; screenshots are left in the
// test's folder.
#include "app/settingsstore.h"
#include "platform/fakelocationsource.h"
#include "proactive/locationask.h"
#include "proactive/outcomes.h"
#include "proactive/proactivesettings.h"
#include "proactive/qml/proactiveviews.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

namespace mivel::test {

class Fixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *settings READ settings NOTIFY madeAgain)
    Q_PROPERTY(QObject *outcomes READ outcomes NOTIFY madeAgain)
    Q_PROPERTY(QObject *location READ location NOTIFY locationChanged)
public:
    Fixture() { reset(); }

    Q_INVOKABLE void reset()
    {
        m_outcomes.reset();
        m_settings.reset();
        m_store.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<SettingsStore>(m_dir->path(), QStringLiteral("test"));
        m_settings = std::make_unique<ProactiveSettings>(*m_store);
        QQmlEngine::setObjectOwnership(m_settings.get(), QQmlEngine::CppOwnership);
        m_outcomes = std::make_unique<Outcomes>(m_dir->filePath(QStringLiteral("outcomes.json")));
        QQmlEngine::setObjectOwnership(m_outcomes.get(), QQmlEngine::CppOwnership);
        Q_EMIT madeAgain();
    }
    QObject *settings() const { return m_settings.get(); }
    QObject *outcomes() const { return m_outcomes.get(); }
    // The user answers "Not for me" to an offer of `kind`.
    Q_INVOKABLE void turnDown(const QString &kind)
    {
        m_outcomes->record(QStringLiteral("offer:") + kind, kind, Outcomes::Choice::NotForMe,
                           QDateTime::currentDateTime());
    }
    // The muted kinds as a restart reads them from the file.
    Q_INVOKABLE QStringList storedMuted() const
    {
        return Outcomes(m_dir->filePath(QStringLiteral("outcomes.json"))).muted();
    }
    // What the store holds under `key`, as a new reader would find it after a restart.
    Q_INVOKABLE QVariant stored(const QString &key) const
    {
        SettingsStore reread(m_dir->path(), QStringLiteral("test"));
        return reread.object(key).value_or(QVariant());
    }
    Q_INVOKABLE void setDark(bool dark)
    {
        m_appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark
                                         : AppearanceSettings::ColorScheme::PreferLight);
    }
    AppearanceSettings &appearance() { return m_appearance; }

    QObject *location() const { return m_location.get(); }
    // A location service in `state` (LocationSource::Authorization as a number), with a fix got
    // already or not, and the tab's "Use my location" made afresh over it.
    Q_INVOKABLE void useLocation(int state, bool fixed)
    {
        m_location.reset();
        m_source = std::make_unique<FakeLocationSource>();
        m_source->state = LocationSource::Authorization(state);
        if (fixed)
            m_source->last = GeoFix{45.76, 4.84, 1000, QDateTime::currentDateTimeUtc()};
        m_location = std::make_unique<LocationAsk>(*m_source);
        QQmlEngine::setObjectOwnership(m_location.get(), QQmlEngine::CppOwnership);
        Q_EMIT locationChanged();
    }
    Q_INVOKABLE int authorizationRequests() const { return m_source ? m_source->authorizationRequests : 0; }
    // The user answers the desktop's question: a fix, or a refusal.
    Q_INVOKABLE void answerLocation(bool allowed)
    {
        if (allowed) {
            m_source->state = LocationSource::Authorization::Authorized;
            m_source->deliver({GeoFix{45.76, 4.84, 1000, QDateTime::currentDateTimeUtc()}});
        } else {
            m_source->state = LocationSource::Authorization::Denied;
            m_source->fail(QStringLiteral("refused"));
        }
    }

Q_SIGNALS:
    void madeAgain();
    void locationChanged();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<ProactiveSettings> m_settings;
    std::unique_ptr<Outcomes> m_outcomes;
    std::unique_ptr<FakeLocationSource> m_source;
    std::unique_ptr<LocationAsk> m_location;
    FakeAppearanceSettings m_appearance;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_fixture = std::make_unique<Fixture>();
        UiServices::instance().setAppearance(&m_fixture->appearance());
        prepareProactiveViews(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"), QDir::currentPath());
    }
    void cleanupTestCase() { UiServices::instance().setAppearance(nullptr); }

private:
    std::unique_ptr<Fixture> m_fixture;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(proactive, mivel::test::Setup)

#include "proactive_qmltest.moc"
