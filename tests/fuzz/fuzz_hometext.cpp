// fuzz-sources: home/views/hometext.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=120
//
// libFuzzer target: what the user types into Settings › Home, as the tab keeps it. Nothing may
// crash; a pairing code that passes is only digits (11 or 21) or "MT:" and the payload alphabet,
// so it can never read as an option or carry a space or a line break to the home test; the Wi-Fi
// name loses only spaces and tabs at its ends.
#include "home/views/hometext.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString typed = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto code = matterPairingCode(typed);
    if (code && *code) {
        static const QRegularExpression shape(QStringLiteral("^([0-9]{11}|[0-9]{21}|MT:[0-9A-Z.\\-]{19,})$"));
        if (!shape.match(**code).hasMatch())
            std::abort();
    }
    if (code && !*code && !typed.isEmpty())
        std::abort();
    const QString wifi = keptWifiName(typed);
    if (!typed.contains(wifi))
        std::abort();
    if (!wifi.isEmpty() && (wifi.front() == u' ' || wifi.front() == u'\t' || wifi.back() == u' ' || wifi.back() == u'\t'))
        std::abort();
    QString stripped = typed;
    if (wifi.isEmpty() && !stripped.remove(u' ').remove(u'\t').isEmpty())
        std::abort();
    return 0;
}
