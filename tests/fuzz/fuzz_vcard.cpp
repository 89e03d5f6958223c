// fuzz-sources: memory/insights/vcardbook.cpp memory/textfold.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc
// fuzz-options: -max_len=32768
//
// libFuzzer target for reading contact cards (.vcf files of a synced address book, versions
// 2.1, 3.0 and 4.0). No card is given without a BEGIN line for it (which may be folded over
// lines, a bare carriage return ending a line too), and no field of a card holds more
// characters than the text (decoding and unfolding only shrink it).
#include "memory/insights/vcardbook.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<mivel::ContactCard> cards = mivel::VcardBook::parse(text);
    // What "VCARD" may be spread over: folds (a line break, then a space or tab) and soft breaks.
    QByteArray joined = text.toUpper();
    joined.removeIf([](char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '='; });
    if (!cards.isEmpty() && !joined.contains("VCARD"))
        std::abort();
    if (cards.size() > text.size())
        std::abort();
    for (const auto &card : cards) {
        qsizetype total = card.formattedName.size() + card.givenName.size() + card.familyName.size()
                          + card.organization.size();
        for (const QStringList *list : {&card.nicknames, &card.emails, &card.phones})
            for (const QString &item : *list)
                total += item.size();
        if (total > text.size())
            std::abort();
        (void)card.displayName();
    }
    return 0;
}
