#pragma once

// The desktop's online accounts (GNOME Online Accounts) as far as mail reads them: each mail
// account's name, provider and address.

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace mivel {

struct OnlineMailAccount {
    QString name;     // as the desktop shows it (usually the address)
    QString provider; // "Google", "Microsoft", "IMAP and SMTP"…
    QString address;
    bool mailEnabled = true; // the user's mail switch for the account in the desktop's settings
    bool operator==(const OnlineMailAccount &) const = default;
};

class OnlineAccounts
{
public:
    virtual ~OnlineAccounts() = default;
    // The accounts with mail, in the service's order; none when the service isn't running (it
    // is never started for this) or doesn't answer.
    virtual QCoro::Task<std::optional<QList<OnlineMailAccount>>> mailAccounts() = 0;
};

} // namespace mivel
