#pragma once

// The phone link as an area of the root: the paired phones ("phones.json", their keys in the
// secret service), the link service (the listener announced through the desktop's DNS-SD client,
// the handshakes, pairing and sessions, "link.log"), started with the services after the
// proactive assistant and before the Downloads watcher (not in a test run); the status menu's
// "Pair Phone…" and the pairing window; Settings › Phone.

#include "app/area.h"
#include "phone/phonerequests.h"
#include "wearables/latesthealth.h"

#include <QPointer>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace mivel {

class SecretStore;
class ServiceDiscovery;
class SettingsStore;

namespace phone {
class LinkService;
class PairedPhones;
class PairingWindowModel;
} // namespace phone

// The name phones see: the desktop's pretty host name (PRETTY_HOSTNAME in /etc/machine-info,
// which hostnamed keeps), else the host name, else "Computer".
[[nodiscard]] QString linkComputerName(const QString &machineInfoFile = QStringLiteral("/etc/machine-info"));

class PhoneArea final : public Area
{
public:
    struct Parts {
        SettingsStore &settings;
        SecretStore &secrets;
        // The desktop's DNS-SD client the link is announced through; none: not announced.
        ServiceDiscovery *discovery = nullptr;
        // The listener's port; 0: any free port.
        quint16 port = 0;
    };
    explicit PhoneArea(Parts parts);
    ~PhoneArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("phone"); }
    void attach(AreaShell &shell) override;
    [[nodiscard]] QList<AreaStep> steps() override;
    [[nodiscard]] QList<AreaMenuItem> menuItems() const override;
    [[nodiscard]] QList<AreaSettingsTab> settingsTabs() const override;
    void shutDown() override;

    // The stores a paired phone's requests reach, handed in by the root (other areas' stores
    // come through it); the area adds who may still reach the link and its log, and gives the
    // link the handler. Without it, every request is told this computer can't do that yet.
    void useRequests(phone::PhoneRequests::Stores stores);
    // Called when a change from the phone was stored ("money", "paperwork"): a shown dashboard
    // reloads.
    void whenPhoneChanged(std::function<void(const QString &what)> changed) { m_changed = std::move(changed); }

    // The paired phone as a source of the latest health: a pull asks the phones in a session for
    // their Apple Health data (the batch goes into the health store through the requests).
    [[nodiscard]] wearables::LatestHealth::Source healthSource();

    // Opens a fresh pairing offer and shows the pairing window (made on first use).
    void showPairingWindow();
    [[nodiscard]] QQuickWindow *pairingWindow() const { return m_window; }

    [[nodiscard]] phone::LinkService &link() { return *m_link; }
    [[nodiscard]] phone::PairedPhones &phones() { return *m_phones; }
    [[nodiscard]] phone::PairingWindowModel &pairing() { return *m_pairing; }

private:
    void forgetWindow();

    SettingsStore &m_settings;
    AreaShell *m_shell = nullptr;
    std::unique_ptr<phone::PairedPhones> m_phones;
    std::unique_ptr<phone::LinkService> m_link;
    std::unique_ptr<phone::PairingWindowModel> m_pairing;
    std::unique_ptr<phone::PhoneRequests> m_requests;
    std::function<void(const QString &)> m_changed;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};

} // namespace mivel
