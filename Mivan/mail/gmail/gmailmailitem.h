#pragma once

// A Gmail mail loaded in full for the mailbox reader: the lister's `loadGmail`.

#include "mail/mailitem.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace mivel::gmail {

class Connector;

// The largest attachment a loaded mail brings (bytes); larger ones are left out.
inline constexpr qint64 kLoadedFileLimit = 10 * 1024 * 1024;

// Loads the Gmail mail behind a header through `connector` (which must outlive the function):
// the whole plain text of the message, asked of the account the header's id names ("gmail-2/abc"
// of "gmail-2", a bare id of "gmail"), and its files of the kinds the reader reads (at most 6,
// each at most kLoadedFileLimit bytes). Nothing for a local header or when the text can't be
// read; files that can't be fetched leave the mail without files.
[[nodiscard]] std::function<QCoro::Task<std::optional<MailItem>>(MailHeader)> mailLoader(Connector *connector);

} // namespace mivel::gmail
