// Runs the kit's Qt Quick tests offscreen, isolated from the user's files, with doubles for
// the desktop's appearance and for opening links.
#include "support/isolation.h"
#include "testhooks.h"

#include "ui/uikit.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

#include <cstdlib>

namespace mivel::test {

QString TestHooks::makeFile(const QString &name, const QString &contents)
{
    const QString path = QDir::homePath() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents.toUtf8());
    return path;
}

class Setup : public QObject
{
    Q_OBJECT
public:
    explicit Setup(TestHooks &hooks)
        : m_hooks(hooks)
    {
    }

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareUiKit(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testHooks"), &m_hooks);
    }

private:
    TestHooks &m_hooks;
};

} // namespace mivel::test

int main(int argc, char **argv)
{
    // Before Qt reads them: a private HOME and XDG folders, so no test touches the user's files.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/mivel-qmltest-XXXXXX"));
    if (!root.isValid())
        return 1;
    mivel::test::isolateFromUserFiles(root.path());

    QApplication app(argc, argv);
    mivel::FakeAppearanceSettings appearance;
    appearance.setColorScheme(mivel::AppearanceSettings::ColorScheme::PreferDark);
    mivel::FakeDesktopOpener desktop;
    mivel::LinkOpener links(desktop);
    mivel::UiServices::instance().setAppearance(&appearance);
    mivel::UiServices::instance().setLinks(&links);
    mivel::test::TestHooks hooks(appearance, desktop, links);
    mivel::test::Setup setup(hooks);
    const int result = quick_test_main_with_setup(argc, argv, "ui", nullptr, &setup);
    mivel::UiServices::instance().setLinks(nullptr);
    mivel::UiServices::instance().setAppearance(nullptr);
    return result;
}

#include "quicktestmain.moc"
