#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The file intake.
void RootAreas::wireIntake(const RootParts &p, Building &b)
{
    const std::shared_ptr<TextRecognizer> &recognizer = b.recognizer;
    // The file intake reads new downloads through the mail reader's file reading; locked PDFs wait
    // in the money area's locked files, their unlocked copies routed again; what was filed is told
    // in the activity log and through the notice queue.
    if (MailArea *mailArea = areaPart<MailArea>(list()))
        if (MoneyArea *money = areaPart<MoneyArea>(list())) {
            IntakeArea::Parts intake;
            intake.settings = &p.settings;
            intake.downloads = IntakeArea::downloadsFolder();
            FileReader *reader = &mailArea->fileReader();
            intake.router.readFile = [reader](QString path, QString text, std::optional<FileOrigin> mail,
                                              std::optional<QDateTime> received, QDateTime now) {
                return reader->readAsMail(std::move(path), std::move(text), std::move(mail), received, now);
            };
            intake.router.documentText = [recognizer](QString path) -> QCoro::Task<QString> {
                auto reading = ReadFile::documentText(std::move(path), recognizer);
                const std::optional<QString> text = co_await std::move(reading);
                co_return text.value_or(QString());
            };
            intake.router.isLocked = [](const QString &path) { return isPasswordLockedPdf(path); };
            LockedFiles *locked = &money->lockedFiles();
            intake.router.locked = locked;
            intake.takeOverPasswords = [locked] { return locked->takeOverPasswords(); };
            if (p.activity)
                intake.router.log = [activity = p.activity](ActivityEntry entry) { activity->add(std::move(entry)); };
            if (ProactiveArea *proactive = areaPart<ProactiveArea>(list()))
                intake.router.tell = [notices = &proactive->notices()](const FileNotice &n, const QDateTime &now) {
                    Notice notice;
                    notice.key = n.key;
                    notice.kind = Notice::Kind::Info;
                    notice.title = n.title;
                    notice.body = n.body;
                    notice.prompt = n.prompt;
                    if (notices->post(notice, now))
                        notices->deliver(now);
                };
            auto area = std::make_unique<IntakeArea>(std::move(intake));
            routeUnlockedCopies(*locked, area->router());
            // What became of a new mail's attachment is told like a download's.
            mailArea->useFileNotices([router = &area->router()](const FileRouteOutcome &outcome, const QString &file,
                                                                const FileOrigin &mail) {
                router->announce(outcome, file, mail);
            });
            // Files dropped on the life page are read by the same router; its card tells the result.
            if (LifeArea *life = areaPart<LifeArea>(list()))
                life->useFileRouter([router = &area->router()](QString path) {
                    return router->route(std::move(path), std::nullopt, QDateTime::currentDateTimeUtc(), std::nullopt,
                                         false);
                });
            measured(std::move(area));
        }
}

} // namespace mivel
