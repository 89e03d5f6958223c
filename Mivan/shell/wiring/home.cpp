#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The home page.
void RootAreas::wireHome(const RootParts &p, Building &b)
{
    {
        // The home page looks for devices through the system's Avahi daemon, checks the Wi-Fi
        // name through NetworkManager, and shows the life page's house bills card.
        auto home = std::make_unique<HomeArea>(p.settings, p.engines.secretStore());
        m_homeWifi = std::make_unique<NetworkManagerWifiInfo>(QDBusConnection::systemBus());
        home->useNetwork({p.desktop.discovery.get(), m_homeWifi.get()});
        if (LifeArea *life = areaPart<LifeArea>(list()))
            home->useBillsCard({&life->houseBills(), QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Life/HouseBillsCard.qml")),
                                [](QQmlEngine &engine) { prepareLifePage(engine); }});
        measured(std::move(home));
    }
}

} // namespace mivel
