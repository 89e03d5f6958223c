#pragma once

// The user's mail as an area of the root. It makes each of the mail area's services once: the
// gateway to the local mail store (`LocalMail`, also the apps area's mail tools'), the reading
// store ("understanding.sqlite") with its queues and the understanding status, the mail lister
// over the store's queue and the desktop's online accounts, and the Gmail connection (sign-ins in
// the secret store, the connector, the Google sign-in and its walk for the lister). It brings
// the mail settings tab, the consent window and the one-time clean-up of old mail files.
//
// It also makes the mail understanding once: the routing of readings to the features that have
// landed (mail files and loose ends are its own; every other area registers its handlers, file
// routes and offers through `MailReadings`, which the root hands it), the files read as mail
// (attachments' PDF and picture text through the document reader the root hands in), the
// mailbox reader over the app's one
// background AI turn with its 60 s ticker (started by a services step outside test runs), and the
// text classifier. Nothing reads mail, and no request reaches the AI, before the consent answer
// is exactly yes and reading isn't paused; once the area shuts down the gate stays closed.

#include "app/area.h"
#include "mail/allmailsearch.h"
#include "mail/gmail/gmailconnector.h"
#include "mail/understanding/mailreadings.h"
#include "shell/shellservices.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QQmlEngine;
class QQuickWindow;

namespace mivel {

class LooseEndsHandler;

class MailClient;
class AttachmentFiler;
class BackgroundAITurns;
class CalendarBookingReader;
class ConsentView;
class EngineSettings;
class EventSource;
class FileReader;
class LooseEndFinder;
class LooseEndStore;
class MailRouting;
class MailUnderstander;
class TextSense;
class DesktopNotifications;
class LocalMail;
class ReadingPasses;
struct LocalMailProbe;
class MailLister;
class ReadingStore;
class SecretStore;
class SettingsStore;
class StoreGmailQueue;
class StoreMailQueue;
class UnderstandingStatus;
struct DesktopServices;

namespace gmail {
class Connector;
class GmailConnection;
class GmailSection;
class GoogleSignIn;
class SignInStore;
} // namespace gmail

class MailArea final : public Area, public ShellConsent, public MailReadings
{
public:
    // Everything handed in must outlive the area. `secrets`: the engines' secret store (the
    // Gmail sign-ins' secret items go there); `turns`: the app's one background AI turn;
    // `engines`: the engine settings the background engine is chosen from.
    MailArea(DesktopServices &desktop, SettingsStore &settings, DesktopNotifications &notices,
             std::shared_ptr<SecretStore> secrets, BackgroundAITurns &turns, EngineSettings &engines);
    ~MailArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("mail"); }
    void attach(AreaShell &shell) override;
    [[nodiscard]] QList<AreaStep> steps() override;
    // "mivel://mail-consent": the consent window; "mivel://mail?mid=<Message-ID>" (the mail
    // cards' rows): that message in the user's mail program, else the program itself.
    [[nodiscard]] QList<AreaRoute> routes() override;
    // The user's mail program the mail links open (the desktop's, unless a test hands another).
    void useMailClient(std::shared_ptr<MailClient> client) { m_mailClient = std::move(client); }
    [[nodiscard]] QList<AreaMenuItem> menuItems() const override;
    [[nodiscard]] QList<AreaSettingsTab> settingsTabs() const override;
    // While a reading pass runs.
    [[nodiscard]] bool busy() const override;
    // Closes the reader's gate: a running pass ends before its next request.
    void shutDown() override;
    // The scheduled reading pass of every minute.
    [[nodiscard]] QList<AreaRefresh> refreshes() override;
    // A scheduled pass past this no longer holds the next minute's back (the reader itself
    // still turns away a pass while one runs).
    static constexpr std::chrono::seconds kPassTimeOut{3600};

    [[nodiscard]] LocalMail &localMail() { return *m_mail; }
    [[nodiscard]] ReadingStore &readingStore() { return *m_store; }
    [[nodiscard]] StoreMailQueue &mailQueue() { return *m_queue; }
    [[nodiscard]] StoreGmailQueue &gmailQueue() { return *m_gmailQueue; }
    [[nodiscard]] UnderstandingStatus &status() { return *m_status; }
    [[nodiscard]] MailLister &lister() { return *m_lister; }
    [[nodiscard]] gmail::SignInStore &signIns() { return *m_signIns; }
    [[nodiscard]] gmail::Connector &connector() { return *m_connector; }
    [[nodiscard]] gmail::GoogleSignIn &googleSignIn() { return *m_signIn; }
    [[nodiscard]] gmail::GmailConnection &gmailConnection() { return *m_gmail; }
    [[nodiscard]] MailRouting &routing() { return *m_routing; }
    [[nodiscard]] MailUnderstander &reader() { return *m_reader; }
    [[nodiscard]] FileReader &fileReader() { return *m_fileReader; }
    [[nodiscard]] LooseEndStore &looseEnds() { return *m_looseEnds; }
    // Whether the screen is locked: loose ends aren't gathered after a mail pass meanwhile.
    void useScreenLocked(std::function<bool()> locked);
    // The text classifier ("text-readings.json") over the same background turn, for money,
    // parcels and the day's plans.
    [[nodiscard]] TextSense &textSense() override { return *m_textSense; }
    // The reader's gate: consent is yes, reading isn't paused and the area hasn't shut down.
    [[nodiscard]] bool readingAllowed() const override;

    // The mail readings' routing for the other areas.
    void registerHandler(ReadingFeature feature, std::shared_ptr<FeatureHandler> handler) override;
    void setFileRoute(FileRouteKind kind, std::shared_ptr<FileRoute> route) override;
    void offerOpenBills(OpenBills bills) override { m_openBills = std::move(bills); }
    void offerKnownPayments(KnownPayments payments) override { m_knownPayments = std::move(payments); }
    [[nodiscard]] ReadAlone readAlone() override;
    [[nodiscard]] std::optional<QString> unreadMail() const override;

    // The mail tools' parts: the all-mail search over the local store (set up when notmuch is)
    // and every connected Gmail account, and the text of one Gmail message by account and id.
    [[nodiscard]] AllMailSearch::Parts allMailSearch();
    [[nodiscard]] std::function<QCoro::Task<gmail::Result<QString>>(QString account, QString id)> gmailReader();
    // Where the area's own notices go (the root's: the notice queue), by key, title and body;
    // until then they go straight to the desktop.
    void useNotices(std::function<void(const QString &key, const QString &title, const QString &body)> tell)
    {
        m_tell = std::move(tell);
    }
    // Where what became of a mail's attachment is told (the file router's report: its notice and
    // activity entry), with the attachment's file and the mail it came with; until then it isn't told.
    using FileTell = std::function<void(const FileRouteOutcome &outcome, const QString &file, const FileOrigin &mail)>;
    void useFileNotices(FileTell tell) { m_fileTell = std::move(tell); }
    // The calendar the reader's pass reads bookings from (the apps area's); none: no calendar step.
    void useCalendar(std::shared_ptr<const EventSource> calendar);
    // The readable text of a document or picture file (PDF text, the text recognised in a
    // picture), for attachments; none: attachments give only CSV text.
    using DocumentText = std::function<QCoro::Task<std::optional<QString>>(QString path)>;
    void useDocumentText(DocumentText read) { m_documentText = std::move(read); }

    // The mail reader, once there is one: the consent window's "yes" and the Update control
    // start its passes. Without it the Update control stays hidden and consent is only recorded.
    void setReadingPasses(ReadingPasses *passes) { m_passes = passes; }
    // The one consent window: brought forward when it exists, made otherwise; once closed it
    // goes with its view and engine.
    void showConsentWindow();
    // At launch (the launch's rule: after the first-run window, or after an update): the consent
    // window while the question is unanswered.
    void askIfUnanswered() override;
    [[nodiscard]] QQuickWindow *consentWindow() const { return m_window; }
    // One look at the local mail store and the accounts (the Mail tab's local section).
    QCoro::Task<LocalMailProbe> probeLocalMail();

private:
    void forgetConsentWindow();
    void makeUnderstanding(BackgroundAITurns &turns, EngineSettings &engines);
    QCoro::Task<void> handOverStored();
    QCoro::Task<void> scheduledPass();

    DesktopServices &m_desktop;
    SettingsStore &m_settings;
    bool m_closing = false;
    bool m_handingOver = false;
    OpenBills m_openBills;
    KnownPayments m_knownPayments;
    DocumentText m_documentText;
    AreaShell *m_shell = nullptr;
    std::unique_ptr<LocalMail> m_mail;
    std::shared_ptr<MailClient> m_mailClient;
    std::unique_ptr<ReadingStore> m_store;
    std::unique_ptr<StoreMailQueue> m_queue;
    std::unique_ptr<StoreGmailQueue> m_gmailQueue;
    std::unique_ptr<UnderstandingStatus> m_status;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<gmail::SignInStore> m_signIns;
    std::unique_ptr<gmail::Connector> m_connector;
    std::unique_ptr<gmail::GoogleSignIn> m_signIn;
    std::unique_ptr<gmail::GmailConnection> m_gmail;
    std::unique_ptr<MailLister> m_lister;
    std::unique_ptr<MailRouting> m_routing;
    std::unique_ptr<FileReader> m_fileReader;
    std::unique_ptr<AttachmentFiler> m_filer;
    std::unique_ptr<LooseEndStore> m_looseEnds;
    std::unique_ptr<LooseEndFinder> m_looseEndFinder;
    std::shared_ptr<LooseEndsHandler> m_looseEndsHandler;
    std::unique_ptr<CalendarBookingReader> m_calendar;
    std::unique_ptr<MailUnderstander> m_reader;
    std::unique_ptr<TextSense> m_textSense;
    ReadingPasses *m_passes = nullptr;
    std::function<void(const QString &key, const QString &title, const QString &body)> m_tell;
    FileTell m_fileTell;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    QPointer<ConsentView> m_view;
    // The Gmail sections of settings windows made so far (read again once the sign-ins are in).
    QList<QPointer<gmail::GmailSection>> m_gmailSections;
};

} // namespace mivel
