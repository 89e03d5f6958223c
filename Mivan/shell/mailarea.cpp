#include "shell/mailarea.h"

#include "agent/engines/backgroundai.h"
#include "agent/engines/enginesettings.h"
#include "app/environment.h"
#include "app/eventsource.h"
#include "coach/userprofile.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmailkeys.h"
#include "mail/gmail/gmaillookback.h"
#include "mail/gmail/gmailmailitem.h"
#include "mail/gmail/gmailsignin.h"
#include "mail/gmail/gmailsignins.h"
#include "mail/attachmentfiling.h"
#include "mail/filereading.h"
#include "mail/handoffwiring.h"
#include "mail/localmail.h"
#include "mail/looseends.h"
#include "mail/mailbookings.h"
#include "mail/maillinks.h"
#include "mail/maillister.h"
#include "mail/understanding/featurehandlers.h"
#include "mail/understanding/landedhandlers.h"
#include "mail/understanding/mailrouting.h"
#include "mail/understanding/mailunderstander.h"
#include "mail/understanding/oldmailfiles.h"
#include "mail/understanding/routingwiring.h"
#include "mail/understanding/textsense.h"
#include "mail/understanding/readingstore.h"
#include "mail/understanding/storequeues.h"
#include "mail/understanding/understandingstatus.h"
#include "mail/views/consentview.h"
#include "mail/views/gmailsection.h"
#include "mail/views/localmailsection.h"
#include "mail/views/understandingsection.h"
#include "ui/freedmemory.h"
#include "ui/qmlnetworkguard.h"
#include "ui/uikit.h"
#include "platform/desktopnotifications.h"
#include "platform/xdgmailclient.h"
#include "shell/desktopservices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QStandardPaths>

namespace mivel {

namespace {

const QUrl kMailPage(QStringLiteral("qrc:/mivel/qml/Mivel/Mail/MailPage.qml"));
const QUrl kUnderstandingSection(QStringLiteral("qrc:/mivel/qml/Mivel/Mail/UnderstandingSection.qml"));
const QUrl kConsentWindow(QStringLiteral("qrc:/mivel/qml/Mivel/Mail/ConsentWindow.qml"));

// Whether notmuch has a configuration to find the store by (its own search order).
bool notmuchConfigured()
{
    const QByteArray named = qgetenv("NOTMUCH_CONFIG");
    if (!named.isEmpty())
        return QFileInfo::exists(QString::fromLocal8Bit(named));
    QString profile = QString::fromLocal8Bit(qgetenv("NOTMUCH_PROFILE"));
    if (profile.isEmpty())
        profile = QStringLiteral("default");
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (QFileInfo::exists(config + QStringLiteral("/notmuch/") + profile + QStringLiteral("/config")))
        return true;
    const QString home = QDir::homePath();
    return QFileInfo::exists(home + QStringLiteral("/.notmuch-config"))
           || QFileInfo::exists(home + QStringLiteral("/.notmuch-config.") + profile);
}

// The text of a document through the reader handed in; none without one.
QCoro::Task<std::optional<QString>> readDocument(MailArea::DocumentText read, QString path)
{
    if (!read)
        co_return std::nullopt;
    auto reading = read(std::move(path));
    std::optional<QString> text = co_await std::move(reading);
    co_return text;
}

// A file that waited read as a mail now: its text (CSV as it is, PDFs and pictures through the
// document reader), then its reading routed.
QCoro::Task<void> readWaitingFile(FileReader *reader, MailArea::DocumentText read, QString path)
{
    std::optional<QString> text;
    if (QFileInfo(path).suffix().toLower() == QLatin1String("csv")) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.read(8 * 1024 * 1024));
    } else {
        auto reading = readDocument(std::move(read), path);
        text = co_await std::move(reading);
    }
    auto routing = reader->readAsMail(path, text.value_or(QString()), std::nullopt, std::nullopt,
                                      QDateTime::currentDateTimeUtc());
    (void)co_await std::move(routing);
}

// How long quitting waits for the store's reads on worker threads (ms).
constexpr int kStoreReadsAtQuit = 10000;

// Whether new files are routed automatically: "files.auto" when it holds a Boolean, else the
// older "health.detect" when it does, else true.
bool filesRoutedAutomatically(const SettingsStore &settings)
{
    for (const char *key : {"files.auto", "health.detect"}) {
        const std::optional<QVariant> value = settings.object(QLatin1String(key));
        if (value && value->typeId() == QMetaType::Bool)
            return value->toBool();
    }
    return true;
}

// Six letters and digits that keep two kept files of one day and name apart.
QString fileTag()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))]);
    return tag;
}

// Loose ends collected again from mail outside a mail pass (the "loose_ends" tool's hourly
// refresh), by the same handler and switch as the pass.
QCoro::Task<void> collectLooseEnds(std::shared_ptr<LooseEndsHandler> handler, SettingsStore *settings, QDateTime now)
{
    const std::optional<QString> key = featureSwitchKey(ReadingFeature::LooseEnds);
    const bool on = !key || settings->storedBool(*key, true);
    auto applying = handler->collect(std::move(now), on);
    (void)co_await std::move(applying);
}

} // namespace

void MailArea::useScreenLocked(std::function<bool()> locked)
{
    m_looseEndsHandler->setScreenLocked(std::move(locked));
}

MailArea::MailArea(DesktopServices &desktop, SettingsStore &settings, DesktopNotifications &notices,
                   std::shared_ptr<SecretStore> secrets, BackgroundAITurns &turns, EngineSettings &engines)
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
    // A sign-in Google turned down is told through the notice queue once the root hands it (each
    // refusal once: the connector tells a refused token only once).
    m_connector = std::make_unique<gmail::Connector>(gmail::Connector::Services{
        m_network.get(), &m_settings, m_signIns.get(), [this, posted](const QString &title, const QString &body) {
            if (m_tell)
                m_tell(QStringLiteral("gmail.expired|") + QString::number(QDateTime::currentSecsSinceEpoch()), title,
                       body);
            else
                posted->post(DesktopNotification(title, body));
        }});
    m_signIn = std::make_unique<gmail::GoogleSignIn>(m_connector.get(),
                                                     [](const QUrl &address) { return QDesktopServices::openUrl(address); });
    m_gmail = std::make_unique<gmail::GmailConnection>(*m_connector, m_settings, *m_gmailQueue);

    MailLister::Parts lister;
    lister.mail = m_mail.get();
    lister.settings = &m_settings;
    lister.gmail = m_gmail.get();
    lister.online = &m_desktop.onlineAccounts;
    lister.loadGmail = gmail::mailLoader(m_connector.get());
    lister.documentText = [this](QString path) { return readDocument(m_documentText, std::move(path)); };
    m_lister = std::make_unique<MailLister>(std::move(lister));

    makeUnderstanding(turns, engines);
}

MailArea::~MailArea()
{
    m_closing = true;
    // A pass stopped at quit may still have the reading store in a worker's hands (its sent
    // keys, the re-apply's readings): those reads end before the store goes.
    if (busy())
        QThreadPool::globalInstance()->waitForDone(kStoreReadsAtQuit);
}

bool MailArea::readingAllowed() const
{
    return !m_closing && understandingEnabled(m_settings);
}

void MailArea::makeUnderstanding(BackgroundAITurns &turns, EngineSettings &engines)
{
    const QString folder = dataFolder();
    MailLister *lister = m_lister.get();

    // The routing of readings: the sender check through the connector (local mail is never
    // verified: no trusted servers are known), failed hand-offs retried with the mail loaded anew.
    m_routing = std::make_unique<MailRouting>(*m_store, m_settings,
                                              routingSenderCheck(m_mail.get(), m_connector.get(), {}, isTestRun()));
    m_routing->setMailLoader(routingMailLoader(*lister, *m_store));

    // Files read as mail: one item read alone by the reader; no file route has landed yet.
    m_fileReader = std::make_unique<FileReader>(
        [this](MailItem item, QDateTime now) { return m_reader->readOne(std::move(item), now); },
        WaitingFiles::shared(), m_settings);

    AttachmentFiler::Parts filing;
    filing.folder = folder + QStringLiteral("/mail-files");
    filing.automatic = [this] { return filesRoutedAutomatically(m_settings); };
    filing.attachmentText = [lister](QString name, QByteArray data) {
        return lister->attachmentText(std::move(name), std::move(data));
    };
    filing.routeReading = attachmentRoute(*m_fileReader);
    // A file no route took waits with the files the AI couldn't read yet.
    filing.wait = [](QString file) { WaitingFiles::shared().add(file); };
    filing.tell = [this](AttachmentFiler::Outcome outcome, QString file, QString subject, QString sender) -> QCoro::Task<void> {
        if (const auto *told = std::any_cast<FileRouteOutcome>(&outcome.detail); told && m_fileTell)
            m_fileTell(*told, file, FileOrigin{subject, sender});
        co_return;
    };
    filing.tag = &fileTag;
    m_filer = std::make_unique<AttachmentFiler>(std::move(filing));

    m_looseEnds = std::make_unique<LooseEndStore>(folder);
    LooseEndFinder::Parts finder;
    finder.store = m_store.get();
    finder.looseEnds = m_looseEnds.get();
    useGmail(finder, m_connector.get());
    useLocalMail(finder, lister);
    m_looseEndFinder = std::make_unique<LooseEndFinder>(std::move(finder));

    m_routing->registerHandler(ReadingFeature::MailFiles, std::make_shared<MailFilesHandler>(*m_filer));
    auto looseEnds = std::make_shared<LooseEndsHandler>(*m_looseEndFinder, *m_looseEnds);
    m_looseEndsHandler = looseEnds;
    m_routing->registerHandler(ReadingFeature::LooseEnds, looseEnds);
    m_looseEnds->useRefresh([looseEnds, settings = &m_settings](QDateTime now) {
        return collectLooseEnds(looseEnds, settings, std::move(now));
    });

    MailUnderstander::Parts reader;
    reader.store = m_store.get();
    reader.router = m_routing.get();
    reader.turns = &turns;
    reader.enabled = [this] { return readingAllowed(); };
    EngineSettings *chosen = &engines;
    reader.engineId = [chosen] {
        const EngineSettings::Background background = chosen->backgroundEngine(EngineSettings::Workload::Light);
        return background.engine ? background.engine->id() : QString();
    };
    reader.queueNewMail = MailUnderstander::listerQueue(*lister, *m_store);
    reader.loadMailItem = MailUnderstander::listerLoad(*lister);
    SettingsStore *settings = &m_settings;
    reader.names = [settings] {
        QStringList names;
        const QString profile = UserProfile::load(*settings).name.trimmed();
        if (!profile.isEmpty())
            names << profile;
        for (const QString &name : MailUnderstander::accountNames())
            if (!names.contains(name))
                names << name;
        return names;
    };
    reader.readCalendarEvents = [this](QDateTime now) -> QCoro::Task<void> {
        if (m_calendar)
            (void)co_await m_calendar->readCalendar(now);
    };
    reader.openBills = [this](QDateTime now) { return m_openBills ? m_openBills(now) : QList<MailSense::OpenBill>(); };
    reader.knownPayments = [this](QDateTime now) {
        return m_knownPayments ? m_knownPayments(now) : QList<KnownPayment>();
    };
    // Files that waited are read again after a pass in which the AI answered.
    reader.fileWaitingFiles = [this](QDateTime) {
        FileReader *files = m_fileReader.get();
        return FileReader::rereadWaitingFiles(WaitingFiles::shared(), [this, files](QString path) {
            return readWaitingFile(files, m_documentText, std::move(path));
        });
    };
    reader.status = m_status.get();
    m_reader = std::make_unique<MailUnderstander>(std::move(reader));
    setReadingPasses(m_reader.get());

    m_textSense = std::make_unique<TextSense>(m_settings, turns, folder + QStringLiteral("/text-readings.json"));
}

AllMailSearch::Parts MailArea::allMailSearch()
{
    return allMailSearchParts(m_mail.get(), m_connector.get(), [] { return notmuchConfigured(); });
}

std::function<QCoro::Task<gmail::Result<QString>>(QString, QString)> MailArea::gmailReader()
{
    gmail::Connector *connector = m_connector.get();
    return [connector](QString account, QString id) {
        return connector->readMessage(std::move(account), std::move(id), false);
    };
}

void MailArea::registerHandler(ReadingFeature feature, std::shared_ptr<FeatureHandler> handler)
{
    m_routing->registerHandler(feature, std::move(handler));
}

void MailArea::setFileRoute(FileRouteKind kind, std::shared_ptr<FileRoute> route)
{
    m_fileReader->setRoute(kind, std::move(route));
}

std::optional<QString> MailArea::unreadMail() const
{
    return m_status->unreadableLine();
}

MailReadings::ReadAlone MailArea::readAlone()
{
    MailUnderstander *reader = m_reader.get();
    return [reader](MailItem item, QDateTime now) { return reader->readOne(std::move(item), now); };
}

void MailArea::useCalendar(std::shared_ptr<const EventSource> calendar)
{
    if (!calendar) {
        m_calendar.reset();
        return;
    }
    CalendarBookingReader::Parts parts;
    parts.store = m_store.get();
    parts.calendar = std::move(calendar);
    parts.enabled = [this] { return readingAllowed(); };
    MailUnderstander *reader = m_reader.get();
    parts.readBatch = [reader](QList<MailItem> items, QDateTime now) {
        return reader->readItems(std::move(items), now);
    };
    m_calendar = std::make_unique<CalendarBookingReader>(std::move(parts));
}

bool MailArea::busy() const
{
    return m_handingOver || (m_reader && m_reader->running());
}

QCoro::Task<void> MailArea::handOverStored()
{
    // The readings stored before these features were registered reach them now, not after the
    // next pass. Only with consent: the loose ends look at the inboxes.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ReadingFeature> registered;
    for (const ReadingFeature feature : readingFeatures())
        if (m_routing->hasHandler(feature))
            registered << feature;
    m_handingOver = true;
    for (const ReadingFeature feature : registered) {
        if (!readingAllowed())
            break;
        co_await m_routing->handOverStored(feature, now);
    }
    m_handingOver = false;
}

void MailArea::attach(AreaShell &shell)
{
    m_shell = &shell;
    // The menu's consent item follows the answer, wherever it is given.
    QObject::connect(&m_settings, &SettingsStore::changed, m_status.get(), [this](const QString &key) {
        if (key == QLatin1String(kUnderstandingConsentKey) && m_shell)
            m_shell->statusChanged();
    });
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
                          // A Mail tab made before the sign-ins were read shows them once they are.
                          QCoro::connect(m_signIns->load(ids), m_signIns.get(), [this] {
                              for (const QPointer<gmail::GmailSection> &section : std::as_const(m_gmailSections))
                                  if (section)
                                      section->reload();
                          });
                      }};
    // The reader: the features get what was stored before they were registered (the proactive
    // scheduler then starts a pass every minute while reading is allowed, `refreshes`).
    steps << AreaStep{QStringLiteral("mail reader"), AreaStep::When::ServicesNotInTestRun, [this] {
                          if (m_closing)
                              return;
                          QCoro::connect(handOverStored(), m_routing.get(), [] {});
                      }};
    return steps;
}

namespace {

QCoro::Task<void> openInMailProgram(std::shared_ptr<MailClient> client, std::optional<QString> messageID)
{
    auto opening = openMessage(*client, std::move(messageID), std::nullopt);
    if (co_await std::move(opening) == MailOpened::Nothing)
        logLine(QStringLiteral("No mail program is set up to open the message."));
}

} // namespace

QList<AreaRoute> MailArea::routes()
{
    return {AreaRoute{QStringLiteral("mail-consent"), [this](const QUrl &) { showConsentWindow(); }},
            AreaRoute{QStringLiteral("mail"), [this](const QUrl &url) {
                          if (!m_mailClient)
                              m_mailClient = std::make_shared<XdgMailClient>();
                          (void)openInMailProgram(m_mailClient, mailProgramLinkMessage(url));
                      }}};
}

QList<AreaMenuItem> MailArea::menuItems() const
{
    // Until the user said yes, the question can be opened from the menu.
    if (understandingConsent(m_settings) == UnderstandingConsent::Yes)
        return {};
    auto *self = const_cast<MailArea *>(this);
    AreaMenuItem item;
    item.title = QStringLiteral("Let Your AI Read Your Mail…");
    item.run = [self] { self->showConsentWindow(); };
    item.group = AreaMenuItem::Group::Own;
    return {item};
}

QList<AreaSettingsTab> MailArea::settingsTabs() const
{
    auto *self = const_cast<MailArea *>(this);
    // "What your AI reads" is a section of the AI tab; the Mail tab has the mail itself.
    AreaSettingsTab reads{QStringLiteral("ai"), QStringLiteral("AI"), kUnderstandingSection, {}, {}};
    reads.properties = [self](QObject *owner) -> QVariantMap {
        auto *understanding = new UnderstandingSection(self->m_settings, *self->m_status, self->m_passes, owner);
        return {{QStringLiteral("model"), QVariant::fromValue<QObject *>(understanding)}};
    };
    AreaSettingsTab tab{QStringLiteral("mail"), QStringLiteral("Mail"), kMailPage, {}, {}};
    tab.properties = [self](QObject *owner) -> QVariantMap {
        std::function<void()> addAccount;
        if (!QStandardPaths::findExecutable(QStringLiteral("gnome-control-center")).isEmpty())
            addAccount = [] {
                QProcess::startDetached(QStringLiteral("gnome-control-center"), {QStringLiteral("online-accounts")});
            };
        auto *local = new LocalMailSection(self->m_settings, [self] { return self->probeLocalMail(); },
                                           std::move(addAccount), owner);
        auto *gmailSection = new gmail::GmailSection(self->m_settings, *self->m_connector, *self->m_signIn,
                                                     *self->m_signIns,
                                                     [](const QUrl &site) { QDesktopServices::openUrl(site); }, owner);
        self->m_gmailSections.removeAll(nullptr);
        self->m_gmailSections << gmailSection;
        return {{QStringLiteral("localMail"), QVariant::fromValue<QObject *>(local)},
                {QStringLiteral("gmail"), QVariant::fromValue<QObject *>(gmailSection)}};
    };
    return {reads, tab};
}

QCoro::Task<LocalMailProbe> MailArea::probeLocalMail()
{
    LocalMailProbe probe;
    if (!notmuchConfigured()) {
        probe.access = LocalMailProbe::Access::NotSetUp;
    } else {
        const auto folders = co_await m_mail->folders(true);
        if (folders)
            probe.access = LocalMailProbe::Access::Ready;
        else if (m_mail->busy())
            probe.access = LocalMailProbe::Access::Busy;
        else {
            probe.access = LocalMailProbe::Access::Problem;
            probe.detail = folders.error();
        }
    }
    probe.accounts = co_await m_lister->accounts();
    co_return probe;
}

void MailArea::askIfUnanswered()
{
    // Asked with no mail set up too: the answer also lets the AI read the documents saved to
    // Downloads, and mail set up later is read by it.
    if (understandingConsent(m_settings) == UnderstandingConsent::Unasked)
        showConsentWindow();
}

void MailArea::showConsentWindow()
{
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
        return;
    }
    if (!m_engine) {
        m_engine = makeQmlEngine();
        m_engine->addImportPath(QStringLiteral("qrc:/mivel/qml"));
        prepareUiKit(*m_engine);
    }
    MailLister *lister = m_lister.get();
    m_view = new ConsentView(m_settings, [lister] { return lister->accounts(); }, m_connector->connectedAddresses(),
                             m_passes);
    QQmlComponent component(m_engine.get(), kConsentWindow);
    if (!component.isReady()) {
        logLine(QStringLiteral("The consent window couldn't be made: ") + component.errorString());
        delete m_view;
        return;
    }
    QObject *made = component.createWithInitialProperties({{QStringLiteral("view"), QVariant::fromValue<QObject *>(m_view)}});
    m_window = qobject_cast<QQuickWindow *>(made);
    if (!m_window) {
        logLine(QStringLiteral("The consent window couldn't be made: ") + component.errorString());
        delete made;
        delete m_view;
        return;
    }
    QQuickWindow *window = m_window;
    QObject::connect(m_view, &ConsentView::done, window, [window] { window->close(); });
    // Once the close is over, unless it was shown again in this turn, the window, its view and
    // its engine go: a closed question holds no memory; the next showing makes them again.
    QObject::connect(window, &QWindow::visibleChanged, window, [this, window](bool visible) {
        if (visible)
            return;
        QTimer::singleShot(0, window, [this, window] {
            if (window != m_window || window->isVisible())
                return;
            QObject::disconnect(window, &QWindow::visibleChanged, window, nullptr);
            delete window;
            delete m_view.data();
            m_engine.reset();
            giveBackFreedMemory();
        });
    });
    if (QScreen *screen = window->screen()) {
        const QRect area = screen->availableGeometry();
        window->setPosition(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->show();
    window->raise();
    window->requestActivate();
}

void MailArea::forgetConsentWindow()
{
    if (m_window) {
        QObject::disconnect(m_window.data(), &QWindow::visibleChanged, m_window.data(), nullptr);
        m_window->hide();
        m_window->deleteLater();
    }
    if (m_view)
        m_view->deleteLater();
    m_window = nullptr;
    m_view = nullptr;
}

void MailArea::shutDown()
{
    m_closing = true;
    forgetConsentWindow();
}

QList<AreaRefresh> MailArea::refreshes()
{
    // Every minute a scheduled pass (force off, at most 200 mails) while reading is allowed and
    // no pass runs; the reader's own rest and look-back budget still apply.
    AreaRefresh pass;
    pass.name = QStringLiteral("mail understanding");
    pass.step = 1;
    pass.timeOut = kPassTimeOut;
    pass.run = [this](QDateTime) { return scheduledPass(); };
    return {pass};
}

QCoro::Task<void> MailArea::scheduledPass()
{
    if (m_closing || !readingAllowed() || m_reader->running())
        co_return;
    (void)co_await m_reader->runNow(false, MailUnderstander::kScheduledLimit);
}

} // namespace mivel
