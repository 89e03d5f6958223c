// The dashboard's update control: one update at a time whoever asks (its button, Ctrl+R, the
// palette, the Mail tab), mail read first and only when reading is agreed to, then the
// dashboard's forced reload, then the end of the update.
#include "app/settingsstore.h"
#include "mail/understanding/readingpasses.h"
#include "mail/understanding/understandingstatus.h"
#include "mail/views/understandingsection.h"
#include "mail/views/updatecontrol.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

// A reader that records its passes; a held pass runs until `release`.
class HeldPasses : public QObject, public ReadingPasses
{
    Q_OBJECT
public:
    QCoro::Task<void> runPass(QDateTime, bool force, int limit) override
    {
        calls.push_back({force, limit});
        if (hold)
            co_await qCoro(this, &HeldPasses::released);
        ++finished;
    }
    void release() { Q_EMIT released(); }

    QList<std::pair<bool, int>> calls;
    bool hold = true;
    int finished = 0;

Q_SIGNALS:
    void released();
};

struct Desk {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), "updatecontroltest"};
    UnderstandingStatus status;
    HeldPasses passes;
    // What the dashboard's reload saw: whether the update was still running, and the mail read.
    QList<std::pair<bool, int>> reloads;

    std::unique_ptr<UpdateControl> control()
    {
        return std::make_unique<UpdateControl>(status, settings, &passes, [this] {
            reloads << std::pair{status.updating(), passes.finished};
        });
    }
};

TEST(DashboardUpdateControl, APressWhileUpdatingDoesNothing)
{
    Desk d;
    d.settings.setValue(kUnderstandingConsentKey, "yes");
    std::unique_ptr<UpdateControl> control = d.control();
    EXPECT_EQ(control->label(), QStringLiteral("Update"));
    int told = 0;
    QObject::connect(control.get(), &UpdateControl::updatingChanged, [&] { ++told; });

    EXPECT_TRUE(control->updateNow());
    EXPECT_TRUE(control->updating());
    EXPECT_EQ(control->label(), QStringLiteral("Updating"));
    // The second press, Ctrl+R, the palette and the Mail tab while it runs: nothing more starts.
    EXPECT_FALSE(control->updateNow());
    EXPECT_FALSE(d.control()->updateNow());
    EXPECT_FALSE(startUpdate(d.status, d.settings, &d.passes, QDateTime::currentDateTimeUtc()));
    ASSERT_EQ(d.passes.calls.size(), 1);
    EXPECT_EQ(d.passes.calls[0], (std::pair{true, 40})) << "one forced pass of at most 40 mails";
    EXPECT_TRUE(d.reloads.isEmpty()) << "the dashboard reloads after the mail is read";

    d.passes.release();
    ASSERT_TRUE(test::waitUntil([&] { return !control->updating(); }));
    // Reloaded once, after the pass and before the update ended.
    EXPECT_EQ(d.reloads, (QList<std::pair<bool, int>>{{true, 1}}));
    EXPECT_EQ(told, 2);
    EXPECT_EQ(control->label(), QStringLiteral("Update"));

    // Once it ended, a press starts the next.
    EXPECT_TRUE(control->updateNow());
    EXPECT_EQ(d.passes.calls.size(), 2);
    d.passes.release();
    ASSERT_TRUE(test::waitUntil([&] { return d.reloads.size() == 2; }));
}

// Without a yes to reading, or while reading is paused, no mail is read: the dashboard still
// reloads and the update ends.
TEST(DashboardUpdateControl, WithoutAgreedReadingOnlyTheDashboardReloads)
{
    const QList<std::pair<QVariant, bool>> cases = {{QVariant(), false}, {QVariant("no"), false}, {QVariant("yes"), true}};
    for (const auto &[consent, paused] : cases) {
        Desk d;
        if (consent.isValid())
            d.settings.setValue(kUnderstandingConsentKey, consent);
        d.settings.setValue(kUnderstandingPausedKey, paused);
        std::unique_ptr<UpdateControl> control = d.control();
        EXPECT_TRUE(control->updateNow());
        EXPECT_TRUE(d.passes.calls.isEmpty());
        EXPECT_EQ(d.reloads, (QList<std::pair<bool, int>>{{true, 0}}));
        EXPECT_FALSE(control->updating());
    }
    // No reader at all: the same.
    Desk d;
    d.settings.setValue(kUnderstandingConsentKey, "yes");
    int reloads = 0;
    UpdateControl control(d.status, d.settings, nullptr, [&reloads] { ++reloads; });
    EXPECT_TRUE(control.updateNow());
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(d.status.updating());
}

// The dashboard went (the app is closing) while mail was read: its reload isn't called, and the
// update still ends for the Mail tab.
TEST(DashboardUpdateControl, AControlGoneDuringThePassReloadsNothing)
{
    Desk d;
    d.settings.setValue(kUnderstandingConsentKey, "yes");
    std::unique_ptr<UpdateControl> control = d.control();
    ASSERT_TRUE(control->updateNow());
    control.reset();
    d.passes.release();
    ASSERT_TRUE(test::waitUntil([&] { return d.passes.finished == 1; }));
    EXPECT_TRUE(d.reloads.isEmpty());
    EXPECT_FALSE(d.status.updating());
}

// The hover help is the reader's status line when it has one, else what the control does; it
// follows the status and the settings as they change.
TEST(DashboardUpdateControl, TheHelpIsTheStatusLineWhenThereIsOne)
{
    const QString fixed = QStringLiteral("Read new mail now, add what was paid, and fetch your latest health (Ctrl+R)");
    struct Case {
        const char *name;
        bool paused;
        int queued;
        std::optional<QString> problem;
        QString help;
    };
    const Case cases[] = {
        {"paused, 1 waiting", true, 1, std::nullopt, QStringLiteral("Reading is paused: 1 email waiting")},
        {"problem, none waiting", false, 0, QStringLiteral("Your AI's key was refused."),
         QStringLiteral("Your AI's key was refused.")},
        {"nothing to say", false, 0, std::nullopt, fixed},
    };
    for (const Case &c : cases) {
        Desk d;
        d.settings.setValue(kUnderstandingConsentKey, "yes");
        d.settings.setValue(kUnderstandingPausedKey, c.paused);
        d.status.setQueued(c.queued);
        d.status.setProblem(c.problem);
        EXPECT_EQ(d.control()->help(), c.help) << c.name;
    }

    Desk d;
    d.settings.setValue(kUnderstandingConsentKey, "yes");
    std::unique_ptr<UpdateControl> control = d.control();
    QSignalSpy changed(control.get(), &UpdateControl::helpChanged);
    d.status.setQueued(3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(control->property("help").toString(), QStringLiteral("Reading 3 emails"));
    d.settings.setValue(kUnderstandingPausedKey, true);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(control->property("help").toString(), QStringLiteral("Reading is paused: 3 emails waiting"));
    d.status.setProblem(QStringLiteral("Too many requests."));
    EXPECT_GE(changed.count(), 3);
    d.settings.setValue(kUnderstandingConsentKey, "no");
    EXPECT_EQ(control->help(), fixed);
    EXPECT_EQ(UpdateControl::fixedHelp(), fixed);
}

} // namespace

#include "updatecontrol_test.moc"
