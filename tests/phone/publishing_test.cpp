// Announcing the computer's link through the real Avahi daemon, run in a network and mount
// namespace of its own with its own system bus (tests/phone/avahi_netns.sh): avahi-browse reads
// the record back, a name another program holds is announced as Avahi's alternative, the
// announcement comes back with a restarted daemon and goes with its publication, and a bus
// without a daemon says so.
#include "phone/phoneadvert.h"
#include "platform/avahiservicediscovery.h"

#include "support/wait.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>

using namespace mivel;

namespace {

const QByteArray kMac = "mac=A1B2C3D4-E5F6-4789-9ABC-DEF012345678";

class PrivateAvahi
{
public:
    PrivateAvahi()
    {
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("--fork"),
                                                  QStringLiteral("bash"), QStringLiteral(MIVEL_PHONE_TEST_DIR "/avahi_netns.sh"),
                                                  dir.path()});
        ready = waitFor("ready");
    }
    ~PrivateAvahi()
    {
        helper.closeWriteChannel();
        if (!helper.waitForFinished(10000))
            helper.kill();
        QDBusConnection::disconnectFromBus(QStringLiteral("private-avahi"));
    }

    bool waitFor(const char *word)
    {
        return test::waitUntil(
            [&] {
                while (helper.canReadLine())
                    if (helper.readLine().trimmed() == word)
                        return true;
                return false;
            },
            std::chrono::seconds(20));
    }
    bool command(const char *word, const char *answer)
    {
        helper.write(QByteArray(word) + '\n');
        return waitFor(answer);
    }
    QString address() const { return QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("bus")); }
    QDBusConnection bus() { return QDBusConnection::connectToBus(address(), QStringLiteral("private-avahi")); }

    // avahi-browse's parsable lines for the type, resolved, as the daemon holds them now.
    QStringList browse(const QString &type)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("avahi-browse"), {QStringLiteral("-rpt"), type});
        EXPECT_TRUE(test::waitUntil([&] { return p.state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
        QStringList resolved;
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1Char('=')))
                resolved << line;
        return resolved;
    }
    // Holds `name` of `type` through avahi-publish, another client of the daemon.
    void holdName(const QString &name, const QString &type, const QStringList &txt = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address());
        holder.setProcessEnvironment(env);
        holder.start(QStringLiteral("avahi-publish"), QStringList{QStringLiteral("-s"), name, type, QStringLiteral("5000")} + txt);
        holder.waitForStarted();
    }

    QTemporaryDir dir;
    QProcess helper;
    QProcess holder;
    bool ready = false;
};

// avahi-browse -p writes characters outside letters and digits as "\DDD" (decimal).
QString unescaped(const QString &field)
{
    QByteArray out;
    const QByteArray in = field.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) == '\\' && i + 3 < in.size() && std::isdigit(uchar(in.at(i + 1))) && std::isdigit(uchar(in.at(i + 2)))
            && std::isdigit(uchar(in.at(i + 3)))) {
            out.append(char(in.mid(i + 1, 3).toInt()));
            i += 3;
        } else {
            out.append(in.at(i));
        }
    }
    return QString::fromUtf8(out);
}

struct States {
    QList<PublishedState> seen;
    std::function<void(const PublishedState &)> hook()
    {
        return [this](const PublishedState &s) { seen << s; };
    }
    [[nodiscard]] bool lastIs(PublishedState::Kind kind) const { return !seen.isEmpty() && seen.last().kind == kind; }
};

QCoro::Task<void> resolveInto(AvahiServiceDiscovery &discovery, BrowsedService service, std::optional<ResolvedService> *resolved,
                              bool *done)
{
    *resolved = co_await discovery.resolve(service, std::chrono::seconds(5));
    *done = true;
}

} // namespace

TEST(AvahiPublishing, TheDaemonAnnouncesTheRecordAndItsTxt)
{
    PrivateAvahi avahi;
    ASSERT_TRUE(avahi.ready);
    AvahiServiceDiscovery discovery(avahi.bus());
    States states;
    auto publication = discovery.publish(QStringLiteral("Ana's Desk"), QStringLiteral("_mivan-link._tcp"), 4242, {kMac}, states.hook());
    ASSERT_TRUE(test::waitUntil([&] { return states.lastIs(PublishedState::Kind::Announced); }));
    EXPECT_EQ(states.seen.last().name, QStringLiteral("Ana's Desk"));

    QStringList lines;
    ASSERT_TRUE(test::waitUntil([&] { return !(lines = avahi.browse(QStringLiteral("_mivan-link._tcp"))).isEmpty(); }));
    const QStringList fields = lines.first().split(QLatin1Char(';'));
    ASSERT_GE(fields.size(), 10) << lines.first().toStdString();
    EXPECT_EQ(unescaped(fields.at(3)), QStringLiteral("Ana's Desk"));
    EXPECT_EQ(fields.at(7), QStringLiteral("10.77.0.1"));
    EXPECT_EQ(fields.at(8), QStringLiteral("4242"));
    EXPECT_EQ(fields.at(9), QStringLiteral("\"") + QString::fromLatin1(kMac) + QStringLiteral("\""));

    publication.reset();
    EXPECT_TRUE(test::waitUntil([&] { return avahi.browse(QStringLiteral("_mivan-link._tcp")).isEmpty(); }))
        << "withdrawn with its publication";
}

TEST(AvahiPublishing, ATakenNameBecomesAvahisAlternative)
{
    PrivateAvahi avahi;
    ASSERT_TRUE(avahi.ready);
    avahi.holdName(QStringLiteral("Desk"), QStringLiteral("_mivan-link._tcp"));
    ASSERT_TRUE(test::waitUntil([&] { return !avahi.browse(QStringLiteral("_mivan-link._tcp")).isEmpty(); }));

    AvahiServiceDiscovery discovery(avahi.bus());
    States states;
    auto publication = discovery.publish(QStringLiteral("Desk"), QStringLiteral("_mivan-link._tcp"), 4242, {kMac}, states.hook());
    ASSERT_TRUE(test::waitUntil([&] { return states.lastIs(PublishedState::Kind::Announced); }));
    EXPECT_EQ(states.seen.last().name, QStringLiteral("Desk #2"));
    avahi.holder.kill();
    avahi.holder.waitForFinished();
}

TEST(AvahiPublishing, ADaemonThatStopsFailsItAndOneThatReturnsAnnouncesItAgain)
{
    PrivateAvahi avahi;
    ASSERT_TRUE(avahi.ready);
    AvahiServiceDiscovery discovery(avahi.bus());
    States states;
    auto publication = discovery.publish(QStringLiteral("Desk"), QStringLiteral("_mivan-link._tcp"), 4242, {kMac}, states.hook());
    ASSERT_TRUE(test::waitUntil([&] { return states.lastIs(PublishedState::Kind::Announced); }));

    ASSERT_TRUE(avahi.command("stop", "stopped"));
    ASSERT_TRUE(test::waitUntil([&] { return states.lastIs(PublishedState::Kind::Failed); }));
    EXPECT_EQ(states.seen.last().problem, AvahiServiceDiscovery::noDaemonText());

    ASSERT_TRUE(avahi.command("start", "started"));
    ASSERT_TRUE(test::waitUntil([&] { return states.lastIs(PublishedState::Kind::Announced); }));
    EXPECT_TRUE(test::waitUntil([&] { return !avahi.browse(QStringLiteral("_mivan-link._tcp")).isEmpty(); }));
}

TEST(AvahiPublishing, ABusWithoutTheDaemonSaysSo)
{
    // The test's session bus holds no Avahi.
    AvahiServiceDiscovery discovery(QDBusConnection::sessionBus());
    States states;
    auto publication = discovery.publish(QStringLiteral("Desk"), QStringLiteral("_mivan-link._tcp"), 4242, {kMac}, states.hook());
    ASSERT_TRUE(test::waitUntil([&] { return !states.seen.isEmpty(); }));
    EXPECT_EQ(states.seen.last().kind, PublishedState::Kind::Failed);
    EXPECT_TRUE(states.seen.last().problem.contains(QStringLiteral("avahi-daemon")));
}

TEST(AvahiPublishing, APhonesAnnouncementIsReadFromItsTxt)
{
    PrivateAvahi avahi;
    ASSERT_TRUE(avahi.ready);
    // A phone as avahi-publish announces it, TXT entries and all.
    avahi.holdName(QStringLiteral("Ana's phone"), QStringLiteral("_mivan-phone._tcp"),
                   {QStringLiteral("device=6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8"), QStringLiteral("pair=1"), QStringLiteral("l=x7")});
    AvahiServiceDiscovery discovery(avahi.bus());
    QList<BrowsedService> seen;
    auto browse = discovery.browse(QString::fromLatin1(phone::kPhoneServiceType), [&](const BrowsedService &s) { seen << s; });
    ASSERT_TRUE(test::waitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen.first().name, QStringLiteral("Ana's phone"));
    std::optional<ResolvedService> resolved;
    bool done = false;
    resolveInto(discovery, seen.first(), &resolved, &done);
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->address, QStringLiteral("10.77.0.1"));
    const phone::PhoneAdvert advert = phone::readPhoneAdvert(resolved->txt);
    EXPECT_EQ(advert.device, QUuid::fromString(QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8")));
    EXPECT_TRUE(advert.pairing);
    EXPECT_EQ(advert.listener, QStringLiteral("x7"));
    EXPECT_FALSE(advert.mac);
    avahi.holder.kill();
    avahi.holder.waitForFinished();
}
