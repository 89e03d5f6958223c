#include "home/views/homesettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/settingsstore.h"
#include "home/homehub.h"
#include "home/views/hometext.h"

#include <QVariantMap>

namespace mivel {

HomeSettingsSection::HomeSettingsSection(SettingsStore &settings, Services services, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_services(std::move(services))
    , m_enabled(settings.boolValue(QString::fromLatin1(HomeHub::kEnabledKey)))
    , m_wifi(settings.stringValue(QString::fromLatin1(kWifiKey)))
{
    if (const auto stored = settings.object(QString::fromLatin1(kShortcutsKey)))
        m_chosen = stored->toStringList();
}

void HomeSettingsSection::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    m_settings.setValue(QString::fromLatin1(HomeHub::kEnabledKey), on);
    Q_EMIT changed();
    if (on)
        listShortcuts();
}

void HomeSettingsSection::setWifi(const QString &wifi)
{
    if (wifi == m_wifi)
        return;
    m_wifi = wifi;
    const QString kept = keptWifiName(wifi);
    if (kept.toUtf8().size() > kLongestWifiBytes) {
        m_wifiProblem = QStringLiteral("A Wi-Fi name is at most 32 bytes, so it wasn't kept.");
        Q_EMIT changed();
        return;
    }
    m_wifiProblem.clear();
    if (m_settings.stringValue(QString::fromLatin1(kWifiKey)) != kept || !m_settings.contains(QString::fromLatin1(kWifiKey)))
        m_settings.setValue(QString::fromLatin1(kWifiKey), kept);
    Q_EMIT changed();
}

QVariantList HomeSettingsSection::shortcutRows() const
{
    QVariantList rows;
    for (const QString &name : m_shortcuts)
        rows << QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("on"), m_chosen.contains(name)}};
    return rows;
}

void HomeSettingsSection::listShortcuts()
{
    if (!m_services.shortcutNames)
        return;
    [](QPointer<HomeSettingsSection> self, std::function<QCoro::Task<QStringList>()> list) -> QCoro::Task<void> {
        const QStringList names = co_await list();
        if (!self)
            co_return;
        self->m_shortcuts = names;
        self->m_listed = true;
        Q_EMIT self->changed();
    }(QPointer<HomeSettingsSection>(this), m_services.shortcutNames);
}

void HomeSettingsSection::setShortcut(const QString &name, bool on)
{
    if (on) {
        if (m_chosen.contains(name) || !HomeHub::isShortcutName(name))
            return;
        m_chosen << name;
    } else {
        if (!m_chosen.contains(name))
            return;
        m_chosen.removeAll(name);
    }
    m_settings.setValue(QString::fromLatin1(kShortcutsKey), m_chosen);
    Q_EMIT changed();
}

void HomeSettingsSection::setMatterCode(const QString &code)
{
    if (code == m_matterCode)
        return;
    m_matterCode = code;
    if (!m_testProblem.isEmpty())
        m_testProblem.clear();
    Q_EMIT changed();
}

void HomeSettingsSection::runTest()
{
    if (m_testing || !m_services.runTest)
        return;
    const auto code = matterPairingCode(m_services.matterPairing ? m_matterCode : QString());
    if (!code) {
        m_testProblem = code.error();
        Q_EMIT changed();
        return;
    }
    m_testProblem.clear();
    m_testing = QStringLiteral("Starting…");
    m_report.reset();
    Q_EMIT changed();
    QPointer<HomeSettingsSection> self(this);
    auto progress = [self](const QString &text) {
        if (self && self->m_testing) {
            self->m_testing = text;
            Q_EMIT self->changed();
        }
    };
    [](QPointer<HomeSettingsSection> self, decltype(m_services.runTest) run, std::optional<QString> code,
       std::function<void(const QString &)> progress) -> QCoro::Task<void> {
        const std::optional<QString> file = co_await run(code, progress);
        if (!self)
            co_return;
        self->m_report = file;
        self->m_testing.reset();
        self->m_matterCode.clear();
        if (!file)
            self->m_testProblem = QStringLiteral("The report couldn't be written to your Desktop folder.");
        Q_EMIT self->changed();
    }(self, m_services.runTest, *code, progress);
}

void HomeSettingsSection::showReport()
{
    if (m_report && m_services.reveal)
        m_services.reveal(*m_report);
}

void HomeSettingsSection::openShortcutsFolder()
{
    const QString folder = m_services.shortcutsFolder;
    if (folder.isEmpty() || !m_services.openFolder)
        return;
    // Made as the folder run_shortcut runs from is kept: the user's own, 0700.
    const bool made = !QFileInfo::exists(folder);
    const QString problem = QDir().mkpath(folder)
                                    && (!made
                                        || QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                             | QFileDevice::ExeOwner))
                                ? QString()
                                : QStringLiteral("The shortcuts folder couldn't be made.");
    if (problem != m_folderProblem) {
        m_folderProblem = problem;
        Q_EMIT changed();
    }
    if (problem.isEmpty())
        m_services.openFolder(folder);
}

QVariantList HomeSettingsSection::foundRows() const
{
    QVariantList rows;
    for (const HomeScan::Found &thing : m_found.value_or(QList<HomeScan::Found>()))
        rows << QVariantMap{{QStringLiteral("key"), thing.id() + QLatin1Char('|') + thing.host.value_or(QString())},
                            {QStringLiteral("name"), thing.name},
                            {QStringLiteral("label"), HomeScan::title(thing.what)}};
    return rows;
}

void HomeSettingsSection::findDevices()
{
    if (m_scanning || !m_services.scan)
        return;
    m_scanning = true;
    Q_EMIT changed();
    [](QPointer<HomeSettingsSection> self, decltype(m_services.scan) scan) -> QCoro::Task<void> {
        const QList<HomeScan::Found> found = co_await scan(4);
        if (!self)
            co_return;
        self->m_found = found;
        self->m_scanning = false;
        Q_EMIT self->changed();
    }(QPointer<HomeSettingsSection>(this), m_services.scan);
}

} // namespace mivel
