#include "ui/appearanceqml.h"

#include "ui/appearancesettings.h"
#include "ui/uikit.h"
#include "ui/uiservices.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QEvent>

namespace mivel {

// The engine's dark look is a property of the engine, set with useDarkLook (ui/uikit.h) and read
// here, where Appearance and Theme are made: both live in this library, which the kit links.
namespace {
constexpr char kDarkLook[] = "mivelDarkLook";
}

void useDarkLook(QQmlEngine &engine)
{
    engine.setProperty(kDarkLook, true);
}

bool usesDarkLook(const QQmlEngine *engine)
{
    return engine && engine->property(kDarkLook).toBool();
}

bool AppearanceQml::effects()
{
    // The scene graph's API as chosen before any window (main picks the software renderer
    // unless QT_QUICK_BACKEND says otherwise; graphicsApi() names the hardware API even then).
    return QQuickWindow::sceneGraphBackend() != QLatin1String("software")
        && QQuickWindow::graphicsApi() != QSGRendererInterface::Software;
}

AppearanceQml::AppearanceQml(QObject *parent)
    : QObject(parent)
{
    connect(&UiServices::instance(), &UiServices::appearanceReplaced, this, &AppearanceQml::follow);
    // With no preference the desktop theme's palette decides, and it can change too.
    if (auto *app = QCoreApplication::instance())
        app->installEventFilter(this);
    follow();
}

AppearanceQml *AppearanceQml::create(QQmlEngine *qml, QJSEngine *)
{
    auto *appearance = new AppearanceQml(nullptr);
    appearance->setDarkOnly(usesDarkLook(qml));
    return appearance;
}

void AppearanceQml::setDarkOnly(bool darkOnly)
{
    if (darkOnly == m_darkOnly)
        return;
    const bool was = dark();
    m_darkOnly = darkOnly;
    if (dark() != was)
        Q_EMIT darkChanged();
}

void AppearanceQml::follow()
{
    AppearanceSettings &source = UiServices::instance().appearance();
    if (m_source != &source) {
        if (m_source)
            disconnect(m_source, nullptr, this, nullptr);
        m_source = &source;
        connect(&source, &AppearanceSettings::colorSchemeChanged, this, &AppearanceQml::follow);
        connect(&source, &AppearanceSettings::reduceMotionChanged, this, &AppearanceQml::follow);
    }
    const bool dark = source.appearance() == Appearance::Dark;
    const bool reduce = source.reduceMotion();
    if (dark != m_dark) {
        const bool was = this->dark();
        m_dark = dark;
        if (this->dark() != was)
            Q_EMIT darkChanged();
    }
    if (reduce != m_reduceMotion) {
        m_reduceMotion = reduce;
        Q_EMIT reduceMotionChanged();
    }
}

bool AppearanceQml::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        follow();
    return QObject::eventFilter(watched, event);
}

bool AppearanceQml::dark() const
{
    return m_darkOnly || m_dark;
}

bool AppearanceQml::reduceMotion() const
{
    return m_reduceMotion;
}

} // namespace mivel
