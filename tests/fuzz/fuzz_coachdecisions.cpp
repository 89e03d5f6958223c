// fuzz-sources: healthcoach/decisions.cpp coach/userprofile.cpp app/settingsstore.cpp app/environment.cpp app/privatestore.cpp app/jsoncodec.cpp app/log.cpp platform/procfs.cpp platform/trash.cpp
// fuzz-moc: app/settingsstore.h
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=4096
//
// libFuzzer target for "coach.decisions", the movement coach's stored answers, which an older or
// newer build, a restore or a hand edit may have written. Loading never crashes and gives only
// answers with a valid date that read back as themselves; recording one more keeps every answer
// read before (the newest 200), never empties the list, and a value that wasn't a list is kept
// aside unchanged.
#include "app/settingsstore.h"
#include "healthcoach/decisions.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace mivel;
using namespace mivel::health;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    static SettingsStore settings(folder.path(), QStringLiteral("fuzz"));
    for (const QString &key : settings.dictionary().keys())
        settings.remove(key);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    settings.setValue(QLatin1String(DecisionLog::kKey), text);
    DecisionLog log(settings);
    const QList<Decision> before = log.load();
    for (const Decision &d : before)
        if (!d.date.isValid() || Decision::fromJson(d.toJson()) != d)
            std::abort();
    const Decision answer{QDateTime::fromSecsSinceEpoch(978307200 + 3600, QTimeZone::utc()), Movement::Walk,
                          MoveWindow::Flexible, true, false};
    if (!log.record(answer))
        return 0; // the settings file couldn't be written: nothing to compare
    QList<Decision> expected = before;
    expected << answer;
    while (expected.size() > DecisionLog::kMost)
        expected.removeFirst();
    const QList<Decision> after = log.load();
    // Unreadable elements stay stored and count toward the 200, so the list read back is the tail
    // of what was read before, ending in the new answer.
    if (after.isEmpty() || after.last() != answer || after.size() > expected.size())
        std::abort();
    for (qsizetype i = 0; i < after.size(); ++i)
        if (after[after.size() - 1 - i] != expected[expected.size() - 1 - i])
            std::abort();
    bool aside = false;
    for (const QString &key : settings.dictionary().keys())
        if (key.startsWith(QStringLiteral("coach.decisions.unreadable-")))
            aside = aside || settings.stringValue(key) == text;
    const bool wasList = text.isEmpty() || QJsonDocument::fromJson(text.toUtf8()).isArray();
    if (!wasList && !aside)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}
