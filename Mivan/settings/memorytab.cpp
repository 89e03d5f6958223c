#include "settings/memorytab.h"
#include "app/relativedate.h"

#include "mcp/facts.h"
#include "memory/memorysettings.h"

#include <QDir>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace mivel {

MemoryTab::MemoryTab(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    Q_ASSERT(m_services.settings);
    connect(m_services.settings, &MemorySettings::excludedChanged, this, &MemoryTab::excludedChanged);
    connect(m_services.settings, &MemorySettings::retentionDaysChanged, this, &MemoryTab::retentionChanged);
    readFacts();
    (void)reloadStats();
}

QObject *MemoryTab::settingsObject() const
{
    return m_services.settings;
}

QString MemoryTab::remembered() const
{
    return QStringLiteral("%1 sessions \u00B7 %2 screens \u00B7 %3 clips")
        .arg(m_stats.sessions)
        .arg(m_stats.screens)
        .arg(m_stats.clips);
}

QString MemoryTab::sizeOnDisk() const
{
    return QLocale().formattedDataSize(m_stats.bytes, 1, QLocale::DataSizeSIFormat);
}

QString MemoryTab::since() const
{
    if (!m_stats.since)
        return {};
    const QDateTime local = m_stats.since->toLocalTime();
    const QString text = shortDateMinutesTime(local);
    // A locale without date formats (a bare system) still gets a date.
    return text.isEmpty() ? local.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : text;
}

QString MemoryTab::passwordManagerName(const QString &desktopId)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("1password"), QStringLiteral("1Password")},
        {QStringLiteral("1password.desktop"), QStringLiteral("1Password")},
        {QStringLiteral("com.bitwarden.desktop"), QStringLiteral("Bitwarden")},
        {QStringLiteral("bitwarden"), QStringLiteral("Bitwarden")},
        {QStringLiteral("bitwarden.desktop"), QStringLiteral("Bitwarden")},
        {QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC")},
        {QStringLiteral("org.keepassxc.KeePassXC.desktop"), QStringLiteral("KeePassXC")},
        {QStringLiteral("org.keepassxc.keepassxc"), QStringLiteral("KeePassXC")},
        {QStringLiteral("keepassxc.desktop"), QStringLiteral("KeePassXC")},
        {QStringLiteral("keepassxc"), QStringLiteral("KeePassXC")},
        {QStringLiteral("keepass2"), QStringLiteral("KeePass 2")},
        {QStringLiteral("org.gnome.World.Secrets"), QStringLiteral("Secrets")},
        {QStringLiteral("org.gnome.PasswordSafe"), QStringLiteral("Secrets")},
        {QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("Passwords and Keys")},
        {QStringLiteral("org.gnome.seahorse.Application.desktop"), QStringLiteral("Passwords and Keys")},
        {QStringLiteral("org.kde.kwalletmanager5"), QStringLiteral("KWallet Manager")},
        {QStringLiteral("org.kde.kwalletmanager5.desktop"), QStringLiteral("KWallet Manager")},
        {QStringLiteral("com.lastpass.LastPass"), QStringLiteral("LastPass")},
        {QStringLiteral("com.dashlane.Dashlane"), QStringLiteral("Dashlane")},
        {QStringLiteral("enpass.desktop"), QStringLiteral("Enpass")},
        {QStringLiteral("proton-pass.desktop"), QStringLiteral("Proton Pass")},
    };
    return names.value(desktopId, desktopId);
}

QString MemoryTab::excludedName(const QString &desktopId) const
{
    QString name = m_services.appName ? m_services.appName(desktopId) : QString();
    return name.isEmpty() ? passwordManagerName(desktopId) : name;
}

QVariantList MemoryTab::excludedApps() const
{
    // One row per app: an app known by several ids (a distribution's, a Flatpak's) is listed
    // once, under its first id, in the list's order.
    QVariantList rows;
    QSet<QString> named;
    for (const QString &id : m_services.settings->excluded()) {
        const QString name = excludedName(id);
        if (named.contains(name.toCaseFolded()))
            continue;
        named.insert(name.toCaseFolded());
        rows << QVariantMap{{QStringLiteral("desktopId"), id}, {QStringLiteral("name"), name}};
    }
    return rows;
}

QVariantList MemoryTab::facts() const
{
    QVariantList rows;
    for (const Fact &fact : m_facts)
        rows << QVariantMap{{QStringLiteral("id"), fact.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("text"), fact.text}};
    return rows;
}

int MemoryTab::retentionIndex() const
{
    const int days = m_services.settings->retentionDays();
    for (std::size_t i = 0; i < kRetentionDays.size(); ++i) {
        if (kRetentionDays[i] == days || (kRetentionDays[i] == 0 && days <= 0))
            return int(i);
    }
    return -1; // a value of its own, set elsewhere: no choice is shown picked
}

QStringList MemoryTab::retentionChoices()
{
    return {QStringLiteral("1 week"), QStringLiteral("1 month"), QStringLiteral("3 months"), QStringLiteral("1 year"),
            QStringLiteral("Forever")};
}

void MemoryTab::setRetentionIndex(int index)
{
    if (index < 0 || index >= int(kRetentionDays.size()) || index == retentionIndex())
        return;
    m_services.settings->setRetentionDays(kRetentionDays[std::size_t(index)]);
}

void MemoryTab::removeExcludedApp(const QString &desktopId)
{
    // The row stands for every id of its app: all of them go, or the app would stay unrecorded.
    const QString name = excludedName(desktopId).toCaseFolded();
    for (const QString &id : m_services.settings->excluded()) {
        if (id == desktopId || excludedName(id).toCaseFolded() == name)
            m_services.settings->include(id);
    }
}

QVariantList MemoryTab::appChoices() const
{
    if (!m_services.installedApps)
        return {};
    QList<DesktopEntry> apps = m_services.installedApps();
    const QStringList excluded = m_services.settings->excluded();
    apps.removeIf([&](const DesktopEntry &e) { return e.noDisplay || e.name.isEmpty() || excluded.contains(e.id); });
    std::sort(apps.begin(), apps.end(), [](const DesktopEntry &a, const DesktopEntry &b) {
        const int byName = QString::localeAwareCompare(a.name.toCaseFolded(), b.name.toCaseFolded());
        return byName != 0 ? byName < 0 : a.id < b.id;
    });
    QVariantList rows;
    for (const DesktopEntry &e : apps)
        rows << QVariantMap{{QStringLiteral("desktopId"), e.id}, {QStringLiteral("name"), e.name}};
    return rows;
}

void MemoryTab::addExcludedApps(const QStringList &desktopIds)
{
    if (!m_services.installedApps)
        return;
    QStringList installed;
    for (const DesktopEntry &e : m_services.installedApps())
        installed << e.id;
    for (const QString &id : desktopIds) {
        if (installed.contains(id) && !m_services.settings->excluded().contains(id))
            m_services.settings->exclude(id);
    }
}

QDateTime MemoryTab::now() const
{
    return m_services.now ? m_services.now() : QDateTime::currentDateTime();
}

void MemoryTab::forgetLastHour()
{
    (void)forget(QPointer<MemoryTab>(this), now().addSecs(-3600));
}

void MemoryTab::forgetToday()
{
    const QDateTime local = now().toLocalTime();
    (void)forget(QPointer<MemoryTab>(this), local.date().startOfDay());
}

void MemoryTab::lookForCopies()
{
    m_copies = m_services.copies ? m_services.copies() : MemoryCopies{};
    Q_EMIT copiesChanged();
}

QString MemoryTab::copiesPhrase(const MemoryCopies &copies)
{
    QStringList parts;
    if (!copies.backups.isEmpty()) {
        const QString where = QDir::toNativeSeparators(copies.backupFolder);
        parts << (copies.backups.size() == 1 ? QStringLiteral("1 backup in %1").arg(where)
                                             : QStringLiteral("%1 backups in %2").arg(copies.backups.size()).arg(where));
    }
    if (copies.backupFolderAway)
        parts << QStringLiteral("any backups in %1 (its disk isn't connected)").arg(QDir::toNativeSeparators(copies.backupFolder));
    if (copies.beforeRestore.size() == 1)
        parts << QStringLiteral("the folder kept from before a restore (%1)").arg(copies.beforeRestore.first());
    else if (copies.beforeRestore.size() > 1)
        parts << QStringLiteral("%1 folders kept from before restores").arg(copies.beforeRestore.size());
    return parts.join(QStringLiteral(" and "));
}

QString MemoryTab::copiesText() const
{
    if (m_copies.isEmpty())
        return {};
    return QStringLiteral("Also holding it: %1. Deleting them too removes everything else they hold (chats, "
                          "settings), and can't be undone either.")
        .arg(copiesPhrase(m_copies));
}

void MemoryTab::deleteAllMemory(bool withCopies)
{
    (void)deleteEverything(QPointer<MemoryTab>(this), withCopies);
}

QCoro::Task<void> MemoryTab::deletedAll(bool withCopies)
{
    co_await deleteEverything(QPointer<MemoryTab>(this), withCopies);
}

void MemoryTab::forgetFact(const QString &id)
{
    if (!m_services.facts)
        return;
    const QUuid uuid(id);
    m_services.facts->locked([&](Facts::Held &held) {
        (void)held.modify([&](QList<Fact> &list) { Facts::removeID(uuid, list); });
    });
    readFacts();
}

void MemoryTab::readFacts()
{
    m_facts = m_services.facts ? m_services.facts->all() : QList<Fact>{};
    Q_EMIT factsChanged();
}

void MemoryTab::setWorking(bool working, const QString &message, bool failed)
{
    m_working = working;
    m_message = message;
    m_failed = failed;
    Q_EMIT workingChanged();
}

QCoro::Task<void> MemoryTab::reloadStats()
{
    QPointer<MemoryTab> self(this);
    std::optional<MemoryStats> stats;
    if (m_services.stats)
        stats = co_await m_services.stats();
    if (!self)
        co_return;
    m_stats = stats.value_or(MemoryStats{});
    Q_EMIT statsChanged();
}

QCoro::Task<void> MemoryTab::forget(QPointer<MemoryTab> self, QDateTime moment)
{
    if (!self || self->m_working || !self->m_services.forgetSince)
        co_return;
    self->setWorking(true, QString());
    auto forgetting = self->m_services.forgetSince(moment);
    const auto done = co_await std::move(forgetting);
    if (!self)
        co_return;
    co_await self->reloadStats();
    if (!self)
        co_return;
    self->setWorking(false, done ? *done : done.error(), !done);
}

QCoro::Task<void> MemoryTab::deleteEverything(QPointer<MemoryTab> self, bool withCopies)
{
    if (!self || self->m_working)
        co_return;
    self->setWorking(true, QString());
    QString message;
    bool failed = false; // what the message says failed
    if (self->m_services.deleteAll) {
        auto deleting = self->m_services.deleteAll();
        const auto deleted = co_await std::move(deleting);
        if (!self)
            co_return;
        if (!deleted) {
            message = deleted.error();
            failed = true;
        }
    }
    // Also the files kept beside the rows, and the recorder's open session.
    if (self->m_services.forgetSince) {
        const QDateTime past = QDateTime::fromSecsSinceEpoch(0);
        auto forgetting = self->m_services.forgetSince(past);
        const auto forgot = co_await std::move(forgetting);
        if (!self)
            co_return;
        if (!forgot && message.isEmpty()) {
            message = forgot.error();
            failed = true;
        }
    }
    // What else holds the memory, looked for now: only what was deleted is said to be gone.
    MemoryCopies copies = self->m_services.copies ? self->m_services.copies() : MemoryCopies{};
    QString copiesError;
    if (withCopies && !copies.isEmpty() && self->m_services.deleteCopies) {
        if (const auto deleted = self->m_services.deleteCopies(copies); !deleted) {
            copiesError = deleted.error();
            failed = true;
        }
        copies = self->m_services.copies ? self->m_services.copies() : MemoryCopies{};
    }
    self->m_copies = copies;
    Q_EMIT self->copiesChanged();
    co_await self->reloadStats();
    if (!self)
        co_return;
    if (message.isEmpty()) {
        if (copies.isEmpty())
            message = QStringLiteral("Everything Mivel remembered is deleted.");
        else
            message = QStringLiteral("Mivel's memory on this computer is deleted, but %1 still %2 it.%3")
                          .arg(copiesPhrase(copies),
                               copies.backups.size() + copies.beforeRestore.size() + (copies.backupFolderAway ? 2 : 0) == 1
                                   ? QStringLiteral("holds")
                                                                                         : QStringLiteral("hold"),
                               copiesError.isEmpty() ? QString() : QLatin1Char(' ') + copiesError);
    }
    self->setWorking(false, message, failed);
}

} // namespace mivel
