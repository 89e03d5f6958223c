// fuzz-sources: work/workcommand.cpp promises/briefpromise.cpp memory/insights/relativedaytime.cpp app/skeletondate.cpp app/jsoncodec.cpp memory/textfold.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n
// fuzz-options: -max_len=8192
//
// libFuzzer target: the stored "work.rules" value (put first, snoozed until), which a damaged
// settings file or another build may have written. Nothing may crash; rules that read are
// written back and read again as the same rules, with valid dates.
#include "work/workcommand.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace mivel::work;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Rules> rules = decodeRules(bytes);
    if (!rules)
        return 0;
    for (const QDateTime &until : rules->snoozed)
        if (!until.isValid())
            std::abort();
    const std::optional<Rules> again = decodeRules(encodeRules(*rules));
    if (!again || again->first != rules->first || again->snoozed.keys() != rules->snoozed.keys())
        std::abort();
    return 0;
}
