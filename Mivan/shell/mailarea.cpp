#include "shell/mailarea.h"

#include "app/environment.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmailkeys.h"
#include "mail/gmail/gmaillookback.h"
#include "mail/gmail/gmailsignin.h"
#include "mail/gmail/gmailsignins.h"
#include "mail/localmail.h"
#include "mail/maillister.h"
#include "mail/understanding/oldmailfiles.h"
#include "mail/understanding/readingstore.h"
#include "mail/understanding/storequeues.h"
#include "mail/understanding/understandingstatus.h"
#include "platform/desktopnotifications.h"
#include "shell/desktopservices.h"

#include <QDesktopServices>
#include <QDir>
#include <QNetworkAccessManager>

namespace mivel {

MailArea::MailArea(DesktopServices &desktop, SettingsStore &settings, DesktopNotifications &notices,
                   std::shared_ptr<SecretStore> secrets)
    : m_desktop(desktop)
    , m_settings(settings)
{
    const QString folder = dataFolder();
    LocalMail::Parts mail;
    mail.index = std::shared_ptr<MailIndex>(makeNotmuchIndex(QString()));
    mail.settings = &m_settings;
    mail.searchesFile = folder + QStringLiteral("/mail-searches.json");
    mail.idsFile = folder + QStringLiteral("/mail-ids.sqlite");
    m_mail = std::make_unique<LocalMail>(std::move(mail));

    m_store = std::make_unique<ReadingStore>(folder + QStringLiteral("/understanding.sqlite"));
    m_queue = std::make_unique<StoreMailQueue>(*m_store);
    m_gmailQueue = std::make_unique<StoreGmailQueue>(*m_store);
    m_status = std::make_unique<UnderstandingStatus>();
    m_status->setStoreProblem(m_store->problem());

    // Gmail's own network (its requests keep and send no cookies and use no disk cache).
    m_network = std::make_unique<QNetworkAccessManager>();
    m_signIns = std::make_unique<gmail::SignInStore>(std::move(secrets), folder);
    DesktopNotifications *posted = &notices;
    m_connector = std::make_unique<gmail::Connector>(gmail::Connector::Services{
        m_network.get(), &m_settings, m_signIns.get(),
        [posted](const QString &title, const QString &body) { posted->post(DesktopNotification(title, body)); }});
    m_signIn = std::make_unique<gmail::GoogleSignIn>(m_connector.get(),
                                                     [](const QUrl &address) { return QDesktopServices::openUrl(address); });
    m_gmail = std::make_unique<gmail::GmailConnection>(*m_connector, m_settings, *m_gmailQueue);

    MailLister::Parts lister;
    lister.mail = m_mail.get();
    lister.settings = &m_settings;
    lister.gmail = m_gmail.get();
    lister.online = &m_desktop.onlineAccounts;
    m_lister = std::make_unique<MailLister>(std::move(lister));
}

MailArea::~MailArea() = default;

void MailArea::attach(AreaShell &shell)
{
    m_shell = &shell;
}

QList<AreaStep> MailArea::steps()
{
    QList<AreaStep> steps;
    // Old mail files of earlier versions go once, before anything reads the data folder's mail.
    steps << AreaStep{QStringLiteral("old mail files"), AreaStep::When::Services,
                      [this] { removeOldMailFiles(m_settings, dataFolder()); }};
    // The Gmail sign-ins of the first account and of the further ones the settings list.
    steps << AreaStep{QStringLiteral("gmail sign-ins"), AreaStep::When::Services, [this] {
                          QStringList ids{QString::fromLatin1(gmail::kFirstAccount)};
                          ids += gmail::listedAccounts(m_settings);
                          QCoro::connect(m_signIns->load(ids), m_signIns.get(), [] {});
                      }};
    return steps;
}

QList<AreaRoute> MailArea::routes()
{
    return {};
}

QList<AreaMenuItem> MailArea::menuItems() const
{
    return {};
}

QList<AreaSettingsTab> MailArea::settingsTabs() const
{
    return {};
}

void MailArea::shutDown()
{
}

} // namespace mivel
