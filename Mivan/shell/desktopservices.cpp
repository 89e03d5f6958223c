#include "shell/desktopservices.h"

#include "platform/avahiservicediscovery.h"
#include "platform/x11appactivationwatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>

namespace mivel {

std::unique_ptr<X11FrontWindow> DesktopServices::openWindows()
{
    return X11FrontWindow::open();
}

DesktopServices::DesktopServices(UndoJournal &journal, SettingsStore &settings, const QString &factsPath,
                                 Controls controls)
    : windows(openWindows())
    , activations(windows ? std::make_unique<X11AppActivationWatch>(windows->connection()) : nullptr)
    , accessibility(QDBusConnection::sessionBus())
    // Without X11 (a Wayland session) the accessibility tree tells which window is in front.
    , front(FrontAppReader::Sources{windows.get(), windows ? nullptr : &accessibility, &entries, {}},
            qint32(QCoreApplication::applicationPid()), QGuiApplication::desktopFileName())
    , windowControl(&entries)
    , desktopSettings(QDBusConnection::systemBus(), &windowControl)
    , settingsControl(controls.settings ? *controls.settings : static_cast<DesktopSettings &>(desktopSettings))
    , windowsControl(controls.windows ? *controls.windows : static_cast<WindowControl &>(windowControl))
    , desktopRestorer(settingsControl)
    , settingsRestorer(settings, &desktopRestorer)
    , facts(factsPath)
    , calendar(settings)
    , undoer(journal, Undoer::Services{&trash, &calendar, &settingsRestorer, &facts, &opener, &records})
    , discovery(std::make_unique<AvahiServiceDiscovery>(QDBusConnection::systemBus()))
{
}

} // namespace mivel
