#pragma once

// The Home tab of the settings window: the Home switch ("home.enabled", which the hub, the home
// tools and the refresh read), the home Wi-Fi name ("home.wifi", kept without spaces and tabs at
// its ends, at most 32 bytes), the home shortcuts that get a pill on the home page ("home.shortcuts", in the order
// they were switched on), the home test with an optional Matter pairing code and the report it
// writes, and a look at what answers on the network. It talks to no device itself: listing the
// shortcuts, the test and the scan are the home engine's, handed in as `Services`.

#include "home/scan/found.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class SettingsStore;

class HomeSettingsSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(QString wifi READ wifi WRITE setWifi NOTIFY changed)
    Q_PROPERTY(QString wifiProblem READ wifiProblem NOTIFY changed)
    Q_PROPERTY(QVariantList shortcuts READ shortcutRows NOTIFY changed)
    Q_PROPERTY(bool listed READ listed NOTIFY changed)
    Q_PROPERTY(QString shortcutsFolder READ shortcutsFolder CONSTANT)
    Q_PROPERTY(QString folderProblem READ folderProblem NOTIFY changed)
    Q_PROPERTY(QString matterCode READ matterCode WRITE setMatterCode NOTIFY changed)
    Q_PROPERTY(bool matterPairing READ matterPairing CONSTANT)
    Q_PROPERTY(QString testing READ testing NOTIFY changed)
    Q_PROPERTY(bool testRunning READ testRunning NOTIFY changed)
    Q_PROPERTY(QString testProblem READ testProblem NOTIFY changed)
    Q_PROPERTY(QString report READ report NOTIFY changed)
    Q_PROPERTY(QVariantList found READ foundRows NOTIFY changed)
    Q_PROPERTY(bool scanned READ scanned NOTIFY changed)
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)

public:
    static constexpr auto kWifiKey = "home.wifi";
    static constexpr auto kShortcutsKey = "home.shortcuts";
    // A network's name (its SSID) is at most 32 bytes.
    static constexpr qsizetype kLongestWifiBytes = 32;

    struct Services {
        std::function<QCoro::Task<QStringList>()> shortcutNames;
        std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> code,
                                                          std::function<void(const QString &)> progress)>
            runTest;
        std::function<QCoro::Task<QList<HomeScan::Found>>(double seconds)> scan;
        std::function<void(const QString &file)> reveal;
        // The folder whose programs and scripts are the shortcuts, and how a folder is opened in
        // the file manager.
        QString shortcutsFolder;
        std::function<void(const QString &folder)> openFolder;
        // Whether this computer has a Matter controller, so the home test can join a device by
        // its pairing code: no Matter stack is built in, so the code field is offered only when
        // one is handed in.
        bool matterPairing = false;
    };

    HomeSettingsSection(SettingsStore &settings, Services services, QObject *parent = nullptr);

    [[nodiscard]] bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    // The field's text; what is kept is the text without spaces and tabs at its ends, unless that
    // is longer than a network's name can be: then the name kept before stays and `wifiProblem`
    // says why.
    [[nodiscard]] QString wifi() const { return m_wifi; }
    void setWifi(const QString &wifi);
    [[nodiscard]] QString wifiProblem() const { return m_wifiProblem; }
    [[nodiscard]] QStringList chosen() const { return m_chosen; }
    [[nodiscard]] QVariantList shortcutRows() const;
    [[nodiscard]] bool listed() const { return m_listed; }
    [[nodiscard]] QString shortcutsFolder() const { return m_services.shortcutsFolder; }
    [[nodiscard]] QString folderProblem() const { return m_folderProblem; }
    [[nodiscard]] QString matterCode() const { return m_matterCode; }
    [[nodiscard]] bool matterPairing() const { return m_services.matterPairing; }
    void setMatterCode(const QString &code);
    [[nodiscard]] QString testing() const { return m_testing.value_or(QString()); }
    [[nodiscard]] bool testRunning() const { return m_testing.has_value(); }
    [[nodiscard]] QString testProblem() const { return m_testProblem; }
    [[nodiscard]] QString report() const { return m_report.value_or(QString()); }
    [[nodiscard]] QVariantList foundRows() const;
    [[nodiscard]] bool scanned() const { return m_found.has_value(); }
    [[nodiscard]] bool scanning() const { return m_scanning; }

    // Lists the shortcuts again (when the tab is shown and when Home is turned on).
    Q_INVOKABLE void listShortcuts();
    Q_INVOKABLE void setShortcut(const QString &name, bool on);
    Q_INVOKABLE void runTest();
    Q_INVOKABLE void showReport();
    // Opens the shortcuts folder in the file manager, making it first when it isn't there yet.
    Q_INVOKABLE void openShortcutsFolder();
    Q_INVOKABLE void findDevices();

Q_SIGNALS:
    void changed();

private:
    SettingsStore &m_settings;
    Services m_services;
    bool m_enabled = false;
    QString m_wifi;
    QString m_wifiProblem;
    QStringList m_shortcuts;
    bool m_listed = false;
    QString m_folderProblem;
    QStringList m_chosen;
    QString m_matterCode;
    std::optional<QString> m_testing;
    QString m_testProblem;
    std::optional<QString> m_report;
    std::optional<QList<HomeScan::Found>> m_found;
    bool m_scanning = false;
};

} // namespace mivel
