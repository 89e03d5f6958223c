// The marks store over real files: marks replace each other and survive a restart, a damaged
// file is set aside and never written over, one unreadable entry is kept, and the checks every
// finder makes (settled, covered, muted, the confidence bar), the legacy promise lists and the
// daily nudge budget.
#include "signals/signalmarks.h"

#include "app/settingsstore.h"
#include "support/zone.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sys/stat.h>

namespace mivel::test {
namespace {

const QDateTime kT = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC); // 2026-01-01T00:00:00Z

SignalMarks::Mark mark(SignalKind kind, const QString &key, std::optional<NotRight> reason = std::nullopt,
                       const QString &place = QString(), const QDateTime &at = kT)
{
    return SignalMarks::Mark{kind, key, at, false, false, reason, place};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QJsonObject fileObject(const QString &path)
{
    return QJsonDocument::fromJson(readAll(path)).object();
}

class SignalMarksTest : public ::testing::Test
{
protected:
    QString file() const { return m_dir.filePath(QStringLiteral("signal-marks.json")); }
    SettingsStore &settings() { return m_settings; }
    QStringList setAside() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("signal-marks.unreadable-*")}, QDir::Files);
    }
    QString setAsidePath(const QString &name) const { return m_dir.filePath(name); }

    QDateTime clock = kT;

    std::unique_ptr<SignalMarks> open()
    {
        return std::make_unique<SignalMarks>(file(), &m_settings, [this] { return clock; });
    }

private:
    QTemporaryDir m_dir;
    SettingsStore m_settings{m_dir.filePath(QStringLiteral("config")), QStringLiteral("test")};
};

TEST_F(SignalMarksTest, ASecondMarkOfTheSameSignalReplacesTheFirstAtTheEnd)
{
    auto marks = open();
    marks->markDone(SignalKind::Promise, "a", "Messages|Anna");
    marks->markDone(SignalKind::Promise, "b", "");
    marks->record(mark(SignalKind::Promise, "a", NotRight::NotReal, "Messages|Anna"));
    marks->markDone(SignalKind::Trip, "a", ""); // another kind, same key: its own mark
    const auto state = marks->state();
    ASSERT_EQ(state.marks.size(), 3);
    EXPECT_EQ(state.marks.at(0).key, "b");
    EXPECT_EQ(state.marks.at(1).key, "a");
    EXPECT_EQ(state.marks.at(1).reason, NotRight::NotReal);
    EXPECT_FALSE(state.marks.at(1).done);
    EXPECT_EQ(state.marks.at(2).kind, SignalKind::Trip);
}

TEST_F(SignalMarksTest, TheNewest2000MarksAreKept)
{
    SignalMarks::State state;
    for (int i = 0; i < 2001; ++i)
        state.record(mark(SignalKind::Trip, QString::number(i)));
    ASSERT_EQ(state.marks.size(), 2000);
    EXPECT_EQ(state.marks.first().key, "1");
    EXPECT_EQ(state.marks.last().key, "2000");
}

TEST_F(SignalMarksTest, MarksSurviveARestartInTheirFileForm)
{
    {
        auto marks = open();
        marks->markDone(SignalKind::Promise, "sendslides|anna", "Messages|Anna Rossi");
        marks->record(mark(SignalKind::Trip, "LH1234", NotRight::DontCare, "mail|lufthansa.com"));
        marks->markShown(SignalKind::Trip, {"LH1234"}, kT.addSecs(-60));
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const QJsonObject object = fileObject(file());
    const QJsonArray marks = object.value("marks").toArray();
    ASSERT_EQ(marks.size(), 2);
    const QJsonObject done = marks.at(0).toObject();
    // No reason: the key is left out, not written as null.
    EXPECT_EQ(done.keys(), QStringList({"at", "confirmed", "done", "key", "kind", "place"}));
    EXPECT_EQ(done.value("kind").toString(), "promise");
    EXPECT_EQ(done.value("at").toDouble(), 1767225600.0);
    EXPECT_TRUE(done.value("done").toBool());
    EXPECT_EQ(marks.at(1).toObject().value("reason").toString(), "dontCare");
    EXPECT_EQ(object.value("shown").toArray().at(0).toObject().keys(), QStringList({"at", "key", "kind"}));

    auto reopened = open();
    EXPECT_TRUE(reopened->isSettled(SignalKind::Promise, "sendslides|anna"));
    EXPECT_TRUE(reopened->isSettled(SignalKind::Trip, "LH1234"));
    EXPECT_EQ(reopened->state().shown.size(), 1);
    EXPECT_TRUE(setAside().isEmpty());
}

TEST_F(SignalMarksTest, ANullReasonReadsAsNoneAndUnknownKeysAreIgnored)
{
    writeAll(file(), R"({"marks":[{"kind":"health","key":"k","at":5,"done":false,"confirmed":true,
        "reason":null,"place":"","extra":1}],"shown":[],"later":true})");
    auto marks = open();
    const auto latest = marks->latestMark(SignalKind::Health, "k");
    ASSERT_TRUE(latest);
    EXPECT_TRUE(latest->confirmed);
    EXPECT_FALSE(latest->reason.has_value());
    EXPECT_TRUE(setAside().isEmpty());
}

struct Damaged {
    const char *name;
    const char *bytes;
};

class DamagedFile : public SignalMarksTest, public ::testing::WithParamInterface<Damaged> {};
TEST_P(DamagedFile, IsSetAsideWholeAndNeverWrittenOver)
{
    const QByteArray bytes(GetParam().bytes);
    writeAll(file(), bytes);
    auto marks = open();
    EXPECT_TRUE(marks->state().marks.isEmpty());
    EXPECT_TRUE(marks->state().shown.isEmpty());
    const QStringList aside = setAside();
    ASSERT_EQ(aside.size(), 1);
    marks->markDone(SignalKind::Promise, "new", "");
    EXPECT_EQ(readAll(setAsidePath(aside.first())), bytes);
    EXPECT_EQ(fileObject(file()).value("marks").toArray().size(), 1);
}
INSTANTIATE_TEST_SUITE_P(Table, DamagedFile,
                         ::testing::Values(Damaged{"NoShown", R"({"marks":[]})"},
                                           Damaged{"NoMarks", R"({"shown":[]})"},
                                           Damaged{"MarksNotAList", R"({"marks":{},"shown":[]})"},
                                           Damaged{"NotJson", "{\"marks\":[{\"kind\":"},
                                           Damaged{"AList", "[]"}),
                         [](const auto &info) { return std::string(info.param.name); });

// One entry that doesn't read (a kind of a later version, a missing key) doesn't cost the others,
// and is written back as it was.
TEST_F(SignalMarksTest, AnEntryThatDoesntReadIsKeptAndTheOthersRead)
{
    writeAll(file(), R"({"marks":[
        {"kind":"calendar","key":"x","at":5,"done":true,"confirmed":false,"place":""},
        {"kind":"trip","key":"good","at":5,"done":true,"confirmed":false,"place":""},
        {"kind":"trip","key":"noplace","at":5,"done":true,"confirmed":false},
        {"kind":"trip","key":"badreason","at":5,"done":false,"confirmed":false,"reason":"Cancelled","place":""}],
        "shown":[{"kind":"trip","key":"s","at":"yesterday"},{"kind":"trip","key":"t","at":7}]})");
    auto marks = open();
    EXPECT_TRUE(setAside().isEmpty());
    EXPECT_TRUE(marks->isSettled(SignalKind::Trip, "good"));
    EXPECT_FALSE(marks->isSettled(SignalKind::Trip, "noplace"));
    EXPECT_EQ(marks->state().shown.size(), 1);
    marks->markDone(SignalKind::Trip, "another", "");
    const QJsonObject object = fileObject(file());
    const QJsonArray written = object.value("marks").toArray();
    ASSERT_EQ(written.size(), 5);
    EXPECT_EQ(written.at(0).toObject().value("key").toString(), "good");
    EXPECT_EQ(written.at(1).toObject().value("key").toString(), "another");
    EXPECT_EQ(written.at(2).toObject().value("kind").toString(), "calendar");
    EXPECT_EQ(written.at(4).toObject().value("reason").toString(), "Cancelled");
    EXPECT_EQ(object.value("shown").toArray().size(), 2);
}

TEST_F(SignalMarksTest, ShownKeysAreAddedOnceAndTheNewest1000Kept)
{
    auto marks = open();
    QStringList first;
    for (int i = 0; i < 998; ++i)
        first << QString::number(i);
    marks->markShown(SignalKind::Promise, first, kT);
    ASSERT_EQ(marks->state().shown.size(), 998);

    // All shown before: nothing is written.
    ASSERT_TRUE(QFile::remove(file()));
    marks->markShown(SignalKind::Promise, {"3", "7"}, kT.addSecs(60));
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_EQ(marks->state().shown.at(3).at, kT);

    marks->markShown(SignalKind::Promise, {"a", "b", "5", "c", "d", "e"}, kT.addSecs(120));
    const auto shown = marks->state().shown;
    ASSERT_EQ(shown.size(), 1000);
    EXPECT_EQ(shown.first().key, "3");
    EXPECT_EQ(shown.last().key, "e");
    EXPECT_TRUE(QFile::exists(file()));
    // The same key of another kind is its own entry.
    marks->markShown(SignalKind::Trip, {"e"}, kT);
    EXPECT_EQ(marks->state().shown.last().kind, SignalKind::Trip);
}

struct Settling {
    const char *name;
    bool done;
    bool confirmed;
    std::optional<NotRight> reason;
    bool settled;
};

class SettledBy : public SignalMarksTest, public ::testing::WithParamInterface<Settling> {};
TEST_P(SettledBy, TheLatestMark)
{
    auto marks = open();
    EXPECT_FALSE(marks->isSettled(SignalKind::Health, "f1"));
    const Settling &p = GetParam();
    marks->record(SignalMarks::Mark{SignalKind::Health, "f1", kT, p.done, p.confirmed, p.reason, ""});
    EXPECT_EQ(marks->isSettled(SignalKind::Health, "f1"), p.settled);
    EXPECT_FALSE(marks->isSettled(SignalKind::Trip, "f1"));
    EXPECT_FALSE(marks->isSettled(SignalKind::Health, "F1"));
}
INSTANTIATE_TEST_SUITE_P(Table, SettledBy,
                         ::testing::Values(Settling{"Confirmed", false, true, std::nullopt, false},
                                           Settling{"Done", true, false, std::nullopt, true},
                                           Settling{"WrongPerson", false, false, NotRight::WrongPerson, true},
                                           Settling{"NotReal", false, false, NotRight::NotReal, true},
                                           Settling{"AlreadyDone", false, false, NotRight::AlreadyDone, true},
                                           Settling{"DontCare", false, false, NotRight::DontCare, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SignalMarksTest, APromiseMarkCoversTheSamePromiseForTwoWeeks)
{
    auto marks = open();
    marks->markDone(SignalKind::Promise, "key", "");
    EXPECT_TRUE(marks->isPromiseSettled("key", "key", kT.addSecs(SignalMarks::kCoverSeconds)));
    EXPECT_FALSE(marks->isPromiseSettled("key", "key", kT.addSecs(SignalMarks::kCoverSeconds + 1)));
    EXPECT_TRUE(marks->promiseMark("key", "key", kT.addSecs(-86400)).has_value());

    // Found under its older key.
    marks->markDone(SignalKind::Promise, "old", "");
    EXPECT_TRUE(marks->isPromiseSettled("new", "old", kT.addDays(3)));
    EXPECT_FALSE(marks->isPromiseSettled("new", "new", kT.addDays(3)));
    // A confirmed mark covers but doesn't settle.
    marks->markConfirmed(SignalKind::Promise, "sure", "");
    EXPECT_TRUE(marks->promiseMark("sure", "sure", kT).has_value());
    EXPECT_FALSE(marks->isPromiseSettled("sure", "sure", kT));
}

TEST_F(SignalMarksTest, TheLegacyListsSettleOnlyUpToTwoWeeksAfterTheCutoff)
{
    settings().setValue("promises.notMine", QStringList({"legacy"}));
    settings().setValue("promises.done", QVariantList({QStringLiteral("finished")}));
    auto marks = open();
    ASSERT_FALSE(settings().contains("promises.legacyCutoff"));
    EXPECT_TRUE(marks->isPromiseSettled("current", "legacy", kT.addDays(-30)));
    const std::optional<QVariant> cutoff = settings().object("promises.legacyCutoff");
    ASSERT_TRUE(cutoff);
    EXPECT_EQ(cutoff->toDateTime(), kT);

    clock = kT.addDays(100); // written once: a later run keeps the first cutoff
    EXPECT_TRUE(marks->isPromiseSettled("current", "legacy", kT.addSecs(SignalMarks::kCoverSeconds)));
    EXPECT_FALSE(marks->isPromiseSettled("current", "legacy", kT.addSecs(SignalMarks::kCoverSeconds + 1)));
    EXPECT_EQ(settings().object("promises.legacyCutoff")->toDateTime(), kT);
    EXPECT_TRUE(marks->isPromiseSettled("x", "finished", kT));
    EXPECT_FALSE(marks->isPromiseSettled("legacy", "other", kT));

    // isSettled reads the lists with no cutoff, for promises only.
    EXPECT_TRUE(marks->isSettled(SignalKind::Promise, "legacy"));
    EXPECT_FALSE(marks->isSettled(SignalKind::Trip, "legacy"));
}

TEST_F(SignalMarksTest, ACutoffThatIsNotADateIsWrittenAfresh)
{
    settings().setValue("promises.legacyCutoff", QStringLiteral("2020-01-01"));
    settings().setValue("promises.notMine", QStringList({"legacy"}));
    EXPECT_TRUE(SignalMarks::legacySettled("legacy", kT, settings(), kT));
    EXPECT_EQ(settings().object("promises.legacyCutoff")->toDateTime(), kT);
}

TEST_F(SignalMarksTest, APlaceIsMutedByTwoDontCareAnswersOnDifferentSignals)
{
    auto marks = open();
    const QString place = QStringLiteral("Slack|#random");
    marks->record(mark(SignalKind::Promise, "a", NotRight::DontCare, place));
    EXPECT_FALSE(marks->isPlaceMuted(SignalKind::Promise, place));
    marks->record(mark(SignalKind::Promise, "a", NotRight::DontCare, place)); // the same signal again
    EXPECT_FALSE(marks->isPlaceMuted(SignalKind::Promise, place));
    marks->record(mark(SignalKind::Trip, "b", NotRight::DontCare, place)); // another kind
    EXPECT_FALSE(marks->isPlaceMuted(SignalKind::Promise, place));
    marks->record(mark(SignalKind::Promise, "c", NotRight::NotReal, place)); // another reason
    EXPECT_FALSE(marks->isPlaceMuted(SignalKind::Promise, place));
    marks->record(mark(SignalKind::Promise, "d", NotRight::DontCare, place));
    EXPECT_TRUE(marks->isPlaceMuted(SignalKind::Promise, place));
    EXPECT_FALSE(marks->isPlaceMuted(SignalKind::Promise, "slack|#random"));

    marks->record(mark(SignalKind::Health, "e", NotRight::DontCare, ""));
    marks->record(mark(SignalKind::Health, "f", NotRight::DontCare, ""));
    EXPECT_FALSE(marks->isPlaceMuted(SignalKind::Health, ""));
}

struct Bar {
    const char *name;
    int shown;
    int wrong;
    NotRight reason;
    int daysAgo;
    double bar;
};

class ConfidenceBar : public SignalMarksTest, public ::testing::WithParamInterface<Bar> {};
TEST_P(ConfidenceBar, RisesWhenMoreThanAFifthOfMoreThanSevenWereWrong)
{
    const Bar &p = GetParam();
    auto marks = open();
    QStringList keys;
    for (int i = 0; i < p.shown; ++i)
        keys << QString::number(i);
    marks->markShown(SignalKind::Trip, keys, kT.addDays(-p.daysAgo));
    for (int i = 0; i < p.wrong; ++i)
        marks->record(mark(SignalKind::Trip, QString::number(i), p.reason));
    EXPECT_DOUBLE_EQ(marks->confidenceBar(SignalKind::Trip, kT), p.bar);
    EXPECT_DOUBLE_EQ(marks->confidenceBar(SignalKind::Health, kT), 0.75);
}
INSTANTIATE_TEST_SUITE_P(
    Table, ConfidenceBar,
    ::testing::Values(Bar{"SevenAllWrong", 7, 7, NotRight::NotReal, 1, 0.75},
                      Bar{"EightTwoWrong", 8, 2, NotRight::WrongPerson, 1, 0.85},
                      Bar{"TenTwoWrong", 10, 2, NotRight::WrongPerson, 1, 0.75},
                      Bar{"TenThreeWrong", 10, 3, NotRight::NotReal, 30, 0.85},
                      Bar{"OlderThanThirtyDays", 10, 10, NotRight::NotReal, 31, 0.75},
                      Bar{"CancelledIsNoMistake", 10, 10, NotRight::AlreadyDone, 1, 0.75},
                      Bar{"DontCareIsNoMistake", 10, 10, NotRight::DontCare, 1, 0.75}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SignalMarksTest, TakingBackAMarkBringsBackTheOneItReplaced)
{
    auto marks = open();
    marks->markConfirmed(SignalKind::Promise, "k", "p");
    const auto before = marks->latestMark(SignalKind::Promise, "k");
    const SignalMarks::Mark done{SignalKind::Promise, "k", kT, true, false, std::nullopt, "p"};
    marks->record(done);
    EXPECT_TRUE(marks->takeBack(done, before));
    EXPECT_EQ(marks->latestMark(SignalKind::Promise, "k"), before);
    // A newer answer meanwhile stays.
    marks->record(done);
    marks->record(mark(SignalKind::Promise, "k", NotRight::NotReal, "p"));
    EXPECT_FALSE(marks->takeBack(done, before));
    EXPECT_EQ(marks->latestMark(SignalKind::Promise, "k")->reason, NotRight::NotReal);
    auto reopened = open();
    EXPECT_EQ(reopened->latestMark(SignalKind::Promise, "k")->reason, NotRight::NotReal);
}

class NudgeBudget : public InRome {};

TEST_F(NudgeBudget, TwoADayAcrossADayChange)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    const QDateTime evening(QDate(2026, 3, 28), QTime(22, 30), QTimeZone("Europe/Rome"));
    EXPECT_TRUE(useNudge(evening, settings));
    EXPECT_TRUE(useNudge(evening.addSecs(600), settings));
    const QVariant full = *settings.object("nudges.used");
    EXPECT_FALSE(useNudge(evening.addSecs(1200), settings));
    EXPECT_EQ(*settings.object("nudges.used"), full); // the third wrote nothing
    const QString saturday = QString::number(QDateTime(QDate(2026, 3, 28), QTime(0, 0), QTimeZone("Europe/Rome")).toSecsSinceEpoch());
    EXPECT_EQ(full.toMap(), QVariantMap({{saturday, 2}}));

    // Past local midnight (22:59 UTC) a new day's budget: the key is Rome's day start.
    const QDateTime night = QDateTime(QDate(2026, 3, 29), QTime(0, 10), QTimeZone("Europe/Rome"));
    EXPECT_TRUE(useNudge(night.toUTC(), settings));
    const QString sunday = QString::number(QDateTime(QDate(2026, 3, 28), QTime(23, 0), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(settings.object("nudges.used")->toMap().value(sunday), 1);
    EXPECT_TRUE(useNudge(night.addSecs(3 * 3600), settings)); // across the clock change, same day
    EXPECT_FALSE(useNudge(night.addSecs(20 * 3600), settings));
}

TEST_F(NudgeBudget, OldDaysAndOddValuesGo)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    const QDateTime now(QDate(2026, 5, 10), QTime(9, 0), QTimeZone("Europe/Rome"));
    const qint64 today = QDateTime(now.date(), QTime(0, 0), now.timeZone()).toSecsSinceEpoch();
    const QString sixDays = QString::number(today - 6 * 86400);
    settings.setValue("nudges.used", QVariantMap({{QString::number(today - 7 * 86400), 2},
                                                  {sixDays, 1},
                                                  {" " + QString::number(today - 86400), 1},
                                                  {"soon", 1}}));
    EXPECT_TRUE(useNudge(now, settings));
    EXPECT_EQ(settings.object("nudges.used")->toMap(), QVariantMap({{sixDays, 1}, {QString::number(today), 1}}));

    // A value that isn't a whole number empties the count: today starts again.
    settings.setValue("nudges.used", QVariantMap({{QString::number(today), 2}, {sixDays, QStringLiteral("2")}}));
    EXPECT_TRUE(useNudge(now, settings));
    EXPECT_EQ(settings.object("nudges.used")->toMap(), QVariantMap({{QString::number(today), 1}}));
    settings.setValue("nudges.used", QStringLiteral("broken"));
    EXPECT_TRUE(useNudge(now, settings));
}

} // namespace
} // namespace mivel::test
