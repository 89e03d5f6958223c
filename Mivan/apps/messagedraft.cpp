#include "apps/messagedraft.h"

#include "agent/tools/toolarguments.h"
#include "app/childprocess.h"
#include "platform/clipboardwriter.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace mivel {
namespace {

using namespace std::chrono_literals;

} // namespace

MessageDraft::MessageDraft(ClipboardWriter &clipboard)
    : MivanTool(ToolTraits{QStringLiteral("message_draft"),
                           QStringLiteral("Prepare a text message or email: opens the messaging app on the person (phone number or "
                                          "email address) and puts the text on the clipboard to paste. Never sends."),
                           Risk::Safe, false})
    , m_clipboard(clipboard)
{
}

QJsonObject MessageDraft::schema() const
{
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("string")}};
    return objectSchema({{QStringLiteral("to"), text}, {QStringLiteral("text"), text}}, {QStringLiteral("to"), QStringLiteral("text")});
}

std::optional<QUrl> MessageDraft::messagingUrl(const QString &to)
{
    static const QRegularExpression email(QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9]{3,20}$"));
    const QString trimmed = to.trimmed();
    if (email.match(trimmed).hasMatch() && trimmed.contains(QLatin1Char('.'), Qt::CaseSensitive)) {
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        url.setPath(trimmed);
        return url;
    }
    QString digits = trimmed;
    static const QRegularExpression separators(QStringLiteral("[\\s\\-.()/]"));
    digits.remove(separators);
    if (phone.match(digits).hasMatch())
        return QUrl(QStringLiteral("sms:") + digits);
    return std::nullopt;
}

QCoro::Task<std::expected<ToolReply, ToolError>> MessageDraft::run(ToolArguments arguments, ToolContext &context) const
{
    const std::optional<QString> to = stringArg(QStringLiteral("to"), arguments);
    const std::optional<QString> text = stringArg(QStringLiteral("text"), arguments);
    if (!to || !text)
        co_return std::unexpected(ToolError{QStringLiteral("Who to, and what?")});
    std::optional<QUrl> url = messagingUrl(*to);
    if (!url)
        co_return std::unexpected(ToolError{QStringLiteral("“%1” isn't a phone number or an email address.").arg(*to)});
    // A mail program opens a new mail, where Enter makes a new line: the text goes into it.
    const bool mail = url->scheme() == QLatin1String("mailto");
    if (mail) {
        url->setQuery(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(*text)), QUrl::StrictMode);
    }

    const bool onClipboard = m_clipboard.writeText(*text);
    bool appOpened = false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        const QStringList openArguments{url->toString(QUrl::FullyEncoded)};
        const std::chrono::milliseconds limit = 15s;
        const ChildProcess::TextResult opened = co_await ChildProcess::runText(opener, openArguments, limit);
        appOpened = opened.status == 0;
    }

    QString title;
    QString detail;
    QString note;
    if (onClipboard && appOpened) {
        title = QStringLiteral("Message ready");
        detail = mail ? QStringLiteral("The text is in a new mail: check it and send it from your mail program")
                      : QStringLiteral("Paste with Ctrl+V and press Enter to send");
    } else if (onClipboard) {
        title = QStringLiteral("Message copied");
        detail = QStringLiteral("No app opens %1 links here; paste it yourself").arg(url->scheme());
        note = QStringLiteral("No messaging app handles %1 links on this computer; the text is on the clipboard.").arg(url->scheme());
    } else {
        title = appOpened ? QStringLiteral("Messaging app opened") : QStringLiteral("Message not prepared");
        detail = QStringLiteral("Clipboard refused: Wayland keeps it for the app in front");
        note = QStringLiteral("The clipboard was refused: give the user the text in your answer so they can copy it.");
        if (!appOpened)
            note += QStringLiteral(" No messaging app handles %1 links either.").arg(url->scheme());
    }
    Card card{Card::Done{title, detail, std::nullopt, {}}};
    co_await context.show(std::move(card));
    QJsonObject reply{{QStringLiteral("to"), *to},
                      {QStringLiteral("on_clipboard"), onClipboard},
                      {QStringLiteral("app_opened"), appOpened},
                      {QStringLiteral("link"), url->toString(QUrl::FullyEncoded)}};
    if (!note.isEmpty())
        reply.insert(QStringLiteral("note"), note);
    co_return jsonReply(reply);
}

} // namespace mivel
