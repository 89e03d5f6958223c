// The desktop clipboard on a real X server (Xvfb, started by the test's command) against
// xclip, another X client: what the clipboard tool copies is what other apps paste, and what
// another app copied is what the tool reads.
#include "memory/insights/clipboardtool.h"

#include "insighttesting.h"

#include <QGuiApplication>
#include <QProcess>

namespace mivel::test {
namespace {

// Runs xclip while this process keeps answering the X server (it may own the clipboard).
QString xclip(const QStringList &arguments, const QByteArray &input = {}, bool wait = true)
{
    auto *process = new QProcess;
    process->start(QStringLiteral("xclip"), arguments);
    if (!process->waitForStarted(5000)) { // time-out for starting xclip
        delete process;
        return QStringLiteral("<xclip didn't start>");
    }
    if (!input.isNull()) {
        process->write(input);
        process->closeWriteChannel();
    }
    if (!wait) {
        // xclip -i stays to serve the selection until another client takes it; it is left to
        // run and ends with the X server.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return {};
    }
    for (int waited = 0; process->state() != QProcess::NotRunning && waited < 10000; waited += 10) { // xclip's time-out
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        process->waitForFinished(10);
    }
    const QString out = QString::fromUtf8(process->readAllStandardOutput());
    delete process;
    return out;
}

class X11ClipboardTest : public InsightTest
{
protected:
    void SetUp() override
    {
        InsightTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under an X server (xvfb-run)";
    }
    std::shared_ptr<DesktopClipboard> clipboard = std::make_shared<DesktopClipboard>();
};

TEST_F(X11ClipboardTest, WhatTheToolCopiesIsWhatOtherAppsPaste)
{
    const QString table = QStringLiteral("| name | total |\n| Rusa | 12 € |");
    auto tool = std::make_shared<ClipboardTool>(store.get(), clipboard, fixedClock(local("2025-06-18T10:00")));
    const ToolReply reply = call(tool, {{QStringLiteral("action"), QStringLiteral("set")}, {QStringLiteral("text"), table}});
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_EQ(replyObject(reply).value(QStringLiteral("copied")).toInt(), table.size());
    EXPECT_EQ(xclip({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}), table);
}

TEST_F(X11ClipboardTest, WhatAnotherAppCopiedIsRead)
{
    const QByteArray copied = "copied in another app: ghp_aaaaaB7c9D1e3F5aaaaaaaaaaaaaaaaaaaaa then more words";
    xclip({QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard")}, copied, false);
    // The copy is another client's: give the X server a moment to hand it over.
    Clipboard::Content content;
    for (int i = 0; i < 100 && content.text != QString::fromUtf8(copied); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        content = await(clipboard->read());
    }
    ASSERT_EQ(content.text, QString::fromUtf8(copied));
    auto tool = std::make_shared<ClipboardTool>(store.get(), clipboard, fixedClock(local("2025-06-18T10:00")));
    const QJsonObject answer = replyObject(call(tool, {{QStringLiteral("action"), QStringLiteral("get")}}));
    EXPECT_EQ(answer.value(QStringLiteral("clipboard")).toString(),
              QStringLiteral("copied in another app: ••• then more words"));
}

} // namespace
} // namespace mivel::test
