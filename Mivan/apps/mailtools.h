#pragma once

// The mail tools: mail_search and mail_read over the local mail store (through LocalMail, never
// query text), and mail_draft, which opens the user's mail program on a new message through
// xdg-email. None of them sends mail.
//
// With a Gmail connection (MailToolHooks), mail_search searches the local store and every
// connected Gmail account through AllMailSearch, and mail_read reads a "gmail:" id through the
// connector of the id's account.
//
// Ids are the headers' own: "local:<folder number>:<message number>" (a bare number reads the
// message with that number) and "gmail:<id>" (the id as the connector names it, "<account>/<id>"
// for a further account). Recipients must be plain addresses: anything else (an option of
// xdg-email such as "--attach", a name with the address in brackets, a list) is refused before
// anything runs.

#include "agent/tools/mivantool.h"
#include "mail/allmailsearch.h"

#include <QDateTime>
#include <QLocale>

#include <functional>

namespace mivel {

class LocalMail;

// The mail tools' reach beyond the local store; empty without a Gmail connection.
struct MailToolHooks {
    // The all-mail search's parts besides the store itself (whether it is set up, the Gmail
    // accounts, their search and the log); its `mail` is the tools' own.
    AllMailSearch::Parts search;
    // The text of one Gmail message (first 20,000 characters) by account and bare id.
    std::function<QCoro::Task<gmail::Result<QString>>(QString account, QString id)> readGmail;
};

class MailSearch final : public MivanTool
{
public:
    explicit MailSearch(LocalMail &mail, std::function<QDateTime()> now = {}, QLocale locale = QLocale(),
                        MailToolHooks hooks = {});
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    LocalMail &m_mail;
    std::function<QDateTime()> m_now;
    QLocale m_locale;
    MailToolHooks m_hooks;
};

class MailRead final : public MivanTool
{
public:
    explicit MailRead(LocalMail &mail, MailToolHooks hooks = {});
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;
    // The message number an id names; none for an id of neither form.
    [[nodiscard]] static std::optional<qint64> messageNumber(const QString &id);

private:
    LocalMail &m_mail;
    MailToolHooks m_hooks;
};

class MailDraft final : public MivanTool
{
public:
    explicit MailDraft(LocalMail &mail);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;
    // Whether `address` is one plain e-mail address (local part, "@", a domain name).
    [[nodiscard]] static bool plainAddress(const QString &address);

private:
    LocalMail &m_mail;
};

} // namespace mivel
