#include "shell/launchreport.h"

#include "app/privatestore.h"

#include <QFileInfo>
#include <QTimeZone>

#include <charconv>

namespace mivel {
namespace {

// The shortest text that reads back as the same number, with at least one digit after the point.
QString decimal(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n'))
        && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString launchReportText(const LaunchFacts &f)
{
    const QRectF r = f.statusIconFrame;
    const QStringList lines{
        QStringLiteral("launched ") + f.launched.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000"),
        QStringLiteral("hotkey ") + f.shortcut.join(QString()) + QStringLiteral(" registered ") + flag(f.hotKeyRegistered),
        QStringLiteral("status icon visible ") + flag(f.statusIconVisible) + QStringLiteral(" frame (") + decimal(r.x())
            + QStringLiteral(", ") + decimal(r.y()) + QStringLiteral(", ") + decimal(r.width()) + QStringLiteral(", ")
            + decimal(r.height()) + QStringLiteral(")"),
        QStringLiteral("accessibility ") + flag(f.accessibility) + QStringLiteral(" screen recording ") + flag(f.screenRecording),
        QStringLiteral("microphone ") + QString::number(f.microphone) + QStringLiteral(" speech ") + QString::number(f.speech)
            + QStringLiteral(" (3 = allowed)"),
        QStringLiteral("mail automation ") + f.mailAutomation + QStringLiteral(" · calendar ")
            + (f.calendarAllowed ? QStringLiteral("allowed") : QStringLiteral("not allowed")),
    };
    return lines.join(QLatin1Char('\n'));
}

std::expected<void, QString> writeLaunchReport(const QString &folder, const QString &text)
{
    if (!QFileInfo(folder).isDir())
        return std::unexpected(QStringLiteral("Couldn't save diagnostics.txt: there is no folder %1").arg(folder));
    return writeFileAtomically(folder + QStringLiteral("/diagnostics.txt"), text.toUtf8(), FileMode::AsCreated);
}

} // namespace mivel
