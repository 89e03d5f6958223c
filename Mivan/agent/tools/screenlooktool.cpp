#include "agent/tools/screenlooktool.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/screencaptures.h"
#include "agent/tools/textcut.h"
#include "agent/tools/toolarguments.h"
#include "app/log.h"

#include <QCoro/QCoroFuture>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mivel {
namespace {

// This build reads the screen through X11 (any X client may); there's no permission to give.
const QString kNeedsPermission =
    QStringLiteral("Mivel can't see the screen: it reads the screen only in an X11 session, and no X display could be opened.");

// Captures `area` and scales it by `scale` (off the main thread).
std::expected<QImage, QString> captureScaled(std::shared_ptr<ScreenCapture> capture, QRect area, QList<QRect> leaveOut,
                                             double scale)
{
    auto image = capture->capture(area, leaveOut);
    if (!image)
        return image;
    if (image->isNull())
        return std::unexpected(QStringLiteral("the capture is empty"));
    const QSize size = LookAtScreen::scaledSize(image->size(), scale);
    if (size == image->size())
        return image;
    return image->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The picture's text; empty when it can't be read (off the main thread).
QString readText(std::shared_ptr<TextRecognizer> recognizer, QImage image)
{
    if (!recognizer)
        return {};
    auto text = recognizer->recognize(image);
    if (!text) {
        logLine(QStringLiteral("Couldn't read the screen's text: %1").arg(text.error()));
        return {};
    }
    return *text;
}

} // namespace

LookAtScreen::LookAtScreen(ScreenToolServicesPtr services)
    : MivanTool(ToolTraits{QStringLiteral("look_at_screen"),
                           QStringLiteral("See what's on the user's screen right now: the front window (default) or the "
                                          "whole screen. Returns its text (OCR) and an image_path \u2014 open it with "
                                          "Read to actually look at it (layout, charts, errors, designs)."),
                           Risk::Safe, true})
    , m_services(std::move(services))
{
}

QJsonObject LookAtScreen::schema() const
{
    return objectSchema({{QStringLiteral("whole_screen"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}}});
}

double LookAtScreen::windowScale(double width)
{
    if (width <= 1)
        return 2;
    return std::min(2.0, 2400.0 / width);
}

QSize LookAtScreen::scaledSize(QSize size, double scale)
{
    return {int(size.width() * scale), int(size.height() * scale)};
}

std::optional<DesktopWindow> LookAtScreen::frontWindow(const QList<DesktopWindow> &windows, qint32 pid)
{
    for (const DesktopWindow &window : windows)
        if (window.pid == pid && window.normal && window.onScreen && window.frame.width() > kNarrowestWindow)
            return window;
    return std::nullopt;
}

qsizetype LookAtScreen::lineCount(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
}

QCoro::Task<std::expected<ToolReply, ToolError>> LookAtScreen::run(ToolArguments arguments, ToolContext &context) const
{
    const ScreenToolServicesPtr services = m_services;
    if (!services->capture->allowed())
        co_return std::unexpected(ToolError{kNeedsPermission});
    std::optional<FrontApp> front;
    if (services->frontApp)
        front = co_await services->frontApp();

    // The windows on screen, front first; desktop and off-screen windows don't count.
    QList<DesktopWindow> shown;
    for (const DesktopWindow &window : services->windows->windows())
        if (window.onScreen)
            shown << window;

    QRect area;
    QList<QRect> leaveOut;
    double scale = kScreenScale;
    QString label;
    const std::optional<DesktopWindow> window = boolArg(QStringLiteral("whole_screen"), arguments) != true && front
        ? frontWindow(shown, front->pid)
        : std::nullopt;
    if (window) {
        area = window->frame;
        scale = windowScale(window->frame.width());
        label = front->name + QStringLiteral(" \u2014 ") + window->title;
    } else {
        area = services->windows->screen();
        if (area.isEmpty())
            co_return std::unexpected(ToolError{QStringLiteral("No display to capture.")});
        // This app's own windows (its panel) never show in what the model sees.
        for (const DesktopWindow &own : std::as_const(shown))
            if (own.pid == services->ownPid)
                leaveOut << own.frame;
        label = QStringLiteral("Whole screen");
    }

    const auto image = co_await QtConcurrent::run(captureScaled, services->capture, area, leaveOut, scale);
    if (!image)
        co_return std::unexpected(ToolError{QStringLiteral("Couldn't capture the screen: %1.").arg(image.error())});
    QString text = co_await QtConcurrent::run(readText, services->recognizer, *image);
    const qsizetype lines = lineCount(text);
    if (services->redact)
        text = services->redact(text);

    const QString folder = services->capturesFolder ? services->capturesFolder() : QString();
    if (folder.isEmpty())
        co_return std::unexpected(ToolError{QStringLiteral("Couldn't save the screenshot: there is no private folder for it.")});
    const auto saved = co_await QtConcurrent::run(saveCapture, folder, *image, QDateTime::currentDateTimeUtc());
    if (!saved)
        co_return std::unexpected(ToolError{QStringLiteral("Couldn't save the screenshot: %1.").arg(saved.error())});

    Card::ListCard::Row row;
    row.title = label;
    row.subtitle = QStringLiteral("%1 lines of text").arg(lines);
    if (front)
        row.icon.value = Card::ListCard::Icon::App{front->desktopId};
    else
        row.icon.value = Card::ListCard::Icon::Symbol{QStringLiteral("display"), QStringLiteral("#8B5CF6")};
    Card::ListCard list;
    list.title = QStringLiteral("Looked at your screen");
    list.symbol = QStringLiteral("eye");
    list.rows.append(row);
    Card card{std::move(list)};
    co_await context.show(std::move(card));

    // Engines that take pictures in tool results get the capture itself along with the text.
    const std::optional<QByteArray> bytes = co_await QtConcurrent::run(readCapture, *saved, kMostSentCaptureBytes);
    ToolReply reply = jsonReply(QJsonObject{
        {QStringLiteral("window"), label},
        {QStringLiteral("text"), firstCharacters(text, kMostTextCharacters)},
        {QStringLiteral("image_path"), *saved},
        {QStringLiteral("note"), QStringLiteral("Read image_path to see the screen itself. The card already says you looked.")}});
    if (bytes && !reply.isError)
        reply.image = ToolImage{*saved, QByteArrayLiteral("image/png"), *bytes};
    co_return reply;
}

} // namespace mivel
