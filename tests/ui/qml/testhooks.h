#pragma once

#include "app/settingsstore.h"
#include "ui/fakeappearancesettings.h"
#include "ui/fakedesktopopener.h"
#include "ui/linkopener.h"
#include "ui/morningcurtain.h"

#include <QObject>
#include <QStringList>

namespace mivel::test {

// What the QML tests reach of the world around the kit: the desktop's appearance (a double),
// the links the views opened (through a recording desktop) and the curtain's stored day.
class TestHooks : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList openedLinks READ openedLinks NOTIFY linksChanged)
    Q_PROPERTY(QStringList launchedApps READ launchedApps NOTIFY linksChanged)
    Q_PROPERTY(int healthShown READ healthShown NOTIFY linksChanged)
public:
    TestHooks(FakeAppearanceSettings &appearance, FakeDesktopOpener &desktop, LinkOpener &links)
        : m_appearance(appearance)
        , m_desktop(desktop)
    {
        links.setHealthDashboard([this] {
            ++m_health;
            Q_EMIT linksChanged();
        });
    }

    Q_INVOKABLE void setDark(bool dark)
    {
        m_appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark
                                         : AppearanceSettings::ColorScheme::PreferLight);
    }
    Q_INVOKABLE void setReduceMotion(bool reduce) { m_appearance.setReduceMotion(reduce); }

    [[nodiscard]] QStringList openedLinks() const
    {
        QStringList list;
        for (const QUrl &url : m_desktop.opened)
            list.append(url.toString());
        return list;
    }
    [[nodiscard]] QStringList launchedApps() const { return m_desktop.launched; }
    [[nodiscard]] int healthShown() const { return m_health; }
    Q_INVOKABLE void installApp(const QString &id) { m_desktop.installed.append(id); }
    Q_INVOKABLE void clearLinks()
    {
        m_desktop.opened.clear();
        m_desktop.launched.clear();
        m_health = 0;
        Q_EMIT linksChanged();
    }

    Q_INVOKABLE bool hasCurtainDay() const { return settingsDefaults().contains(QLatin1String(MorningCurtain::kDayKey)); }
    Q_INVOKABLE void clearCurtainDay() { settingsDefaults().remove(QLatin1String(MorningCurtain::kDayKey)); }

    // A file in the test's home folder, made for the test; returns its path.
    Q_INVOKABLE QString makeFile(const QString &name, const QString &contents);

Q_SIGNALS:
    void linksChanged();

private:
    FakeAppearanceSettings &m_appearance;
    FakeDesktopOpener &m_desktop;
    int m_health = 0;
};

} // namespace mivel::test
