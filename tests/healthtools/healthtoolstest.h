#pragma once

// What the health tools' tests share: the user's zone and locale, a fixed now, and running a
// program the tests read files with.

#include <QDateTime>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimeZone>

namespace mivel::test {

inline const QTimeZone kRome("Europe/Rome");
// Thursday 5 March 2026, 18:00 in Rome.
inline const QDateTime kNow(QDate(2026, 3, 5), QTime(18, 0), kRome);

inline QDateTime daysAgo(int days, int hour = 9, int minute = 0)
{
    return QDateTime(kNow.date().addDays(-days), QTime(hour, minute), kRome);
}

// Runs `program` with `arguments`; its standard output, or none when it isn't installed or
// failed (`exitCode` set when given).
inline std::optional<QString> runProgram(const QString &program, const QStringList &arguments, int *exitCode = nullptr,
                                         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return std::nullopt;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(path, arguments);
    if (!process.waitForFinished(60000))
        return std::nullopt;
    if (exitCode)
        *exitCode = process.exitCode();
    if (!exitCode && process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
}

} // namespace mivel::test
