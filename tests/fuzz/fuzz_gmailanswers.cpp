// fuzz-sources: mail/gmail/gmailmessage.cpp mail/gmail/gmailparts.cpp mail/gmail/gmailtext.cpp mail/gmail/gmailkeys.cpp mail/mailheader.cpp app/jsoncodec.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core Qt6Concurrent libxml-2.0 icu-uc gmime-3.0
// fuzz-options: -max_len=65536
//
// libFuzzer target for the Gmail API's other answers, beside a whole message: a page of a
// search, the mailbox profile, a thread's messages and an attachment's data. The first byte
// picks which. A search page's messages all have ids; a thread's messages give their headers
// and rows; an attachment's data never decodes to more bytes than its text holds.
#include "mail/gmail/gmailmessage.h"
#include "mail/gmail/gmailparts.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel::gmail;
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    switch (data[0] % 4) {
    case 0:
        if (const auto page = decodeListPage(bytes)) {
            for (const ListPage::Ref &ref : page->messages)
                if (ref.id.isNull())
                    std::abort();
        }
        break;
    case 1:
        (void)decodeProfile(bytes);
        break;
    case 2:
        if (const auto messages = decodeThreadPage(bytes)) {
            for (const Message &message : *messages) {
                (void)mailHeader(QStringLiteral("gmail-2"), message);
                (void)threadMessage(QStringLiteral("gmail-2"), message);
            }
        }
        break;
    case 3:
        if (const auto text = decodeAttachmentData(bytes)) {
            if (const auto decoded = base64URLDecoded(*text); decoded && decoded->size() > text->size())
                std::abort();
        }
        break;
    }
    return 0;
}
