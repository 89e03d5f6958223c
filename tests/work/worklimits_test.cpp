// The work page's account limits: the words of the limits line over a table of moments in a
// fixed zone, and the page's consent flow over a real Claude Code folder in a temporary home:
// nothing is written before the user agrees, the installed script run by a real shell with
// Claude Code's status-line object turns the line into Claude's own figures, "Turn off" gives
// settings.json back byte for byte, and a failure shows on the card it was asked from. The
// page's view: "Show Claude's real limits" asks in a dialog, "Not now" leaves the settings alone.
#include "app/settingsstore.h"
#include "work/qml/workviews.h"
#include "work/workpage.h"
#include "workpageview.h"
#include "work/worklimits.h"

#include "support/wait.h"
#include "support/zone.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;

namespace {

QString hhmm(const QDateTime &at)
{
    return at.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QDateTime local(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), Qt::LocalTime);
}

class WorkLimitsTexts : public test::InZone
{
protected:
    WorkLimitsTexts()
        : InZone("Europe/Berlin")
    {
    }
};

TokenUsage::Window window(const QDateTime &start, const QDateTime &resets, TokenUsage::Tool tool = TokenUsage::Tool::ClaudeCode)
{
    TokenUsage::Window w;
    w.tool = tool;
    w.start = double(start.toMSecsSinceEpoch()) / 1000.0;
    w.resets = double(resets.toMSecsSinceEpoch()) / 1000.0;
    return w;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST_F(WorkLimitsTexts, LimitsWindowsAndResetsReadAsWritten)
{
    const QDateTime now = local(10, 13, 0); // a Tuesday
    struct Case {
        const char *name;
        double used;
        QDateTime resets;
        const char *text;
    };
    const Case limits[] = {
        {"a half rounds away from zero", 49.5, local(10, 15, 41), "50% used · new at 15:41"},
        {"below a half rounds down", 42.4, local(10, 18, 0), "42% used · new at 18:00"},
        {"over the top is clamped", 130, local(10, 23, 59), "100% used · new at 23:59"},
        {"below zero is clamped", -3, local(10, 14, 0), "0% used · new at 14:00"},
    };
    for (const Case &c : limits) {
        const QString text = limitText(ClaudeLimits::Limit{c.used, c.resets}, now, hhmm);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.name;
    }
    // Another day: the locale's abbreviated weekday, the same way the rest of the page writes it.
    EXPECT_EQ(limitResetText(local(11, 9, 0), now, hhmm), QLocale().dayName(3, QLocale::ShortFormat) + QStringLiteral(" 09:00"));
    EXPECT_EQ(limitText(ClaudeLimits::Limit{7, local(11, 9, 0)}, now, hhmm),
              QStringLiteral("7% used · new ") + QLocale().dayName(3, QLocale::ShortFormat) + QStringLiteral(" 09:00"));
    // Midnight in the user's zone is the day's edge, not UTC's (23:30 UTC is already tomorrow here).
    EXPECT_EQ(limitResetText(QDateTime(QDate(2026, 3, 10), QTime(23, 30), Qt::UTC), now, hhmm),
              QLocale().dayName(3, QLocale::ShortFormat) + QStringLiteral(" 00:30"));

    struct Left {
        const char *name;
        QDateTime resets;
        const char *text;
    };
    const Left windows[] = {
        {"hours and minutes", local(10, 17, 12), "4 h 12 left · new at 17:12"},
        {"whole hours keep their minutes", local(10, 15, 0), "2 h 00 left · new at 15:00"},
        {"seconds are no minute", local(10, 13, 0, 20), "0 min left · new at 13:00"},
        {"a reset past counts its distance", local(10, 12, 25), "35 min left · new at 12:25"},
    };
    for (const Left &c : windows)
        EXPECT_EQ(windowLeftText(window(local(10, 10, 0), c.resets), now, hhmm), QString::fromUtf8(c.text)) << c.name;

    // The default clock text of the C locale has no seconds.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(localeTimeText(local(10, 9, 5, 30)), QStringLiteral("09:05"));
}

TEST_F(WorkLimitsTexts, TheEstimatedWindowAndHowFarItIsThrough)
{
    const QDateTime now = local(10, 13, 0);
    TokenUsage::Summary tokens;
    EXPECT_FALSE(estimatedWindow(tokens));
    EXPECT_FALSE(estimatedWindow(std::nullopt));
    tokens.windows = {window(local(10, 11, 0), local(10, 16, 0), TokenUsage::Tool::Codex)};
    ASSERT_TRUE(estimatedWindow(tokens));
    EXPECT_EQ(estimatedWindow(tokens)->tool, TokenUsage::Tool::Codex); // the only one
    tokens.windows << window(local(10, 12, 0), local(10, 17, 0));
    EXPECT_EQ(estimatedWindow(tokens)->tool, TokenUsage::Tool::ClaudeCode); // Claude Code's first

    struct Case {
        const char *name;
        QDateTime start, resets;
        double fraction;
    };
    const Case cases[] = {
        {"two of five hours", local(10, 11, 0), local(10, 16, 0), 0.4},
        {"before its start", local(10, 14, 0), local(10, 19, 0), 0},
        {"after its reset", local(10, 7, 0), local(10, 12, 0), 1},
        {"a reset at its start gives no rate, once started", local(10, 12, 0), local(10, 12, 0), 1},
        {"a reset at its start gives no rate, before", local(10, 14, 0), local(10, 14, 0), 0},
        {"a reset before its start", local(10, 12, 0), local(10, 11, 0), 1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(windowFraction(window(c.start, c.resets), now), c.fraction) << c.name;
    EXPECT_EQ(windowFraction(std::nullopt, now), 0);

    // The line: the estimate with its offer, or Claude's own figures with their moment.
    const QVariantMap estimate = limitsLine(std::nullopt, tokens, false, now, hhmm);
    EXPECT_FALSE(estimate.value("real").toBool());
    EXPECT_TRUE(estimate.value("canAsk").toBool());
    const QVariantMap first = estimate.value("rows").toList().value(0).toMap();
    EXPECT_EQ(first.value("label").toString(), QStringLiteral("5-hour window · estimate"));
    EXPECT_EQ(first.value("value").toString(), QStringLiteral("4 h 00 left · new at 17:00"));
    EXPECT_DOUBLE_EQ(first.value("fraction").toDouble(), 0.2);
    EXPECT_EQ(limitsLine(std::nullopt, std::nullopt, false, now, hhmm).value("rows").toList().value(0).toMap().value("value"),
              QStringLiteral("none open"));
    // Installed but Claude Code hasn't run since: no second offer.
    EXPECT_FALSE(limitsLine(std::nullopt, tokens, true, now, hhmm).value("canAsk").toBool());

    ClaudeLimits::Snapshot snapshot;
    snapshot.week = ClaudeLimits::Limit{18, local(12, 9, 0)};
    snapshot.at = local(10, 12, 58);
    const QVariantMap real = limitsLine(snapshot, tokens, true, now, hhmm);
    EXPECT_TRUE(real.value("real").toBool());
    EXPECT_FALSE(real.value("canAsk").toBool());
    const QVariantList rows = real.value("rows").toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value("value").toString(), QStringLiteral("not started"));
    EXPECT_EQ(rows[0].toMap().value("fraction").toDouble(), 0);
    EXPECT_EQ(rows[1].toMap().value("label").toString(), QStringLiteral("Weekly limit"));
    EXPECT_DOUBLE_EQ(rows[1].toMap().value("fraction").toDouble(), 0.18);
    EXPECT_EQ(real.value("caption").toString(), QStringLiteral("Claude's own figures · as of 12:58"));
}

namespace {

struct LimitsRig {
    LimitsRig()
        : settings(config.path(), QStringLiteral("test"))
    {
        folder = home.path() + QStringLiteral("/.claude");
        settingsPath = folder + QStringLiteral("/settings.json");
    }
    WorkPage::Services services()
    {
        WorkPage::Services s;
        s.settings = &settings;
        s.home = home.path();
        s.timeText = hhmm;
        return s;
    }
    QTemporaryDir home;
    QTemporaryDir config;
    SettingsStore settings;
    QString folder;
    QString settingsPath;
};

// The user's own settings, with a status line of their own whose command has quotes and a "$".
const QByteArray kUserSettings = "{\n    \"model\": \"opus\",\n    \"statusLine\": {\n        \"type\": \"command\",\n"
                                 "        \"command\": \"printf '%s' \\\"it's $HOME\\\" > /dev/null\",\n        \"padding\": 0\n    },\n"
                                 "    \"n\": 1.50\n}\n";

// What Claude Code hands the status-line command: its session object with the account's limits.
QByteArray statusInput(double used, const QDateTime &resets)
{
    return QStringLiteral(R"({"session_id":"s","model":{"display_name":"Opus"},"rate_limits":{"five_hour":{"used_percentage":%1,"resets_at":%2}}})")
        .arg(used)
        .arg(resets.toSecsSinceEpoch())
        .toUtf8();
}

} // namespace

TEST(WorkLimits, TurningOnAsksFirstThenClaudesFiguresShowAndTurningOffGivesTheSettingsBack)
{
    if (!QFile::exists(QStringLiteral("/bin/sh")))
        GTEST_FAIL() << "needs /bin/sh";
    LimitsRig rig;
    write(rig.settingsPath, kUserSettings);
    WorkPage page(rig.services());
    page.reload();
    EXPECT_TRUE(page.limits().value("shown").toBool()); // Claude Code's folder is there
    EXPECT_TRUE(page.limits().value("canAsk").toBool());
    EXPECT_FALSE(page.limitsSwitch().value("on").toBool());
    EXPECT_EQ(page.limitsSwitch().value("button").toString(), QStringLiteral("Turn on"));

    // Asking writes nothing; cancelling leaves nothing to confirm.
    const QVariantMap plan = page.askLimits(QStringLiteral("agents"));
    EXPECT_EQ(plan.value("title").toString(), QStringLiteral("Show Claude's real limits?"));
    EXPECT_EQ(plan.value("cancel").toString(), QStringLiteral("Not now"));
    // It names the part whose card turns it off again.
    EXPECT_TRUE(plan.value("detail").toString().endsWith(QStringLiteral("Turn it off in Work › Connectors."))) << plan.value("detail").toString().toStdString();
    EXPECT_EQ(readAll(rig.settingsPath), kUserSettings);
    page.cancel();
    EXPECT_FALSE(page.confirm());
    EXPECT_EQ(readAll(rig.settingsPath), kUserSettings);
    EXPECT_FALSE(QFile::exists(rig.folder + QStringLiteral("/mivel-statusline.sh")));

    // Agreed: the script is the status line and the offer goes.
    page.askLimits(QStringLiteral("agents"));
    ASSERT_TRUE(page.confirm());
    EXPECT_TRUE(ClaudeLimits::isInstalled(rig.folder));
    EXPECT_TRUE(page.limitsSwitch().value("on").toBool());
    EXPECT_EQ(page.limitsSwitch().value("button").toString(), QStringLiteral("Turn off"));
    EXPECT_FALSE(page.limits().value("canAsk").toBool());
    EXPECT_FALSE(page.limits().value("real").toBool());
    EXPECT_TRUE(page.askLimits(QStringLiteral("agents")).isEmpty()); // nothing more to turn on
    // The other keys of the user's settings stay as they were, as jq reads them.
    if (QFile::exists(QStringLiteral("/usr/bin/jq"))) {
        QProcess jq;
        jq.start(QStringLiteral("/usr/bin/jq"), {QStringLiteral("-c"), QStringLiteral("[.model, .n, .statusLine.type, .statusLine.padding]"), rig.settingsPath});
        ASSERT_TRUE(jq.waitForFinished(10000));
        EXPECT_EQ(jq.readAllStandardOutput().trimmed(), QByteArray(R"(["opus",1.5,"command",0])"));
    }
    EXPECT_TRUE(readAll(rig.settingsPath).contains("\"n\": 1.50\n}")); // the number as the user wrote it

    // Claude Code runs the status line: the script, run by a real shell, keeps the figures.
    const QDateTime resets = QDateTime::currentDateTimeUtc().addSecs(2 * 3600);
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), ClaudeLimits::command(rig.folder)});
    ASSERT_TRUE(shell.waitForStarted(5000));
    shell.write(statusInput(42.4, resets));
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    page.reload();
    ASSERT_TRUE(page.limits().value("real").toBool());
    const QVariantList rows = page.limits().value("rows").toList();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].toMap().value("value").toString(),
              QStringLiteral("42% used · new ") + limitResetText(resets, QDateTime::currentDateTimeUtc(), hhmm));

    // Turned off: the user's status line back, byte for byte, and the figures gone.
    ASSERT_TRUE(page.turnOffLimits());
    EXPECT_EQ(readAll(rig.settingsPath), kUserSettings);
    EXPECT_FALSE(page.limitsSwitch().value("on").toBool());
    EXPECT_FALSE(page.limits().value("real").toBool());
    EXPECT_TRUE(page.limits().value("canAsk").toBool());
}

TEST(WorkLimits, AFailureShowsWhereItWasAskedAndTheSettingsStayAsTheyWere)
{
    LimitsRig rig;
    const QByteArray broken = "{\"model\": \"opus\",, }\n";
    write(rig.settingsPath, broken);
    WorkPage page(rig.services());
    page.reload();

    struct Case {
        const char *from;
        bool onCard;   // the limits card shows it
        bool onSwitch; // the switch on "On this computer" shows it
    };
    for (const Case c : {Case{"agents", true, false}, Case{"connectors", false, true}}) {
        page.askLimits(QString::fromLatin1(c.from));
        EXPECT_FALSE(page.confirm()) << c.from;
        EXPECT_EQ(readAll(rig.settingsPath), broken) << c.from;
        EXPECT_EQ(!page.limits().value("problem").toString().isEmpty(), c.onCard) << c.from;
        EXPECT_EQ(!page.limitsSwitch().value("problem").toString().isEmpty(), c.onSwitch) << c.from;
        EXPECT_TRUE(page.limits().value("canAsk").toBool()) << c.from;
    }
    EXPECT_TRUE(page.limitsSwitch().value("problem").toString().startsWith(QStringLiteral("Claude's limits weren't turned on: ")));

    // Mended by hand, the next try clears it.
    write(rig.settingsPath, "{}");
    page.askLimits(QStringLiteral("connectors"));
    EXPECT_TRUE(page.confirm());
    EXPECT_TRUE(page.limitsSwitch().value("problem").toString().isEmpty());
    EXPECT_TRUE(page.limits().value("problem").toString().isEmpty());
}

TEST(WorkLimits, ThePageAsksInADialogAndTheSwitchTurnsThemOff)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    LimitsRig rig;
    write(rig.settingsPath, kUserSettings);
    WorkPage page(rig.services());
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    QQuickItem *item = view.item;

    QQuickItem *card = findItem(item, QStringLiteral("limitsCard"));
    QQuickItem *computer = findItem(item, QStringLiteral("onThisComputerCard"));
    QQuickItem *ask = findItem(item, QStringLiteral("showRealLimitsButton"));
    QQuickItem *toggle = findItem(item, QStringLiteral("limitsSwitchButton"));
    ASSERT_TRUE(card && computer && ask && toggle);
    ASSERT_TRUE(pickPart(item, QStringLiteral("agents")));
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(ask->isVisible());
    EXPECT_EQ(toggle->property("text").toString(), QStringLiteral("Turn on"));

    QMetaObject::invokeMethod(ask, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return view.made->property("asking").toMap().value("title").toString() == QStringLiteral("Show Claude's real limits?"); }));
    EXPECT_EQ(readAll(rig.settingsPath), kUserSettings);
    QQuickItem *top = view.window.contentItem()->parentItem() ? view.window.contentItem()->parentItem() : view.window.contentItem();
    QQuickItem *cancel = findItem(top, QStringLiteral("cancelButton"));
    QQuickItem *confirm = findItem(top, QStringLiteral("confirmButton"));
    ASSERT_TRUE(cancel && confirm);
    EXPECT_EQ(cancel->property("text").toString(), QStringLiteral("Not now"));
    EXPECT_EQ(confirm->property("text").toString(), QStringLiteral("Turn on"));
    QMetaObject::invokeMethod(cancel, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return !view.made->property("asking").toMap().contains("title"); }));
    EXPECT_EQ(readAll(rig.settingsPath), kUserSettings);

    // From the switch under Connectors: asks the same, and its Turn on installs.
    ASSERT_TRUE(pickPart(item, QStringLiteral("connectors")));
    EXPECT_TRUE(computer->isVisible());
    QMetaObject::invokeMethod(toggle, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return view.made->property("asking").toMap().value("title").toString() == QStringLiteral("Show Claude's real limits?"); }));
    QMetaObject::invokeMethod(confirm, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return toggle->property("text").toString() == QStringLiteral("Turn off"); }));
    EXPECT_TRUE(ClaudeLimits::isInstalled(rig.folder));
    ASSERT_TRUE(pickPart(item, QStringLiteral("agents")));
    EXPECT_TRUE(card->isVisible());
    EXPECT_FALSE(ask->isVisible());
    ASSERT_TRUE(pickPart(item, QStringLiteral("connectors")));

    // The sources and the limits stand in two columns of equal width, 28 apart, row by row, the
    // limits last.
    QQuickItem *grid = findItem(computer, QStringLiteral("sourceGrid"));
    ASSERT_TRUE(grid);
    QList<QQuickItem *> cells;
    for (QQuickItem *cell : grid->childItems())
        if (cell->objectName() == QLatin1String("sourceCell") && cell->isVisible())
            cells << cell;
    ASSERT_GE(cells.size(), 4);
    EXPECT_EQ(cells.size() % 2, 0) << "three local sources and the limits";
    for (qsizetype i = 0; i + 1 < cells.size(); i += 2) {
        EXPECT_DOUBLE_EQ(cells[i]->y(), cells[i + 1]->y()) << i;
        EXPECT_DOUBLE_EQ(cells[i]->width(), cells[i + 1]->width()) << i;
        EXPECT_NEAR(cells[i + 1]->x() - cells[i]->x() - cells[i]->width(), 28, 1) << i;
        EXPECT_GE(cells[i]->width(), 0.45 * computer->width()) << i;
        if (i > 0)
            EXPECT_GE(cells[i]->y(), cells[i - 2]->y() + cells[i - 2]->height()) << i;
    }
    EXPECT_TRUE(findItem(cells.last(), QStringLiteral("limitsSwitchButton")));

    // Turn off needs no question: it gives back what the user had.
    QMetaObject::invokeMethod(toggle, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return toggle->property("text").toString() == QStringLiteral("Turn on"); }));
    EXPECT_EQ(readAll(rig.settingsPath), kUserSettings);

    // The sources read from outside are plain text.
    QQuickItem *detail = findItem(item, QStringLiteral("limitsSwitchDetail"));
    ASSERT_TRUE(detail);
    // A text drawn between whole sizes holds the Text it lays out.
    if (auto *laid = detail->property("label").value<QQuickItem *>())
        detail = laid;
    EXPECT_EQ(detail->metaObject()->indexOfProperty("textFormat") >= 0 ? detail->property("textFormat").toInt() : -1, int(Qt::PlainText));
}
