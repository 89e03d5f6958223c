// Runs the brand tile's Qt Quick tests (qml/tst_brandmark.qml) in a real window and keeps a
// screenshot of the tiles in the test's output folder.
#include "money/qml/moneyviews.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        mivel::prepareMoneyViews(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"), QDir::currentPath());
    }
};

QUICK_TEST_MAIN_WITH_SETUP(brandmark, Setup)

#include "brandmark_qmltest.moc"
