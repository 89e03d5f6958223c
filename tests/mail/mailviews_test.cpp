// The mail views' models: the consent window, "What your AI reads" with the Update control, the
// local mail section and the Gmail section with its guide (against a loopback Google), the
// Gmail walk of the mail listing, and the views themselves loaded in a QML engine.
#include "app/settingsstore.h"
#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmailkeys.h"
#include "mail/gmail/gmaillookback.h"
#include "mail/gmail/gmailsignin.h"
#include "mail/gmail/gmailsignins.h"
#include "mail/skiplists.h"
#include "mail/understanding/readingpasses.h"
#include "mail/understanding/understandingstatus.h"
#include "mail/views/consentview.h"
#include "mail/views/gmailsection.h"
#include "mail/views/localmailsection.h"
#include "mail/views/understandingsection.h"
#include "platform/memorysecretstore.h"
#include "support/coro.h"
#include "support/layoutcheck.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"
#include "support/switchpixels.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uikit.h"
#include "ui/uiservices.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::LoopbackServer;
using Script = LoopbackServer::Script;

namespace {

// A reader that records its passes; a held pass runs until `release`.
class FakePasses : public QObject, public ReadingPasses
{
    Q_OBJECT
public:
    struct Call {
        bool force;
        int limit;
        QString consent; // the stored answer when the pass started
        bool windowClosed;
    };
    explicit FakePasses(SettingsStore &settings) : m_settings(settings) {}

    QCoro::Task<void> runPass(QDateTime, bool force, int limit) override
    {
        calls.push_back({force, limit, m_settings.stringValue(kUnderstandingConsentKey), windowClosed});
        if (hold)
            co_await qCoro(this, &FakePasses::released);
        ++finished;
    }
    void release() { Q_EMIT released(); }

    QList<Call> calls;
    bool hold = false;
    bool windowClosed = false;
    int finished = 0;

Q_SIGNALS:
    void released();

private:
    SettingsStore &m_settings;
};

struct Settings {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), "mailviewstest"};
};

QList<MailAccounts::Account> someAccounts()
{
    return {{"Work", {"me@work.example", "boss@work.example"}, true},
            {"Home", {}, true},
            {"Old", {"old@example.org"}, false}};
}

ConsentView::AccountList listing(std::optional<QList<MailAccounts::Account>> accounts)
{
    return [accounts]() -> QCoro::Task<std::optional<QList<MailAccounts::Account>>> { co_return accounts; };
}

QStringList column(const QVariantList &rows, const char *key)
{
    QStringList values;
    for (const QVariant &row : rows)
        values << row.toMap().value(QString::fromLatin1(key)).toString();
    return values;
}

} // namespace

// ---- skip lists

TEST(MailSkipLists, OffTwiceKeepsOneEntryAndOnRemovesEveryCopy)
{
    Settings s;
    const QString key = kSkippedAccountsKey;
    skiplist::setIncluded(s.settings, key, "Work", false);
    skiplist::setIncluded(s.settings, key, "Work", false);
    EXPECT_EQ(skiplist::read(s.settings, key), QStringList{"Work"});

    s.settings.setValue(key, QStringList{"Work", "Home", "Work", "Club", "Work"});
    skiplist::setIncluded(s.settings, key, "Work", true);
    EXPECT_EQ(skiplist::read(s.settings, key), (QStringList{"Home", "Club"}));
}

TEST(MailSkipLists, AKeyHoldingNoListReadsAsEmpty)
{
    Settings s;
    for (const QVariant &value : {QVariant("Work"), QVariant(3), QVariant(true)}) {
        s.settings.setValue(kSkippedGmailListKey, value);
        EXPECT_TRUE(skiplist::read(s.settings, kSkippedGmailListKey).isEmpty()) << value.toString().toStdString();
        EXPECT_TRUE(skiplist::included(s.settings, kSkippedGmailListKey, "Work"));
    }
}

// ---- consent window

TEST(ConsentWindow, ListsAccountsByFirstAddressOrNameAndGmailAddresses)
{
    Settings s;
    s.settings.setValue(kSkippedAccountsKey, QStringList{"Home"});
    ConsentView view(s.settings, listing(someAccounts()), {"me@gmail.com"}, nullptr);
    EXPECT_TRUE(view.accountsShown()); // Gmail alone before the list is read
    view.refresh();
    test::await(view.refreshed());
    EXPECT_EQ(column(view.accounts(), "label"), (QStringList{"me@work.example", "Home", "old@example.org"}));
    // An account switched off in the desktop's settings still gets an ordinary switch here.
    EXPECT_EQ(column(view.accounts(), "on"), (QStringList{"true", "false", "true"}));
    EXPECT_EQ(column(view.gmail(), "label"), QStringList{"me@gmail.com · Gmail"});
}

TEST(ConsentWindow, AccountsSharingTheStoresAddressesAreNamed)
{
    Settings s;
    const QList<MailAccounts::Account> local = {{"personal", {"me@example.org"}, true},
                                                {"work", {"me@example.org"}, true},
                                                {"club", {"club@example.org"}, true}};
    ConsentView view(s.settings, listing(local), {}, nullptr);
    view.refresh();
    test::await(view.refreshed());
    EXPECT_EQ(column(view.accounts(), "label"), (QStringList{"personal", "work", "club@example.org"}));
}

TEST(ConsentWindow, NoAccountsAnywhereHidesTheBlock)
{
    Settings s;
    for (const auto &accounts : {std::optional<QList<MailAccounts::Account>>{}, std::optional(QList<MailAccounts::Account>{})}) {
        ConsentView view(s.settings, listing(accounts), {}, nullptr);
        view.refresh();
        test::await(view.refreshed());
        EXPECT_FALSE(view.accountsShown());
    }
}

TEST(ConsentWindow, SwitchesHoldWhenTheWindowIsJustClosed)
{
    Settings s;
    ConsentView view(s.settings, listing(someAccounts()), {"me@gmail.com", "two@gmail.com"}, nullptr);
    view.setAccountIncluded("Work", false);
    view.setAccountIncluded("Work", false);
    view.setGmailIncluded("two@gmail.com", false);
    EXPECT_EQ(s.settings.object(kSkippedAccountsKey)->toStringList(), QStringList{"Work"});
    EXPECT_EQ(s.settings.object(kSkippedGmailListKey)->toStringList(), QStringList{"two@gmail.com"});
    // No answer was given: the window comes back at a later launch.
    EXPECT_EQ(understandingConsent(s.settings), UnderstandingConsent::Unasked);
    view.setGmailIncluded("two@gmail.com", true);
    EXPECT_TRUE(s.settings.object(kSkippedGmailListKey)->toStringList().isEmpty());
}

TEST(ConsentWindow, YesIsStoredBeforeTheWindowClosesAndBeforeTheForcedPass)
{
    Settings s;
    FakePasses passes(s.settings);
    ConsentView view(s.settings, listing({}), {}, &passes);
    QString consentWhenClosed;
    QObject::connect(&view, &ConsentView::done, [&] {
        consentWhenClosed = s.settings.stringValue(kUnderstandingConsentKey);
        passes.windowClosed = true;
    });
    view.agree();
    EXPECT_EQ(consentWhenClosed, "yes");
    ASSERT_EQ(passes.calls.size(), 1);
    EXPECT_TRUE(passes.calls[0].force);
    EXPECT_EQ(passes.calls[0].limit, 200);
    EXPECT_EQ(passes.calls[0].consent, "yes");
    EXPECT_TRUE(passes.calls[0].windowClosed);
}

TEST(ConsentWindow, AnswersWithoutAReaderAreRecordedAndNotNowStartsNothing)
{
    Settings s;
    {
        ConsentView view(s.settings, listing({}), {}, nullptr);
        int closed = 0;
        QObject::connect(&view, &ConsentView::done, [&] { ++closed; });
        view.agree();
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(understandingConsent(s.settings), UnderstandingConsent::Yes);
    }
    FakePasses passes(s.settings);
    ConsentView view(s.settings, listing({}), {}, &passes);
    view.notNow();
    EXPECT_EQ(s.settings.stringValue(kUnderstandingConsentKey), "no");
    EXPECT_TRUE(passes.calls.isEmpty());
}

// ---- what your AI reads, and the Update control

TEST(UnderstandingSettings, SwitchesWriteOnlyTheirOwnSetting)
{
    Settings s;
    UnderstandingStatus status;
    s.settings.setValue(kUnderstandingConsentKey, "yes");
    s.settings.setValue(kUnderstandingPausedKey, true);
    UnderstandingSection section(s.settings, status, nullptr);
    EXPECT_TRUE(section.on());
    EXPECT_TRUE(section.paused());
    section.setOn(false);
    EXPECT_EQ(s.settings.stringValue(kUnderstandingConsentKey), "no");
    section.setOn(true);
    EXPECT_EQ(s.settings.stringValue(kUnderstandingConsentKey), "yes");
    EXPECT_TRUE(s.settings.boolValue(kUnderstandingPausedKey)); // untouched by either
    section.setPaused(false);
    EXPECT_EQ(s.settings.object(kUnderstandingPausedKey), std::optional<QVariant>(false));
}

// The wide switch reads the whole mail and medical documents: turned on by hand it asks first,
// once, saying what it lets the AI read; only a yes turns reading on. Off is at once.
TEST(UnderstandingSettings, TheWideSwitchAsksBeforeItTurnsReadingOn)
{
    Settings s;
    UnderstandingStatus status;
    UnderstandingSection section(s.settings, status, nullptr);
    int asked = 0;
    QObject::connect(&section, &UnderstandingSection::askingChanged, [&] { asked += section.asking() ? 1 : 0; });
    section.request(true);
    EXPECT_TRUE(section.asking());
    EXPECT_FALSE(section.on());
    EXPECT_FALSE(s.settings.object(kUnderstandingConsentKey).has_value()); // nothing written yet
    section.request(true); // a second press while asking asks nothing more
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(UnderstandingSection::questionDetail().contains("whole mail"));
    EXPECT_TRUE(UnderstandingSection::questionDetail().contains("medical"));
    section.answer(false);
    EXPECT_FALSE(section.asking());
    EXPECT_FALSE(section.on());
    EXPECT_FALSE(s.settings.object(kUnderstandingConsentKey).has_value());
    section.request(true);
    section.answer(true);
    EXPECT_TRUE(section.on());
    EXPECT_EQ(s.settings.stringValue(kUnderstandingConsentKey), "yes");
    EXPECT_EQ(asked, 2);
    section.request(false);
    EXPECT_FALSE(section.on());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(s.settings.stringValue(kUnderstandingConsentKey), "no");
}

TEST(UnderstandingSettings, AnAnswerGivenElsewhereShowsWhileTheSectionIsOpen)
{
    Settings s;
    UnderstandingStatus status;
    s.settings.setValue(kUnderstandingPausedKey, true);
    UnderstandingSection section(s.settings, status, nullptr);
    EXPECT_FALSE(section.on());
    EXPECT_EQ(section.statusLine(), "");
    ConsentView window(s.settings, listing({}), {}, nullptr);
    window.agree();
    EXPECT_TRUE(section.on());
    EXPECT_EQ(section.statusLine(), "Reading is paused");
}

TEST(UnderstandingSettings, StatusLineFollowsTheReaderAndThePause)
{
    Settings s;
    UnderstandingStatus status;
    s.settings.setValue(kUnderstandingConsentKey, "yes");
    UnderstandingSection section(s.settings, status, nullptr);
    int told = 0;
    QObject::connect(&section, &UnderstandingSection::statusLineChanged, [&] { ++told; });
    EXPECT_EQ(section.statusLine(), "");
    EXPECT_EQ(section.updateHelp(), UnderstandingSection::defaultUpdateHelp());
    status.setQueued(12);
    EXPECT_EQ(section.statusLine(), "Reading 12 emails");
    section.setPaused(true);
    EXPECT_EQ(section.statusLine(), "Reading is paused: 12 emails waiting");
    EXPECT_EQ(section.updateHelp(), "Reading is paused: 12 emails waiting");
    EXPECT_GE(told, 2);
    // Mail that couldn't be read is said, with why, and the line follows it.
    section.setPaused(false);
    status.setQueued(0);
    told = 0;
    status.setUnreadable(3, "your AI's answers couldn't be understood");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(section.statusLine(), "3 emails couldn't be read (your AI's answers couldn't be understood). Update tries them again.");
    status.setQueued(2);
    EXPECT_EQ(section.statusLine(),
              "Reading 2 emails · 3 emails couldn't be read (your AI's answers couldn't be understood). Update tries them again.");
}

TEST(UpdateControl, OneUpdateAtATimeWhoeverAsks)
{
    Settings s;
    UnderstandingStatus status;
    s.settings.setValue(kUnderstandingConsentKey, "yes");
    FakePasses passes(s.settings);
    passes.hold = true;
    UnderstandingSection first(s.settings, status, &passes);
    UnderstandingSection second(s.settings, status, &passes);
    ASSERT_TRUE(first.updateShown());
    first.update();
    EXPECT_TRUE(status.updating());
    EXPECT_TRUE(second.updating());
    second.update();
    first.update();
    EXPECT_FALSE(startUpdate(status, s.settings, &passes, QDateTime::currentDateTimeUtc()));
    ASSERT_EQ(passes.calls.size(), 1);
    EXPECT_TRUE(passes.calls[0].force);
    EXPECT_EQ(passes.calls[0].limit, 40);
    passes.release();
    ASSERT_TRUE(test::waitUntil([&] { return passes.finished == 1; }));
    EXPECT_FALSE(status.updating());
    second.update(); // a new update once the last one ended
    EXPECT_EQ(passes.calls.size(), 2);
    passes.release();
    ASSERT_TRUE(test::waitUntil([&] { return passes.finished == 2; }));
}

TEST(UpdateControl, WithoutEnabledReadingTheUpdateSkipsThePassAndStillEnds)
{
    const QList<std::pair<QVariant, bool>> cases = {{QVariant("yes"), true}, {QVariant("no"), false}, {QVariant(), false}};
    for (const auto &[consent, paused] : cases) {
        Settings s;
        UnderstandingStatus status;
        if (consent.isValid())
            s.settings.setValue(kUnderstandingConsentKey, consent);
        s.settings.setValue(kUnderstandingPausedKey, paused);
        FakePasses passes(s.settings);
        EXPECT_TRUE(startUpdate(status, s.settings, &passes, QDateTime::currentDateTimeUtc()));
        EXPECT_TRUE(passes.calls.isEmpty());
        EXPECT_FALSE(status.updating());
    }
}

TEST(UpdateControl, HiddenWithoutAReader)
{
    Settings s;
    UnderstandingStatus status;
    s.settings.setValue(kUnderstandingConsentKey, "yes");
    UnderstandingSection section(s.settings, status, nullptr);
    EXPECT_FALSE(section.updateShown());
    section.update();
    EXPECT_FALSE(status.updating());
}

// ---- local mail section

namespace {

LocalMailSection::Probe probeOf(QList<LocalMailProbe> *answers, int *looks)
{
    return [answers, looks]() -> QCoro::Task<LocalMailProbe> {
        ++*looks;
        LocalMailProbe probe = answers->size() > 1 ? answers->takeFirst() : answers->first();
        co_return probe;
    };
}

} // namespace

TEST(LocalMailSettings, AccessStatesInWords)
{
    struct Case {
        LocalMailProbe::Access access;
        QString detail, state, text, symbol, tone;
    };
    const QList<Case> cases = {
        {LocalMailProbe::Access::Ready, {}, "ready", "Set up · Mivel can read it", "checkmark.circle.fill", "green"},
        {LocalMailProbe::Access::NotSetUp, {}, "notSetUp", "Not set up", "exclamationmark.triangle.fill", "orange"},
        {LocalMailProbe::Access::Busy, {}, "busy", "Busy · Mivel looks again in a few minutes", "moon.zzz", "secondary"},
        {LocalMailProbe::Access::Problem, "The mail index couldn't be searched.", "problem",
         "Couldn't tell (The mail index couldn't be searched.)", "questionmark.circle", "secondary"},
    };
    for (const Case &c : cases) {
        Settings s;
        QList<LocalMailProbe> answers{{c.access, c.detail, std::nullopt}};
        int looks = 0;
        LocalMailSection section(s.settings, probeOf(&answers, &looks), {});
        EXPECT_EQ(section.access(), "checking");
        test::await(section.look());
        EXPECT_EQ(section.access(), c.state);
        EXPECT_EQ(section.accessText(), c.text);
        EXPECT_EQ(section.accessSymbol(), c.symbol);
        EXPECT_EQ(section.accessTone(), c.tone);
    }
}

TEST(LocalMailSettings, AccountRowsAndTheirSwitches)
{
    Settings s;
    s.settings.setValue(kSkippedAccountsKey, QStringList{"Old", "Home"});
    QList<MailAccounts::Account> accounts = someAccounts();
    accounts << MailAccounts::Account{"Gmail", {"x@gmail.com"}, true};
    QList<LocalMailProbe> answers{{LocalMailProbe::Access::Ready, {}, accounts}};
    int looks = 0;
    LocalMailSection section(s.settings, probeOf(&answers, &looks), {});
    test::await(section.look());
    const QVariantList rows = section.accounts();
    EXPECT_EQ(column(rows, "title"), (QStringList{"Work", "Home", "Old", "Gmail"}));
    EXPECT_EQ(column(rows, "detail"),
              (QStringList{"me@work.example, boss@work.example", "", "Off in Online Accounts", "x@gmail.com"}));
    EXPECT_EQ(column(rows, "on"), (QStringList{"true", "false", "false", "true"}));
    EXPECT_EQ(column(rows, "enabled"), (QStringList{"true", "true", "false", "true"}));
    // An account switched off in the desktop's settings can't be changed here, and keeps its entry.
    section.setIncluded("Old", true);
    section.setIncluded("Home", true);
    section.setIncluded("Work", false);
    section.setIncluded("Work", false);
    EXPECT_EQ(skiplist::read(s.settings, kSkippedAccountsKey), (QStringList{"Old", "Work"}));
}

TEST(LocalMailSettings, ProviderLabelsBeforeTheName)
{
    struct Case {
        MailAccounts::Account account;
        QString title;
    };
    const QList<Case> cases = {
        {{"Work", {"me@gmail.com"}, true}, "Gmail · Work"},
        {{"iCloud", {"me@icloud.com"}, true}, "iCloud"},
        {{"Club", {"me@club.example"}, true}, "Club"},
        {{"Mine", {}, true}, "Mine"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LocalMailSection::title(c.account), c.title) << c.account.name.toStdString();
}

TEST(LocalMailSettings, AListOnceReadStaysWhenALaterLookFails)
{
    Settings s;
    QList<LocalMailProbe> answers{{LocalMailProbe::Access::Ready, {}, someAccounts()},
                                  {LocalMailProbe::Access::Problem, "The mail index couldn't be searched.", std::nullopt}};
    int looks = 0;
    LocalMailSection section(s.settings, probeOf(&answers, &looks), {});
    test::await(section.look());
    test::await(section.look());
    EXPECT_EQ(section.access(), "problem");
    EXPECT_EQ(column(section.accounts(), "name"), (QStringList{"Work", "Home", "Old"}));
}

TEST(LocalMailSettings, LooksEveryThreeSecondsOnlyWhileShown)
{
    Settings s;
    QList<LocalMailProbe> answers{{LocalMailProbe::Access::Ready, {}, someAccounts()},
                                  {LocalMailProbe::Access::Busy, {}, someAccounts()}};
    int looks = 0;
    LocalMailSection section(s.settings, probeOf(&answers, &looks), {});
    int rowsMade = 0;
    QObject::connect(&section, &LocalMailSection::accountsChanged, [&] { ++rowsMade; });
    section.setWatching(true);
    ASSERT_TRUE(test::waitUntil([&] { return looks == 1; }));
    EXPECT_EQ(section.accounts().size(), 3);
    QTest::qWait(2500);
    EXPECT_EQ(looks, 1);
    ASSERT_TRUE(test::waitUntil([&] { return looks == 2; }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(section.access(), "busy");
    EXPECT_EQ(section.accounts().size(), 3);
    EXPECT_EQ(rowsMade, 1); // the same list isn't drawn again
    section.setWatching(false);
    QTest::qWait(3500);
    EXPECT_EQ(looks, 2);
}

// ---- Gmail section, against a loopback Google

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct Google {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), "gmailsectiontest"};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    gmail::SignInStore signIns{secrets, folder.path()};
    QNetworkAccessManager network;
    QNetworkAccessManager browserNetwork;
    LoopbackServer server;
    std::unique_ptr<gmail::Connector> connector;
    std::unique_ptr<gmail::GoogleSignIn> signIn;
    QString user = "me@example.org";
    QString challenge;
    int code = 0;
    QList<QByteArray> revoked;
    QList<QUrl> opened;

    Google()
    {
        settings.setValue(gmail::kApiHostKey, server.url().toString());
        settings.setValue(gmail::kTokenHostKey, server.url().toString());
        settings.setValue(gmail::kAuthHostKey, server.url().toString());
        connector = std::make_unique<gmail::Connector>(gmail::Connector::Services{&network, &settings, &signIns, {}});
        signIn = std::make_unique<gmail::GoogleSignIn>(connector.get(), [this](const QUrl &address) {
            QNetworkReply *reply = browserNetwork.get(QNetworkRequest(address)); // follows the redirect
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
            return true;
        }, freePort(), std::chrono::seconds(10));
        server.route("/o/oauth2/v2/auth", [this](const LoopbackServer::Request &r) {
            const QUrlQuery query(QUrl::fromEncoded("http://x" + r.target));
            challenge = query.queryItemValue("code_challenge", QUrl::FullyDecoded);
            QUrl back(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
            QUrlQuery answer;
            answer.addQueryItem("code", QString("4/code-%1").arg(++code));
            answer.addQueryItem("state", query.queryItemValue("state"));
            back.setQuery(answer);
            return Script::complete(302, {}, "text/plain", {{"Location", back.toEncoded()}});
        });
        server.route("/token", [this](const LoopbackServer::Request &r) {
            const QUrlQuery form(QString::fromUtf8(r.body));
            const QString verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded);
            const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
            if (digest != challenge.toUtf8() || form.queryItemValue("client_secret") != "s3cret")
                return Script::complete(400, R"({"error":"invalid_grant","error_description":"Bad verifier"})");
            return Script::complete(200, R"({"access_token":"at-)" + user.toUtf8() + R"(","refresh_token":"rt-)"
                                             + user.toUtf8() + R"(","expires_in":3599})");
        });
        server.route("/revoke", [this](const LoopbackServer::Request &r) {
            revoked.push_back(r.body);
            return Script::complete(200, "{}");
        });
        server.route("/gmail/v1/users/me/profile", [this](const LoopbackServer::Request &) {
            return Script::complete(200, R"({"emailAddress":")" + user.toUtf8() + R"(","historyId":"4242"})");
        });
    }

    std::unique_ptr<gmail::GmailSection> section()
    {
        return std::make_unique<gmail::GmailSection>(settings, *connector, *signIn, signIns,
                                                     [this](const QUrl &site) { opened << site; });
    }
};

} // namespace

TEST(GmailSettings, TheDirectRoadFromTypedClientToConnected)
{
    Google g;
    auto section = g.section();
    EXPECT_EQ(section->layout(), "local");
    EXPECT_EQ(section->header(), "Gmail, directly (advanced)");
    section->showDirect();
    EXPECT_EQ(section->layout(), "direct");
    // Blanks alone keep Connect disabled; surrounding blanks are stored trimmed.
    section->setClientID("   \t ");
    section->setSecret("s3cret");
    EXPECT_FALSE(section->canConnect());
    section->setClientID("  123-abc.apps.googleusercontent.com  ");
    section->setSecret(" s3cret ");
    EXPECT_TRUE(section->canConnect());
    EXPECT_EQ(g.settings.stringValue(gmail::kClientIDKey), "123-abc.apps.googleusercontent.com");

    section->connectGmail();
    EXPECT_TRUE(section->busy());
    EXPECT_FALSE(section->canConnect());
    test::await(section->settled());
    EXPECT_FALSE(section->failed()) << section->message().toStdString();
    EXPECT_EQ(section->message(), "Gmail is connected as me@example.org. Mivel reads it from now on.");
    EXPECT_EQ(section->layout(), "connected");
    EXPECT_EQ(section->header(), "Gmail");
    EXPECT_EQ(section->connectedText(), "Connected as me@example.org");
}

TEST(GmailSettings, AnotherAccountThenTheSameAgainNeverRevokesTheConnectedOne)
{
    Google g;
    gmail::saveClientID(g.settings, "123-abc.apps.googleusercontent.com");
    g.connector->saveClientSecret("s3cret");
    auto section = g.section();
    section->connectAnother();
    test::await(section->settled());
    ASSERT_FALSE(section->failed()) << section->message().toStdString();
    EXPECT_EQ(section->message(), "me@example.org is connected too. Mivel reads every Gmail account connected here.");

    g.user = "two@example.org";
    section->connectAnother();
    test::await(section->settled());
    ASSERT_FALSE(section->failed()) << section->message().toStdString();
    EXPECT_EQ(column(section->others(), "label"), QStringList{"two@example.org"});

    // The same address once more: refused, and the grant it shares with the connected account stays.
    section->connectAnother();
    test::await(section->settled());
    EXPECT_TRUE(section->failed());
    EXPECT_FALSE(section->message().isEmpty());
    QTest::qWait(200);
    EXPECT_TRUE(g.revoked.isEmpty());
    EXPECT_EQ(g.connector->connectedAddresses(), (QStringList{"me@example.org", "two@example.org"}));
    EXPECT_EQ(column(section->others(), "label"), QStringList{"two@example.org"});

    // Disconnecting the further account revokes its own token and clears the result line.
    section->disconnectOther("gmail-2");
    EXPECT_EQ(section->message(), "");
    EXPECT_FALSE(section->failed());
    EXPECT_TRUE(section->others().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return g.revoked.size() == 1; }));
    EXPECT_TRUE(g.revoked[0].contains("rt-two%40example.org"));
}

TEST(GmailSettings, EndedSignInsShowAsExpired)
{
    Google g;
    const auto connect = [&](const QString &id, const QString &refresh, const QString &address) {
        g.connector->saveTokens(id, gmail::Tokens{"at", refresh, QDateTime::currentDateTimeUtc().addSecs(3600)});
        gmail::setAddress(g.settings, id, address);
    };
    connect("gmail", "rt-1", "");
    connect("gmail-2", "rt-2", "");
    connect("gmail-3", "rt-3", "three@example.org");
    g.settings.setValue(gmail::kAccountsKey, QStringList{"gmail-2", "gmail-3", "gmail-4"});
    auto section = g.section();
    EXPECT_EQ(section->layout(), "connected");
    EXPECT_EQ(section->connectedText(), "Connected");
    // gmail-4 is listed but holds no tokens: not shown.
    EXPECT_EQ(column(section->others(), "label"), (QStringList{"Another Gmail", "three@example.org"}));

    g.connector->noteRenewalRefused("gmail-2", "rt-2");
    g.connector->noteRenewalRefused("gmail", "rt-1");
    section->reload();
    EXPECT_EQ(column(section->others(), "label"), (QStringList{"Gmail — sign-in expired", "three@example.org"}));
    // The first account's end shows the direct form with its own row, under the header "Gmail".
    EXPECT_EQ(section->layout(), "direct");
    EXPECT_TRUE(section->connected());
    EXPECT_TRUE(section->expired());
    EXPECT_EQ(section->header(), "Gmail");

    section->disconnect();
    EXPECT_FALSE(section->connected());
    EXPECT_EQ(section->layout(), "local");
}

TEST(GmailSettings, AFailedConnectShowsItsWordsUntilADisconnect)
{
    Google g;
    auto section = g.section();
    section->showDirect();
    section->connectGmail(); // no client at all
    test::await(section->settled());
    EXPECT_TRUE(section->failed());
    EXPECT_FALSE(section->message().isEmpty());
    EXPECT_EQ(section->layout(), "direct");
    section->disconnect();
    EXPECT_EQ(section->message(), "");
    EXPECT_FALSE(section->failed());
    EXPECT_EQ(section->layout(), "direct"); // advanced stays for the section's life
}

TEST(GmailSetupGuide, EightNumberedStepsAndTheConsoleButton)
{
    Google g;
    auto section = g.section();
    const QStringList steps = section->guideSteps();
    ASSERT_EQ(steps.size(), 8);
    EXPECT_TRUE(steps[0].startsWith("Sign in at **console.cloud.google.com** with your Gmail account"));
    EXPECT_TRUE(steps[6].startsWith("Paste the **Client ID** and **Client Secret** below"));
    EXPECT_EQ(gmail::gmailSetup().before.size(), 6);
    EXPECT_EQ(section->guideButton(), "Open console.cloud.google.com");
    section->openGuideSite();
    ASSERT_EQ(g.opened.size(), 1);
    EXPECT_EQ(g.opened[0].scheme(), "https");
    EXPECT_EQ(g.opened[0].host(), "console.cloud.google.com");
    EXPECT_EQ(section->clientIDPlaceholder(), "…apps.googleusercontent.com");
}

TEST(GmailSetupGuide, ButtonTitleFromTheSite)
{
    const QList<std::pair<QString, QString>> cases = {
        {"https://console.cloud.google.com/apis", "Open console.cloud.google.com"},
        {"not an address", "Open not an address"},
        {"mailto:me@example.org", "Open mailto:me@example.org"},
        {"", "Open "},
    };
    for (const auto &[site, title] : cases)
        EXPECT_EQ(gmail::openSiteTitle(site), title) << site.toStdString();
}

// ---- the Gmail walk of the mail listing

namespace {

class MemoryQueue final : public MailQueue
{
public:
    bool contains(const QString &key) override { return keys.contains(key); }
    void add(const QueuedMail &mail) override { keys.insert(mail.header.messageKey()); }
    std::optional<QString> mark(const QString &name) override
    {
        return marks.contains(name) ? std::optional(marks.value(name)) : std::nullopt;
    }
    void setMark(const QString &name, const QString &value) override { marks.insert(name, value); }
    int waitingBefore(const QDateTime &, int) override { return 0; }

    QSet<QString> keys;
    QHash<QString, QString> marks;
};

class CountingQueue final : public gmail::ReadingQueue
{
public:
    void add(const QList<MailHeader> &headers) override { added += int(headers.size()); }
    int added = 0;
};

} // namespace

TEST(GmailWalk, SkipsSwitchedOffAddressesAndMovesTheWeekBack)
{
    Google g;
    QList<QByteArray> searchedBy; // the bearer of each search
    QList<QString> queries;
    g.server.route("/gmail/v1/users/me/messages", [&](const LoopbackServer::Request &r) {
        searchedBy << r.header("authorization");
        queries << QUrlQuery(QUrl::fromEncoded("http://x" + r.target)).queryItemValue("q", QUrl::FullyDecoded);
        return Script::complete(200, R"({"resultSizeEstimate":0})");
    });
    const auto connect = [&](const QString &id, const QString &address) {
        g.connector->saveTokens(id, gmail::Tokens{"at-" + id, "rt-" + id, QDateTime::currentDateTimeUtc().addSecs(3600)});
        gmail::setAddress(g.settings, id, address);
    };
    connect("gmail", "me@gmail.com");
    connect("gmail-2", "work@gmail.com");
    g.settings.setValue(gmail::kAccountsKey, QStringList{"gmail-2"});
    g.settings.setValue(gmail::kSkippedGmailKey, QStringList{"work@gmail.com"});

    CountingQueue found;
    gmail::GmailConnection walk(*g.connector, g.settings, found);
    MemoryQueue queue;
    ASSERT_TRUE(walk.signedIn());
    test::await(walk.lookBack(queue));
    EXPECT_EQ(searchedBy, (QList<QByteArray>{"Bearer at-gmail", "Bearer at-gmail"})); // recent + week 0
    EXPECT_EQ(queue.marks.value("back:gmail"), "1");

    // Week 17 is the last with a window of its own; the mark then stays at 18.
    searchedBy.clear();
    queue.marks["back:gmail"] = "17";
    test::await(walk.lookBack(queue));
    EXPECT_EQ(searchedBy.size(), 2);
    EXPECT_EQ(queue.marks.value("back:gmail"), "18");
    searchedBy.clear();
    test::await(walk.lookBack(queue));
    EXPECT_EQ(searchedBy.size(), 1);
    EXPECT_EQ(queue.marks.value("back:gmail"), "18");

    // A mark that isn't a number starts again at week 0.
    queue.marks["back:gmail"] = "soon";
    EXPECT_EQ(gmail::GmailConnection::week(queue), 0);
}

// ---- the views in a QML engine

namespace {

// The object named `name` among the QObject children and the visual items below `root`
// (a Repeater's rows are items of the Repeater's parent).
QObject *find(QObject *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    if (QObject *child = root->findChild<QObject *>(name))
        return child;
    QList<QQuickItem *> items;
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        items << window->contentItem();
    if (auto *item = qobject_cast<QQuickItem *>(root))
        items << item->childItems();
    for (QQuickItem *item : items)
        if (QObject *found = find(item, name))
            return found;
    return nullptr;
}

QVariant propertyOf(QObject *root, const QString &name, const char *property)
{
    QObject *object = find(root, name);
    EXPECT_TRUE(object) << name.toStdString();
    return object ? object->property(property) : QVariant();
}

} // namespace

TEST(MailViewsQml, TheMailPageDrawsItsThreeSections)
{
    Google g;
    UnderstandingStatus status;
    g.settings.setValue(kUnderstandingConsentKey, "yes");
    status.setQueued(3);
    FakePasses passes(g.settings);
    auto understanding = std::make_unique<UnderstandingSection>(g.settings, status, &passes);
    QList<LocalMailProbe> answers{{LocalMailProbe::Access::NotSetUp, {}, someAccounts()}};
    int looks = 0;
    auto local = std::make_unique<LocalMailSection>(g.settings, probeOf(&answers, &looks), std::function<void()>());
    auto gmailSection = g.section();
    gmailSection->showDirect();

    QQmlEngine engine;
    engine.addImportPath("qrc:/mivel/qml");
    prepareUiKit(engine);
    QQmlComponent component(&engine, QUrl("qrc:/mivel/qml/Mivel/Mail/MailPage.qml"));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{"understanding", QVariant::fromValue<QObject *>(understanding.get())},
         {"localMail", QVariant::fromValue<QObject *>(local.get())},
         {"gmail", QVariant::fromValue<QObject *>(gmailSection.get())}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    test::await(local->look());
    QCoreApplication::processEvents();
    EXPECT_EQ(propertyOf(page.get(), "statusLine", "text").toString(), "Reading 3 emails");
    EXPECT_TRUE(propertyOf(page.get(), "updateButton", "visible").toBool());
    EXPECT_EQ(propertyOf(page.get(), "accessText", "text").toString(), "Not set up");
    EXPECT_TRUE(propertyOf(page.get(), "setUpText", "visible").toBool());
    // The state sits inside the local mail card, at any width the window gives the page.
    for (const int width : {360, 560, 900}) {
        page->setProperty("width", width);
        QCoreApplication::processEvents();
        auto *card = qobject_cast<QQuickItem *>(find(page.get(), "localMailSection"));
        auto *badge = qobject_cast<QQuickItem *>(find(page.get(), "accessText"));
        ASSERT_TRUE(card && badge);
        const QRectF inCard = badge->mapRectToItem(card, QRectF(0, 0, badge->width(), badge->height()));
        EXPECT_GT(inCard.width(), 0) << width;
        EXPECT_GE(inCard.left(), 0) << width;
        EXPECT_LE(inCard.right(), card->width()) << "the badge runs out of its card at width " << width;
    }
    EXPECT_TRUE(find(page.get(), "account_Work"));
    EXPECT_EQ(propertyOf(page.get(), "step8", "textFormat").toInt(), int(Qt::MarkdownText));
    EXPECT_FALSE(propertyOf(page.get(), "connectGmail", "enabled").toBool());
}

TEST(MailViewsQml, TheConsentWindowAnswersThroughItsView)
{
    Settings s;
    FakePasses passes(s.settings);
    ConsentView view(s.settings, listing(someAccounts()), {"me@gmail.com"}, &passes);
    QQmlEngine engine;
    engine.addImportPath("qrc:/mivel/qml");
    prepareUiKit(engine);
    QQmlComponent component(&engine, QUrl("qrc:/mivel/qml/Mivel/Mail/ConsentWindow.qml"));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{"view", QVariant::fromValue<QObject *>(&view)}}));
    auto *window = qobject_cast<QQuickWindow *>(made.get());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    QObject::connect(&view, &ConsentView::done, window, &QQuickWindow::close);
    window->show();
    test::await(view.refreshed());
    QCoreApplication::processEvents();
    EXPECT_TRUE(propertyOf(window, "accountsBlock", "visible").toBool());
    EXPECT_TRUE(find(window, "account_Home"));
    EXPECT_TRUE(find(window, "gmail_me@gmail.com"));
    QObject *agree = find(window, "agree");
    ASSERT_TRUE(agree);
    QMetaObject::invokeMethod(agree, "clicked");
    EXPECT_EQ(understandingConsent(s.settings), UnderstandingConsent::Yes);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(passes.calls.size(), 1);
}

// The window's five points, in order; the settings switch that asks for the same consent
// promises nothing the window doesn't (its "Wearable numbers stay out" is the window's fourth).
TEST(MailViewsQml, TheConsentWindowSaysWhatGoesWhereInFivePoints)
{
    Settings s;
    ConsentView view(s.settings, listing({}), {}, nullptr);
    QQmlEngine engine;
    engine.addImportPath("qrc:/mivel/qml");
    prepareUiKit(engine);
    QQmlComponent component(&engine, QUrl("qrc:/mivel/qml/Mivel/Mail/ConsentWindow.qml"));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{"view", QVariant::fromValue<QObject *>(&view)}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    const std::pair<const char *, const char *> points[] = {
        {"envelope.fill", "All your mail goes to your AI"},
        {"doc.text.fill", "Your documents go to your AI"},
        {"building.2.fill", "Your AI's company sees it"},
        {"heart.fill", "Your wearable numbers stay out"},
        {"gauge.with.needle.fill", "It uses your AI's allowance"},
    };
    QStringList titles;
    for (int i = 0;; ++i) {
        QObject *point = find(made.get(), QStringLiteral("point_%1").arg(i));
        if (!point)
            break;
        titles << propertyOf(point, "pointTitle", "text").toString();
        if (i < int(std::size(points)))
            EXPECT_EQ(point->property("modelData").toMap().value("symbol").toString(), points[i].first) << i;
    }
    QStringList wanted;
    for (const auto &[symbol, title] : points)
        wanted << QString::fromUtf8(title);
    EXPECT_EQ(titles, wanted);
    EXPECT_EQ(propertyOf(find(made.get(), "point_3"), "pointTitle", "text").toString(), "Your wearable numbers stay out");
    // The explanation and each point's detail in the window's grey, the footnote dimmer still.
    EXPECT_EQ(find(made.get(), "intro")->property("color").value<QColor>(), QColor("#A1A1AA"));
    EXPECT_EQ(propertyOf(find(made.get(), "point_0"), "pointDetail", "color").value<QColor>(), QColor("#A1A1AA"));
    EXPECT_EQ(find(made.get(), "footnote")->property("color").value<QColor>(), QColor("#8E8E96"));

    // The settings switch and its question, which ask for the same consent.
    UnderstandingStatus status;
    UnderstandingSection section(s.settings, status, nullptr);
    QQmlComponent settingsComponent(&engine, QUrl("qrc:/mivel/qml/Mivel/Mail/UnderstandingSection.qml"));
    ASSERT_TRUE(settingsComponent.isReady()) << settingsComponent.errorString().toStdString();
    std::unique_ptr<QObject> settings(
        settingsComponent.createWithInitialProperties({{"model", QVariant::fromValue<QObject *>(&section)}}));
    ASSERT_TRUE(settings) << settingsComponent.errorString().toStdString();
    const bool windowPromises = titles.contains("Your wearable numbers stay out");
    EXPECT_EQ(propertyOf(settings.get(), "consentSwitch", "detail").toString().contains("Wearable numbers stay out"),
              windowPromises);
    EXPECT_EQ(UnderstandingSection::questionDetail().contains("Wearable numbers stay out"), windowPromises);
}

// The account switches that are off read as off on the window's dark ground, whatever the
// desktop's appearance: the track stands out from the ground and the knob from the track.
TEST(MailViewsQml, TheConsentWindowsOffSwitchesStandOut)
{
    for (const bool dark : {false, true}) {
        FakeAppearanceSettings appearance;
        appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark
                                       : AppearanceSettings::ColorScheme::PreferLight);
        appearance.setReduceMotion(true); // drawn still: nothing caught halfway
        UiServices::instance().setAppearance(&appearance);
        Settings s;
        ConsentView view(s.settings, listing(someAccounts()), {"me@gmail.com"}, nullptr);
        view.setAccountIncluded("Home", false);
        view.setGmailIncluded("me@gmail.com", false);
        QQmlEngine engine;
        engine.addImportPath("qrc:/mivel/qml");
        prepareUiKit(engine);
        QQmlComponent component(&engine, QUrl("qrc:/mivel/qml/Mivel/Mail/ConsentWindow.qml"));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QObject> made(
            component.createWithInitialProperties({{"view", QVariant::fromValue<QObject *>(&view)}}));
        auto *window = qobject_cast<QQuickWindow *>(made.get());
        ASSERT_TRUE(window);
        window->show();
        test::await(view.refreshed());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        for (const char *name : {"account_Home", "gmail_me@gmail.com"}) {
            QQuickItem *item = nullptr;
            // The rows come once the view's list is read.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                item = qobject_cast<QQuickItem *>(find(window, QString::fromLatin1(name)));
                return item && !item->property("checked").toBool() && item->width() > 0;
            })) << name;
            const test::SwitchContrast c = test::offSwitchContrast(*window, *item);
            EXPECT_GE(c.trackOnGround, 3.0) << name << (dark ? " dark" : " light");
            EXPECT_GE(c.knobOnTrack, 3.0) << name << (dark ? " dark" : " light");
        }
        UiServices::instance().setAppearance(nullptr);
    }
}

// Account names and addresses are the user's own and can be of any length: where one is cut
// with "…" the whole of it shows when the pointer rests on it, in the consent window and on the
// mail page, at the narrowest width and after a resize.
TEST(MailViewsQml, ALongAccountNameThatIsCutShowsWholeOnHover)
{
    const QString longAddress = "firstname.middlename.lastname.with.a.long.tail@accounts.mail-of-a-big-company.example";
    const QString longName = "Work account of the regional office for finance, invoices and everything else in between";
    const QList<MailAccounts::Account> accounts{{longName, {longAddress}, true}, {"Home", {}, true}};

    Google g;
    g.user = "another.firstname.and.lastname.for.testing.long.gmail@gmail.example.com";
    gmail::saveClientID(g.settings, "123-abc.apps.googleusercontent.com");
    g.connector->saveClientSecret("s3cret");
    auto gmailSection = g.section();
    gmailSection->showDirect();
    gmailSection->connectGmail();
    test::await(gmailSection->settled());
    ASSERT_EQ(gmailSection->layout(), "connected") << gmailSection->message().toStdString();

    QQmlEngine engine;
    engine.addImportPath("qrc:/mivel/qml");
    prepareUiKit(engine);
    const auto cutWithoutTip = [](const QStringList &faults) {
        QStringList cut;
        for (const QString &f : faults)
            if (f.startsWith("cut with no tooltip"))
                cut << f;
        return cut;
    };

    ConsentView view(g.settings, listing(accounts), {g.user}, nullptr);
    QQmlComponent consent(&engine, QUrl("qrc:/mivel/qml/Mivel/Mail/ConsentWindow.qml"));
    ASSERT_TRUE(consent.isReady()) << consent.errorString().toStdString();
    std::unique_ptr<QObject> made(consent.createWithInitialProperties({{"view", QVariant::fromValue<QObject *>(&view)}}));
    auto *window = qobject_cast<QQuickWindow *>(made.get());
    ASSERT_TRUE(window);
    window->show();
    test::await(view.refreshed());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(window, "gmail_" + g.user) != nullptr; }));
    QTest::qWait(50);
    const QStringList inWindow = cutWithoutTip(test::layoutFaults(window));
    EXPECT_TRUE(inWindow.isEmpty()) << inWindow.join('\n').toStdString();

    UnderstandingStatus status;
    auto understanding = std::make_unique<UnderstandingSection>(g.settings, status, nullptr);
    QList<LocalMailProbe> answers{{LocalMailProbe::Access::Ready, {}, accounts}};
    int looks = 0;
    auto local = std::make_unique<LocalMailSection>(g.settings, probeOf(&answers, &looks), std::function<void()>());
    test::await(local->look());
    QQuickWindow pageWindow;
    QQmlComponent component(&engine, QUrl("qrc:/mivel/qml/Mivel/Mail/MailPage.qml"));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{"understanding", QVariant::fromValue<QObject *>(understanding.get())},
         {"localMail", QVariant::fromValue<QObject *>(local.get())},
         {"gmail", QVariant::fromValue<QObject *>(gmailSection.get())}}));
    auto *pageItem = qobject_cast<QQuickItem *>(page.get());
    ASSERT_TRUE(pageItem) << component.errorString().toStdString();
    pageItem->setParentItem(pageWindow.contentItem());
    pageWindow.resize(900, 1400);
    pageWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pageWindow));
    for (const int width : {360, 900, 360}) {
        pageItem->setWidth(width);
        pageItem->setHeight(1400);
        QTest::qWait(50);
        const QStringList onPage = cutWithoutTip(test::layoutFaults(&pageWindow));
        EXPECT_TRUE(onPage.isEmpty()) << "at width " << width << "\n" << onPage.join('\n').toStdString();
    }
}

#include "mailviews_test.moc"

TEST(MailViewsQml, TheWideSwitchShowsItsQuestionAndStaysOffUntilYes)
{
    Settings s;
    UnderstandingStatus status;
    auto understanding = std::make_unique<UnderstandingSection>(s.settings, status, nullptr);
    QQmlEngine engine;
    engine.addImportPath("qrc:/mivel/qml");
    prepareUiKit(engine);
    QQmlComponent component(&engine, QUrl("qrc:/mivel/qml/Mivel/Mail/UnderstandingSection.qml"));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{"model", QVariant::fromValue<QObject *>(understanding.get())}}));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    QObject *toggle = find(find(view.get(), "consentSwitch"), "switch");
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(propertyOf(view.get(), "consentQuestion", "visible").toBool());
    QMetaObject::invokeMethod(toggle, "toggle");
    QMetaObject::invokeMethod(toggle, "toggled");
    QCoreApplication::processEvents();
    EXPECT_TRUE(understanding->asking());
    EXPECT_FALSE(understanding->on());
    EXPECT_FALSE(toggle->property("checked").toBool()); // the switch follows the model: still off
    QObject *yes = find(view.get(), "consentYes");
    ASSERT_TRUE(yes);
    QMetaObject::invokeMethod(yes, "clicked");
    QCoreApplication::processEvents();
    EXPECT_TRUE(understanding->on());
    EXPECT_TRUE(toggle->property("checked").toBool());
}
