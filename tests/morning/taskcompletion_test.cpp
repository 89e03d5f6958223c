// A to-do ticked off in the morning window, read back by python3-icalendar (an independent
// reader): done in its task list, put back as it was by the undo, and an undo that finds the
// file changed since (or gone) says so and leaves it.
#include "morning/taskcompletion.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QByteArray kTodo = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:todo-42\r\n"
                         "DTSTAMP:20260615T070000Z\r\nSUMMARY:Send the slides\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"
                         "END:VCALENDAR\r\n";

// STATUS of the to-do as python3-icalendar reads the file.
QString statusOf(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import icalendar,sys\n"
                                                       "c=icalendar.Calendar.from_ical(open(sys.argv[1],'rb').read())\n"
                                                       "t=[x for x in c.walk('VTODO')][0]\n"
                                                       "print(t.get('STATUS'), 'completed' if t.get('COMPLETED') else 'open')"),
                  path});
    if (!python.waitForFinished(20000))
        return QStringLiteral("python didn't answer");
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed() + QString::fromUtf8(python.readAllStandardError());
}

class TaskCompletion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
            GTEST_FAIL() << "python3-icalendar is the reader here";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTodo);
    }
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/todo-42.ics");
};

TEST_F(TaskCompletion, DoneThenPutBackAsItWas)
{
    ASSERT_EQ(statusOf(path), "NEEDS-ACTION open");
    std::expected<Undoable, QString> done = morning::completeTask({dir.path()}, QStringLiteral("todo-42"),
                                                                  QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
    ASSERT_TRUE(done) << done.error().toStdString();
    EXPECT_EQ(statusOf(path), "COMPLETED completed");
    ASSERT_TRUE(done->run());
    EXPECT_EQ(statusOf(path), "NEEDS-ACTION open");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kTodo) << "the file comes back byte for byte";
}

TEST_F(TaskCompletion, AnUnknownToDoOrAChangedFileIsSaidAndLeft)
{
    EXPECT_FALSE(morning::completeTask({dir.path()}, QStringLiteral("todo-7"), QDateTime::currentDateTime()));
    std::expected<Undoable, QString> done = morning::completeTask({dir.path()}, QStringLiteral("todo-42"),
                                                                  QDateTime::currentDateTime());
    ASSERT_TRUE(done);
    // The task app edits it meanwhile: the undo keeps that edit.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\r\n");
    file.close();
    const std::expected<void, QString> undone = done->run();
    ASSERT_FALSE(undone);
    EXPECT_EQ(undone.error(), "the to-do changed in its task list since; it was left as it is");
    EXPECT_EQ(statusOf(path), "COMPLETED completed");
    QFile::remove(path);
    EXPECT_EQ(done->run().error(), "the to-do's file is gone");
}

} // namespace
