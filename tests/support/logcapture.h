#pragma once

// The app's log lines (Qt's messages) collected while an object of this class lives; the
// handler before it is put back when it goes.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace mivel::test {

class LogCapture
{
public:
    LogCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text) { lines().append(text); }
    QtMessageHandler m_previous = nullptr;
};

} // namespace mivel::test
