// Runs the file intake cards' Qt Quick tests (qml/tst_intake.qml) in a real window, with `look`
// to switch the desktop between light and dark; screenshots are left in the test's output folder.
#include "intake/qml/intakeviews.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

namespace mivel::test {

class Look : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void setDark(bool dark)
    {
        m_appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark
                                         : AppearanceSettings::ColorScheme::PreferLight);
    }
    Q_INVOKABLE void setReduceMotion(bool reduce) { m_appearance.setReduceMotion(reduce); }
    [[nodiscard]] AppearanceSettings &appearance() { return m_appearance; }

private:
    FakeAppearanceSettings m_appearance;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_look.setDark(true);
        UiServices::instance().setAppearance(&m_look.appearance());
        prepareIntakeViews(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("look"), &m_look);
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"), QDir::currentPath());
    }
    void cleanupTestCase() { UiServices::instance().setAppearance(nullptr); }

private:
    Look m_look;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(intakeviews, mivel::test::Setup)

#include "intakeviews_qmltest.moc"
