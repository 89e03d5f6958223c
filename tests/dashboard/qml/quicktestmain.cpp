// Runs the dashboard's Qt Quick tests offscreen, isolated from the user's files, with the
// desktop's appearance as a double.
#include "support/isolation.h"

#include "dashboard/dashboardkit.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QDir>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

namespace mivel::test {

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) { prepareDashboardKit(*engine); }
};

} // namespace mivel::test

int main(int argc, char **argv)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/mivel-qmltest-XXXXXX"));
    if (!root.isValid())
        return 1;
    mivel::test::isolateFromUserFiles(root.path());

    QApplication app(argc, argv);
    mivel::FakeAppearanceSettings appearance;
    appearance.setColorScheme(mivel::AppearanceSettings::ColorScheme::PreferDark);
    mivel::UiServices::instance().setAppearance(&appearance);
    mivel::test::Setup setup;
    const int result = quick_test_main_with_setup(argc, argv, "dashboard", nullptr, &setup);
    mivel::UiServices::instance().setAppearance(nullptr);
    return result;
}

#include "quicktestmain.moc"
