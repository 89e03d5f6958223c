#pragma once

// The consent window's model: the mail accounts with a switch each (the local and online mail
// accounts against "mail.skippedAccounts", the connected Gmail addresses against
// "understanding.skippedGmail"), and the two answers. "Not now" records "no"; "Let my AI read
// everything" records "yes" first, closes the window and then hands the reader one forced pass
// of at most 200 mails when a reader is there (without one the reader, once there, finds the
// consent at its next pass). Closing the window records nothing. Switches write at once.

#include "mail/maillister.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace mivel {

class ReadingPasses;
class SettingsStore;

class ConsentView : public QObject
{
    Q_OBJECT
    // [{name, label, on}] in the accounts' order.
    Q_PROPERTY(QVariantList accounts READ accounts NOTIFY accountsChanged)
    // [{address, label, on}] in the connected order.
    Q_PROPERTY(QVariantList gmail READ gmail NOTIFY accountsChanged)
    Q_PROPERTY(bool accountsShown READ accountsShown NOTIFY accountsChanged)

public:
    using AccountList = std::function<QCoro::Task<std::optional<QList<MailAccounts::Account>>>()>;

    // `listAccounts`: the mail accounts (none when they can't be read); `gmail`: the connected
    // Gmail addresses as the window is built; `passes`: the reader, or none.
    ConsentView(SettingsStore &settings, AccountList listAccounts, QStringList gmail, ReadingPasses *passes,
                QObject *parent = nullptr);

    [[nodiscard]] QVariantList accounts() const;
    [[nodiscard]] QVariantList gmail() const;
    [[nodiscard]] bool accountsShown() const { return !m_accounts.isEmpty() || !m_gmail.isEmpty(); }

    // The window came on screen: the account list is read again (once, no retry).
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void setAccountIncluded(const QString &name, bool on);
    Q_INVOKABLE void setGmailIncluded(const QString &address, bool on);
    Q_INVOKABLE void notNow();
    Q_INVOKABLE void agree();

    // Waits for the account list the last refresh() started (tests).
    QCoro::Task<void> refreshed();

    // An account's label: its first address, else its name.
    [[nodiscard]] static QString label(const MailAccounts::Account &account);

Q_SIGNALS:
    void accountsChanged();
    // The window closes.
    void done();

private:
    QCoro::Task<void> readAccounts();

    SettingsStore &m_settings;
    AccountList m_list;
    QStringList m_gmail;
    ReadingPasses *m_passes;
    QList<MailAccounts::Account> m_accounts;
    std::optional<QCoro::Task<void>> m_reading;
};

} // namespace mivel
