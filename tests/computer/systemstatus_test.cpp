// system_status: reading /proc (run times sampled twice, program names, memory), the groups and
// their ranking, the card, the battery through UPower (python3-dbusmock's template) and the
// kernel's power-supply class, and the reply in jq's form.
#include "computer/systemstatus.h"

#include "platform/fakebatterystatus.h"
#include "platform/upowerbatterystatus.h"

#include "../agent/tooltestsupport.h"
#include "replytesting.h"
#include "support/coro.h"
#include "support/privatebus.h"
#include "support/testenv.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QJsonArray>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

QByteArray stat(qint64 pid, const char *comm, quint64 user, quint64 system)
{
    return QStringLiteral("%1 (%2) S 1 1 1 0 -1 4194304 100 0 0 0 %3 %4 0 0 20 0 1 0 100 1000 50\n")
        .arg(pid)
        .arg(QString::fromUtf8(comm))
        .arg(user)
        .arg(system)
        .toUtf8();
}

// A /proc of our own: each process with stat, statm, comm and cmdline, and meminfo and uptime.
void addProcess(const TempFolder &proc, qint64 pid, const char *comm, const QByteArray &cmdline, quint64 ticks, qint64 pages)
{
    const QString base = QString::number(pid) + QLatin1Char('/');
    proc.write(base + QStringLiteral("stat"), stat(pid, comm, ticks, 0));
    proc.write(base + QStringLiteral("statm"), QByteArray::number(pages * 2) + ' ' + QByteArray::number(pages) + " 0 0 0 0 0\n");
    proc.write(base + QStringLiteral("comm"), QByteArray(comm) + '\n');
    proc.write(base + QStringLiteral("cmdline"), cmdline);
}

} // namespace

TEST(SystemStatus, ReadsRunTimesPastNamesWithSpacesAndBrackets)
{
    EXPECT_EQ(SystemStatus::statTicks(stat(412, "Web Content", 1500, 250)), 1750u);
    EXPECT_EQ(SystemStatus::statTicks(stat(7, "a) b (c", 3, 4)), 7u);
    EXPECT_EQ(SystemStatus::statTicks("412 (cut"), std::nullopt);
    EXPECT_EQ(SystemStatus::statTicks("412 (x) S 1 2"), std::nullopt);
    EXPECT_EQ(SystemStatus::statTicks(""), std::nullopt);
}

TEST(SystemStatus, NamesProcessesByTheirProgram)
{
    const struct {
        QByteArray cmdline;
        const char *comm;
        const char *name;
    } cases[] = {
        {QByteArray("/usr/lib/firefox-esr/firefox-esr\0-contentproc\0", 46), "Isolated Web Co", "firefox-esr"},
        {QByteArray("python3\0script.py\0", 18), "python3", "python3"},
        {QByteArray("sshd: ana@pts/0\0", 16), "sshd", "sshd"},
        {QByteArray(), "kworker/0:1", "kworker/0:1"},
        {QByteArray("/opt/Photo Editor Helper (Renderer)\0", 36), "Photo Editor He", "Photo Editor He"},
        {QByteArray(), "Photo Editor Helper (GPU)", "Photo Editor"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SystemStatus::processName(c.cmdline, QString::fromUtf8(c.comm)), QString::fromUtf8(c.name)) << c.comm;
}

TEST(SystemStatus, MeasuresProcessorUseBetweenTwoSamplings)
{
    // 100 ticks a second, 0.5 s apart: 50 ticks is one whole processor.
    const QList<SystemStatus::Sample> before{{1, QStringLiteral("app"), 1000, 10},
                                            {2, QStringLiteral("app"), 500, 20},
                                            {3, QStringLiteral("idle"), 9000000, 5},
                                            {4, QStringLiteral("gone"), 10, 1}};
    const QList<SystemStatus::Sample> after{{1, QStringLiteral("app"), 1050, 10},
                                            {2, QStringLiteral("app"), 510, 20},
                                            {3, QStringLiteral("idle"), 9000000, 5},
                                            {5, QStringLiteral("new"), 800, 3}};
    const QList<SystemStatus::Group> groups = SystemStatus::groups(before, after, 0.5, 100);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].name, QStringLiteral("app"));
    EXPECT_DOUBLE_EQ(groups[0].cpu, 120.0);
    EXPECT_DOUBLE_EQ(groups[0].mb, 30.0);
    // A process's whole life is not its use now.
    EXPECT_DOUBLE_EQ(groups[1].cpu, 0.0);
    EXPECT_EQ(groups[2].name, QStringLiteral("new"));
    EXPECT_DOUBLE_EQ(groups[2].cpu, 0.0);
}

TEST(SystemStatus, Texts)
{
    EXPECT_EQ(SystemStatus::uptimeText(45), QStringLiteral("45s"));
    EXPECT_EQ(SystemStatus::uptimeText(12 * 60 + 5), QStringLiteral("12m"));
    EXPECT_EQ(SystemStatus::uptimeText(3 * 3600), QStringLiteral("3h"));
    EXPECT_EQ(SystemStatus::uptimeText(3 * 3600 + 20 * 60), QStringLiteral("3h 20m"));
    EXPECT_EQ(SystemStatus::uptimeText(5400), QStringLiteral("1h 30m"));
    EXPECT_EQ(SystemStatus::uptimeText(52 * 3600), QStringLiteral("2d 4h"));
    // Mebibytes read, shown 1024 to a unit as the computer page shows memory (the disk stays
    // decimal).
    EXPECT_EQ(SystemStatus::memoryText(1536), QStringLiteral("1.5 GB"));
    EXPECT_EQ(SystemStatus::memoryText(1024), QStringLiteral("1 GB"));
    EXPECT_EQ(SystemStatus::memoryText(900), QStringLiteral("900 MB"));
    EXPECT_EQ(SystemStatus::memoryText(412.9), QStringLiteral("412.9 MB"));
    EXPECT_EQ(SystemStatus::memoryText(0.5), QStringLiteral("512 KB"));
    EXPECT_EQ(SystemStatus::memoryText(0), QStringLiteral("0 bytes"));
    EXPECT_EQ(SystemStatus::batteryText({50, true, false, 412}), QStringLiteral("Charging"));
    EXPECT_EQ(SystemStatus::batteryText({50, false, true, 412}), QStringLiteral("On battery · 412 cycles"));
    EXPECT_EQ(SystemStatus::batteryText({50, false, false, std::nullopt}), QStringLiteral("Plugged in"));
}

TEST(SystemStatus, CardAndReplyFromAProcFolder)
{
    const TempFolder proc;
    addProcess(proc, 10, "Isolated Web Co", QByteArray("/usr/lib/firefox/firefox\0-contentproc\0", 38), 100, 256 * 600);
    addProcess(proc, 11, "firefox", QByteArray("/usr/lib/firefox/firefox\0", 25), 100, 256 * 1000);
    addProcess(proc, 12, "Mail Helper", QByteArray(), 100, 256 * 412);
    addProcess(proc, 13, "kthreadd", QByteArray(), 100, 0);
    proc.write(QStringLiteral("meminfo"), "MemTotal:       16000000 kB\nMemFree:  1 kB\n");
    proc.write(QStringLiteral("uptime"), "12000.55 40000.00\n");
    FakeBatteryStatus battery;
    battery.reading = BatteryReading{19, false, true, 412};
    const SystemStatus tool(battery, SystemStatusPlaces{proc.path(), QStringLiteral("/"), 10ms});
    FakeToolContext context;
    const std::expected<ToolReply, ToolError> reply = await(tool.run({}, context));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(jqSorted(reply->text), reply->text);

    const QJsonObject object = replyObject(*reply);
    EXPECT_EQ(object.value(QStringLiteral("memory_total")).toString(), QStringLiteral("15.3 GB"));
    EXPECT_EQ(object.value(QStringLiteral("uptime")).toString(), QStringLiteral("3h 20m"));
    EXPECT_EQ(object.value(QStringLiteral("battery")).toObject(),
              (QJsonObject{{QStringLiteral("percent"), 19}, {QStringLiteral("charging"), false},
                           {QStringLiteral("on_battery"), true}, {QStringLiteral("cycles"), 412}}));
    const QJsonArray memory = object.value(QStringLiteral("top_memory")).toArray();
    ASSERT_EQ(memory.size(), 3);
    EXPECT_EQ(memory[0].toString(), QStringLiteral("firefox: 1600 MB"));
    EXPECT_EQ(memory[1].toString(), QStringLiteral("Mail: 412 MB"));
    EXPECT_EQ(object.value(QStringLiteral("top_cpu")).toArray().size(), 3);

    ASSERT_EQ(context.shown.size(), 1);
    const auto *card = context.shown[0].as<Card::ListCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, QStringLiteral("This Computer"));
    EXPECT_EQ(card->subtitle, QStringLiteral("up 3h 20m"));
    ASSERT_GE(card->rows.size(), 5);
    EXPECT_EQ(card->rows[0].title, QStringLiteral("Battery 19%"));
    EXPECT_EQ(card->rows[0].subtitle, QStringLiteral("On battery · 412 cycles"));
    EXPECT_EQ(std::get<Card::ListCard::Icon::Symbol>(card->rows[0].icon.value).tint, QStringLiteral("#EF4444"));
    EXPECT_TRUE(card->rows[1].title.endsWith(QStringLiteral(" free")));
    // No processor time passed in this folder: no CPU rows, three memory rows.
    EXPECT_EQ(card->rows.size(), 5);
    EXPECT_EQ(card->rows[2].trailing, QStringLiteral("1.6 GB"));
}

TEST(SystemStatus, NoBatteryIsAnEmptyObjectAndTheRealProcIsRead)
{
    FakeBatteryStatus battery;
    const SystemStatus tool(battery);
    FakeToolContext context;
    const std::expected<ToolReply, ToolError> reply = await(tool.run({}, context));
    ASSERT_TRUE(reply.has_value());
    const QJsonObject object = replyObject(*reply);
    EXPECT_EQ(object.value(QStringLiteral("battery")).toObject(), QJsonObject());
    EXPECT_FALSE(object.value(QStringLiteral("top_memory")).toArray().isEmpty());
    EXPECT_FALSE(object.value(QStringLiteral("memory_total")).toString().isEmpty());
    ASSERT_EQ(context.shown.size(), 1);
    EXPECT_NE(context.shown[0].as<Card::ListCard>()->rows.value(0).title.left(7), QStringLiteral("Battery"));
}

TEST(SystemStatus, ABusyProcessShowsItsUseNow)
{
    // A child that spins for a while: its group must show processor use.
    QProcess spin;
    spin.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec /bin/sh -c 'while :; do :; done'")});
    ASSERT_TRUE(spin.waitForStarted());
    QThread::msleep(200);
    // Measured over two samplings of the real /proc, as the tool does; on a busy machine other
    // programs may fill the reply's top five, so the group is looked up by name.
    const QList<SystemStatus::Sample> before = SystemStatus::sampleProcesses(QStringLiteral("/proc"));
    QThread::msleep(500);
    const QList<SystemStatus::Sample> after = SystemStatus::sampleProcesses(QStringLiteral("/proc"));
    FakeBatteryStatus battery;
    const SystemStatus tool(battery);
    FakeToolContext context;
    const std::expected<ToolReply, ToolError> reply = await(tool.run({}, context));
    spin.kill();
    spin.waitForFinished();
    double cpu = 0;
    for (const SystemStatus::Group &group : SystemStatus::groups(before, after, 0.5, sysconf(_SC_CLK_TCK)))
        if (group.name == QLatin1String("sh") || group.name == QLatin1String("dash"))
            cpu = std::max(cpu, group.cpu);
    EXPECT_GE(cpu, 30.0);
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(replyObject(*reply).value(QStringLiteral("top_cpu")).toArray().isEmpty()) << reply->text.toStdString();
}

TEST(SystemStatus, KernelPowerSupplyClass)
{
    const TempFolder sys;
    sys.write(QStringLiteral("AC/type"), "Mains\n");
    sys.write(QStringLiteral("AC/online"), "0\n");
    sys.write(QStringLiteral("hidpp_battery_0/type"), "Battery\n");
    sys.write(QStringLiteral("hidpp_battery_0/scope"), "Device\n");
    sys.write(QStringLiteral("hidpp_battery_0/capacity"), "5\n");
    sys.write(QStringLiteral("BAT0/type"), "Battery\n");
    sys.write(QStringLiteral("BAT0/capacity"), "84\n");
    sys.write(QStringLiteral("BAT0/status"), "Discharging\n");
    sys.write(QStringLiteral("BAT0/cycle_count"), "0\n");
    const std::optional<BatteryReading> reading = UPowerBatteryStatus::readPowerSupply(sys.path());
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(*reading, (BatteryReading{84, false, true, std::nullopt}));

    const TempFolder desktop;
    desktop.write(QStringLiteral("AC/type"), "Mains\n");
    EXPECT_EQ(UPowerBatteryStatus::readPowerSupply(desktop.path()), std::nullopt);
}

TEST(SystemStatus, BatteryFromUPower)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    QProcess mock;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    mock.setProcessEnvironment(environment);
    mock.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                                                    QStringLiteral("-t"), QStringLiteral("upower"), QStringLiteral("-p"),
                                                    QStringLiteral("{\"OnBattery\": true}")});
    if (!mock.waitForStarted())
        GTEST_FAIL() << "python3-dbusmock isn't installed (scripts/setup-deps.sh installs it)";
    QDBusConnection connection = bus.connect(QStringLiteral("upower-test"));
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UPower"));
        if (!up)
            QThread::msleep(50);
    }
    ASSERT_TRUE(up) << mock.readAllStandardError().toStdString();
    UPowerBatteryStatus status(connection, QStringLiteral("/nonexistent"));
    // UPower answers, with no battery: a desktop computer.
    EXPECT_EQ(await(status.read()), std::nullopt);

    QDBusMessage add = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
                                                      QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddDischargingBattery"));
    add.setArguments({QStringLiteral("mock_BAT"), QStringLiteral("Battery"), 42.7, qint64(3600)});
    const QDBusMessage added = connection.call(add);
    ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
    const std::optional<BatteryReading> reading = await(status.read());
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->percent, 42);
    EXPECT_FALSE(reading->charging);
    EXPECT_TRUE(reading->onBattery);
    mock.terminate();
    mock.waitForFinished();
}
