#include "mail/gmail/gmailmailitem.h"

#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmailkeys.h"
#include "mail/gmail/gmailparts.h"
#include "mail/mailsources.h"

#include <algorithm>

namespace mivel::gmail {

namespace {

QCoro::Task<std::optional<MailItem>> loadMail(Connector *connector, MailHeader header)
{
    const auto *ref = std::get_if<MailHeader::Gmail>(&header.ref);
    if (!ref)
        co_return std::nullopt;
    const std::pair<QString, QString> qualified = splitQualifiedID(ref->id);
    const QString account = qualified.first;
    const QString id = qualified.second;
    auto text = co_await connector->readMessage(account, id, true);
    if (!text)
        co_return std::nullopt;
    MailItem item;
    item.header = header;
    item.subject = header.subject;
    item.body = *text;
    QStringList kinds = mailsources::readerKinds().values();
    std::sort(kinds.begin(), kinds.end());
    auto files = co_await connector->fetchFiles(account, id, kinds, kLoadedFileLimit);
    if (files) {
        for (const File &file : std::as_const(*files))
            item.files << MailItem::File{file.name, file.data};
    }
    co_return item;
}

} // namespace

std::function<QCoro::Task<std::optional<MailItem>>(MailHeader)> mailLoader(Connector *connector)
{
    return [connector](MailHeader header) { return loadMail(connector, std::move(header)); };
}

} // namespace mivel::gmail
