#include "mail/views/consentview.h"

#include "app/settingsstore.h"
#include "mail/skiplists.h"
#include "mail/understanding/readingpasses.h"
#include "mail/understanding/understandingstatus.h"

#include <QHash>

namespace mivel {

ConsentView::ConsentView(SettingsStore &settings, AccountList listAccounts, QStringList gmail, ReadingPasses *passes,
                         QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_list(std::move(listAccounts))
    , m_gmail(std::move(gmail))
    , m_passes(passes)
{
    // Switches show the stored lists, whoever writes them.
    connect(&settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kSkippedAccountsKey) || key == QLatin1String(kSkippedGmailListKey))
            Q_EMIT accountsChanged();
    });
}

QString ConsentView::label(const MailAccounts::Account &account)
{
    return account.addresses.isEmpty() || account.addresses.first().isEmpty() ? account.name : account.addresses.first();
}

QVariantList ConsentView::accounts() const
{
    const QString key = QString::fromLatin1(kSkippedAccountsKey);
    // Accounts of one local store share the user's addresses: where a label would stand for
    // several accounts, each is named instead.
    QHash<QString, int> uses;
    for (const MailAccounts::Account &account : m_accounts)
        ++uses[label(account)];
    QVariantList rows;
    for (const MailAccounts::Account &account : m_accounts)
        rows << QVariantMap{{QStringLiteral("name"), account.name},
                            {QStringLiteral("label"), uses.value(label(account)) > 1 ? account.name : label(account)},
                            {QStringLiteral("on"), skiplist::included(m_settings, key, account.name)}};
    return rows;
}

QVariantList ConsentView::gmail() const
{
    const QString key = QString::fromLatin1(kSkippedGmailListKey);
    QVariantList rows;
    for (const QString &address : m_gmail)
        rows << QVariantMap{{QStringLiteral("address"), address},
                            {QStringLiteral("label"), address + QStringLiteral(" · Gmail")},
                            {QStringLiteral("on"), skiplist::included(m_settings, key, address)}};
    return rows;
}

void ConsentView::refresh()
{
    m_reading.emplace(readAccounts());
}

QCoro::Task<void> ConsentView::readAccounts()
{
    if (!m_list)
        co_return;
    QPointer<ConsentView> self(this);
    const std::optional<QList<MailAccounts::Account>> listed = co_await m_list();
    if (!self)
        co_return;
    m_accounts = listed.value_or(QList<MailAccounts::Account>());
    Q_EMIT accountsChanged();
}

QCoro::Task<void> ConsentView::refreshed()
{
    if (m_reading) {
        QCoro::Task<void> reading = std::move(*m_reading);
        m_reading.reset();
        co_await reading;
    }
}

void ConsentView::setAccountIncluded(const QString &name, bool on)
{
    skiplist::setIncluded(m_settings, QString::fromLatin1(kSkippedAccountsKey), name, on);
    Q_EMIT accountsChanged();
}

void ConsentView::setGmailIncluded(const QString &address, bool on)
{
    skiplist::setIncluded(m_settings, QString::fromLatin1(kSkippedGmailListKey), address, on);
    Q_EMIT accountsChanged();
}

void ConsentView::notNow()
{
    m_settings.setValue(QString::fromLatin1(kUnderstandingConsentKey), consentText(UnderstandingConsent::No));
    Q_EMIT done();
}

void ConsentView::agree()
{
    // The answer is stored before the window closes and before any pass starts.
    m_settings.setValue(QString::fromLatin1(kUnderstandingConsentKey), consentText(UnderstandingConsent::Yes));
    m_settings.sync();
    Q_EMIT done();
    if (m_passes) {
        // The window doesn't wait for the pass.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_passes->runPass(now, true, kConsentPassLimit);
    }
}

} // namespace mivel
