// fuzz-sources: life/liferouting.cpp money/typedamount.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=1024
//
// libFuzzer target over the life page's readers of outside text: dropped files' names (the
// routing and the hand-over request) and amounts typed or pasted by the user. The first byte
// picks the reader and the locale; the rest is the text. Properties checked besides not crashing:
// an amount is finite and never negative, and a path in the request never brings a line break
// or an unescaped quote with it.

#include "life/lifefeature.h"
#include "life/liferouting.h"
#include "money/typedamount.h"

#include <QLocale>
#include <QString>
#include <QUrl>

#include <cmath>
#include <cstdint>
#include <cstdlib>

// The routing's parts list reads the switches; the fuzzed readers don't.
bool mivel::LifeSettings::isOn(LifeFeature) const
{
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t pick = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (pick % 3) {
    case 0: {
        static const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                                          QLocale(QLocale::German, QLocale::Germany),
                                          QLocale(QLocale::French, QLocale::Switzerland)};
        const std::optional<QString> currency = (pick & 8) ? std::optional<QString>(QStringLiteral("KWD")) : std::nullopt;
        const std::optional<double> amount = mivel::parseTypedAmount(text, locales[(pick >> 2) % 3], currency);
        if (amount && (!std::isfinite(*amount) || *amount < 0))
            std::abort();
        break;
    }
    case 1: {
        (void)mivel::isStatementFile(text);
        (void)mivel::isStatementFile(QUrl::fromLocalFile(text));
        (void)mivel::isPhotoFile(text);
        (void)mivel::lifePartForSection(text);
        break;
    }
    case 2: {
        const QString quoted = mivel::quotedPathForRequest(text);
        for (qsizetype i = 0; i < quoted.size(); ++i) {
            const QChar c = quoted.at(i);
            if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                std::abort();
            // Inside a quoted path every quote is escaped.
            if (quoted.startsWith(u'"') && c == u'"' && i != 0 && i != quoted.size() - 1) {
                qsizetype slashes = 0;
                for (qsizetype j = i - 1; j >= 0 && quoted.at(j) == u'\\'; --j)
                    ++slashes;
                if (slashes % 2 == 0)
                    std::abort();
            }
        }
        const QString request =
            mivel::handOverRequest({mivel::HandOverItem{QUrl::fromLocalFile(text), (pick & 4) != 0}});
        if (request.contains(u'\n'))
            std::abort();
        break;
    }
    }
    return 0;
}
