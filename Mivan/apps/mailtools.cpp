#include "apps/mailtools.h"

#include "agent/chat/turncontext.h"
#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "app/childprocess.h"
#include "mail/gmail/gmailkeys.h"
#include "mail/localmail.h"
#include "mail/maillinks.h"
#include "memory/insights/relativedaytime.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>

namespace mivel {

namespace {

constexpr qsizetype kBodyLimit = 20000;
const QString kWhich = QStringLiteral("Which message? Give the id mail_search returned.");

QString firstCharacters(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype at = limit;
    if (text.at(at - 1).isHighSurrogate())
        --at;
    return text.left(at);
}

// The address part of a sender text ("Ada <ada@x.org>" gives "ada@x.org").
QString addressOf(const QString &sender)
{
    const qsizetype open = sender.lastIndexOf(u'<');
    const qsizetype close = sender.lastIndexOf(u'>');
    if (open >= 0 && close > open)
        return sender.mid(open + 1, close - open - 1).trimmed();
    return sender.trimmed();
}

QJsonObject stringProperty(const QString &description = {})
{
    QJsonObject p{{QStringLiteral("type"), QStringLiteral("string")}};
    if (!description.isEmpty())
        p.insert(QStringLiteral("description"), description);
    return p;
}

} // namespace

// ---- mail_search ----

MailSearch::MailSearch(LocalMail &mail, std::function<QDateTime()> now, QLocale locale, MailToolHooks hooks)
    : MivanTool(ToolTraits{QStringLiteral("mail_search"),
                           QStringLiteral("Messages whose subject or sender matches, from every folder of the user's "
                                          "local mail and from Gmail when it's connected (or the latest unread ones). "
                                          "Shown as a card; read one with mail_read and its id."),
                           Risk::Safe, true})
    , m_mail(mail)
    , m_now(now ? std::move(now) : [] { return QDateTime::currentDateTimeUtc(); })
    , m_locale(std::move(locale))
    , m_hooks(std::move(hooks))
{
}

QJsonObject MailSearch::schema() const
{
    return objectSchema({{QStringLiteral("matching"), stringProperty()},
                         {QStringLiteral("unread_only"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}},
                         {QStringLiteral("limit"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}},
                         {QStringLiteral("days"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                                                              {QStringLiteral("description"),
                                                               QStringLiteral("How far back, default 365.")}}}});
}

QCoro::Task<std::expected<ToolReply, ToolError>> MailSearch::run(ToolArguments arguments, ToolContext &context) const
{
    const QString matching = stringArg(QStringLiteral("matching"), arguments).value_or(QString());
    const bool unread = boolArg(QStringLiteral("unread_only"), arguments).value_or(matching.isEmpty());
    const qint64 limit = wholeNumberArg(QStringLiteral("limit"), arguments, 1, 30).value_or(12);
    const qint64 days = wholeNumberArg(QStringLiteral("days"), arguments, 1, 3650).value_or(365);

    // The text is matched against subjects and senders here, never handed to the index.
    MailFilter filter;
    if (!matching.isEmpty())
        filter.anyOf = {MailTest{MailTest::Field::Subject, matching}, MailTest{MailTest::Field::Sender, matching}};
    filter.unreadOnly = unread;
    const QDateTime now = m_now();
    // Gmail gets the text as one quoted phrase, so nothing typed becomes query syntax.
    QString query = AllMailSearch::gmailQuery(matching.isEmpty() ? QStringList() : QStringList{matching}, int(days));
    if (unread)
        query.insert(query.lastIndexOf(QStringLiteral("newer_than:")), QStringLiteral("is:unread "));
    AllMailSearch::Parts parts = m_hooks.search;
    parts.mail = &m_mail;
    // The Gmail connector lives on the main thread.
    co_await ResumeOnMainThread{};
    AllMailSearch all(std::move(parts));
    const AllMailSearch::Result found = co_await all.searchAll(filter, query, int(days), std::nullopt, now);
    if (found.problem)
        co_return std::unexpected(ToolError{*found.problem});
    const QList<MailHeader> headers = found.headers.mid(0, limit);

    QList<Card::ListCard::Row> rows;
    QJsonArray messages;
    for (const MailHeader &header : headers) {
        Card::ListCard::Row row;
        row.title = header.subject;
        row.subtitle = header.sender;
        row.trailing = header.received.isValid() ? relativeDayTime(header.received, now, m_locale) : QString();
        const auto *gmail = std::get_if<MailHeader::Gmail>(&header.ref);
        row.icon.value = gmail ? Card::ListCard::Icon::Symbol{QStringLiteral("envelope.badge"), QStringLiteral("#EA4335")}
                               : Card::ListCard::Icon::Symbol{QStringLiteral("envelope.fill"), QStringLiteral("#3B82F6")};
        if (gmail) {
            if (const auto web = gmailWebURL(gmail->id))
                row.open = web->toString();
        } else {
            // The message in the user's mail program, through the app's own link.
            row.open = mailProgramLink(header.messageID).toString(QUrl::FullyEncoded);
        }
        rows << row;
        messages.append(QJsonObject{{QStringLiteral("id"), header.id()},
                                    {QStringLiteral("subject"), header.subject},
                                    {QStringLiteral("from"), header.sender},
                                    {QStringLiteral("date"), header.received.toUTC().toString(Qt::ISODate)},
                                    {QStringLiteral("in"), gmail ? QStringLiteral("Gmail") : QStringLiteral("Mail")}});
    }
    const QString title = headers.isEmpty()
                              ? QStringLiteral("No matching mail")
                              : QString::number(headers.size()) + (headers.size() == 1 ? QStringLiteral(" message")
                                                                                       : QStringLiteral(" messages"));
    const QString subtitle = !matching.isEmpty() ? QStringLiteral("“%1”").arg(matching)
                             : unread            ? QStringLiteral("unread")
                                                 : QString();
    Card card{Card::ListCard{title, subtitle, QStringLiteral("envelope.fill"), rows}};
    co_await context.show(std::move(card));
    co_return jsonReply(QJsonObject{{QStringLiteral("messages"), messages},
                                    {QStringLiteral("looked_in"), found.lookedIn.join(QStringLiteral(", "))},
                                    {QStringLiteral("note"), QStringLiteral("Use mail_read with an id for the text.")}});
}

// ---- mail_read ----

MailRead::MailRead(LocalMail &mail, MailToolHooks hooks)
    : MivanTool(ToolTraits{QStringLiteral("mail_read"),
                           QStringLiteral("The full text of an email, by its id from mail_search (from local mail "
                                          "or Gmail)."),
                           Risk::Safe, true})
    , m_mail(mail)
    , m_hooks(std::move(hooks))
{
}

QJsonObject MailRead::schema() const
{
    return objectSchema({{QStringLiteral("id"),
                          stringProperty(QStringLiteral("The id mail_search gave, e.g. local:3:1234 or gmail:18c…"))}},
                        {QStringLiteral("id")});
}

std::optional<qint64> MailRead::messageNumber(const QString &id)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,15}$"));
    const QStringList pieces = id.split(u':', Qt::SkipEmptyParts);
    QString text = id;
    if (pieces.size() == 3 && pieces.first() == QLatin1String("local"))
        text = pieces.at(2);
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const qint64 value = text.toLongLong();
    return value > 0 ? std::optional<qint64>(value) : std::nullopt;
}

QCoro::Task<std::expected<ToolReply, ToolError>> MailRead::run(ToolArguments arguments, ToolContext &context) const
{
    Q_UNUSED(context)
    QString id = stringArg(QStringLiteral("id"), arguments).value_or(QString());
    if (id.isEmpty()) {
        if (const auto n = wholeNumberArg(QStringLiteral("id"), arguments, 0, std::numeric_limits<qint32>::max()))
            id = QString::number(*n);
    }
    const QStringList pieces = id.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() >= 2 && pieces.first() == QLatin1String("gmail")) {
        const QString notConnected = QStringLiteral("Couldn't read that Gmail message: Gmail isn't connected.");
        const auto [account, bare] = gmail::splitQualifiedID(pieces.mid(1).join(u':'));
        if (!m_hooks.readGmail || !m_hooks.search.connectedAccounts)
            co_return std::unexpected(ToolError{notConnected});
        // The connector lives on the main thread, and takes ids of letters and digits only.
        co_await ResumeOnMainThread{};
        if (!m_hooks.search.connectedAccounts().contains(account))
            co_return std::unexpected(ToolError{notConnected});
        static const QRegularExpression plainID(QStringLiteral("^[A-Za-z0-9]{1,200}$"));
        if (!plainID.match(bare).hasMatch())
            co_return std::unexpected(ToolError{kWhich});
        const gmail::Result<QString> text = co_await m_hooks.readGmail(account, bare);
        if (!text) {
            // An ended sign-in says how to connect again, in the all-mail search's words.
            if (text.error().kind == gmail::Failure::Kind::Expired)
                co_return std::unexpected(ToolError{QString::fromUtf8(AllMailSearch::kGmailSignIn)});
            co_return std::unexpected(ToolError{QStringLiteral("Couldn't read that Gmail message.")});
        }
        co_return jsonReply(QJsonObject{{QStringLiteral("body"), firstCharacters(*text, kBodyLimit)},
                                        {QStringLiteral("in"), QStringLiteral("Gmail")}});
    }
    const std::optional<qint64> number = messageNumber(id);
    if (!number)
        co_return std::unexpected(ToolError{kWhich});
    auto read = co_await m_mail.read(*number, true);
    if (!read)
        co_return std::unexpected(ToolError{read.error()});
    co_return jsonReply(QJsonObject{{QStringLiteral("subject"), read->subject},
                                    {QStringLiteral("from"), read->sender},
                                    {QStringLiteral("date"), read->date},
                                    {QStringLiteral("body"), firstCharacters(read->content, kBodyLimit)},
                                    {QStringLiteral("in"), QStringLiteral("Mail")}});
}

// ---- mail_draft ----

MailDraft::MailDraft(LocalMail &mail)
    : MivanTool(ToolTraits{QStringLiteral("mail_draft"),
                           QStringLiteral("Write an email (or a reply to a message id) and open it in the user's mail "
                                          "program as a draft for the user to check and send. Mivel never sends."),
                           Risk::Safe, false})
    , m_mail(mail)
{
}

QJsonObject MailDraft::schema() const
{
    return objectSchema({{QStringLiteral("to"), QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                                                            {QStringLiteral("items"), stringProperty()}}},
                         {QStringLiteral("subject"), stringProperty()},
                         {QStringLiteral("body"), stringProperty()},
                         {QStringLiteral("reply_to_id"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}}},
                        {QStringLiteral("body")});
}

bool MailDraft::plainAddress(const QString &address)
{
    // A local part of printable characters without blanks, brackets, quotes or separators that
    // doesn't start with "-", and a domain of labels.
    static const QRegularExpression plain(QStringLiteral(
        "^[A-Za-z0-9._%+!#$&'*/=?^`{|}~][A-Za-z0-9._%+!#$&'*/=?^`{|}~-]{0,63}@[A-Za-z0-9](?:[A-Za-z0-9-]{0,62}[A-Za-z0-9])?"
        "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,62}[A-Za-z0-9])?)+$"));
    return address.size() <= 254 && plain.match(address).hasMatch();
}

QCoro::Task<std::expected<ToolReply, ToolError>> MailDraft::run(ToolArguments arguments, ToolContext &context) const
{
    QString body = stringArg(QStringLiteral("body"), arguments).value_or(QString());
    QStringList to;
    QString subject;
    if (const auto reply = wholeNumberArg(QStringLiteral("reply_to_id"), arguments, 0, std::numeric_limits<qint32>::max())) {
        if (*reply <= 0)
            co_return std::unexpected(ToolError{kWhich});
        auto original = co_await m_mail.read(*reply, true);
        if (!original)
            co_return std::unexpected(ToolError{original.error()});
        const QString from = addressOf(original->sender);
        if (!plainAddress(from))
            co_return std::unexpected(ToolError{QStringLiteral("That message has no address to reply to.")});
        to = {from};
        subject = original->subject;
        static const QRegularExpression already(QStringLiteral("^\\s*re\\s*:"), QRegularExpression::CaseInsensitiveOption);
        if (!already.match(subject).hasMatch())
            subject = QStringLiteral("Re: ") + subject;
        QStringList quoted;
        for (const QString &line : firstCharacters(original->content, kBodyLimit).split(u'\n'))
            quoted << QStringLiteral("> ") + line;
        body += QStringLiteral("\n\n") + quoted.join(u'\n');
    } else {
        subject = stringArg(QStringLiteral("subject"), arguments).value_or(QString());
        for (const QString &raw : stringListArg(QStringLiteral("to"), arguments)) {
            const QString address = raw.trimmed();
            if (address.isEmpty())
                continue;
            if (!plainAddress(address))
                co_return std::unexpected(ToolError{QStringLiteral("“%1” isn't an email address.").arg(address)});
            to << address;
        }
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        co_return std::unexpected(ToolError{QStringLiteral("Couldn't open a draft: xdg-email isn't installed (package xdg-utils).")});
    // Subject and body travel as option values; the recipients were checked to be addresses.
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"), body};
    args << to;
    const ChildProcess::TextResult opened = co_await ChildProcess::runText(program, args, std::chrono::seconds(30));
    if (opened.status != 0)
        co_return std::unexpected(ToolError{QStringLiteral("Couldn't open the draft in a mail program (%1).")
                                                .arg(firstCharacters(opened.output.trimmed(), 300))});
    Card card{Card::Done{QStringLiteral("Draft ready in your mail program"),
                         QStringLiteral("Check it and press Send when you're happy"), std::nullopt, {}}};
    co_await context.show(std::move(card));
    co_return jsonReply(QJsonObject{{QStringLiteral("drafted"), true}});
}

} // namespace mivel
