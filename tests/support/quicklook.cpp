#include "support/quicklook.h"

#include "ui/uiservices.h"

#include <QDir>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>

#include <utility>

namespace mivel::test {

void Look::setDark(bool dark)
{
    m_appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark : AppearanceSettings::ColorScheme::PreferLight);
}

void Look::setReduceMotion(bool reduce)
{
    m_appearance.setReduceMotion(reduce);
}

QuickLookSetup::QuickLookSetup(Look &look, QString name, Prepare prepare, std::function<void()> cleanup)
    : m_look(look)
    , m_name(std::move(name))
    , m_prepare(std::move(prepare))
    , m_cleanup(std::move(cleanup))
{
}

void QuickLookSetup::applicationAvailable()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void QuickLookSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    m_look.setDark(true);
    UiServices::instance().setAppearance(&m_look.appearance());
    m_prepare(*engine);
    engine->rootContext()->setContextProperty(m_name, &m_look);
    engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"), QDir::currentPath());
}

void QuickLookSetup::cleanupTestCase()
{
    if (m_cleanup)
        m_cleanup();
    UiServices::instance().setAppearance(nullptr);
}

} // namespace mivel::test
