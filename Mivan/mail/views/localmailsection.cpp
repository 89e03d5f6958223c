#include "mail/views/localmailsection.h"

#include "app/settingsstore.h"
#include "mail/skiplists.h"

#include <QPointer>

namespace mivel {

LocalMailSection::LocalMailSection(SettingsStore &settings, Probe probe, std::function<void()> addAccount,
                                   QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_probe(std::move(probe))
    , m_addAccount(std::move(addAccount))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
    connect(&settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kSkippedAccountsKey))
            Q_EMIT accountsChanged();
    });
}

QString LocalMailSection::access() const
{
    if (!m_last)
        return QStringLiteral("checking");
    switch (m_last->access) {
    case LocalMailProbe::Access::Ready: return QStringLiteral("ready");
    case LocalMailProbe::Access::NotSetUp: return QStringLiteral("notSetUp");
    case LocalMailProbe::Access::Busy: return QStringLiteral("busy");
    case LocalMailProbe::Access::Problem: break;
    }
    return QStringLiteral("problem");
}

QString LocalMailSection::accessText() const
{
    if (!m_last)
        return {};
    switch (m_last->access) {
    case LocalMailProbe::Access::Ready: return QStringLiteral("Set up · Mivel can read it");
    case LocalMailProbe::Access::NotSetUp: return QStringLiteral("Not set up");
    case LocalMailProbe::Access::Busy: return QStringLiteral("Busy · Mivel looks again in a few minutes");
    case LocalMailProbe::Access::Problem: break;
    }
    return QStringLiteral("Couldn't tell (") + m_last->detail + u')';
}

QString LocalMailSection::accessSymbol() const
{
    if (!m_last)
        return {};
    switch (m_last->access) {
    case LocalMailProbe::Access::Ready: return QStringLiteral("checkmark.circle.fill");
    case LocalMailProbe::Access::NotSetUp: return QStringLiteral("exclamationmark.triangle.fill");
    case LocalMailProbe::Access::Busy: return QStringLiteral("moon.zzz");
    case LocalMailProbe::Access::Problem: break;
    }
    return QStringLiteral("questionmark.circle");
}

QString LocalMailSection::accessTone() const
{
    if (!m_last)
        return QStringLiteral("secondary");
    switch (m_last->access) {
    case LocalMailProbe::Access::Ready: return QStringLiteral("green");
    case LocalMailProbe::Access::NotSetUp: return QStringLiteral("orange");
    default: break;
    }
    return QStringLiteral("secondary");
}

QString LocalMailSection::title(const MailAccounts::Account &account)
{
    const QString provider = MailAccounts::provider(account);
    if (provider.isEmpty() || provider == account.name)
        return account.name;
    return provider + QStringLiteral(" · ") + account.name;
}

QString LocalMailSection::symbol(const MailAccounts::Account &account)
{
    return MailAccounts::symbol(account);
}

QVariantList LocalMailSection::accounts() const
{
    QVariantList rows;
    if (!m_accounts)
        return rows;
    const QString key = QString::fromLatin1(kSkippedAccountsKey);
    for (const MailAccounts::Account &account : *m_accounts) {
        rows << QVariantMap{
            {QStringLiteral("name"), account.name},
            {QStringLiteral("title"), title(account)},
            {QStringLiteral("detail"), account.enabled ? account.addresses.join(QStringLiteral(", "))
                                                       : QStringLiteral("Off in Online Accounts")},
            {QStringLiteral("symbol"), symbol(account)},
            {QStringLiteral("on"), account.enabled && skiplist::included(m_settings, key, account.name)},
            {QStringLiteral("enabled"), account.enabled},
        };
    }
    return rows;
}

void LocalMailSection::setWatching(bool on)
{
    if (on == m_wanted)
        return;
    m_wanted = on;
    if (on) {
        if (!m_looking)
            look();
    } else {
        m_timer.stop();
    }
    Q_EMIT watchingChanged();
}

QCoro::Task<void> LocalMailSection::look()
{
    if (!m_probe || m_looking)
        co_return;
    m_looking = true;
    QPointer<LocalMailSection> self(this);
    const LocalMailProbe found = co_await m_probe();
    if (!self)
        co_return;
    m_looking = false;
    // Views are told only of what changed: rows aren't made again every 3 seconds.
    const bool accessSame = m_last && m_last->access == found.access && m_last->detail == found.detail;
    m_last = found;
    if (!accessSame)
        Q_EMIT accessChanged();
    if (found.accounts && found.accounts != m_accounts) {
        m_accounts = found.accounts;
        Q_EMIT accountsChanged();
    }
    if (m_wanted)
        m_timer.start();
}

void LocalMailSection::setIncluded(const QString &name, bool on)
{
    if (m_accounts) {
        // An account switched off in the desktop's settings keeps its entry as it is.
        for (const MailAccounts::Account &account : *m_accounts)
            if (account.name == name && !account.enabled)
                return;
    }
    skiplist::setIncluded(m_settings, QString::fromLatin1(kSkippedAccountsKey), name, on);
    Q_EMIT accountsChanged();
}

void LocalMailSection::addAccount()
{
    if (m_addAccount)
        m_addAccount();
}

} // namespace mivel
