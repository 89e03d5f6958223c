#pragma once

// The mail tools: mail_search and mail_read over the local mail store (through LocalMail, never
// query text), and mail_draft, which opens the user's mail program on a new message through
// xdg-email. None of them sends mail.
//
// Ids are the headers' own: "local:<folder number>:<message number>" (a bare number reads the
// message with that number). Recipients must be plain addresses: anything else (an option of
// xdg-email such as "--attach", a name with the address in brackets, a list) is refused before
// anything runs.

#include "agent/tools/mivantool.h"

#include <QDateTime>
#include <QLocale>

#include <functional>

namespace mivel {

class LocalMail;

class MailSearch final : public MivanTool
{
public:
    explicit MailSearch(LocalMail &mail, std::function<QDateTime()> now = {}, QLocale locale = QLocale());
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    LocalMail &m_mail;
    std::function<QDateTime()> m_now;
    QLocale m_locale;
};

class MailRead final : public MivanTool
{
public:
    explicit MailRead(LocalMail &mail);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;
    // The message number an id names; none for an id of neither form.
    [[nodiscard]] static std::optional<qint64> messageNumber(const QString &id);

private:
    LocalMail &m_mail;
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
