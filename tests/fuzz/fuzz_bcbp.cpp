// fuzz-sources: trips/passes/bcbp.cpp trips/passes/boardingpass.cpp app/skeletondate.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n
// fuzz-options: -max_len=4096
//
// libFuzzer target for the bar-coded boarding pass reader (the text of any barcode in a mail's
// PDF, picture or wallet pass). Nothing may crash; a text read has two airports of three ASCII
// letters, a flight of a carrier of two or three letters or digits and a number of at least 1, its
// first leg equal to the pass, a valid departure when there is one, and a
// pass id of 24 lower-case hex digits; reading it again gives the same pass.
#include "trips/passes/bcbp.h"
#include "trips/passes/boardingpass.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

namespace {

bool airport(const QString &code)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z]{3}$"));
    return form.match(code).hasMatch();
}

void check(const QString &text, const QDateTime &reference)
{
    const auto pass = mivel::BarcodedBoardingPass::parse(text, reference);
    if (!pass)
        return;
    static const QRegularExpression flight(QStringLiteral("^[A-Za-z0-9]{2,3} [1-9][0-9]*$"));
    if (!airport(pass->from) || !airport(pass->to) || !flight.match(pass->flight).hasMatch())
        std::abort();
    if (pass->legs.isEmpty() || pass->legs.size() > 4 || pass->legs[0].from != pass->from
        || pass->legs[0].flight != pass->flight)
        std::abort();
    if (pass->departs && !pass->departs->isValid())
        std::abort();
    if (pass->seat && (pass->seat->isEmpty() || pass->seat->startsWith(u'0')))
        std::abort();
    const auto again = mivel::BarcodedBoardingPass::parse(text, reference);
    if (!again || again->flight != pass->flight || again->legs != pass->legs || again->departs != pass->departs)
        std::abort();
    const auto made = mivel::BoardingPass::fromBarcode(text, mivel::BoardingPass::Format::Pdf417, reference, reference);
    static const QRegularExpression id(QStringLiteral("^[0-9a-f]{24}$"));
    if (!made || !id.match(made->id).hasMatch() || made->code != text)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QDateTime reference(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(QString::fromUtf8(bytes), reference);
    check(QString::fromLatin1(bytes), reference.addDays(300));
    return 0;
}
