#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The mail, the apps, the documents' reading and the trips.
void RootAreas::wireMailAndApps(const RootParts &p, Building &b)
{
    // The mail area makes the one local mail gateway; the apps area's mail tools read through it.
    auto mail = std::make_unique<MailArea>(p.desktop, p.settings, p.notices, p.engines.secretStore(),
                                           p.backgroundTurns, p.engines);
    auto apps = std::make_unique<AppsArea>(p.desktop, p.settings, p.notices, mail->localMail());
    std::shared_ptr<const EventSource> calendar = apps->calendar();
    b.calendar = calendar;
    // The mail reader's pass reads bookings from the apps area's calendar.
    mail->useCalendar(apps->calendar());
    // The mail tools search and read Gmail through the mail area's connector.
    MailToolHooks hooks;
    hooks.search = mail->allMailSearch();
    hooks.readGmail = mail->gmailReader();
    apps->useMailHooks(std::move(hooks));
    // Attachments are read with read_file's PDF and picture readers, and so are the files the
    // document finder looks at.
    auto recognizer = std::shared_ptr<TextRecognizer>(std::make_shared<TesseractTextRecognizer>());
    b.recognizer = recognizer;
    mail->useDocumentText([recognizer](QString path) { return ReadFile::documentText(std::move(path), recognizer); });
    b.documents = std::make_unique<DocumentsArea>(p.settings, dataFolder());
    std::unique_ptr<DocumentsArea> &documents = b.documents;
    documents->useDocumentText([recognizer](QString path) { return ReadFile::documentText(std::move(path), recognizer); });
    documents->useFilePicker(std::make_shared<PortalFilePicker>(QDBusConnection::sessionBus()));
    documents->useSecrets(p.engines.secretStore());
    documents->useHomeCurrency([s = &p.settings] { return homeRegion(*s).homeCurrency(); });
    // The vault ties receipts to the ledger's payments and gathers the year-end pack from both.
    if (MoneyArea *money = areaPart<MoneyArea>(list())) {
        VaultLedger ledger;
        MoneyStore *store = &money->ledger();
        ledger.expenses = [store] { return store->stored(); };
        ledger.region = [s = &p.settings, store] {
            const HomeRegion home = homeRegion(*s, *store);
            return std::pair<QString, std::optional<QString>>{home.region, home.currency};
        };
        ledger.lookups = store->lookups();
        ledger.rates = [rates = &money->rates()] { return rates->days(); };
        documents->useLedger(std::move(ledger));
    }
    // The money tools refuse the folders read_file refuses, and the subscriptions' use comes from
    // the screen memory.
    if (MoneyArea *money = areaPart<MoneyArea>(list())) {
        money->useRefusedPaths([](const QString &path) { return ReadFile::secretReason(path, QDir::homePath()); });
        if (MemoryArea *memory = areaPart<MemoryArea>(list()))
            money->useScreenUsage([memory](QDateTime now) { return screenUsage(memory, now); });
    }
    MailLister *lister = &mail->lister();
    b.lister = lister;
    // Trips: the calendar's bookings are read from the mail area's reading store; the memory
    // tools' trips tool reads the upcoming trips.
    auto trips = std::make_unique<TripsArea>(p.settings, dataFolder(), isTestRun(), m_signalMarks.get());
    trips->useCalendarBookings(calendar, mail->readingStore());
    if (LifeArea *life = areaPart<LifeArea>(list()))
        trips->useLifeSettings(&life->lifeSettings());
    if (MemoryArea *memory = areaPart<MemoryArea>(list()))
        memory->useTrips(trips->tripSource());
    // The loose-end tool and the orders part read the mail area's open loose ends; "Reply"
    // opens the mail through the desktop's mail client (or Gmail in the browser).
    if (PaperworkArea *paperwork = areaPart<PaperworkArea>(list())) {
        auto client = std::make_shared<XdgMailClient>();
        paperwork->useLooseEnds(mail->looseEnds(), [client](LooseEnd end) -> QCoro::Task<bool> {
            const std::shared_ptr<XdgMailClient> kept = client;
            auto opening = openMessage(*kept, end.messageID, end.gmailID);
            const MailOpened opened = co_await std::move(opening);
            co_return opened != MailOpened::Nothing;
        });
    }
    measured(std::move(apps));
    measured(std::move(mail));
    measured(std::move(trips));
}

} // namespace mivel
