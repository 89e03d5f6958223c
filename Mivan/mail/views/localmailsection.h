#pragma once

// The local mail section of the Mail tab: whether the local mail store can be read (a Maildir a
// sync program fills and notmuch indexes) and what to do when it can't, the mail accounts (the
// store's and the desktop's online accounts) with a switch each against "mail.skippedAccounts",
// and the way to add accounts. While the section is on screen it looks again every 3 seconds,
// so it follows the user who sets the store up or adds an account meanwhile. A list once read
// stays when a later look fails.

#include "mail/maillister.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <optional>

namespace mivel {

class SettingsStore;

// What one look at the local mail found.
struct LocalMailProbe {
    enum class Access { Ready, NotSetUp, Busy, Problem };
    Access access = Access::Problem;
    QString detail; // the problem's words for Problem
    // The accounts, when they could be read (also without a store: the online accounts).
    std::optional<QList<MailAccounts::Account>> accounts;
};

class LocalMailSection : public QObject
{
    Q_OBJECT
    // "checking" (no answer yet), "ready", "notSetUp", "busy", "problem".
    Q_PROPERTY(QString access READ access NOTIFY accessChanged)
    Q_PROPERTY(QString accessText READ accessText NOTIFY accessChanged)
    Q_PROPERTY(QString accessSymbol READ accessSymbol NOTIFY accessChanged)
    // "green", "orange", "secondary".
    Q_PROPERTY(QString accessTone READ accessTone NOTIFY accessChanged)
    // [{name, title, detail, symbol, on, enabled}] in the accounts' order.
    Q_PROPERTY(QVariantList accounts READ accounts NOTIFY accountsChanged)
    Q_PROPERTY(bool watching READ watching WRITE setWatching NOTIFY watchingChanged)
    Q_PROPERTY(bool addAccountShown READ addAccountShown CONSTANT)

public:
    using Probe = std::function<QCoro::Task<LocalMailProbe>()>;

    // `probe` looks at the store and lists the accounts; `addAccount` opens the desktop's
    // online accounts (none: the button is hidden).
    LocalMailSection(SettingsStore &settings, Probe probe, std::function<void()> addAccount,
                     QObject *parent = nullptr);

    [[nodiscard]] QString access() const;
    [[nodiscard]] QString accessText() const;
    [[nodiscard]] QString accessSymbol() const;
    [[nodiscard]] QString accessTone() const;
    [[nodiscard]] QVariantList accounts() const;
    [[nodiscard]] bool watching() const { return m_wanted; }
    [[nodiscard]] bool addAccountShown() const { return bool(m_addAccount); }

    // On screen: looks now and every 3 seconds; off screen: stops looking.
    void setWatching(bool on);
    Q_INVOKABLE void setIncluded(const QString &name, bool on);
    Q_INVOKABLE void addAccount();

    // One look now; resolves when its answer is in (tests and the timer).
    QCoro::Task<void> look();

    static constexpr int kPeriodMs = 3000;
    // An account's title: its name, or the provider's label, " · " and the name.
    [[nodiscard]] static QString title(const MailAccounts::Account &account);
    // The kit's symbol of the account's provider.
    [[nodiscard]] static QString symbol(const MailAccounts::Account &account);

Q_SIGNALS:
    void accessChanged();
    void accountsChanged();
    void watchingChanged();

private:
    SettingsStore &m_settings;
    Probe m_probe;
    std::function<void()> m_addAccount;
    std::optional<LocalMailProbe> m_last;
    std::optional<QList<MailAccounts::Account>> m_accounts;
    QTimer m_timer;
    bool m_looking = false;
    bool m_wanted = false;
};

} // namespace mivel
