// The features that have landed, through the routing: attachments of read mail filed in a real
// folder and routed like files (a file route double says what became of them), and loose ends
// collected from a real reading store into the real loose-end files, or cleared when their
// switch is off.

#include "mail/understanding/landedhandlers.h"
#include "mail/understanding/mailrouting.h"
#include "mail/understanding/readingstore.h"

#include "app/settingsstore.h"
#include "support/coro.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mivel;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

MailSense::Reading reading(const char *kind, const char *summary = "A finding")
{
    MailSense::Reading r;
    r.kind = s(kind);
    r.summary = s(summary);
    r.read = kNow;
    return r;
}

class LabRoute : public FileRoute
{
public:
    std::optional<FileRouteOutcome> answer = FileRouteOutcome{FileOutcome::Lab{3, 1, s("City Lab")}};
    QList<FileReading> got;
    QCoro::Task<std::optional<FileRouteOutcome>> route(FileReading reading) override
    {
        got.append(reading);
        std::optional<FileRouteOutcome> result = answer;
        co_return result;
    }
};

class LandedHandlersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<ReadingStore>(dir.filePath(s("understanding.sqlite")));
        settings = std::make_unique<SettingsStore>(dir.filePath(s("config")), s("landed.test"));
        routing = std::make_unique<MailRouting>(*store, *settings, SenderCheckSources{});
        waiting = std::make_unique<WaitingFiles>(std::nullopt);
        files = std::make_unique<FileReader>(FileReader::ReadNow{}, *waiting, *settings);
        lab = std::make_shared<LabRoute>();
        files->setRoute(FileRouteKind::LabReport, lab);

        AttachmentFiler::Parts parts;
        parts.folder = dir.filePath(s("mail-files"));
        parts.automatic = [] { return true; };
        parts.attachmentText = [](QString, QByteArray) -> QCoro::Task<std::optional<QString>> {
            co_return s("Haemoglobin 9.1 g/dL");
        };
        parts.routeReading = attachmentRoute(*files);
        parts.tell = [this](AttachmentFiler::Outcome outcome, QString, QString subject, QString) -> QCoro::Task<void> {
            told.append(subject);
            toldOutcomes.append(std::any_cast<FileRouteOutcome>(outcome.detail));
            co_return;
        };
        parts.tag = [] { return s("ABC123"); };
        parts.wait = [this](QString file) { waiting->add(file); };
        filer = std::make_unique<AttachmentFiler>(parts);
        routing->registerHandler(ReadingFeature::MailFiles, std::make_shared<MailFilesHandler>(*filer));

        looseEnds = std::make_unique<LooseEndStore>(dir.path());
        LooseEndFinder::Parts finderParts;
        finderParts.store = store.get();
        finderParts.looseEnds = looseEnds.get();
        finder = std::make_unique<LooseEndFinder>(finderParts);
        looseEndsHandler = std::make_shared<LooseEndsHandler>(*finder, *looseEnds);
        routing->registerHandler(ReadingFeature::LooseEnds, looseEndsHandler);
    }

    MailItem labMail(qint64 secondsAgo)
    {
        MailItem item;
        item.header.ref = MailHeader::Local{7, 1};
        item.header.messageID = s("<results@citylab.example>");
        item.header.subject = s("Your results");
        item.header.sender = s("City Lab <results@citylab.example>");
        item.header.received = kNow.addSecs(-secondsAgo);
        item.subject = item.header.subject;
        item.body = s("Your results are attached.");
        item.files.append({s("notes.pkpass"), QByteArray("PK")});
        item.files.append({s("Result 1/2.pdf"), QByteArray("%PDF-1.4\n")});
        return item;
    }

    QStringList filed() const { return QDir(dir.filePath(s("mail-files"))).entryList(QDir::Files); }

    QTemporaryDir dir;
    std::unique_ptr<ReadingStore> store;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MailRouting> routing;
    std::unique_ptr<WaitingFiles> waiting;
    std::unique_ptr<FileReader> files;
    std::shared_ptr<LabRoute> lab;
    std::unique_ptr<AttachmentFiler> filer;
    std::unique_ptr<LooseEndStore> looseEnds;
    std::unique_ptr<LooseEndFinder> finder;
    std::shared_ptr<LooseEndsHandler> looseEndsHandler;
    QStringList told;
    QList<FileRouteOutcome> toldOutcomes;
};

TEST_F(LandedHandlersTest, ALabReportAttachmentIsFiledAndRoutedLikeAFile)
{
    struct Case {
        const char *name;
        bool old;
        std::optional<FileRouteOutcome> answer;
        bool kept;
        bool toldUser;
        bool waits = false;
    };
    const QList<Case> cases{
        {"new mail", false, FileRouteOutcome{FileOutcome::Lab{3, 1, s("City Lab")}}, true, true},
        {"old mail: filed quietly", true, FileRouteOutcome{FileOutcome::Lab{3, 1, s("City Lab")}}, true, false},
        {"needs the user", false, FileRouteOutcome{FileOutcome::LabNeedsYou{}}, true, true},
        {"placed nowhere", false, FileRouteOutcome{FileOutcome::Nothing{}}, false, false},
        {"no route took it: kept, waiting", false, std::nullopt, true, false, true},
    };
    for (const Case &c : cases) {
        QDir(dir.filePath(s("mail-files"))).removeRecursively();
        (void)waiting->takeAll();
        lab->got.clear();
        lab->answer = c.answer;
        told.clear();
        const MailItem item = labMail(c.old ? 5 * 86400 : 3600);
        test::await(routing->routeReadings({reading("lab_report", "Blood test results")}, item, c.old, kNow));
        ASSERT_EQ(lab->got.size(), 1) << c.name;
        const FileReading &got = lab->got.first();
        EXPECT_TRUE(got.fromMail) << c.name;
        EXPECT_EQ(got.text, s("Haemoglobin 9.1 g/dL")) << c.name;
        EXPECT_EQ(got.mail.sense->summary, s("Blood test results")) << c.name;
        EXPECT_TRUE(got.file.endsWith(s("-ABC123-Result 1-2.pdf"))) << got.file.toStdString();
        EXPECT_EQ(filed().size(), c.kept ? 1 : 0) << c.name;
        const QList<WaitingFile> waits = waiting->files();
        EXPECT_EQ(waits.size(), c.waits ? 1 : 0) << c.name;
        if (c.waits && !waits.isEmpty())
            EXPECT_EQ(waits.first().path, got.file) << c.name;
        EXPECT_EQ(told.size(), c.toldUser ? 1 : 0) << c.name;
        if (c.toldUser)
            EXPECT_EQ(toldOutcomes.last(), *c.answer) << c.name;
    }
}

TEST_F(LandedHandlersTest, LooseEndsAreCollectedAfterEachPassOrCleared)
{
    MailHeader header;
    header.ref = MailHeader::Local{9, 1};
    header.messageID = s("<question@friend.example>");
    header.subject = s("Re: Saturday?");
    header.sender = s("Ana Lopez <ana@friend.example>");
    header.received = kNow.addDays(-3);
    ASSERT_EQ(store->queue({{header, std::nullopt}}), 1);
    MailSense::Reading waitingReading = reading("waiting", "Ana asks about Saturday");
    waitingReading.certainty = s("sure");
    waitingReading.ask = s("Are you coming on Saturday?");
    store->markRead({waitingReading}, header.messageKey(), kNow);

    test::await(routing->applyRecentReadings(kNow));
    const QList<LooseEnd> open = looseEnds->open();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().id, header.messageKey());
    EXPECT_EQ(open.first().question, s("Are you coming on Saturday?"));
    EXPECT_EQ(looseEndsHandler->lastCollected(), kNow);

    // Gathered again only four hours on, and not while the screen is locked.
    bool locked = false;
    looseEndsHandler->setScreenLocked([&locked] { return locked; });
    const struct {
        qint64 after;
        bool locked;
        QDateTime collected;
    } passes[] = {
        {60, false, kNow},
        {LooseEndsHandler::kGatherEverySeconds, false, kNow},
        {LooseEndsHandler::kGatherEverySeconds + 60, true, kNow},
        {LooseEndsHandler::kGatherEverySeconds + 120, false, kNow.addSecs(LooseEndsHandler::kGatherEverySeconds + 120)},
    };
    for (const auto &pass : passes) {
        locked = pass.locked;
        test::await(routing->applyRecentReadings(kNow.addSecs(pass.after)));
        EXPECT_EQ(looseEndsHandler->lastCollected(), pass.collected) << pass.after;
        EXPECT_EQ(looseEnds->open().size(), 1) << "kept between gatherings";
    }

    settings->setValue(s("life.looseEnds"), false);
    const QDateTime last = looseEndsHandler->lastCollected();
    test::await(routing->applyRecentReadings(last.addSecs(60)));
    EXPECT_TRUE(looseEnds->open().isEmpty());
    EXPECT_EQ(looseEndsHandler->lastCollected(), last); // not collected while off
    EXPECT_TRUE(routing->problems().isEmpty());
}

} // namespace
